// The watch when the kernel fails it: events lost to a full queue, and a
// file whose own watch cannot be added. Its everyday waking is the watch
// command's, tested end to end.
#include "platform/file_watch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fd.h"
#include "platform/stop_signals.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::FileWatch;
using std::chrono::milliseconds;

long Queued_Events_At_Most() {
    long most = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> most;
    return most;
}

// Readable after `seconds`: a watch that would sleep for ever wakes for it.
platform::Fd Alarm_In(int seconds) {
    platform::Fd timer(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC));
    itimerspec at{};
    at.it_value.tv_sec = seconds;
    ::timerfd_settime(timer.get(), 0, &at, nullptr);
    return timer;
}

// Names that come and go beside the file until the queue overflows: two
// events a name, each unlike the one before, so none are merged.
void Overflow(const fs::path& dir, long most) {
    for (long i = 0; i < most / 2 + 16; ++i) {
        const fs::path name = dir / ("n" + std::to_string(i));
        std::ofstream{name};
        fs::remove(name);
    }
}

// The queue overflows, and what is renamed over the file then is lost with
// the rest: the watch must follow what has the name now. A new file's writes
// in place only its own watch hears.
TEST(FileWatch, AfterLostEventsItFollowsWhatHasTheNameNow) {
    const long most = Queued_Events_At_Most();
    if (most <= 0 || most > (1 << 20)) GTEST_SKIP() << "an inotify queue of " << most << " events";
    struct Case {
        const char* renamed_over;
        FileWatch::Wake wake;
        const char* replaced_by;
    };
    const Case cases[] = {
        {"a file", FileWatch::Wake::written, ""},
        {"a link", FileWatch::Wake::replaced, "a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renamed_over);
        TempDir dir{"watch"};
        const fs::path file = dir.path / "game.bin";
        std::ofstream(file) << "one";
        std::string error;
        const std::unique_ptr<FileWatch> watch = FileWatch::open(file.string(), error);
        ASSERT_TRUE(watch) << error;
        Overflow(dir.path, most);
        const fs::path incoming = dir.path / "game.new";
        if (c.wake == FileWatch::Wake::written) std::ofstream(incoming) << "two";
        else fs::create_symlink("elsewhere.bin", incoming);
        fs::rename(incoming, file);

        const platform::StopSignals stop;
        const platform::Fd alarm = Alarm_In(5);
        ASSERT_EQ(watch->next(milliseconds(0), stop, alarm.get()), c.wake);
        EXPECT_EQ(watch->replaced_by(), c.replaced_by);
        if (c.wake != FileWatch::Wake::written) continue;
        std::ofstream(file, std::ios::app) << "three";
        EXPECT_EQ(watch->next(milliseconds(0), stop, alarm.get()), FileWatch::Wake::written)
            << "the write to the file renamed over it went unheard";
    }
}

// The file's own watch refused (here: a file it may not read) leaves no
// watch that would never hear it: open says why. The check runs as a user
// the file's mode holds to, which root is not.
TEST(FileWatch, AFileWhoseOwnWatchIsRefusedIsNoWatch) {
    TempDir dir{"watch"};
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const fs::path file = dir.path / "game.bin";
    std::ofstream(file) << "one";
    fs::permissions(file, fs::perms::none);
    const auto open_refused = [&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        std::string error;
        const std::unique_ptr<FileWatch> watch = FileWatch::open(file.string(), error);
        if (watch) ::_exit(3);
        ::_exit(error == "it cannot be watched: Permission denied" ? 0 : 4);
    };
    EXPECT_EXIT(open_refused(), testing::ExitedWithCode(0), "");

    // A name that no file has yet is watched for one to come.
    std::string error;
    EXPECT_TRUE(FileWatch::open((dir.path / "later.bin").string(), error)) << error;
}

}  // namespace
