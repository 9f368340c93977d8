#include "app/cli/watch_lock.h"

#include <algorithm>
#include <string>

#include "app/cli/report.h"
#include "platform/file_watch.h"

namespace {

using Clock = std::chrono::steady_clock;

// A writer's lock is usually let go within milliseconds of its close.
constexpr std::chrono::milliseconds kFirstLook{10};

std::chrono::milliseconds Next_Look{0};  // 0: no lock met since the last read
Clock::time_point Locked_Since{};
bool Lock_Said = false;

}  // namespace

void Cli_Lock_Met(platform::FileWatch& watch, std::chrono::milliseconds quiet, const char* file, const char* once_free) {
    const Clock::time_point now = Clock::now();
    if (Next_Look.count() == 0) {
        Next_Look = kFirstLook;
        Locked_Since = now;
    } else {
        Next_Look = std::min(Next_Look * 2, quiet);
    }
    if (!Lock_Said && now - Locked_Since >= quiet) {
        Cli_Watch_Lead(Cli_Clock_Text());
        Cli_Failure(file, (std::string(": locked by another program: ") + once_free).c_str());
        Lock_Said = true;
    }
    watch.look_again(Next_Look);
}

void Cli_Lock_Over() {
    Next_Look = std::chrono::milliseconds{0};
    Lock_Said = false;
}
