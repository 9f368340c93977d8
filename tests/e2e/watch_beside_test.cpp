// The watch beside others: a writer that locks the file, other watchers of
// it, a run killed before it could clean up, and a busy folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/watch_fixture.h"

namespace {

using namespace watch_fixture;

size_t Entries(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

size_t Lines_Holding(const std::vector<std::string>& lines, const std::string& text) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// A writer that holds the file locked while it writes it: nothing is read
// until it lets go, and then the build is sent without another write.
TEST_F(Watch, ALockedFileIsSentOnceTheLockIsReleased) {
    Write_In_Place(Image("unlocked"));
    Start({"watch", "game.bin"});
    Expect_Sends(1);
    const int held = ::open((dir_.path / "game.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    Write_In_Place(Image("locked"));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Sends().size(), 1u) << "sent while a writer held the file";
    ::close(held);  // releasing a lock makes no event of its own
    Expect_Sends(2);
    EXPECT_EQ(Sends().back(), "sent " + Mark("locked"));
    EXPECT_TRUE(std::regex_match(Out().back(), kSentLine)) << Out().back();
    EXPECT_EQ(Lines_Holding(Out(), "game.bin: locked by another program: sent once it is free"), 1u)
        << Read_File(logs_.path / "out.txt");
    EXPECT_EQ(Lines_Holding(Out(), "cannot be read"), 0u) << Read_File(logs_.path / "out.txt");
}

// Watchers of one file share it: each sends the last of many builds.
TEST_F(Watch, EightWatchersOfOneFileAllSendTheLastBuild) {
    constexpr int kWatchers = 8;
    constexpr int kRenames = 50;
    Write_In_Place(Image("first"));
    std::vector<pid_t> watchers;
    auto sends = [&](int i) { return Lines(logs_.path / ("sends-" + std::to_string(i) + ".txt")); };
    for (int i = 0; i < kWatchers; ++i) {
        const std::string n = std::to_string(i);
        watchers.push_back(Spawn({TOLVANE_BINARY, "watch", "game.bin"},
                                 {"TOOL_LOG=" + (logs_.path / ("sends-" + n + ".txt")).string(), "PATH=/usr/bin:/bin"},
                                 dir_.path, logs_.path / ("out-" + n + ".txt")));
        ASSERT_GT(watchers.back(), 0);
    }
    for (int i = 0; i < kWatchers; ++i) ASSERT_TRUE(Wait_Until([&] { return !sends(i).empty(); })) << i;
    for (int r = 0; r < kRenames; ++r) {
        Write_And_Rename(Image("r-" + std::to_string(r)));
        std::this_thread::sleep_for(10ms);
    }
    const std::string last = "sent " + Mark("r-" + std::to_string(kRenames - 1));
    for (int i = 0; i < kWatchers; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Wait_Until([&] { return !sends(i).empty() && sends(i).back() == last; }))
            << Read_File(logs_.path / ("out-" + std::to_string(i) + ".txt"));
        EXPECT_EQ(Lines_Holding(Lines(logs_.path / ("out-" + std::to_string(i) + ".txt")), "cannot be read"), 0u);
    }
    for (pid_t& pid : watchers) {
        ::kill(pid, SIGTERM);
        EXPECT_EQ(Wait_Ended(pid), 0);
        Kill_Group(pid);
    }
}

// A watch killed outright cannot remove its copy: the next watch or try
// does, and nothing but such a copy. The copy keeps the mode bits of the file.
TEST_F(Watch, AKilledWatchLeavesNoCopyPastTheNextRun) {
    struct Case {
        const char* next;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"a watch", {"watch", "game.bin"}},
        {"a try", {"--emulator", "/bin/true", "try", "game.bin"}},
    };
    const fs::path tmp = logs_.path / "tmp";
    const fs::path modes = logs_.path / "modes.txt";
    // A display for the emulator of the try, which is started only where there is one.
    const std::vector<std::string> env = {"TMPDIR=" + tmp.string(), "TOOL_MODES=" + modes.string(),
                                          "SDL_VIDEODRIVER=dummy"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        std::error_code ignored;
        fs::remove_all(tmp, ignored);
        fs::create_directory(tmp);
        fs::remove(modes, ignored);
        fs::remove(Sends_Path(), ignored);
        Write_In_Place(Image("killed"));
        ::chmod((dir_.path / "game.bin").c_str(), 0640);
        Start({"watch", "game.bin"}, env);
        Expect_Sends(1);
        ASSERT_EQ(Entries(tmp), 1u);
        ::kill(pid_, SIGKILL);
        EXPECT_EQ(Ended(), 128 + SIGKILL);
        ASSERT_EQ(Entries(tmp), 1u) << "what a kill leaves";
        const fs::path killed_copy = fs::directory_iterator(tmp)->path();

        // What is no dead run's copy stays: a live run's, a file, another name.
        const fs::path live = tmp / ("tolvane." + std::to_string(::getpid()) + ".AbCdEf");
        fs::create_directory(live);
        std::ofstream(live / "game.bin") << "live";
        std::ofstream(tmp / "tolvane.999999999.AbCdEf") << "a file, not a copy's directory";
        fs::create_directory(tmp / "tolvane-notes");
        std::ofstream(tmp / "tolvane-notes" / "game.bin") << "another name";
        const fs::path dead = tmp / "tolvane.999999999.XyZ123";  // no process has that number
        fs::create_directory(dead);
        std::ofstream(dead / "game.bin") << "dead";
        const fs::path others = tmp / "tolvane.999999998.XyZ123";
        if (::geteuid() == 0) {
            fs::create_directory(others);  // another user's, which root could remove
            ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
        }
        const size_t kept = ::geteuid() == 0 ? 4 : 3;

        Write_In_Place(Image("next"));
        ::chmod((dir_.path / "game.bin").c_str(), 0604);
        fs::remove(Sends_Path());
        Start(c.args, env);
        if (c.args[0] == "watch") {
            Expect_Sends(1);
            EXPECT_EQ(Entries(tmp), kept + 1) << "its own copy beside what stays";
            EXPECT_EQ(Lines(modes), (std::vector<std::string>{"640", "604"})) << "the copy has the file's mode bits";
            ::kill(pid_, SIGTERM);
        }
        EXPECT_EQ(Ended(), 0) << Read_File(logs_.path / "out.txt");
        EXPECT_FALSE(fs::exists(killed_copy)) << "the killed run's copy";
        EXPECT_FALSE(fs::exists(dead)) << "a copy of a run that is gone";
        EXPECT_TRUE(fs::exists(live / "game.bin"));
        EXPECT_TRUE(fs::exists(tmp / "tolvane.999999999.AbCdEf"));
        EXPECT_TRUE(fs::exists(tmp / "tolvane-notes" / "game.bin"));
        if (::geteuid() == 0) {
            EXPECT_TRUE(fs::exists(others)) << "another user's";
        }
        EXPECT_EQ(Entries(tmp), kept);
    }
}

// The processor time and the wake-ups of a process so far.
struct Costs {
    long ticks = 0, wakes = 0;
};
Costs Costs_Of(pid_t pid) {
    Costs c;
    const ProcStat stat = Proc_Stat(pid);
    c.ticks = stat.number(14) + stat.number(15);
    for (const std::string& line : Lines("/proc/" + std::to_string(pid) + "/status")) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) c.wakes = std::stol(line.substr(24));
    }
    return c;
}

// Writes to other files of the folder wake the watch for nothing, and a stop
// ends it whatever the folder does.
TEST_F(Watch, ABusyNeighbourCostsNothingAndAStopAlwaysEndsTheWatch) {
    Write_In_Place(Image("quiet"));
    Start({"watch", "game.bin"});
    Expect_Sends(1);
    std::atomic<bool> busy{true};
    // As `yes > log.txt` writes, but over the same bytes, so that the disk does not fill.
    std::thread logger([&] {
        const int fd = ::open((dir_.path / "log.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string line(4096, 'y');
        while (busy.load()) {
            if (::pwrite(fd, line.data(), line.size(), 0) < 0) break;
        }
        ::close(fd);
    });
    std::this_thread::sleep_for(200ms);
    const Costs before = Costs_Of(pid_);
    std::this_thread::sleep_for(3s);
    const Costs after = Costs_Of(pid_);
    busy = false;
    logger.join();
    const long hz = ::sysconf(_SC_CLK_TCK);
    EXPECT_LT((after.ticks - before.ticks) * 100, 3 * hz) << "1% of 3 s";
    EXPECT_LE(after.wakes - before.wakes, 2) << "woken by another file's writes";

    // Names that come and go beside it, faster than one reader takes them.
    busy = true;
    std::vector<std::thread> churn;
    for (int t = 0; t < 4; ++t) {
        churn.emplace_back([&, t] {
            const std::string name = (dir_.path / ("churn-" + std::to_string(t))).string();
            while (busy.load()) {
                ::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
                ::unlink(name.c_str());
            }
        });
    }
    std::this_thread::sleep_for(300ms);
    ::kill(-pid_, SIGINT);
    const int status = Ended(2s);
    busy = false;
    for (std::thread& t : churn) t.join();
    EXPECT_EQ(status, 0) << "Ctrl+C did not end the watch";
}

}  // namespace
