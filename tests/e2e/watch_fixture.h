// The watch as a Makefile or a second terminal runs it: the real program in
// its own process group, a tool that notes each send, and the writes an
// assembler or an editor makes. Shared by the watch's end-to-end suites.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e_views.h"
#include "support/spawned.h"
#include "support/temp_dir.h"

namespace watch_fixture {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A tool that notes the first bytes of each file it is sent (and with
// TOOL_MODES that file's mode bits), ends with TOOL_EXIT, and with TOOL_HOLD
// waits until that file is gone, answering a Ctrl+C by going on.
inline const char kTool[] =
    "#!/bin/sh\n"
    "trap '' INT\n"
    "printf 'sent %s\\n' \"$(head -c 8 \"$TOLVANE_FILE\")\" >> \"$TOOL_LOG\"\n"
    "if [ -n \"$TOOL_MODES\" ]; then stat -c %a \"$TOLVANE_FILE\" >> \"$TOOL_MODES\"; fi\n"
    "if [ -n \"$TOOL_HOLD\" ]; then : > \"$TOOL_HOLD.started\"; while [ -e \"$TOOL_HOLD\" ]; do sleep 0.02; done; fi\n"
    "exit ${TOOL_EXIT:-0}\n";

// A mark of the eight bytes the tool notes.
inline std::string Mark(const std::string& text) { return (text + "........").substr(0, 8); }

// 4K that the type detection calls a 2600 4K game, led by its mark.
inline std::string Image(const std::string& mark) {
    std::string bytes(4096, '\xEA');
    bytes.replace(0, 8, Mark(mark));
    bytes[0xFFC] = '\x00';
    bytes[0xFFD] = '\xF0';
    return bytes;
}

class Watch : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        ASSERT_FALSE(logs_.path.empty());
        std::ofstream(dir_.path / "7800CTRL.EXE") << kTool;
        ::chmod((dir_.path / "7800CTRL.EXE").c_str(), 0755);
    }
    void TearDown() override { Kill_Group(pid_); }

    // tolvane with `args` in the workspace, its output into out.txt, in a process group of its own.
    void Start(std::vector<std::string> args, std::vector<std::string> env = {}) {
        args.insert(args.begin(), TOLVANE_BINARY);
        env.push_back("TOOL_LOG=" + Sends_Path().string());
        env.push_back("PATH=/usr/bin:/bin");
        pid_ = Spawn(args, env, dir_.path, logs_.path / "out.txt");
        ASSERT_GT(pid_, 0);
    }
    // Its status once it has ended, or -1 when it goes on past `limit`.
    int Ended(std::chrono::milliseconds limit = 10s) { return Wait_Ended(pid_, limit); }
    bool Still_Running() { return ::Still_Running(pid_); }

    fs::path Sends_Path() const { return logs_.path / "sends.txt"; }
    std::vector<std::string> Sends() const { return Lines(Sends_Path()); }
    std::vector<std::string> Out() const { return Lines(logs_.path / "out.txt"); }
    // Waits for the n-th send and its line, then as long again as a second send
    // of the same write would take, so that one too many shows.
    void Expect_Sends(size_t n) {
        EXPECT_TRUE(Wait_Until([&] { return Sends().size() >= n && Out().size() >= n; })) << Read_File(logs_.path / "out.txt");
        std::this_thread::sleep_for(600ms);
        EXPECT_EQ(Sends().size(), n) << Read_File(logs_.path / "out.txt");
    }

    // In `steps` writes with pauses longer than the quiet time between them,
    // as a slow assembler writes: only the close counts.
    void Write_In_Place(const std::string& bytes, int steps = 1) {
        const size_t part = bytes.size() / static_cast<size_t>(steps);
        std::ofstream out(dir_.path / "game.bin", std::ios::binary | std::ios::trunc);
        for (int i = 0; i < steps; ++i) {
            out << bytes.substr(part * static_cast<size_t>(i), i == steps - 1 ? std::string::npos : part);
            out.flush();
            if (i + 1 < steps) std::this_thread::sleep_for(300ms);
        }
    }
    void Write_And_Rename(const std::string& bytes) {
        std::ofstream(dir_.path / "game.tmp", std::ios::binary) << bytes;
        fs::rename(dir_.path / "game.tmp", dir_.path / "game.bin");
    }

    TempDir dir_{"watch"};
    TempDir logs_{"watch-logs"};
    pid_t pid_ = -1;
};

inline const std::regex kSentLine(R"(\d\d:\d\d:\d\d game\.bin 4,096 bytes [0-9a-f]{8} 264K: sent)");

}  // namespace watch_fixture
