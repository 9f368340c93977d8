// tolvane watch as a Makefile or a second terminal runs it: the real program
// in its own process group, a tool that notes each send, and the writes an
// assembler or an editor makes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/watch_fixture.h"
#include "platform/digest.h"

namespace {

using namespace watch_fixture;

// 8K of a 3F (Tigervision) game, which no type of the Cart field stands for, led by its mark.
std::string Tigervision(const std::string& mark) {
    std::string bytes(8192, '\xEA');
    bytes.replace(0, 8, Mark(mark));
    for (size_t at : {100, 200}) bytes.replace(at, 2, "\x85\x3F");
    return bytes;
}

// Each way of writing the file anew is one send of the new bytes, whether in
// one step or several.
TEST_F(Watch, EachWriteIsOneSendOfTheNewBytes) {
    struct Case {
        const char* name;
        std::function<void(Watch&, const std::string&)> write;
    };
    const Case cases[] = {
        {"in place", [](Watch& w, const std::string& b) { w.Write_In_Place(b); }},
        {"in place, in three steps", [](Watch& w, const std::string& b) { w.Write_In_Place(b, 3); }},
        {"a new file renamed over it", [](Watch& w, const std::string& b) { w.Write_And_Rename(b); }},
        {"removed, then written again",
         [](Watch& w, const std::string& b) {
             fs::remove(w.dir_.path / "game.bin");
             std::this_thread::sleep_for(400ms);
             w.Write_In_Place(b);
         }},
        {"removed, then created and written only after a pause",
         [](Watch& w, const std::string& b) {
             fs::remove(w.dir_.path / "game.bin");
             std::this_thread::sleep_for(400ms);
             std::ofstream out(w.dir_.path / "game.bin", std::ios::binary);
             out.flush();
             std::this_thread::sleep_for(400ms);  // the empty file is no build yet
             out << b;
         }},
    };
    Write_In_Place(Image("build-00"));
    // The copy the tool takes is the watch's own, in a directory it removes when it ends.
    const fs::path tmp = logs_.path / "tmp";
    fs::create_directory(tmp);
    Start({"watch", "game.bin"}, {"TMPDIR=" + tmp.string()});
    Expect_Sends(1);
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()), 1);
    size_t n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mark = "build-" + std::to_string(10 + n);
        c.write(*this, Image(mark));
        Expect_Sends(++n);
        ASSERT_EQ(Sends().size(), n);
        EXPECT_EQ(Sends().back(), "sent " + Mark(mark));
        EXPECT_TRUE(std::regex_match(Out().back(), kSentLine)) << Out().back();
        EXPECT_EQ(Out().size(), n) << "a line a send, and none for a half";
    }
    EXPECT_FALSE(fs::exists(dir_.path / "TOLVANE.CFG")) << "the settings are read, never written";
    ::kill(pid_, SIGTERM);
    EXPECT_EQ(Ended(), 0);
    EXPECT_TRUE(fs::is_empty(tmp)) << "the copy is left behind";
}

// A send that fails is one line, and the watch goes on to the next write.
TEST_F(Watch, AFailureIsOneLineAndTheWatchGoesOn) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> env;
        const char* line_end;  // after "game.bin"
        bool sends;
        std::string (*image)(const std::string& mark);
        bool stored_7832 = false;  // TOLVANE.CFG selects the 7800 type 7832
    };
    const Case cases[] = {
        {"a tool that fails", {}, {"TOOL_EXIT=1"}, R"( 4,096 bytes [0-9a-f]{8} 264K: 7800CTRL\.EXE ended with status 1)", true, Image},
        {"a type the image is not: a send names none", {}, {}, R"( 4,096 bytes [0-9a-f]{8} 264K: sent)", true, Image,
         true},
        {"a scheme no type stands for", {}, {},
         R"( 8,192 bytes [0-9a-f]{8} 3F: game\.bin looks like 3F .*\. Add --force to send it anyway\.)", false, Tigervision},
        {"--force sends it anyway", {"--force"}, {}, R"( 8,192 bytes [0-9a-f]{8} 3F: sent)", true, Tigervision},
        {"a file larger than any image: not read, so no digest", {}, {},
         R"( 1,048,705 bytes no ROM: game\.bin: 1,048,705 bytes, more than any ROM image\. Add --force to send it anyway\.)",
         false, [](const std::string& mark) { return mark + std::string(1024 * 1024 + 129 - mark.size(), 'x'); }},
        {"a file that is no ROM image", {}, {},
         R"( [0-9,]+ bytes [0-9a-f]{8} no ROM: game\.bin is no ROM image: .*\. Add --force to send it anyway\.)", false,
         [](const std::string& mark) { return "; notes for " + mark + "\n; the next build\n"; }},
        {"a missing tool", {"--tool", "/nonexistent/flash"}, {}, R"( 4,096 bytes [0-9a-f]{8} 264K: --tool names /nonexistent/flash, which was not found)",
         false, Image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove(Sends_Path(), ignored);
        fs::remove(dir_.path / "TOLVANE.CFG", ignored);
        // Type, port 1, Fast on; Bank, Address and the selector's path; the command line shown.
        if (c.stored_7832) std::ofstream(dir_.path / "TOLVANE.CFG", std::ios::binary) << std::string("\1\1\1\0\0\1\0\0", 8) << "00\rF000\rC:\\*.*\r\1";
        Write_In_Place(c.image("first"));
        std::vector<std::string> args = c.options;
        args.push_back("watch");
        args.push_back("game.bin");
        Start(args, c.env);
        const std::regex line(std::string(R"(\d\d:\d\d:\d\d game\.bin)") + c.line_end);
        for (int round = 1; round <= 2; ++round) {
            if (round == 2) Write_In_Place(c.image("second"));
            ASSERT_TRUE(Wait_Until([&] {
                int matching = 0;
                for (const std::string& l : Out()) matching += std::regex_match(l, line) ? 1 : 0;
                return matching == round;
            })) << Read_File(logs_.path / "out.txt");
        }
        EXPECT_EQ(Sends().size(), c.sends ? 2u : 0u);
        EXPECT_TRUE(Still_Running());
        ::kill(pid_, SIGTERM);
        EXPECT_EQ(Ended(), 0);
    }
}

// Asked to stop while nothing is being sent, the watch ends at once with 0;
// with its directory gone nothing more can come, and it ends with 1.
TEST_F(Watch, AStopWhileIdleAndADirectoryThatGoesEndIt) {
    Write_In_Place(Image("idle"));
    Start({"watch", "game.bin"});
    Expect_Sends(1);
    ::kill(-pid_, SIGINT);
    EXPECT_EQ(Ended(2s), 0);

    fs::create_directories(dir_.path / "build");
    std::ofstream(dir_.path / "build" / "game.bin") << Image("inner");
    fs::remove(Sends_Path());
    Start({"watch", "build/game.bin"});
    Expect_Sends(1);
    fs::remove_all(dir_.path / "build");
    EXPECT_EQ(Ended(2s), 1);
    EXPECT_TRUE(std::regex_match(Out().back(), std::regex(R"(\d\d:\d\d:\d\d build/game\.bin: its directory is gone: the watch ends)")))
        << Out().back();
}

// A file that is missing at the start is one line; its first write is sent.
TEST_F(Watch, AMissingFileIsOneLineUntilItIsWritten) {
    Start({"watch", "game.bin"});
    ASSERT_TRUE(Wait_Until([&] { return !Out().empty(); }));
    EXPECT_TRUE(std::regex_match(Out()[0], std::regex(R"(\d\d:\d\d:\d\d game\.bin: no such file)"))) << Out()[0];
    Write_In_Place(Image("late"));
    Expect_Sends(1);
    EXPECT_EQ(Sends().back(), "sent " + Mark("late"));
}

// --once waits for the next write, sends it and ends with the send's status.
TEST_F(Watch, OnceSendsTheNextWriteAndEndsWithItsStatus) {
    for (const char* exit_status : {"0", "3"}) {
        SCOPED_TRACE(exit_status);
        std::error_code ignored;
        fs::remove(Sends_Path(), ignored);
        Write_In_Place(Image("old"));
        Start({"--once", "watch", "game.bin"}, {std::string("TOOL_EXIT=") + exit_status});
        std::this_thread::sleep_for(400ms);
        EXPECT_TRUE(Sends().empty()) << "nothing is sent before the change";
        EXPECT_TRUE(Still_Running());
        Write_And_Rename(Image("new"));
        EXPECT_EQ(Ended(), std::atoi(exit_status));
        ASSERT_EQ(Sends().size(), 1u);
        EXPECT_EQ(Sends()[0], "sent " + Mark("new"));
    }
}

// The name the reference's database gives the image stands in the line of its
// send; the database is the stella's along PATH, here a script's.
TEST_F(Watch, AKnownImageIsNamedInItsLine) {
    const std::string bytes = Image("known");
    platform::Digest digest;
    digest.add(bytes.data(), bytes.size());
    const fs::path bin = logs_.path / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "stella") << "#!/bin/sh\necho 'Cart_MD5|Cart_Name|Cart_Manufacturer|Cart_Type'\necho '"
                                  << digest.md5_hex() << "|Known Game (2026)|Tolvane|AUTO'\n";
    ::chmod((bin / "stella").c_str(), 0755);
    Write_In_Place(Image("old"));
    Start({"--once", "watch", "game.bin"}, {"PATH=" + bin.string() + ":/usr/bin:/bin"});
    std::this_thread::sleep_for(400ms);
    Write_And_Rename(bytes);
    EXPECT_EQ(Ended(), 0);
    ASSERT_FALSE(Out().empty());
    EXPECT_TRUE(std::regex_match(
        Out().back(), std::regex(R"re(\d\d:\d\d:\d\d game\.bin 4,096 bytes [0-9a-f]{8} 264K "Known Game \(2026\) \(Tolvane\)": sent)re")))
        << Out().back();
}

// Ctrl+C (to the whole group, as a terminal sends it), SIGTERM, a hangup or
// SIGQUIT during a send lets the send end, and the watch ends with 0; a second one
// ends it at once. Either way the private copy of the image goes with it.
TEST_F(Watch, AStopDuringASendWaitsForItsEnd) {
    struct Case {
        const char* name;
        int signal;
        bool to_group;
        bool twice;
        int status;
    };
    const Case cases[] = {
        {"Ctrl+C", SIGINT, true, false, 0},
        {"SIGTERM", SIGTERM, false, false, 0},
        {"a hangup", SIGHUP, false, false, 0},
        {"Ctrl+C twice", SIGINT, true, true, 128 + SIGINT},
        {"SIGTERM twice", SIGTERM, false, true, 128 + SIGTERM},
        {"a hangup twice", SIGHUP, false, true, 128 + SIGHUP},
        {"SIGQUIT twice", SIGQUIT, false, true, 128 + SIGQUIT},
    };
    const fs::path tmp = logs_.path / "tmp";
    fs::create_directories(tmp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path hold = logs_.path / "hold";
        std::ofstream(hold) << "";
        std::error_code ignored;
        fs::remove(fs::path(hold.string() + ".started"), ignored);
        Write_In_Place(Image("held"));
        Start({"watch", "game.bin"}, {"TOOL_HOLD=" + hold.string(), "TMPDIR=" + tmp.string()});
        ASSERT_TRUE(Wait_Until([&] { return fs::exists(hold.string() + ".started"); }));
        ASSERT_FALSE(fs::is_empty(tmp)) << "the copy the tool is sending";
        ::kill(c.to_group ? -pid_ : pid_, c.signal);
        if (c.twice) {
            std::this_thread::sleep_for(100ms);
            ::kill(c.to_group ? -pid_ : pid_, c.signal);
            EXPECT_EQ(Ended(), c.status) << "at once, with the send still running";
            fs::remove(hold);
            EXPECT_TRUE(fs::is_empty(tmp)) << "no copy is left behind";
            continue;
        }
        EXPECT_EQ(Ended(500ms), -1) << "not before the send has ended";
        fs::remove(hold);
        EXPECT_EQ(Ended(), c.status);
        EXPECT_TRUE(fs::is_empty(tmp)) << "no copy is left behind";
        ASSERT_FALSE(Out().empty());
        EXPECT_TRUE(std::regex_match(Out().back(), kSentLine)) << Out().back();
    }
}

// A watched link is followed: each rebuild of its target is sent, whether
// the target sits beside the link or in another directory.
TEST_F(Watch, AWatchedLinkSeesEachRebuildOfItsTarget) {
    struct Case {
        const char* name;
        fs::path target;  // relative to the workspace
        const char* link_text;
    };
    const Case cases[] = {
        {"in another directory", "build/out.bin", "build/out.bin"},
        {"beside the link", "out.bin", "out.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove(Sends_Path(), ignored);
        fs::remove(dir_.path / "game.bin", ignored);
        fs::create_directories((dir_.path / c.target).parent_path());
        std::ofstream(dir_.path / c.target, std::ios::binary) << Image("target-1");
        fs::create_symlink(c.link_text, dir_.path / "game.bin");
        Start({"watch", "game.bin"});
        Expect_Sends(1);
        // Rebuilt in place, then by a new file renamed over it, as assemblers do.
        std::ofstream(dir_.path / c.target, std::ios::binary | std::ios::trunc) << Image("target-2");
        Expect_Sends(2);
        EXPECT_EQ(Sends().back(), "sent " + Mark("target-2"));
        std::ofstream(dir_.path / (c.target.string() + ".tmp"), std::ios::binary) << Image("target-3");
        fs::rename(dir_.path / (c.target.string() + ".tmp"), dir_.path / c.target);
        Expect_Sends(3);
        EXPECT_EQ(Sends().back(), "sent " + Mark("target-3"));
        EXPECT_TRUE(std::regex_match(Out().back(), kSentLine)) << Out().back();
        ::kill(pid_, SIGTERM);
        EXPECT_EQ(Ended(), 0);
    }
}

// Something other than a file that takes the watched name is one line, and
// nothing is sent (a FIFO would block the read); a file written there again is.
TEST_F(Watch, ALinkADirectoryOrAFifoInPlaceOfTheFileIsOneLine) {
    struct Case {
        const char* kind;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a link", [](const fs::path& p) { fs::create_symlink("elsewhere.bin", p); }},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::error_code ignored;
        fs::remove(Sends_Path(), ignored);
        fs::remove_all(dir_.path / "game.bin", ignored);
        Write_In_Place(Image("file-1"));
        Start({"watch", "game.bin"});
        Expect_Sends(1);
        fs::remove(dir_.path / "game.bin");
        c.make(dir_.path / "game.bin");
        const std::regex line(std::string(R"(\d\d:\d\d:\d\d game\.bin: is now )") + c.kind +
                              ", not a file: nothing is sent until one is written");
        ASSERT_TRUE(Wait_Until([&] { return !Out().empty() && std::regex_match(Out().back(), line); }))
            << Read_File(logs_.path / "out.txt");
        std::this_thread::sleep_for(400ms);
        EXPECT_EQ(Sends().size(), 1u);
        EXPECT_TRUE(std::regex_match(Out().back(), line)) << "one line only";
        fs::remove_all(dir_.path / "game.bin");
        Write_In_Place(Image("file-2"));
        Expect_Sends(2);
        EXPECT_EQ(Sends().back(), "sent " + Mark("file-2"));
        ::kill(pid_, SIGTERM);
        EXPECT_EQ(Ended(), 0);
    }
}

}  // namespace
