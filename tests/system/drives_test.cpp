// Drive queries over the drive map.
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include "system/system_fixture.h"
#include "system/drives.h"
#include "system/files.h"

namespace {

using Drives = SystemTest;

TEST_F(Drives, TheCurrentDriveIsC) {
    EXPECT_EQ(Get_Disk(), 3);
}

TEST_F(Drives, MappedAndAbsentDrives) {
    Make_Dir("floppy");
    Make_Dir("usb");
    Map("C=" + root_.string() + ";A=" + Host("floppy").string() + ";D=" + Host("usb").string());
    struct Case {
        BYTE drive;
        bool present;
    };
    const Case cases[] = {
        {0, true},  // the current drive, C:
        {1, true},  {2, false}, {3, true}, {4, true}, {5, false}, {26, false}, {27, false}, {255, false},
    };
    for (const Case& c : cases) {
        Error = 99;
        const BYTE kind = Check_Disk(c.drive);
        EXPECT_EQ(kind != 0, c.present) << int(c.drive);
        EXPECT_EQ(Error, 0) << int(c.drive);
        Error = 99;
        const DWORD free_bytes = Disk_Free_Mem(c.drive);
        EXPECT_EQ(Error, 0);
        if (!c.present) {
            EXPECT_EQ(free_bytes, 0u) << int(c.drive);
        }
    }
    EXPECT_EQ(Check_Disk(1), 4) << "a mapped A: counts as a floppy drive";
    EXPECT_EQ(Check_Disk(0), Check_Disk(3));
    const BYTE kind = Check_Disk(3);
    EXPECT_TRUE(kind == 6 || kind == 8) << int(kind) << ": a fixed disk, or tmpfs";
    EXPECT_EQ(Disk_Free_Mem(0), Disk_Free_Mem(3));
}

// The kind comes from the file system a drive's directory lies on; floppy
// letters are answered from the map alone.
TEST_F(Drives, KindsByTheHostFileSystem) {
    Make_Dir("floppy");
    Map("C=" + root_.string() + ";B=" + Host("floppy").string() + ";G=/proc;M=/dev/shm");
    EXPECT_EQ(Check_Disk(2), 4) << "a mapped B: is a floppy drive";
    EXPECT_EQ(Check_Disk(7), 6) << "/proc is no network or memory disk";
    EXPECT_EQ(Error, 0);
    struct statfs fs {};
    if (statfs("/dev/shm", &fs) == 0 && fs.f_type == 0x01021994) {
        EXPECT_EQ(Check_Disk(13), 8) << "a memory disk";
        EXPECT_EQ(Error, 0);
    }
}

// Free space as the host reports it, saturated rather than wrapped: a disk
// with 4 GB and some bytes free would otherwise show those few bytes.
TEST_F(Drives, FreeSpaceBeyondFourGigabytesSaturates) {
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(root_.c_str(), &vfs), 0);
    const uint64_t host_free = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    const DWORD shown = Disk_Free_Mem(3);
    if (host_free > 0x140000000ull) {  // 5 GB: far from the edge while the test runs
        EXPECT_EQ(shown, 0xFFFFFFFFu);
    } else if (host_free < 0xC0000000ull) {  // under 3 GB: shown as it is, give or take
        EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(host_free), 64.0 * 1024 * 1024);
    }
}

TEST_F(Drives, ADriveWhoseDirectoryIsGoneIsAbsent) {
    Make_Dir("gone");
    Map("C=" + root_.string() + ";F=" + Host("gone").string());
    EXPECT_NE(Check_Disk(6), 0);
    std::filesystem::remove(Host("gone"));
    EXPECT_EQ(Check_Disk(6), 0);
    EXPECT_EQ(Disk_Free_Mem(6), 0u);
    EXPECT_EQ(Check_File("F:\\"), 0);
    EXPECT_EQ(Error, 25);
}

}  // namespace

// A host text shown on the DOS side: code page 437 where it has the
// character, '?' where it has not (a control code too, which would move the
// cursor), cut short to the buffer.
TEST_F(Drives, HostTextIsShownInCodePage437) {
    struct Case { const char* host; WORD size; const char* shown; };
    const Case cases[] = {
        {"/home/me/game", 80, "/home/me/game"},
        {"/home/me/caf\xC3\xA9", 80, "/home/me/caf\x82"},
        {"/home/\xE6\x97\xA5\xE6\x9C\xAC", 80, "/home/??"},
        {"/a\nb\x1B[2J", 80, "/a?b?[2J"},
        {"/tmp/\xC3", 80, "/tmp/?"},
        {"/home/me/game", 6, "/home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        char shown[80];
        Disk_Shown_Text(shown, c.size, c.host);
        EXPECT_STREQ(shown, c.shown);
    }
}
