// What a dump does around the file it replaces: it removes what killed runs
// left beside it and nothing else, it keeps the replaced file's owner and
// group, and it finds out that it cannot make its file before it reads the
// cartridge, not after.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "cart/cart_run.h"
#include "support/sticky_links.h"
#include "support/temp_dir.h"

namespace {

using namespace cart_test;

constexpr char kDump[] = "-t262K C:\\TARGET.BIN";
constexpr size_t kDumped = 2048;

class DumpReplace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(c.path.empty());
        // Open to any user, for the runs as nobody.
        fs::permissions(c.path, fs::perms(0755));
        write_all(c.path / "CARTRIDGE.BIN", kRom);
        write_all(c.path / "CARTRIDGE.TXT", "type=SEND\nsize=3000\n");
        fs::permissions(c.path / "CARTRIDGE.BIN", fs::perms(0644));
    }
    // Folders closed to their owner too would keep the workspace from going.
    void TearDown() override {
        std::error_code ignored;
        for (fs::recursive_directory_iterator it(c.path, ignored), end; !ignored && it != end; it.increment(ignored)) {
            if (it->is_directory() && !it->is_symlink()) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
    }
    // A dump of the cartridge's first 2 KB into `host`, as nobody when asked.
    ToolRun dump_into(const fs::path& host, bool unprivileged = false) {
        const Env env{{"TOLVANE_DRIVES", "C=" + c.path.string()}, {"TOLVANE_FILE", host.string()}};
        return run({kDump}, c.path, env, TOLVANE_CART_BINARY, "7800CTRL.EXE", {RLIM_INFINITY, 10, unprivileged});
    }
    // A folder in the workspace with the given bits.
    fs::path folder(const char* name, unsigned bits) {
        fs::create_directories(c.path / name);
        fs::permissions(c.path / name, fs::perms(bits));
        return c.path / name;
    }

    static inline const std::string kRom = pattern(3000, 5);
    TempDir c{"cart-replace"};
};

// A PID no process has: a child's, once it has been reaped.
pid_t Dead_Pid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

std::set<std::string> Names_In(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST_F(DumpReplace, ADumpRemovesTheHiddenFilesOfDeadRunsBesideItsFileAndNothingElse) {
    const std::string dead = std::to_string(Dead_Pid());
    const std::string alive = std::to_string(::getpid());
    const fs::path outside = c.path / "outside";
    write_all(outside, "kept");
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".TARGET.BIN." + dead + "-0.NEW", true},
        {".TARGET.BIN." + dead + "-9.NEW", true},
        {".TARGET.BIN." + alive + "-0.NEW", false},   // a run that still writes
        {".OTHER.BIN." + dead + "-0.NEW", false},     // beside another file
        {"TARGET.BIN." + dead + "-0.NEW", false},     // not hidden
        {".TARGET.BIN." + dead + ".NEW", false},      // no attempt
        {".TARGET.BIN." + dead + "-10.NEW", false},   // an attempt no run makes
        {".TARGET.BIN." + dead + "-0.NEW~", false},
        {".TARGET.BIN.x" + dead + "-0.NEW", false},
        {".TARGET.BIN." + dead + "-1.NEW", false},    // a folder (below)
        {".TARGET.BIN." + dead + "-2.NEW", false},    // a link (below)
    };
    for (const Case& k : cases) write_all(c.path / k.name, "left");
    fs::remove(c.path / cases[9].name);
    fs::create_directories(c.path / cases[9].name / "inside");
    fs::remove(c.path / cases[10].name);
    fs::create_symlink(outside, c.path / cases[10].name);
    write_all(c.path / "TARGET.BIN", "old");

    const ToolRun r = dump_into(c.path / "TARGET.BIN");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<std::string> names = Names_In(c.path);
    for (const Case& k : cases) EXPECT_EQ(names.count(k.name), k.removed ? 0u : 1u) << k.name;
    EXPECT_EQ(read_all(outside), "kept");
    EXPECT_EQ(read_all(c.path / "TARGET.BIN"), kRom.substr(0, kDumped));
}

// The real thing: a dump killed while it writes, then the next one.
TEST_F(DumpReplace, TheHiddenFileOfADumpKilledWhileItWroteGoesWithTheNextDump) {
    if (std::system("/usr/bin/strace -qq -o /dev/null true 2>/dev/null") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    write_all(c.path / "TARGET.BIN", "old");
    const Env env{{"TOLVANE_DRIVES", "C=" + c.path.string()},
                  {"TOLVANE_FILE", (c.path / "TARGET.BIN").string()},
                  {"ASAN_OPTIONS", "detect_leaks=0"}};
    // Killed at the sync of its file: written whole, not yet renamed.
    const std::vector<std::string> traced{"-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                                          "inject=fsync:signal=SIGKILL:when=1", "--", TOLVANE_CART_BINARY, kDump};
    const ToolRun killed = run(traced, c.path, env, "/usr/bin/strace", "strace");
    ASSERT_EQ(killed.status, 128 + 9) << killed.err;
    const auto hidden = [this] {
        size_t n = 0;
        for (const std::string& name : Names_In(c.path)) n += name.rfind(".TARGET.BIN.", 0) == 0;
        return n;
    };
    ASSERT_EQ(hidden(), 1u) << "the killed dump left no hidden file";
    EXPECT_EQ(read_all(c.path / "TARGET.BIN"), "old");
    ASSERT_EQ(dump_into(c.path / "TARGET.BIN").status, 0);
    EXPECT_EQ(hidden(), 0u);
    EXPECT_EQ(read_all(c.path / "TARGET.BIN"), kRom.substr(0, kDumped));
}

// Whether `user` (with `group`) can read `file` and finds `bytes` in it.
bool Reads_As(uid_t user, gid_t group, const fs::path& file, const std::string& bytes) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(2);
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (in == nullptr) ::_exit(3);
        std::string read(bytes.size() + 1, '\0');
        read.resize(std::fread(read.data(), 1, read.size(), in));
        ::_exit(read == bytes ? 0 : 4);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(DumpReplace, AsRootADumpKeepsTheOwnerAndGroupOfTheFileItReplaces) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to other users: run the suite as root";
    constexpr uid_t kOwner = 1234, kLinkOwner = 3456;
    constexpr gid_t kGroup = 2345;
    struct Case {
        const char* name;
        unsigned bits;
        bool through_a_link;
        bool unprivileged;  // run as nobody, who may give neither
        uid_t owner;        // afterwards
        gid_t group;
    };
    const Case cases[] = {
        {"another user's private file", 0600, false, false, kOwner, kGroup},
        {"a file its group reads", 0640, false, false, kOwner, kGroup},
        {"the file a link names", 0600, true, false, kOwner, kGroup},
        {"as nobody, a file anyone writes", 0666, false, true, kNobody, kNobody},
    };
    const fs::path shared = folder("shared", 0777);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const fs::path file = shared / "REAL.BIN", name = k.through_a_link ? shared / "TARGET.BIN" : file;
        write_all(file, "the old bytes");
        fs::permissions(file, fs::perms(k.bits));
        ASSERT_EQ(::chown(file.c_str(), kOwner, kGroup), 0);
        if (k.through_a_link) {
            fs::create_symlink(file, name);
            ASSERT_EQ(::lchown(name.c_str(), kLinkOwner, kLinkOwner), 0);
        }
        const ToolRun r = dump_into(name, k.unprivileged);
        ASSERT_EQ(r.status, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, k.owner);
        EXPECT_EQ(st.st_gid, k.group);
        EXPECT_EQ(st.st_mode & 07777, k.bits & 0644);
        EXPECT_TRUE(Reads_As(k.owner, k.group, file, kRom.substr(0, kDumped))) << "its owner cannot read it";
        if (k.through_a_link) {
            ASSERT_EQ(::lstat(name.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_EQ(st.st_uid, kLinkOwner);
        }
        for (const auto& entry : fs::directory_iterator(shared)) fs::remove(entry.path());
    }
}

// A link another user left in /tmp must not hand root's files to a dump: such
// a link is followed as the kernel would follow it on an open.
TEST_F(DumpReplace, AsRootADumpFollowsNoLinkAnotherUserLeftInAStickyFolderAnyoneWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make links of other users: run the suite as root";
    const fs::path precious = folder("private", 0700) / "precious";
    for (const sticky_links::Case& k : sticky_links::kCases) {
        SCOPED_TRACE(k.name);
        write_all(precious, "root's own");
        const fs::path shared = folder("shared", k.folder_bits), link = shared / "TARGET.BIN";
        ASSERT_EQ(::chown(shared.c_str(), k.folder_owner, 0), 0);
        fs::create_symlink(precious, link);
        ASSERT_EQ(::lchown(link.c_str(), k.link_owner, k.link_owner), 0);
        const ToolRun r = dump_into(link);
        EXPECT_EQ(r.status, k.followed ? 0 : 1) << r.err;
        EXPECT_EQ(read_all(precious), k.followed ? kRom.substr(0, kDumped) : "root's own");
        if (!k.followed) {
            EXPECT_EQ(r.err, "7800CTRL.EXE: C:\\TARGET.BIN cannot be written: a link another user made in a folder "
                             "anyone writes: nothing was dumped\n");
        }
        fs::remove_all(shared);
    }
}

// chattr +i for as long as it lasts: a folder in which root, too, makes nothing.
struct Immutable {
    fs::path path;
    bool made = false;
    explicit Immutable(const fs::path& p) : path(p) {
        made = ::geteuid() == 0 && std::system(("chattr +i '" + path.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~Immutable() {
        if (made) (void)std::system(("chattr -i '" + path.string() + "'").c_str());
    }
};

TEST_F(DumpReplace, ADumpThatCannotMakeItsFileIsRefusedBeforeItReadsTheCartridge) {
    struct Case {
        const char* name;
        const char* host;  // in the workspace
        const char* says;
    };
    const fs::path closed = folder("closed", 0555), open = folder("open", 0777);
    write_all(open / "READONLY.BIN", "old");
    fs::permissions(open / "READONLY.BIN", fs::perms(0444));
    fs::permissions(closed, fs::perms(0777));
    write_all(closed / "WRITABLE.BIN", "old");
    fs::permissions(closed / "WRITABLE.BIN", fs::perms(0666));
    fs::permissions(closed, fs::perms(0555));
    fs::create_symlink(closed / "WRITABLE.BIN", open / "LINK.BIN");
    const Case as_nobody[] = {
        {"a new file in a folder it may not write", "closed/NEW.BIN", "Permission denied"},
        {"a file it may not write", "open/READONLY.BIN", "Permission denied"},
        {"a link to a file it may write in a folder it may not", "open/LINK.BIN", "Permission denied"},
    };
    const auto refused = [this](const Case& k, bool unprivileged) {
        SCOPED_TRACE(k.name);
        const auto before = snapshot(c.path);
        const ToolRun r = dump_into(c.path / k.host, unprivileged);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("7800CTRL.EXE: C:\\TARGET.BIN cannot be written: ") + k.says +
                             ": nothing was dumped\n");
        EXPECT_EQ(r.out.find("Reading"), std::string::npos) << "the cartridge was read first:\n" << r.out;
        EXPECT_TRUE(snapshot(c.path) == before);
    };
    for (const Case& k : as_nobody) refused(k, true);

    // Root passes every permission bit; an immutable folder holds for it too.
    const fs::path frozen = folder("frozen", 0777);
    const Immutable immutable(frozen);
    if (!immutable.made) {
        std::printf("the immutable folder is not tried: it needs root and chattr +i on this file system\n");
        return;
    }
    refused({"a new file in an immutable folder, as root", "frozen/NEW.BIN", "Operation not permitted"}, false);
}

}  // namespace
