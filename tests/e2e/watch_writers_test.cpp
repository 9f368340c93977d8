// The watch against writers that race it: each mode writes a run of distinct
// images around the watch's quiet time, the virtual cartridge notes every
// image it stores, and no send may be torn or other than the one its line
// names. TOLVANE_WATCH_WRITES sets the writes per mode (300 for the figures
// by hand; a few dozen in the suite).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/digest.h"
#include "support/e2e_views.h"
#include "support/spawned.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

constexpr size_t kImageSize = 4096;

// Every byte of version `v` is its own, so that a mix of two shows.
std::string Version(int v) {
    std::string bytes(kImageSize, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((v * 37 + static_cast<int>(i) * 11 + 5) & 0xFF);
    bytes[0xFFC] = '\x00';
    bytes[0xFFD] = '\xF0';
    return bytes;
}

std::string Md5(const std::string& bytes) {
    platform::Digest digest;
    digest.add(bytes.data(), bytes.size());
    return digest.md5_hex();
}

void Write_All(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t wrote = ::write(fd, bytes, count);
        if (wrote <= 0) return;
        bytes += wrote;
        count -= static_cast<size_t>(wrote);
    }
}

// How a writer puts a version in place, with `pause` inside the write.
using Writer = std::function<void(const fs::path& file, const std::string& bytes, Ms pause)>;

void Truncate_And_Write_Halves(const fs::path& file, const std::string& bytes, Ms pause) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Write_All(fd, bytes.data(), bytes.size() / 2);
    std::this_thread::sleep_for(pause);
    Write_All(fd, bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
    ::close(fd);
}

void Overwrite_In_Place(const fs::path& file, const std::string& bytes, Ms pause) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    Write_All(fd, bytes.data(), bytes.size() / 2);
    std::this_thread::sleep_for(pause);
    Write_All(fd, bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
    ::close(fd);
}

// A writer that closes the file between its halves: each close is the end
// of a write, so the first half may go as an image of its own.
void Close_Between_Halves(const fs::path& file, const std::string& bytes, Ms pause) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Write_All(fd, bytes.data(), bytes.size() / 2);
    ::close(fd);
    std::this_thread::sleep_for(pause);
    fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
    Write_All(fd, bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
    ::close(fd);
}

void Rename_Into_Place(const fs::path& file, const std::string& bytes, Ms pause) {
    const fs::path tmp = file.string() + ".tmp";
    Truncate_And_Write_Halves(tmp, bytes, pause);
    fs::rename(tmp, file);
}

int Writes_Per_Mode() {
    const char* text = std::getenv("TOLVANE_WATCH_WRITES");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 12;
}

struct Figures {
    int sends = 0, sent = 0, changed = 0, torn_stored = 0;
    int refused = 0;      // a state the writer left closed or quiet (a half, an emptied file) that the check refused
    int halves_sent = 0;  // a first half its writer closed, sent as what the file then held
};

// The watch's own lines, among the tool's output that passes through.
std::vector<std::string> Watch_Lines(const fs::path& file) {
    std::vector<std::string> lines;
    const std::regex lead(R"(\d\d:\d\d:\d\d game\.bin.*)");
    for (const std::string& line : Lines(file))
        if (std::regex_match(line, lead)) lines.push_back(line);
    return lines;
}

class WatchWriters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        fs::create_symlink(TOLVANE_CART_BINARY, dir_.path / "7800CTRL.EXE");
    }
    void TearDown() override { Stop(); }
    void Start() {
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            if (::chdir(dir_.path.c_str()) != 0) ::_exit(126);
            const int out = ::open((dir_.path / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            const int err = ::open("/dev/null", O_WRONLY);
            ::dup2(err, 2);
            ::setenv("TOLVANE_CART_SPEED", "0", 1);
            ::setenv("TOLVANE_CART_STORE_LOG", (dir_.path / "stored.txt").c_str(), 1);
            ::execl(TOLVANE_BINARY, TOLVANE_BINARY, "watch", "game.bin", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Until the last version is on the cartridge and the watch has been quiet a while.
    bool Settled(const std::string& last_md5) {
        for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
            const std::vector<std::string> stored = Lines(dir_.path / "stored.txt");
            if (!stored.empty() && stored.back().rfind(last_md5, 0) == 0) {
                std::this_thread::sleep_for(700ms);
                if (Lines(dir_.path / "stored.txt").size() == stored.size()) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Every image stored has its line, in order, naming it by its digest; a
    // line that says sent names a whole version, and the cartridge stored it.
    // A send that changed under it may have gone torn, or been refused by the
    // tool (an empty half), and is said to have changed.
    Figures Check(const std::set<std::string>& whole, const std::set<std::string>& halves) {
        Figures f;
        const std::vector<std::string> out = Watch_Lines(dir_.path / "out.txt");
        const std::vector<std::string> stored = Lines(dir_.path / "stored.txt");
        const std::regex line(R"(\d\d:\d\d:\d\d game\.bin ([0-9,]+) bytes ([0-9a-f]{8}) (?:no ROM|\S+): (.*))");
        size_t next = 0;
        for (const std::string& text : out) {
            std::smatch m;
            if (!std::regex_match(text, m, line)) {
                ADD_FAILURE() << "an unexpected line: " << text;
                continue;
            }
            ++f.sends;
            // A writer slowed past the quiet time leaves an emptied file standing:
            // the check refuses it, and nothing reaches the cartridge.
            if (m[3].str().ends_with(" Add --force to send it anyway.")) {
                ++f.refused;
                continue;
            }
            const bool is_stored = next < stored.size() && stored[next].rfind(m[2].str(), 0) == 0;
            const std::string md5 = is_stored ? stored[next++].substr(0, 32) : "";
            if (is_stored && !whole.contains(md5) && !halves.contains(md5)) ++f.torn_stored;
            if (m[3] == "sent") {
                ++f.sent;
                if (halves.contains(md5)) ++f.halves_sent;
                EXPECT_TRUE(is_stored) << "a line says sent, and the cartridge has another image: " << text;
                EXPECT_TRUE(whole.contains(md5) || halves.contains(md5)) << "a torn image was called sent: " << text;
            } else {
                EXPECT_EQ(m[3].str(), "changed during the send: sent again once quiet") << text;
                ++f.changed;
            }
        }
        EXPECT_EQ(next, stored.size()) << "an image reached the cartridge that no line names";
        return f;
    }

    TempDir dir_{"watch-writers"};
    pid_t pid_ = -1;
};

TEST_F(WatchWriters, NoSendIsTornOrOtherThanItsLineNames) {
    struct Mode {
        const char* name;
        Writer write;
        bool closes_between = false;  // its first half is a state of the file its writer closed
    };
    const Mode modes[] = {
        {"truncate, write half, pause, write the rest", Truncate_And_Write_Halves},
        {"overwrite in place", Overwrite_In_Place},
        {"rename into place", Rename_Into_Place},
        {"write half, close, pause, append the rest", Close_Between_Halves, true},
    };
    // Gaps between writes around the quiet time, most just past it, when the
    // watch wakes and reads, and a few ms inside each write, as the field's
    // assemblers take.
    const Ms gaps[] = {Ms(201), Ms(203), Ms(205), Ms(207), Ms(209), Ms(211), Ms(213), Ms(190), Ms(215), Ms(204), Ms(240)};
    const Ms pauses[] = {Ms(8), Ms(8), Ms(3), Ms(8), Ms(15)};
    const int writes = Writes_Per_Mode();
    int version = 1;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        for (const char* name : {"game.bin", "out.txt", "stored.txt"}) fs::remove(dir_.path / name);
        std::set<std::string> whole, halves;
        std::string last = Version(version++);
        whole.insert(Md5(last));
        Truncate_And_Write_Halves(dir_.path / "game.bin", last, Ms(0));
        Start();
        for (int i = 0; i < writes; ++i) {
            std::this_thread::sleep_for(gaps[i % std::size(gaps)]);
            last = Version(version++);
            whole.insert(Md5(last));
            if (mode.closes_between) halves.insert(Md5(last.substr(0, last.size() / 2)));
            mode.write(dir_.path / "game.bin", last, pauses[i % std::size(pauses)]);
        }
        ASSERT_TRUE(Settled(Md5(last))) << "the last version never reached the cartridge\n"
                                        << Read_File(dir_.path / "out.txt") << Read_File(dir_.path / "stored.txt");
        Stop();
        const Figures f = Check(whole, halves);
        EXPECT_GE(f.sent, 1);
        std::printf("[ figures  ] %s: %d writes, %d sends: %d sent (%d of them a first half), %d changed during the "
                    "send (%d of them stored torn), %d refused\n",
                    mode.name, writes, f.sends, f.sent, f.halves_sent, f.changed, f.torn_stored, f.refused);
    }
}

}  // namespace
