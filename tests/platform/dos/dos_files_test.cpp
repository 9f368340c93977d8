// DOS handles, errors, the critical-error handler and directory searches.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/dos/dos_fixture.h"
#include "platform/dos/internal.h"

namespace dos = platform::dos;
namespace dd = platform::dos::detail;

namespace {

TEST(DosErrors, HostErrorsBecomeDosNumbers) {
    struct Case {
        int host;
        dd::Direction direction;
        uint16_t dos;
    };
    const Case cases[] = {
        {ENOENT, dd::Direction::read, 2},     {ENOTDIR, dd::Direction::read, 3},
        {EMFILE, dd::Direction::read, 4},     {ENFILE, dd::Direction::read, 4},
        {EACCES, dd::Direction::read, 5},     {EPERM, dd::Direction::write, 5},
        {EISDIR, dd::Direction::write, 5},    {EBADF, dd::Direction::read, 6},
        {ENOMEM, dd::Direction::read, 8},     {EWOULDBLOCK, dd::Direction::read, 32},
        {EROFS, dd::Direction::write, 19},    {ENOMEDIUM, dd::Direction::read, 21},
        {EIO, dd::Direction::write, 29},      {EIO, dd::Direction::read, 30},
        {EINVAL, dd::Direction::read, 1},     {ENOTSOCK, dd::Direction::read, 31},  // general failure
    };
    for (const Case& c : cases) EXPECT_EQ(dd::dos_error(c.host, c.direction), c.dos) << c.host;
}

std::vector<uint8_t> g_offered;
uint8_t Record_And_Fail(uint8_t device_error) {
    g_offered.push_back(device_error);
    return 3;
}

TEST(DosErrors, DeviceFaultsGoToTheCriticalHandlerWhileOneIsSet) {
    struct Case {
        int host;
        dd::Direction direction;
        int device;  // -1: not offered
        uint16_t dos;
    };
    const Case cases[] = {
        {EROFS, dd::Direction::write, 0, 83},      // write-protected
        {ENOMEDIUM, dd::Direction::read, 2, 83},   // drive not ready
        {EIO, dd::Direction::write, 10, 83},       // write fault
        {EIO, dd::Direction::read, 11, 83},        // read fault
        {ENOENT, dd::Direction::read, -1, 2},      // an ordinary error stays one
        {EACCES, dd::Direction::write, -1, 5},
    };
    Fresh_Dos();
    dos::set_critical_handler(Record_And_Fail);
    for (const Case& c : cases) {
        g_offered.clear();
        EXPECT_EQ(dd::dos_error(c.host, c.direction), c.dos) << c.host;
        if (c.device < 0) {
            EXPECT_TRUE(g_offered.empty()) << c.host;
        } else {
            EXPECT_EQ(g_offered, std::vector<uint8_t>{static_cast<uint8_t>(c.device)}) << c.host;
        }
    }
    dos::reset();
    EXPECT_EQ(dos::critical_handler(), nullptr) << "a fresh program has no handler";
}

using DosHandles = DosTest;

TEST_F(DosHandles, HandlesStartAtFiveAndAreReused) {
    Make_File("A.BIN", "a");
    Make_File("B.BIN", "b");
    dos::Handle a = 0, b = 0;
    ASSERT_EQ(dos::open("C:\\A.BIN", 0, a), 0);
    ASSERT_EQ(dos::open("C:\\B.BIN", 0, b), 0);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(dos::close(a), 0);
    EXPECT_EQ(dos::close(a), 6) << "closed twice";
    ASSERT_EQ(dos::open("C:\\A.BIN", 0, a), 0);
    EXPECT_EQ(a, 5);
    dos::reset();
    uint16_t done = 0;
    char byte = 0;
    EXPECT_EQ(dos::read(b, &byte, 1, done), 6) << "reset closes every handle";
}

TEST_F(DosHandles, DeviceHandlesAreRefusedAndTouchNothing) {
    for (dos::Handle h = 0; h <= 4; ++h) {
        uint16_t done = 99;
        char buffer[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(dos::read(h, buffer, 4, done), 6) << h;
        EXPECT_EQ(done, 0);
        EXPECT_EQ(buffer[0], 'x');
        EXPECT_EQ(dos::write(h, "ab", 2, done), 6) << h;
        EXPECT_EQ(dos::close(h), 6) << h;
    }
    // Handle 0 is standard input on the host: it must still be open after all that.
    EXPECT_NE(fcntl(0, F_GETFD), -1);
}

TEST_F(DosHandles, OpenAndCreateAnswerAsDos) {
    Make_File("GAME.BIN", "data");
    Make_Dir("ROMS");
    struct Case {
        const char* path;
        uint8_t mode;
        uint16_t error;
    };
    const Case opens[] = {
        {"C:\\GAME.BIN", 0, 0}, {"C:\\game.bin", 2, 0}, {"C:\\MISSING.BIN", 0, 2},
        {"C:\\NODIR\\GAME.BIN", 0, 3}, {"C:\\ROMS", 0, 5}, {"C:\\", 0, 5},
        {"C:\\GAME.BIN", 3, 12}, {"Q:\\GAME.BIN", 0, 3},
    };
    for (const Case& c : opens) {
        dos::Handle h = 0;
        EXPECT_EQ(dos::open(c.path, c.mode, h), c.error) << c.path;
        EXPECT_EQ(h == 0, c.error != 0) << c.path;
        if (h) dos::close(h);
    }
    const Case creates[] = {
        {"C:\\NEW.BIN", 0, 0}, {"C:\\GAME.BIN", 0, 0}, {"C:\\ROMS", 0, 5},
        {"C:\\NODIR\\NEW.BIN", 0, 3}, {"C:\\BAD?.BIN", 0, 3},
    };
    for (const Case& c : creates) {
        dos::Handle h = 0;
        EXPECT_EQ(dos::create(c.path, h), c.error) << c.path;
        if (h) dos::close(h);
    }
    EXPECT_EQ(Read_Host("GAME.BIN"), "") << "create cuts an existing file";
    EXPECT_TRUE(std::filesystem::exists(Host("NEW.BIN")));
}

// Function 5Bh creates only where nothing holds the name; links are never
// followed, neither by it nor by a delete.
TEST_F(DosHandles, CreateNewAndDeleteLeaveWhatLinksPointToAlone) {
    Make_File("GAME.BIN", "data");
    Make_Dir("ROMS");
    Make_File("ELSEWHERE/VICTIM", "keep");
    Make_Dir("ELSEWHERE/FOLDER");
    std::filesystem::create_symlink(Host("ELSEWHERE/VICTIM"), Host("TOFILE"));
    std::filesystem::create_symlink(Host("ELSEWHERE/NOWHERE"), Host("DANGLING"));
    std::filesystem::create_directory_symlink(Host("ELSEWHERE/FOLDER"), Host("TODIR"));
    struct Case {
        const char* path;
        uint16_t error;
    };
    const Case creates[] = {
        {"C:\\NEW.BIN", 0}, {"C:\\GAME.BIN", 80}, {"C:\\ROMS", 5}, {"C:\\TOFILE", 80},
        {"C:\\DANGLING", 80}, {"C:\\TODIR", 5}, {"C:\\NODIR\\NEW.BIN", 3},
    };
    for (const Case& c : creates) {
        dos::Handle h = 0;
        EXPECT_EQ(dos::create_new(c.path, h), c.error) << c.path;
        EXPECT_EQ(h == 0, c.error != 0) << c.path;
        if (h) dos::close(h);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(Host("NEW.BIN")));
    EXPECT_EQ(Read_Host("GAME.BIN"), "data");
    EXPECT_EQ(Read_Host("ELSEWHERE/VICTIM"), "keep");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Host("ELSEWHERE/NOWHERE"))));

    for (const char* link : {"TOFILE", "DANGLING", "TODIR"}) {
        EXPECT_EQ(dos::remove((std::string("C:\\") + link).c_str()), 0) << link;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Host(link)))) << link;
    }
    EXPECT_EQ(Read_Host("ELSEWHERE/VICTIM"), "keep");
    EXPECT_TRUE(std::filesystem::is_directory(Host("ELSEWHERE/FOLDER")));
    EXPECT_EQ(dos::remove("C:\\ROMS"), 5);
    EXPECT_EQ(dos::remove("C:\\DANGLING"), 2) << "gone now";
}

// A writer has the file to itself while its handle is open. A reader keeps
// nobody out, neither another reader nor a writer, and is kept out only by a
// writer's hold: one of ours, or another program's exclusive lock.
TEST_F(DosHandles, AWriterIsAloneAndAReaderKeepsNobodyOut) {
    struct Case {
        const char* holder;
        int dos_mode;    // the first opener's mode, or -1 for another program's lock
        int host_lock;   // that program's flock, when dos_mode is -1
        uint16_t reader, writer;  // what a second open for reading, and one for writing or a create, gets
    };
    const Case cases[] = {
        {"a reader", 0, 0, 0, 0},
        {"a writer", 1, 0, 32, 32},
        {"a reader and writer", 2, 0, 32, 32},
        {"another program's exclusive lock", -1, LOCK_EX, 32, 32},
        {"another program's shared lock", -1, LOCK_SH, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        Make_File("GAME.BIN", "data");
        dos::Handle first = 0;
        const int host = ::open(Host("GAME.BIN").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(host, 0);
        if (c.dos_mode >= 0) {
            ASSERT_EQ(dos::open("C:\\GAME.BIN", static_cast<uint8_t>(c.dos_mode), first), 0);
        } else {
            ASSERT_EQ(::flock(host, c.host_lock | LOCK_NB), 0);
        }
        for (uint8_t mode = 0; mode <= 2; ++mode) {
            dos::Handle second = 0;
            const uint16_t want = mode == 0 ? c.reader : c.writer;
            EXPECT_EQ(dos::open("C:\\GAME.BIN", mode, second), want) << "mode " << int(mode);
            EXPECT_EQ(second == 0, want != 0);
            if (second) dos::close(second);
        }
        dos::Handle created = 0;
        EXPECT_EQ(dos::create("C:\\GAME.BIN", created), c.writer);
        if (created) dos::close(created);
        if (c.writer != 0) {
            EXPECT_EQ(Read_Host("GAME.BIN"), "data") << "a refused create cuts nothing";
        }
        if (c.dos_mode == 0) {
            EXPECT_EQ(::flock(host, LOCK_EX | LOCK_NB), 0) << "a reader holds no lock another program meets";
        }
        ::close(host);
        if (first) dos::close(first);
        dos::Handle again = 0;
        EXPECT_EQ(dos::open("C:\\GAME.BIN", 2, again), 0) << "free again once closed";
        dos::close(again);
    }
}

TEST_F(DosHandles, ReadWriteAndRunningOutOfHandles) {
    dos::Handle h = 0;
    ASSERT_EQ(dos::create("C:\\OUT.BIN", h), 0);
    uint16_t done = 0;
    EXPECT_EQ(dos::write(h, "hello", 5, done), 0);
    EXPECT_EQ(done, 5);
    EXPECT_EQ(dos::close(h), 0);
    EXPECT_EQ(Read_Host("OUT.BIN"), "hello");

    std::vector<dos::Handle> open;
    uint16_t error = 0;
    for (int i = 0; i < 300 && error == 0; ++i) {
        Make_File("F" + std::to_string(i));
        dos::Handle next = 0;
        error = dos::open(("C:\\F" + std::to_string(i)).c_str(), 0, next);
        if (error == 0) open.push_back(next);
    }
    EXPECT_EQ(error, 4) << "too many open files";
    EXPECT_EQ(std::set<dos::Handle>(open.begin(), open.end()).size(), open.size());
    EXPECT_GE(open.front(), 5);
    for (const dos::Handle each : open) dos::close(each);
}

TEST_F(DosHandles, AttributesAndRename) {
    Make_File("GAME.BIN", "data");
    Make_File(".hidden");
    Make_Dir("ROMS");
    uint8_t attributes = 0;
    EXPECT_EQ(dos::get_attributes("C:\\", attributes), 0);
    EXPECT_EQ(attributes, 0x10);
    EXPECT_EQ(dos::get_attributes("C:\\ROMS", attributes), 0);
    EXPECT_EQ(attributes & 0x10, 0x10);
    EXPECT_EQ(dos::get_attributes("C:\\GAME.BIN", attributes), 0);
    EXPECT_EQ(attributes & 0x30, 0x20);
    EXPECT_EQ(dos::get_attributes("C:\\HIDDEN~1", attributes), 0);
    EXPECT_EQ(attributes & 0x02, 0x02);
    EXPECT_EQ(dos::get_attributes("C:\\NONE", attributes), 2);
    EXPECT_FALSE(dos::is_cdrom_root("C:\\"));

    Make_File("NEW.TMP", "new");
    EXPECT_EQ(dos::rename("C:\\NEW.TMP", "C:\\GAME.BIN"), 0);
    EXPECT_EQ(Read_Host("GAME.BIN"), "new") << "the old file is replaced whole";
    EXPECT_FALSE(std::filesystem::exists(Host("NEW.TMP")));
    EXPECT_EQ(dos::rename("C:\\NONE", "C:\\X"), 2);
    EXPECT_EQ(dos::rename("C:\\GAME.BIN", "C:\\ROMS"), 5);
}

// A rename onto a link replaces the file the link names, made whole beside
// it, and the link stays; onto what DOS does not list (a FIFO, a link to
// nothing or to a device) it is refused, and what has the name stays.
TEST_F(DosHandles, ARenameOntoALinkReplacesItsFileAndTheLinkStays) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*make)(const fs::path& root);  // makes C:\\TARGET
        uint16_t error;
        const char* file;  // what then holds the new bytes, or the old ones after a refusal
    };
    const Case cases[] = {
        {"a link to a file in another folder",
         [](const fs::path& r) {
             fs::create_directories(r / "DOT");
             std::ofstream(r / "DOT" / "real.cfg") << "old";
             fs::create_symlink("DOT/real.cfg", r / "TARGET");
         },
         0, "DOT/real.cfg"},
        {"a FIFO", [](const fs::path& r) { ::mkfifo((r / "TARGET").c_str(), 0644); }, 5, ""},
        {"a link to nothing", [](const fs::path& r) { fs::create_symlink("nowhere", r / "TARGET"); }, 5, ""},
        {"a link to a device", [](const fs::path& r) { fs::create_symlink("/dev/null", r / "TARGET"); }, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(Host("DOT"), ignored);
        fs::remove(Host("TARGET"), ignored);
        c.make(root_);
        const fs::file_type before = fs::symlink_status(Host("TARGET")).type();
        Make_File("NEW.TMP", "new");
        EXPECT_EQ(dos::rename("C:\\NEW.TMP", "C:\\TARGET"), c.error);
        EXPECT_EQ(fs::symlink_status(Host("TARGET")).type(), before) << "what had the name was replaced";
        EXPECT_EQ(fs::exists(Host("NEW.TMP")), c.error != 0);
        if (c.error == 0) {
            EXPECT_EQ(Read_Host(c.file), "new");
            EXPECT_EQ(std::distance(fs::directory_iterator(Host("DOT")), fs::directory_iterator()), 1)
                << "nothing left beside the file";
        }
    }
}

class DosSearch : public DosTest {
protected:
    struct Found {
        std::string name;
        uint8_t attributes;
        uint32_t size;
        bool operator==(const Found&) const = default;
    };
    // Every entry a search delivers, and the error that ended it.
    std::vector<Found> Search(const char* mask, uint8_t attributes, uint16_t& end) {
        std::vector<Found> found;
        dos::FindData dta;
        for (end = dos::find_first(mask, attributes, dta); end == 0; end = dos::find_next(dta)) {
            found.push_back({dta.name, dta.attributes, dta.size});
        }
        return found;
    }
    std::vector<std::string> Names(const char* mask, uint8_t attributes = 0x37) {
        uint16_t end = 0;
        std::vector<std::string> names;
        for (const Found& f : Search(mask, attributes, end)) names.push_back(f.name);
        return names;
    }
};

TEST_F(DosSearch, DotEntriesInASubdirectoryOnly) {
    Make_File("ROMS/GAME.BIN", "1234");
    Make_File("TOP.BIN");
    using V = std::vector<std::string>;
    EXPECT_EQ(Names("C:\\*.*"), (V{"ROMS", "TOP.BIN"})) << "a root has no . and ..";
    EXPECT_EQ(Names("C:\\ROMS\\*.*"), (V{".", "..", "GAME.BIN"}));
    EXPECT_EQ(Names("C:\\ROMS\\*.BIN"), (V{"GAME.BIN"}));
    EXPECT_EQ(Names("C:\\ROMS\\*.*", 0x00), (V{"GAME.BIN"})) << "directories only when asked for";
}

TEST_F(DosSearch, WhatEachEntryCarries) {
    Make_File("ROMS/GAME.BIN", "1234");
    Make_File("ROMS/.config", "x");
    Make_File("ROMS/a long name.a78", "abc");
    Make_Dir("ROMS/Sub");
    ASSERT_EQ(mkfifo(Host("ROMS/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("missing", Host("ROMS/dangling").c_str()), 0);
    uint16_t end = 0;
    const std::vector<Found> found = Search("C:\\ROMS\\*.*", 0x37, end);
    EXPECT_EQ(end, 18);
    const std::vector<Found> want = {
        {".", 0x10, 0},          {"..", 0x10, 0},         {"CONFIG~1", 0x22, 1},
        {"GAME.BIN", 0x20, 4},   {"Sub", 0x10, 0},        {"ALONGN~1.A78", 0x20, 3},
    };
    EXPECT_EQ(found.size(), want.size());
    for (const Found& w : want) {
        EXPECT_NE(std::find(found.begin(), found.end(), w), found.end()) << w.name;
    }
    EXPECT_EQ(Names("C:\\ROMS\\*.*", 0x10).size(), 5u) << "hidden entries only when asked for";
}

// A search that asks for names first gives what the directory read tells
// (directory, hidden, archive) and size 0; the rest comes when asked for. A
// link counts as what it leads to and one that leads nowhere not at all,
// whether a few links or more than are looked at on one thread.
TEST_F(DosSearch, NamesFirstAndLinksAsWhatTheyLeadTo) {
    Make_File("DATA/FILE.BIN", "12345");
    Make_Dir("DATA/SUB");
    for (const int links : {3, 1500}) {
        const std::string dir = "L" + std::to_string(links);
        Make_Dir(dir);
        for (int i = 0; i < links; ++i) {
            const std::string target = i % 3 == 0 ? "../DATA/FILE.BIN" : i % 3 == 1 ? "../DATA/SUB" : "../DATA/NONE";
            char name[16];
            std::snprintf(name, sizeof name, "K%05d", i);
            ASSERT_EQ(symlink(target.c_str(), Host(dir + "/" + name).c_str()), 0);
        }
        const std::string mask = "C:\\" + dir + "\\*.*";
        dos::FindData dta;
        dta.names_first = true;
        int files = 0, directories = 0;
        for (uint16_t e = dos::find_first(mask.c_str(), 0x37, dta); e == 0; e = dos::find_next(dta)) {
            if (dta.name[0] == '.') continue;
            const int i = std::atoi(dta.name + 1);
            ASSERT_NE(i % 3, 2) << dta.name << " leads nowhere";
            EXPECT_EQ(dta.attributes, i % 3 == 0 ? 0x20 : 0x10) << dta.name;
            EXPECT_EQ(dta.size, 0u) << dta.name;
            ASSERT_TRUE(dta.status_later) << dta.name;
            uint8_t attributes = 0;
            uint32_t size = 0;
            ASSERT_EQ(dos::find_status(dta, dta.name, attributes, size), 0) << dta.name;
            EXPECT_EQ(attributes & ~0x01, i % 3 == 0 ? 0x20 : 0x10) << dta.name;
            EXPECT_EQ(size, i % 3 == 0 ? 5u : 0u) << dta.name;
            ++(i % 3 == 0 ? files : directories);
        }
        EXPECT_EQ(files, (links + 2) / 3) << links;
        EXPECT_EQ(directories, (links + 1) / 3) << links;
        uint8_t attributes = 0;
        uint32_t size = 0;
        EXPECT_EQ(dos::find_status(dta, "K00000", attributes, size), 0) << "asked for after the search ended";
        dos::reset();
        EXPECT_EQ(dos::find_status(dta, "K00000", attributes, size), 18) << "reset ends searches";
    }
}

TEST_F(DosSearch, SizesBeyondFourGigabytesAndReadOnlyEntries) {
    Make_File("BIG.BIN");
    std::filesystem::resize_file(Host("BIG.BIN"), 0x100000001ull);  // sparse
    uint16_t end = 0;
    std::vector<Found> found = Search("C:\\BIG.BIN", 0x37, end);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size, 0xFFFFFFFFu);
    if (geteuid() != 0) {  // root may write everything
        std::filesystem::permissions(Host("BIG.BIN"), std::filesystem::perms::owner_read);
        found = Search("C:\\BIG.BIN", 0x37, end);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].attributes, 0x21);
    }
}

// A directory is read once per state and kept: every change to it, and to a
// size within it, shows in the next search all the same. An alias shown once
// keeps naming its file: the one of a file gone names nothing.
TEST_F(DosSearch, ASearchSeesWhatChangedSinceTheLastOne) {
    auto names_and_sizes = [&] {
        uint16_t end = 0;
        std::vector<std::pair<std::string, uint32_t>> out;
        for (const Found& f : Search("C:\\*.*", 0x37, end)) out.emplace_back(f.name, f.size);
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::pair<std::string, uint32_t>>;
    Make_File("A.BIN", "1");
    Make_File("long name one.bin", "22");
    EXPECT_EQ(names_and_sizes(), (V{{"A.BIN", 1}, {"LONGNA~1.BIN", 2}}));
    Make_File("long name two.bin", "333");
    EXPECT_EQ(names_and_sizes(), (V{{"A.BIN", 1}, {"LONGNA~1.BIN", 2}, {"LONGNA~2.BIN", 3}}));
    Make_File("A.BIN", "4444");  // in place: the directory itself stays as it was
    std::filesystem::remove(Host("long name one.bin"));
    EXPECT_EQ(names_and_sizes(), (V{{"A.BIN", 4}, {"LONGNA~2.BIN", 3}}));
    std::string host;
    EXPECT_EQ(dos::resolve("C:\\LONGNA~2.BIN", host), 0);
    EXPECT_EQ(host, Host("long name two.bin").string());
    EXPECT_EQ(dos::resolve("C:\\LONGNA~1.BIN", host), dos::kFileNotFound);
}

// A build writes new files beside the one just sent: the alias it was sent by
// keeps naming it, on every road to it, and names nothing once it is gone; a
// new run numbers the directory afresh.
TEST_F(DosSearch, AnAliasShownOnceNamesTheSameFileForTheRun) {
    Make_File("builds/mygame v1.bin", "1");
    Make_File("builds/mygame v2.bin", "22");
    using V = std::vector<std::string>;
    EXPECT_EQ(Names("C:\\BUILDS\\*.BIN"), (V{"MYGAME~1.BIN", "MYGAME~2.BIN"}));
    Make_File("builds/mygame v0.bin", "333");
    // In host-name order: v0, v1, v2.
    EXPECT_EQ(Names("C:\\BUILDS\\*.BIN"), (V{"MYGAME~3.BIN", "MYGAME~1.BIN", "MYGAME~2.BIN"}));
    std::string host;
    EXPECT_EQ(dos::resolve("C:\\BUILDS\\MYGAME~2.BIN", host), 0);
    EXPECT_EQ(host, Host("builds/mygame v2.bin").string());
    dos::NamedFile named;
    ASSERT_EQ(dos::tool_file("C:\\BUILDS\\MYGAME~2.BIN", false, named), 0);
    EXPECT_EQ(dos::tool_environment(named, "send")[0], "TOLVANE_FILE=" + Host("builds/mygame v2.bin").string());
    std::string dos_path;
    EXPECT_EQ(dos::dos_path_for(Host("builds/mygame v0.bin").string(), dos_path), dos::HostPathFit::named);
    EXPECT_EQ(dos_path, "C:\\builds\\MYGAME~3.BIN");

    // Gone, and a file of the alias's own name written: still nothing by that name.
    std::filesystem::remove(Host("builds/mygame v2.bin"));
    Make_File("builds/MYGAME~2.BIN", "4444");
    EXPECT_EQ(dos::resolve("C:\\BUILDS\\MYGAME~2.BIN", host), dos::kFileNotFound);
    EXPECT_EQ(Names("C:\\BUILDS\\*.BIN"), (V{"MYGAME~4.BIN", "MYGAME~3.BIN", "MYGAME~1.BIN"}));
    EXPECT_EQ(dos::resolve("C:\\BUILDS\\MYGAME~4.BIN", host), 0);
    EXPECT_EQ(host, Host("builds/MYGAME~2.BIN").string());
    dos::Handle handle = 0;
    EXPECT_EQ(dos::open("C:\\BUILDS\\mygame~2.bin", 0, handle), dos::kFileNotFound);

    // Kept through a listing pushed out by others.
    for (int i = 0; i < 6; ++i) {
        Make_File("other" + std::to_string(i) + "/x.bin");
        Names(("C:\\OTHER" + std::to_string(i) + "\\*.*").c_str());
    }
    EXPECT_EQ(dos::resolve("C:\\BUILDS\\MYGAME~1.BIN", host), 0);
    EXPECT_EQ(host, Host("builds/mygame v1.bin").string());

    dos::reset();
    EXPECT_EQ(Names("C:\\BUILDS\\*.BIN"), (V{"MYGAME~2.BIN", "MYGAME~1.BIN", "MYGAME~3.BIN"}));
    EXPECT_EQ(dos::resolve("C:\\BUILDS\\MYGAME~1.BIN", host), 0);
    EXPECT_EQ(host, Host("builds/mygame v0.bin").string()) << "a new run";
}

// A directory left alone for a while is read once and kept; sizes and
// what its links lead to change without the directory changing, and show
// in a search more than a second later all the same.
TEST_F(DosSearch, AKeptListingSeesSizesAndLinksAfterASecond) {
    Make_File("OTHER/T", "abc");
    Make_File("LIST/A.BIN", "1");
    ASSERT_EQ(symlink("../OTHER/T", Host("LIST/LINK").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // past the time a change may go unseen
    uint16_t end = 0;
    using V = std::vector<Found>;
    EXPECT_EQ(Search("C:\\LIST\\*.*", 0x16, end), (V{{".", 0x10, 0}, {"..", 0x10, 0}, {"A.BIN", 0x20, 1}, {"LINK", 0x20, 3}}));
    Make_File("LIST/A.BIN", "4444");  // in place: the directory stays as it was
    std::filesystem::remove(Host("OTHER/T"));
    Make_Dir("OTHER/T");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(Search("C:\\LIST\\*.*", 0x16, end), (V{{".", 0x10, 0}, {"..", 0x10, 0}, {"A.BIN", 0x20, 4}, {"LINK", 0x10, 0}}));
}

// The owner's own file: read-only exactly when its mode lets nobody write
// it, whoever runs the program, the superuser too (a TOLVANE.CFG made 0444
// is never rewritten).
TEST_F(DosSearch, AFileNobodyMayWriteIsReadOnlyForEveryone) {
    struct Case {
        const char* name;
        std::filesystem::perms mode;
        bool read_only;
    };
    namespace fs = std::filesystem;
    const Case cases[] = {
        {"R444.BIN", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, true},
        {"R400.BIN", fs::perms::owner_read, true},
        {"W644.BIN", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, false},
        {"W200.BIN", fs::perms::owner_write, false},
    };
    for (const Case& c : cases) {
        Make_File(c.name);
        fs::permissions(Host(c.name), c.mode);
    }
    for (const Case& c : cases) {
        const std::string path = std::string("C:\\") + c.name;
        uint8_t attributes = 0;
        ASSERT_EQ(dos::get_attributes(path.c_str(), attributes), 0) << c.name;
        EXPECT_EQ((attributes & 0x01) != 0, c.read_only) << c.name;
        uint16_t end = 0;
        const std::vector<Found> found = Search(path.c_str(), 0x37, end);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ((found[0].attributes & 0x01) != 0, c.read_only) << c.name << " as the search lists it";
    }
}

// Read-only means "this user may not write it". Root may write everything, so
// under root the search runs in a child that has become nobody.
TEST_F(DosSearch, ReadOnlyIsWhatTheUserMayNotWrite) {
    namespace fs = std::filesystem;
    Make_File("MINE.BIN");
    Make_File("THEIRS.BIN");
    Make_Dir("LOCKED");
    const bool root = geteuid() == 0;
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(root_, readable);
    fs::permissions(Host("LOCKED"), readable & ~fs::perms::owner_write);
    if (root) {
        fs::permissions(Host("MINE.BIN"), fs::perms::all);  // everyone may write it
        fs::permissions(Host("THEIRS.BIN"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    } else {
        fs::permissions(Host("THEIRS.BIN"), fs::perms::owner_read);
    }
    // Each name's attributes, one byte apiece, through a pipe from the searcher.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t pid = root ? fork() : 0;
    if (pid == 0) {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        for (const char* name : {"C:\\MINE.BIN", "C:\\THEIRS.BIN", "C:\\LOCKED"}) {
            dos::FindData dta;
            uint8_t attributes = dos::find_first(name, 0x37, dta) == 0 ? dta.attributes : 0xFF;
            if (write(pipe_fds[1], &attributes, 1) != 1) _exit(3);
        }
        if (root) _exit(0);
    } else {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    close(pipe_fds[1]);
    uint8_t attributes[3] = {0, 0, 0};
    EXPECT_EQ(read(pipe_fds[0], attributes, 3), 3);
    close(pipe_fds[0]);
    EXPECT_EQ(attributes[0], 0x20) << "a file the user may write";
    EXPECT_EQ(attributes[1], 0x21) << "a file the user may not write";
    EXPECT_EQ(attributes[2], 0x11) << "a directory the user may not write";
}

TEST_F(DosSearch, FailuresAndStaleSearches) {
    Make_File("ROMS/GAME.BIN");
    uint16_t end = 0;
    Search("C:\\ROMS\\*.A78", 0x37, end);
    EXPECT_EQ(end, 18) << "nothing matches";
    Search("C:\\NONE\\*.*", 0x37, end);
    EXPECT_EQ(end, 3);
    Search("R:\\*.*", 0x37, end);
    EXPECT_EQ(end, 3);

    dos::FindData dta;
    ASSERT_EQ(dos::find_first("C:\\ROMS\\*.*", 0x37, dta), 0);
    dos::reset();
    EXPECT_EQ(dos::find_next(dta), 18) << "reset forgets searches";
}

}  // namespace
