// The virtual cartridge under faults: a send that fails or is killed at any
// of its calls leaves the old cartridge or the new one whole, a dump the old
// file or the new one, and neither ever writes into anything but a file.
// Break points are the program's own calls, one at a time, as strace counts
// them: each is made to fail or to be killed by strace's fault injection.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>

#include "cart/cart_run.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace {

using namespace cart_test;

constexpr char kStrace[] = "/usr/bin/strace";
constexpr char kSend[] = "-tSEND C:\\ROMS\\ROM.BIN";
constexpr char kDump[] = "-tTEST C:\\DUMP.BIN";
constexpr int kKilled = 128 + 9;
constexpr int kAlarm = 128 + 14;

// One call of the program: its name and which call of that name it is.
struct Call {
    std::string name;
    int occurrence;
    std::string line;
};

using Files = std::map<std::string, std::string>;

// Names and sizes, for a failure message that stays readable.
std::string describe(const Files& files) {
    std::string text;
    for (const auto& [name, bytes] : files) text += " " + name + " (" + std::to_string(bytes.size()) + ")";
    return text;
}

class CartFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(c.path.empty());
        fs::create_directories(c.path / "ROMS");
        env = {{"TOLVANE_DRIVES", "C=" + c.path.string()}};
        // What a send of the new ROM leaves, from a clean start.
        write_all(c.path / "ROMS" / "ROM.BIN", kNewRom);
        ASSERT_EQ(run({kSend}, c.path, env).status, 0);
        fresh = snapshot(c.path);
        ASSERT_EQ(fresh.size(), 4u);
    }

    // The old cartridge in place and the new ROM offered, nothing else.
    void old_cartridge() {
        for (const auto& entry : fs::directory_iterator(c.path)) fs::remove_all(entry.path());
        fs::create_directories(c.path / "ROMS");
        write_all(c.path / "ROMS" / "ROM.BIN", kNewRom);
        write_all(c.path / "CARTRIDGE.BIN", kOldRom);
        write_all(c.path / "CARTRIDGE.TXT", "type=SEND\nsize=3000\n");
    }

    ToolRun traced(const std::vector<std::string>& strace_options, const std::string& tail,
                   const std::string& log = "/dev/null") {
        std::vector<std::string> arguments{"-qq", "-o", log};
        arguments.insert(arguments.end(), strace_options.begin(), strace_options.end());
        arguments.insert(arguments.end(), {"--", TOLVANE_CART_BINARY, tail});
        // The leak checker traces the process itself at its end, which a traced process cannot.
        Env traced_env = env;
        traced_env["ASAN_OPTIONS"] = "detect_leaks=0";
        return run(arguments, c.path, traced_env, kStrace, "strace");
    }

    // The program's calls on files from the first line it prints on, the
    // break points of a run of `tail` from the state `prepare` makes.
    std::vector<Call> break_points(const std::string& tail, const std::function<void()>& prepare) {
        prepare();
        TempDir logs{"cart-strace"};
        const std::string log = (logs.path / "calls").string();
        const ToolRun counted = traced({"-e", "trace=%file,%desc"}, tail, log);
        std::istringstream lines(read_all(log));
        std::map<std::string, int> seen;
        std::vector<Call> calls;
        bool printing = false;
        for (std::string line; std::getline(lines, line);) {
            const size_t paren = line.find('(');
            if (paren == std::string::npos || line.rfind("+++", 0) == 0) continue;
            const std::string name = line.substr(0, paren);
            const int occurrence = ++seen[name];
            printing = printing || line.rfind("write(1,", 0) == 0;
            if (printing) calls.push_back({name, occurrence, line.substr(0, 100)});
        }
        EXPECT_EQ(counted.status, 0) << counted.err;
        EXPECT_GT(calls.size(), 10u) << "strace saw too few calls";
        return calls;
    }

    ToolRun fault_at(const Call& call, const std::string& fault, const std::string& tail) {
        return traced({"-e", "trace=" + call.name, "-e",
                       "inject=" + call.name + ":" + fault + ":when=" + std::to_string(call.occurrence)},
                      tail);
    }

    // Every outcome of a send is one of two: done, with both files new, or
    // not, with both as they were. A run killed halfway is judged by what
    // the next run sees; anything else it leaves is gone by then.
    void expect_old_or_new(const ToolRun& r, const Files& before) {
        const Files now = snapshot(c.path);
        if (r.status == 0) {
            EXPECT_TRUE(now == fresh) << "done, but:" << describe(now);
            return;
        }
        if (r.status != kKilled) {
            EXPECT_TRUE(now == before) << "status " << r.status << " " << r.err << describe(now);
        }
        const ToolRun next = run({"-tTEST C:\\SEEN.BIN"}, c.path, env);
        Files after = snapshot(c.path);
        const std::string seen = after["SEEN.BIN"];
        after.erase("SEEN.BIN");
        EXPECT_TRUE(after == before || after == fresh) << "status " << r.status << " " << r.err << describe(after);
        if (after.count("CARTRIDGE.BIN") != 0 && next.status == 0) {
            EXPECT_EQ(seen, after["CARTRIDGE.BIN"]);
        }
    }

    static inline const std::string kOldRom = pattern(3000, 1);
    static inline const std::string kNewRom = pattern(5000, 2);
    TempDir c{"cart-faults"};
    Env env;
    Files fresh;
};

bool have_strace() {
    return ::access(kStrace, X_OK) == 0 && std::system("/usr/bin/strace -qq -o /dev/null true 2>/dev/null") == 0;
}

TEST_F(CartFaults, ASendKilledOrFailingAtAnyCallLeavesTheOldCartridgeOrTheNewOneWhole) {
    if (!have_strace()) GTEST_SKIP() << "strace cannot trace here";
    const std::vector<Call> calls = break_points(kSend, [this] { old_cartridge(); });
    int finished = 0, refused = 0, killed = 0;
    for (const Call& call : calls) {
        std::vector<std::string> faults{"signal=SIGKILL", "error=EIO"};
        if (call.name == "write") faults.insert(faults.end(), {"error=ENOSPC", "error=EFBIG"});
        for (const std::string& fault : faults) {
            SCOPED_TRACE(call.line + " <- " + fault);
            old_cartridge();
            const Files before = snapshot(c.path);
            const ToolRun r = fault_at(call, fault, kSend);
            expect_old_or_new(r, before);
            (r.status == 0 ? finished : r.status == kKilled ? killed : refused)++;
        }
    }
    // Faults met before the cartridge is written leave it old, and after it new.
    EXPECT_GT(finished, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GT(killed, 0);
}

TEST_F(CartFaults, ASendPastAFileSizeLimitOrOntoADirectorySaysSoOnOneLineAndChangesNothing) {
    struct Case {
        const char* name;
        rlim_t file_size;
        const char* in_the_way;  // made a directory, with a file in it
        const char* says;
    };
    const Case cases[] = {
        // The limit leaves room for what the run prints into the test's files.
        {"the record fits, the ROM not", 1000, nullptr, "File too large"},
        {"one byte short of the ROM", 4999, nullptr, "File too large"},
        {"CARTRIDGE.TXT is a directory", RLIM_INFINITY, "CARTRIDGE.TXT", "CARTRIDGE.TXT is a directory"},
        {"CARTRIDGE.BIN is a directory", RLIM_INFINITY, "CARTRIDGE.BIN", "CARTRIDGE.BIN is a directory"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        old_cartridge();
        if (k.in_the_way != nullptr) {
            fs::remove(c.path / k.in_the_way);
            fs::create_directories(c.path / k.in_the_way);
            write_all(c.path / k.in_the_way / "kept", "x");
        }
        const Files before = snapshot(c.path);
        const ToolRun r = run({kSend}, c.path, env, TOLVANE_CART_BINARY, "7800CTRL.EXE", {k.file_size, 0});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(snapshot(c.path) == before) << describe(snapshot(c.path));
    }
}

class DumpFaults : public CartFaults {
protected:
    void old_dump() {
        old_cartridge();
        write_all(c.path / "DUMP.BIN", "the dump before");
    }
    // Done with the cartridge's bytes in the file, or not with the old file
    // kept; a run killed halfway leaves either, and at most its own hidden file.
    void expect_old_or_new_dump(const ToolRun& r) {
        Files after = snapshot(c.path);
        const bool old = after["DUMP.BIN"] == "the dump before", whole = after["DUMP.BIN"] == kOldRom;
        EXPECT_TRUE(r.status == 0 ? whole : r.status == kKilled ? old || whole : old)
            << "status " << r.status << ", " << after["DUMP.BIN"].size() << " bytes in the file: " << r.err;
        after.erase("DUMP.BIN");
        if (r.status == kKilled) {
            static const std::regex own(R"(\.DUMP\.BIN\.[0-9]+-[0-9]+\.NEW)");
            for (auto it = after.begin(); it != after.end();) {
                it = std::regex_match(it->first, own) ? after.erase(it) : std::next(it);
            }
        }
        const Files untouched{{"CARTRIDGE.BIN", kOldRom},
                              {"CARTRIDGE.TXT", "type=SEND\nsize=3000\n"},
                              {"ROMS", "<dir>"},
                              {"ROMS/ROM.BIN", kNewRom}};
        EXPECT_TRUE(after == untouched) << describe(after);
    }
};

TEST_F(DumpFaults, ADumpKilledOrFailingAtAnyCallKeepsTheFileItWouldReplace) {
    if (!have_strace()) GTEST_SKIP() << "strace cannot trace here";
    for (const Call& call : break_points(kDump, [this] { old_dump(); })) {
        std::vector<std::string> faults{"signal=SIGKILL", "error=EIO"};
        if (call.name == "write") faults.insert(faults.end(), {"error=ENOSPC", "error=EFBIG"});
        for (const std::string& fault : faults) {
            SCOPED_TRACE(call.line + " <- " + fault);
            old_dump();
            expect_old_or_new_dump(fault_at(call, fault, kDump));
        }
    }
    for (const rlim_t limit : {rlim_t(1000), rlim_t(2999)}) {
        SCOPED_TRACE(limit);
        old_dump();
        const ToolRun r = run({kDump}, c.path, env, TOLVANE_CART_BINARY, "7800CTRL.EXE", {limit, 0});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        expect_old_or_new_dump(r);
    }
}

// What a dump into TARGET.BIN and a send from it do with what holds the name.
class CartTargets : public CartFaults {
protected:
    ToolRun dump_into(const std::string& host) {
        Env with_file = env;
        with_file["TOLVANE_FILE"] = host;
        return run({"-t262K C:\\TARGET.BIN"}, c.path, with_file, TOLVANE_CART_BINARY, "7800CTRL.EXE",
                   {RLIM_INFINITY, 2});
    }
    ToolRun send_from(const std::string& host) {
        Env with_file = env;
        with_file["TOLVANE_FILE"] = host;
        return run({"-tSEND C:\\TARGET.BIN"}, c.path, with_file, TOLVANE_CART_BINARY, "7800CTRL.EXE",
                   {RLIM_INFINITY, 2});
    }
    const fs::path target = c.path / "TARGET.BIN";
};

TEST_F(CartTargets, ADumpReplacesAFileOrTheFileALinkNames) {
    old_cartridge();
    const std::string dumped = kOldRom.substr(0, 2048);
    write_all(target, "old");
    ASSERT_EQ(dump_into(target.string()).status, 0);
    EXPECT_EQ(read_all(target), dumped);
    fs::remove(target);
    write_all(c.path / "REAL.BIN", "old");
    fs::create_symlink("REAL.BIN", target);
    ASSERT_EQ(dump_into(target.string()).status, 0);
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(read_all(c.path / "REAL.BIN"), dumped);
}

TEST_F(CartTargets, ADumpWritesIntoNothingButAFileAndASendReadsNothingButOneWithoutBlocking) {
    old_cartridge();
    TempDir loop_dir{"cart-loop"};
    const special_files::LoopDevice loop(loop_dir.path / "backing");
    const auto refused = [this](const std::string& host, const std::string& kind) {
        const std::string says = kind == "a link to nothing" ? kind : "not a file (" + kind + ")";
        const Files before = snapshot(c.path);
        const ToolRun dumped = dump_into(host);
        ASSERT_NE(dumped.status, kAlarm) << "the dump blocked";
        EXPECT_EQ(dumped.status, 1);
        EXPECT_EQ(dumped.err, "7800CTRL.EXE: C:\\TARGET.BIN cannot be written: " + says + ": nothing was dumped\n");
        EXPECT_TRUE(snapshot(c.path) == before) << describe(snapshot(c.path));
        if (kind == "a link to nothing") return;
        const ToolRun sent = send_from(host);
        ASSERT_NE(sent.status, kAlarm) << "the send blocked";
        EXPECT_EQ(sent.status, 1);
        EXPECT_EQ(sent.err, "7800CTRL.EXE: C:\\TARGET.BIN: " + says + ": nothing was sent\n");
        EXPECT_TRUE(snapshot(c.path) == before) << describe(snapshot(c.path));
    };
    special_files::for_each_node(target, loop, [&](const special_files::Node& node) {
        SCOPED_TRACE(node.kind);
        if (node.made) refused(target.string(), node.kind);
    });
    {
        SCOPED_TRACE("/dev/null itself");
        refused("/dev/null", "a character device");
    }
    if (!loop.device.empty()) {
        SCOPED_TRACE("the loop device itself");
        refused(loop.device, "a block device");
        EXPECT_TRUE(loop.untouched());
    }
}

TEST_F(CartFaults, TheCartridgeAndADumpKeepTheirSourcesPermissionsAtMost) {
    const mode_t umask_before = ::umask(022);
    struct Case {
        const char* name;
        mode_t source;   // the ROM's bits for a send, the cartridge's for a dump
        mode_t replaced;  // the dump's file before, 0 for none
        mode_t expected;
    };
    const Case sends[] = {
        {"a private ROM", 0600, 0, 0600},
        {"a ROM anyone reads", 0644, 0, 0644},
        {"a ROM the umask narrows", 0666, 0, 0644},
        {"a set-user-ID ROM", 04755, 0, 0755},
    };
    for (const Case& k : sends) {
        SCOPED_TRACE(k.name);
        old_cartridge();
        fs::permissions(c.path / "ROMS" / "ROM.BIN", static_cast<fs::perms>(k.source));
        ASSERT_EQ(run({kSend}, c.path, env).status, 0);
        struct stat st {};
        ASSERT_EQ(::stat((c.path / "CARTRIDGE.BIN").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, k.expected);
    }
    const Case dumps[] = {
        {"a private cartridge into a new file", 0600, 0, 0600},
        {"into a file kept private", 0644, 0640, 0640},
        {"a private cartridge over a file anyone writes", 0600, 0666, 0600},
    };
    for (const Case& k : dumps) {
        SCOPED_TRACE(k.name);
        old_cartridge();
        fs::permissions(c.path / "CARTRIDGE.BIN", static_cast<fs::perms>(k.source));
        if (k.replaced != 0) {
            write_all(c.path / "DUMP.BIN", "old");
            fs::permissions(c.path / "DUMP.BIN", static_cast<fs::perms>(k.replaced));
        }
        ASSERT_EQ(run({kDump}, c.path, env).status, 0);
        struct stat st {};
        ASSERT_EQ(::stat((c.path / "DUMP.BIN").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, k.expected);
    }
    ::umask(umask_before);
}

}  // namespace
