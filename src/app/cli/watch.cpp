// tolvane watch FILE: send FILE now and again each time it is written anew,
// a line for each send, until Ctrl+C. The settings are read from TOLVANE.CFG
// once, at the start, and never written.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/cli/arguments.h"
#include "app/cli/commands.h"
#include "app/cli/image.h"
#include "app/cli/report.h"
#include "app/cli/tool.h"
#include "app/cli/try.h"
#include "app/cli/watch_lock.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "dialogs/romfile.h"
#include "platform/file_watch.h"
#include "platform/private_copy.h"
#include "platform/stop_signals.h"

namespace {

// A file created while the watch could not see its writer counts once it has
// been left alone this long; a lock is looked at again at least this often.
constexpr std::chrono::milliseconds kQuiet{200};

// The copy of the bytes checked, which the tool takes: a writer of the file
// cannot change what is sent after it was checked and named.
std::unique_ptr<platform::PrivateCopy> Snapshot;
platform::FileWatch* Watching = nullptr;

// Whether the file is still what was sent: no writer touched it since the
// watch woke (what was read may be a writer's half), and it reads the same.
BYTE Changed_Since(const Image& sent) {
    if (Watching != nullptr && Watching->touched()) return 1;
    const Image now = Read_Image(sent.path);
    // A writer that took the file since has written nothing yet: no event said so.
    if (now.result == Image_Locked) return 0;
    if (now.result != Image_File) return 1;
    return std::strcmp(now.md5, sent.md5) != 0 ? 1 : 0;
}

// The bytes read for the check, as the tool's file; the file itself when
// there are none (a file too large, sent under --force).
const char* Snapshot_Of(const Image& image, const char* file) {
    if (image.md5[0] == 0) return nullptr;
    std::string error;
    if (!Snapshot->write(image.bytes.data(), image.bytes.size(), Watching != nullptr ? Watching->watched() : "", error)) {
        Cli_Failure(file, (": no copy could be kept for the send: " + error).c_str());
        return "";
    }
    return Snapshot->path().c_str();
}

// A wake that found the file being written again: no send, no line.
constexpr int kNotSent = -2;
// A wake that found a writer holding the file: no send yet.
constexpr int kLocked = -3;

// One send and its line; returns its status as send would, or kNotSent.
int Send_Once(const char* file) {
    const std::string time = Cli_Clock_Text();
    Cli_Watch_Lead(time);
    // The file, the directory and its DOS name may all have changed since the
    // last send. Read once: the line, the check and the bytes sent are all of
    // this read.
    Image image;
    if (const int status = Cli_Choose_File(2, file, image); status != Cli_Go_On) return status;
    if (image.result == Image_Locked) return kLocked;
    // A file too large has its size, and the check below says so; nothing else goes on.
    if (const int status = Cli_Check_Read(file, image); status != Cli_Go_On) return status;
    // Written again while it was read: what was read may be a half, and the
    // write that is under way wakes the watch again once its writer is done.
    if (Watching != nullptr && Watching->touched()) return kNotSent;
    Cli_Watch_Lead(time + Cli_Image_Words(file, image));
    if (!Cli_Dry_Run) {
        if (const int status = Cli_Check_Image(image); status != Cli_Go_On) return status;
    }
    const char* sent = Cli_Dry_Run ? nullptr : Snapshot_Of(image, file);
    if (sent != nullptr && sent[0] == 0) return 1;
    const int status = Cli_Run_Tool(2, file, image.path, sent, &image, 0);
    if (!Cli_Tool_Ran) return status;
    if (Cli_Dry_Run) {
        Cli_Say("dry run", "");
    } else if (image.md5[0] != 0 && Changed_Since(image) == 1) {
        // Whatever the tool made of it, what went is no longer the file.
        Cli_Say("changed during the send: sent again once quiet", "");
        return 1;
    } else {
        // How the tool ended, in the transfer screen's words.
        const std::string ending = Transfer_Ending_Words();
        Cli_Say(ending.empty() ? "sent" : ending.c_str(), "");
    }
    return status;
}

// One send, or for a file a writer holds, the next look at it arranged.
int Send_When_Free(platform::FileWatch& watch, const char* file) {
    const int status = Send_Once(file);
    if (status != kLocked) {
        Cli_Lock_Over();
        return status;
    }
    Cli_Lock_Met(watch, kQuiet, file, "sent once it is free");
    return kNotSent;
}

// Sends on each wake until a stop, or the end of --once or of the directory.
int Watch_Loop(platform::FileWatch& watch, const platform::StopSignals& stop, const char* file) {
    int status = Cli_Once ? 0 : Send_When_Free(watch, file);
    if (status == kNotSent) status = 0;
    while (!stop.requested()) {
        switch (watch.next(kQuiet, stop)) {
        case platform::FileWatch::Wake::written:
            status = Send_When_Free(watch, file);
            if (status == kNotSent) break;
            if (Cli_Once) return status;
            break;
        case platform::FileWatch::Wake::stop:
        case platform::FileWatch::Wake::also_ready: break;
        case platform::FileWatch::Wake::replaced:
            // Said once: nothing is sent until a file is written there again.
            Cli_Watch_Lead(Cli_Clock_Text());
            Cli_Failure(file, (": is now " + watch.replaced_by() + ", not a file: nothing is sent until one is written").c_str());
            break;
        case platform::FileWatch::Wake::directory_gone:
            Cli_Watch_Lead(Cli_Clock_Text());
            return Cli_Failure(file, ": its directory is gone: the watch ends");
        }
    }
    // Asked to stop: whatever the last send gave, the watch ended as asked.
    return 0;
}

}  // namespace

int Cli_Watch(const char* file) {
    if (const int status = Cli_Take_Settings(); status != Cli_Go_On) return status;
    platform::StopSignals stop;
    std::string error;
    const std::unique_ptr<platform::FileWatch> watch = platform::FileWatch::open(file, error);
    if (!watch) return Cli_Failure(file, (": " + error).c_str());
    Snapshot = platform::PrivateCopy::create(std::filesystem::path(watch->watched()).filename().string(), error);
    if (!Snapshot) return Cli_Failure(file, (": " + error).c_str());
    Watching = watch.get();
    const int status = Watch_Loop(*watch, stop, file);
    Watching = nullptr;
    Snapshot.reset();
    return status;
}
