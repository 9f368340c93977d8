// Tolvane refusing to start: a drive map it cannot use, or no terminal. In
// both cases the real binary says why on one line of standard error and ends
// with status 1, and it has neither written to the terminal nor changed its
// modes, nor created or changed a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Every entry below a directory with its kind, size, mode and modification
// time; a directory the user may not read is listed but not entered.
std::map<std::string, std::string> Snapshot(const fs::path& top) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e :
         fs::recursive_directory_iterator(top, fs::directory_options::skip_permission_denied)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        entries[fs::relative(e.path(), top).string()] =
            std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
            "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return entries;
}

std::string Read_Available(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

bool Same_Modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Where the program's standard input and output lead (input never from a pipe).
enum class Stream { terminal, null_device, pipe };

struct Outcome {
    int status = -1;             // exit status, 128 + n for signal n, -1 when it did not end in time
    std::string error_text;      // standard error
    std::string output_text;     // standard output when that was a pipe
    std::string terminal_text;   // what reached the pseudo-terminal
    bool terminal_modes_kept = true;
};

// Runs Tolvane in its own session; a pseudo-terminal, when it gets one, is its
// controlling terminal, so that even a write to /dev/tty would show.
Outcome Run_Tolvane(const std::map<std::string, std::string>& env_changes, const std::vector<std::string>& unset,
                    Stream input, Stream output, const fs::path& cwd, bool as_nobody = false,
                    bool cwd_removed = false) {
    Outcome outcome;
    int master = -1, slave = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return outcome;
    termios before{};
    ::tcgetattr(slave, &before);
    int error_pipe[2], output_pipe[2];
    if (::pipe(error_pipe) != 0 || ::pipe(output_pipe) != 0) return outcome;

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = env_changes.count(name) != 0;
        for (const std::string& u : unset) dropped = dropped || u == name;
        if (!dropped) env.push_back(entry);
    }
    for (const auto& [name, value] : env_changes) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string binary = TOLVANE_BINARY;
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    const int null_fd = ::open("/dev/null", O_RDWR);
    const bool has_terminal = input == Stream::terminal || output == Stream::terminal;
    const int in_fd = input == Stream::terminal ? slave : null_fd;
    const int out_fd = output == Stream::terminal ? slave : output == Stream::pipe ? output_pipe[1] : null_fd;

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        if (as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
        if (has_terminal) ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(in_fd, 0);
        ::dup2(out_fd, 1);
        ::dup2(error_pipe[1], 2);
        ::close_range(3, ~0U, 0);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        if (cwd_removed && ::rmdir(cwd.c_str()) != 0) ::_exit(126);
        ::execve(binary.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(error_pipe[1]);
    ::close(output_pipe[1]);
    ::close(null_fd);
    if (pid < 0) return outcome;

    // Output is collected as it comes, so the program never blocks on a full pipe.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int wait_status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &wait_status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        outcome.error_text += Read_Available(error_pipe[0]);
        outcome.output_text += Read_Available(output_pipe[0]);
        outcome.terminal_text += Read_Available(master);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &wait_status, 0);
    } else {
        outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    }
    outcome.error_text += Read_Available(error_pipe[0]);
    outcome.output_text += Read_Available(output_pipe[0]);
    outcome.terminal_text += Read_Available(master);  // the slave is still open here: no EIO
    termios after{};
    ::tcgetattr(slave, &after);
    outcome.terminal_modes_kept = Same_Modes(before, after);
    ::close(error_pipe[0]);
    ::close(output_pipe[0]);
    ::close(master);
    ::close(slave);
    return outcome;
}

// Whether the binary can be started by nobody: a build tree under a private
// directory (root's home) cannot.
bool Nobody_Can_Run_Tolvane() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        ::_exit(::access(TOLVANE_BINARY, X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A start directory holding a settings file, a home, and a directory a map may name.
class RefusedStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(top_.path.empty());
        fs::create_directories(Start());
        fs::create_directories(Home());
        fs::create_directories(Drive());
        std::ofstream(Start() / "TOLVANE.CFG", std::ios::binary) << std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8)
                                                                  << "C:\\*.*\r0000\r0000\r\x01";
        std::ofstream(Drive() / "GAME.BIN", std::ios::binary) << "game";
        std::ofstream(top_.path / "a file", std::ios::binary) << "x";
    }
    fs::path Start() const { return top_.path / "start"; }
    fs::path Home() const { return top_.path / "home"; }
    fs::path Drive() const { return top_.path / "drive"; }

    void Expect_Refused(const Outcome& o, const std::string& why) {
        EXPECT_EQ(o.status, 1) << why;
        ASSERT_FALSE(o.error_text.empty()) << why;
        EXPECT_EQ(o.error_text.back(), '\n') << why << ": " << o.error_text;
        EXPECT_EQ(o.error_text.find('\n'), o.error_text.size() - 1) << why << ": one line, not " << o.error_text;
        for (size_t i = 0; i + 1 < o.error_text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(o.error_text[i]);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << why << ": a control byte in " << o.error_text;
        }
        EXPECT_GT(o.error_text.size(), 10u) << why << ": a line that says something";
        EXPECT_EQ(o.output_text, "") << why;
        EXPECT_EQ(o.terminal_text, "") << why << ": the terminal was written to";
        EXPECT_TRUE(o.terminal_modes_kept) << why << ": the terminal's modes changed";
    }

    TempDir top_{"drives"};
};

TEST_F(RefusedStart, ADriveMapThatCannotBeUsed) {
    const std::string drive = Drive().string();
    const std::string top = top_.path.string();
    struct Case {
        const char* why;
        std::string map;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no '='", "C" + drive},
        {"':' for '='", "C:" + drive},
        {"not a letter", "1=" + drive},
        {"a relative directory", "C=drive"},
        {"a directory that is not there", "C=" + top + "/missing"},
        {"a file for a directory", "C=" + top + "/a file"},
        {"a letter twice", "C=" + drive + ";C=" + drive},
        {"a good entry, then a bad one", "C=" + drive + ";D=" + top + "/missing"},
        {"no C:", "D=" + drive},
        {"a line end in a directory", "C=" + top + "/two\nlines"},
        {"an escape sequence in an entry", "C\x1b[2J\x1b[31m"},
    };
    const auto files_before = Snapshot(top_.path);
    for (const Case& c : cases) {
        const Outcome o = Run_Tolvane({{"TOLVANE_DRIVES", c.map}, {"HOME", Home().string()}, {"TERM", "xterm"}}, {},
                                      Stream::terminal, Stream::terminal, Start());
        Expect_Refused(o, c.why);
        EXPECT_NE(o.error_text.find("TOLVANE_DRIVES"), std::string::npos) << c.why << ": " << o.error_text;
        EXPECT_EQ(Snapshot(top_.path), files_before) << c.why << ": a file was created or changed";
    }
}

TEST_F(RefusedStart, ADirectoryThatCannotBeRead) {
    // Root reads every directory: the program then runs as nobody, who may
    // enter the tree but not the locked directory of root's.
    const bool root = ::geteuid() == 0;
    if (root && !Nobody_Can_Run_Tolvane()) GTEST_SKIP() << "nobody may not run " << TOLVANE_BINARY;
    const fs::path locked = Drive() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, root ? fs::perms::owner_all : fs::perms::none);
    if (root) {
        for (const fs::path& p : {top_.path, Start(), Home(), Drive()}) {
            fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        }
    }
    const auto files_before = Snapshot(top_.path);
    const Outcome o = Run_Tolvane(
        {{"TOLVANE_DRIVES", "C=" + Start().string() + ";D=" + locked.string()}, {"HOME", Home().string()},
         {"TERM", "xterm"}},
        {}, Stream::terminal, Stream::terminal, Start(), root);
    Expect_Refused(o, "a directory that cannot be read");
    EXPECT_NE(o.error_text.find("locked"), std::string::npos) << o.error_text;
    EXPECT_EQ(Snapshot(top_.path), files_before) << "a file was created or changed";
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(RefusedStart, TheDefaultMapWhenTheStartDirectoryIsGone) {
    const fs::path gone = top_.path / "gone";
    fs::create_directory(gone);
    const auto files_before = [&] {
        auto files = Snapshot(top_.path);
        files.erase("gone");
        return files;
    }();
    const Outcome o = Run_Tolvane({{"HOME", Home().string()}, {"TERM", "xterm"}}, {"TOLVANE_DRIVES"},
                                  Stream::terminal, Stream::terminal, gone, false, true);
    Expect_Refused(o, "C: would be a directory that is gone");
    EXPECT_EQ(Snapshot(top_.path), files_before) << "a file was created or changed";
}

// Started outside every mapped directory, the tool and the settings file would
// be looked for in a directory the user did not start in.
TEST_F(RefusedStart, AStartDirectoryOnNoDrive) {
    const auto files_before = Snapshot(top_.path);
    const Outcome o = Run_Tolvane(
        {{"TOLVANE_DRIVES", "C=" + Drive().string()}, {"HOME", Home().string()}, {"TERM", "xterm"}}, {},
        Stream::terminal, Stream::terminal, Start());
    Expect_Refused(o, "a start directory on no drive");
    EXPECT_NE(o.error_text.find("start directory"), std::string::npos) << o.error_text;
    EXPECT_EQ(Snapshot(top_.path), files_before) << "a file was created or changed";
}

TEST_F(RefusedStart, NoTerminal) {
    struct Case {
        const char* why;
        Stream input;
        Stream output;
    };
    const Case cases[] = {
        {"input from /dev/null", Stream::null_device, Stream::terminal},
        {"output to a pipe", Stream::terminal, Stream::pipe},
        {"neither is a terminal", Stream::null_device, Stream::pipe},
    };
    const auto files_before = Snapshot(top_.path);
    for (const Case& c : cases) {
        const Outcome o = Run_Tolvane(
            {{"TOLVANE_DRIVES", "C=" + Start().string()}, {"HOME", Home().string()}, {"TERM", "xterm"}}, {}, c.input,
            c.output, Start());
        Expect_Refused(o, c.why);
        EXPECT_EQ(Snapshot(top_.path), files_before) << c.why << ": a file was created or changed";
    }
    // The default map as well: C: the start directory, D: the home.
    const Outcome o = Run_Tolvane({{"HOME", Home().string()}, {"TERM", "xterm"}}, {"TOLVANE_DRIVES"},
                                  Stream::null_device, Stream::pipe, Start());
    Expect_Refused(o, "the default map");
    EXPECT_EQ(Snapshot(top_.path), files_before) << "a file was created or changed";
}

}  // namespace
