// MS-DOS over the host: drives mapped onto host directories, DOS paths and
// 8.3 names, handles, directory searches, program launch, drive queries and
// the critical-error hook. Every call answers as the DOS service it stands
// for: 0 on success, otherwise one of the DOS error numbers below.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

using Handle = uint16_t;

// ---- Error numbers ---------------------------------------------------------
// The numbers DOS gives them; the system adds 22 to keep them in its Error byte.
constexpr uint16_t kNoError = 0;
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInsufficientMemory = 8;
constexpr uint16_t kBadEnvironment = 10;
constexpr uint16_t kBadFormat = 11;
constexpr uint16_t kInvalidAccessCode = 12;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint16_t kNotSameDevice = 17;
constexpr uint16_t kNoMoreFiles = 18;
constexpr uint16_t kWriteProtected = 19;
constexpr uint16_t kDriveNotReady = 21;
constexpr uint16_t kWriteFault = 29;
constexpr uint16_t kReadFault = 30;
constexpr uint16_t kGeneralFailure = 31;
constexpr uint16_t kSharingViolation = 32;
constexpr uint16_t kFileExists = 80;
constexpr uint16_t kFailedAfterHandler = 83;  // a device error the critical-error handler was asked about

// Device errors as interrupt 24h hands them to the critical-error handler;
// the system adds 10 to keep them in its Error byte.
constexpr uint8_t kDeviceWriteProtected = 0;
constexpr uint8_t kDeviceUnknownUnit = 1;
constexpr uint8_t kDeviceNotReady = 2;
constexpr uint8_t kDeviceUnknownCommand = 3;
constexpr uint8_t kDeviceDataError = 4;
constexpr uint8_t kDeviceBadRequestLength = 5;
constexpr uint8_t kDeviceSeekError = 6;
constexpr uint8_t kDeviceUnknownMedia = 7;
constexpr uint8_t kDeviceSectorNotFound = 8;
constexpr uint8_t kDeviceOutOfPaper = 9;
constexpr uint8_t kDeviceWriteFault = 10;
constexpr uint8_t kDeviceReadFault = 11;
constexpr uint8_t kDeviceGeneralFailure = 12;
constexpr uint8_t kDeviceInvalidDiskChange = 15;

// The critical-error handler's answers.
constexpr uint8_t kCriticalIgnore = 0;
constexpr uint8_t kCriticalRetry = 1;
constexpr uint8_t kCriticalAbort = 2;
constexpr uint8_t kCriticalFail = 3;

// The kinds drive_kind reports (the values Check_Disk gives).
constexpr uint8_t kNoDrive = 0;
constexpr uint8_t kFloppyDrive = 4;  // the 1.44 MB type the setup memory would record
constexpr uint8_t kFixedDrive = 6;
constexpr uint8_t kCdromDrive = 7;
constexpr uint8_t kOtherDrive = 8;  // network or memory disk, or a drive whose query met a device error

// How a call went whose failure the user reads about: kNoError, else the DOS
// error and, where the number alone does not say it, why in words for the
// user ("not executable", "names no drive", ...).
struct Outcome {
    uint16_t error = kNoError;
    std::string words;
    bool ok() const { return error == kNoError; }
};

// ---- Drive map -----------------------------------------------------------
// By default C: is the start directory, D: the home directory, E: the root of
// the host file system. `map` (the value of TOLVANE_DRIVES, or null for the
// default) replaces the whole map: "C=/srv/atari;D=/media/usb". On a bad
// entry fails (kInvalidDrive) with a one-line reason and leaves the map unchanged.
Outcome configure_drives(const char* map);
// The current drive and directory are the start directory's again (the root
// of C: unless start_in placed them), every other drive's its root.
void reset_drives();
// Makes `host_directory` the start directory: the current drive is the one
// whose mapped directory holds it (the deepest, when several do) and the
// current directory is where it lies below that. Fails (kPathNotFound) with a
// one-line reason, and changes nothing, when no drive holds it.
Outcome start_in(const std::string& host_directory);
// start_in the process's working directory.
Outcome start_here();
// The host directory a drive letter maps to; empty when the letter is absent.
std::string drive_root(char letter);
// The map in force in the form TOLVANE_DRIVES takes: "C=/srv/atari;D=/media/usb".
std::string drive_map_text();

// Current drive, counted from 0 for A: (function 19h).
uint8_t current_drive();
// The host directory of the current drive's current directory.
std::string current_host_directory();
// The current drive's current directory as DOS names it: "C:\\", "C:\\TOOLS".
std::string current_directory();

// Resolves a DOS path (drive, backslashes, "." and "..", names or aliases
// without case) to a host path. Returns 0, kFileNotFound (only the last name
// is missing: host_path names where it would be), kPathNotFound or the DOS
// error of a host fault.
uint16_t resolve(const char* dos_path, std::string& host_path);
// The host's own name of the entry a DOS path names, as function 7160h gives
// a long name: in code page 437, with '?' for each character it lacks; empty
// for a drive's root. Returns 0 or the DOS error.
uint16_t long_name(const char* dos_path, std::string& name);

// The other way round: the DOS path (code page 437) of a host path, absolute
// or relative to the process's working directory. The drive is the one whose
// directory holds it most closely; every name on the way is written as DOS
// lists it, its alias when the host name is no 8.3 name. A last name that
// does not exist yet is kept as spelt when it is a valid 8.3 name.
enum class HostPathFit { named, on_no_drive, no_directory, no_dos_name };
HostPathFit dos_path_for(const std::string& host_path, std::string& dos_path);
// Text between the host (UTF-8) and code page 437; false when the host text
// holds a character code page 437 lacks.
bool host_text_to_cp437(const std::string& host, std::string& cp437);
std::string cp437_text_to_host(const std::string& cp437);
// Text for one line of a message: control bytes (a line end, the start of an
// escape sequence), the UTF-8 controls U+0080 to U+009F and the marks that
// turn or hide text (bidi controls, zero-width marks, U+FEFF) as \xHH, so that
// they neither split the line, reach the user's terminal as a command, nor
// make one name read as another.
std::string printable(std::string_view text);

// ---- Files (functions 3Ch to 40h, 4300h) -----------------------------------
uint16_t create(const char* path, Handle& out);            // normal attributes, truncates
// Creates a file that does not exist yet (function 5Bh): 80 when anything holds
// the name, a link that points nowhere included; never writes through a link.
uint16_t create_new(const char* path, Handle& out);
// 0 read, 1 write, 2 both. A writer has the file alone while the handle is
// open; a reader keeps nobody out and is refused (32) only while a writer holds it.
uint16_t open(const char* path, uint8_t mode, Handle& out);
uint16_t close(Handle h);
uint16_t read(Handle h, void* buffer, uint16_t count, uint16_t& done);
uint16_t write(Handle h, const void* buffer, uint16_t count, uint16_t& done);
uint16_t get_attributes(const char* path, uint8_t& attributes);
// Whether a handle is the console, a terminal (function 4400h's device bit):
// what goes there is read by a person, not by a program.
bool is_console(Handle h);
// Renames a file within its directory (function 56h), replacing an existing
// `to` in one step as the host's rename does, so that a file written beside
// the old one takes its place whole. A `to` that is a link keeps naming its
// file: the bytes of `from` replace that file, made whole beside it, and
// `from` goes. What no listing shows (a FIFO, a device, a link to nothing or
// to one) is never replaced: 5.
uint16_t rename(const char* from, const char* to);
// Whether the name is a link on the host (to anything, or to nothing): what
// DOS shows as the file is the one it leads to.
bool is_link(const char* dos_path);
// What changes each time the file a DOS path names is written or replaced,
// whoever does it: the host's device, inode, size and change time (ctime,
// which no program can set back). All 0 when no file is there.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0, changed = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const char* dos_path);
// Deletes a file (function 41h); directories and roots are refused with kAccessDenied.
// A link is removed itself, whatever it points to, even nothing.
uint16_t remove(const char* path);
// Whether the path is the root of a drive that counts as a CD-ROM drive.
bool is_cdrom_root(const char* path);
// What holds the host name a DOS path resolves to when DOS lists nothing
// there though the name is taken: "a FIFO", "a character device", "a block
// device", "a socket", "a link to nothing"; empty when the name is free or
// holds a file or a directory (or a link to one). Looks without opening it,
// so that a file still to be written is never a device or a pipe that would
// block its writer.
std::string unlisted_kind(const char* dos_path);
// The same for a host path, named or not by a drive; "" also for a path that
// names nothing.
std::string host_kind(const std::string& host_path);

// ---- Directory search (functions 4Eh and 4Fh) ------------------------------
struct SearchState;
struct FindData {  // what DOS leaves in the disk transfer area
    uint8_t attributes = 0;
    uint32_t size = 0;
    char name[13] = {};  // 8.3 form, NUL-terminated
    // The host's modification time in nanoseconds since 1970, finer than
    // DOS's two seconds: with the size, it tells a file rewritten since.
    uint64_t modified = 0;
    // Set by the caller before find_first: entries come with the attributes
    // the directory read tells (directory, hidden, archive) and size 0, and
    // status_later set, and find_status gives the rest when it is wanted. A
    // list of many thousand names then costs no status call per name.
    bool names_first = false;
    bool status_later = false;
    std::shared_ptr<SearchState> state;
};
uint16_t find_first(const char* mask, uint8_t search_attributes, FindData& dta);
uint16_t find_next(FindData& dta);
// The whole attributes and the size of an entry this search delivered, by
// its name; kFileNotFound when it has gone since, kNoMoreFiles when the
// search is over (a reset ended it).
uint16_t find_status(const FindData& dta, const char* name, uint8_t& attributes, uint32_t& size,
                     uint64_t* modified = nullptr);
// How many more entries find_next would deliver.
uint32_t find_remaining(const FindData& dta);

// ---- Drives (functions 1Ch, 36h; CMOS and CD-ROM checks) --------------------
// The kind of a drive (1 = A:): kFloppyDrive for a mapped A: or B:,
// kCdromDrive for ISO 9660 or UDF. Never waits for a medium.
uint8_t drive_kind(uint8_t drive);
// Bytes free to the user on a drive (1 = A:); kInvalidDrive when absent.
uint16_t free_space(uint8_t drive, uint64_t& bytes);

// ---- Program launch (function 4B00h) ---------------------------------------
// Runs `program` from the current directory of the current drive with the tail
// as its one argument, in a pseudo-terminal whose output goes through the
// teletype onto the active page.
// `environment` holds NAME=value strings that the program finds beside (and
// in place of) the inherited variables of those names.
using Environment = std::vector<std::string>;

// A DOS program (an MZ executable, or a file named .COM) runs under a DOS
// emulator instead, with the tail byte for byte at its PSP:80h. It is handed
// the files its tail names: inside the emulator each DOS path opens exactly
// the host file meant, whatever aliases the emulator would make of its own.
struct NamedFile {
    std::string dos_path;   // as the tail names it: "C:\ROMS\STARDR~2.A26" (code page 437)
    std::string host_path;  // the file the program reads, or where the file it writes lands
    bool written = false;   // it writes the file: what it wrote is put at host_path after the run
    // The bytes it reads there when the caller has them (the file as read and
    // checked), instead of the host file as it stands at the run: the
    // caller's own, which outlive the launch.
    std::optional<std::span<const uint8_t>> bytes;
};
struct DosRun {
    std::vector<NamedFile> files;
    uint8_t port = 1;  // LPT1 to LPT3: passed through where the emulator can
};

// How the launch went: kNoError once the program has run.
Outcome exec(const char* program, const char* tail, const Environment& environment = {}, const DosRun& dos = {});
// The same launch for the command line: the program shares the caller's
// standard input, output and error and its TERM, with no pseudo-terminal and
// no picture. How it ended is kept for exit_status() as after exec.
Outcome exec_attached(const char* program, const char* tail, const Environment& environment = {},
                      const DosRun& dos = {});

// The DOS emulator's command, as TOLVANE_DOS or --dos (`named_by`) give it; an
// empty command takes the first of dosemu, dosbox-x and dosbox on PATH.
void set_dos_emulator(const std::string& command, const std::string& named_by);
// What a launch of `program` will be, for what the caller says before it: `dos`
// when it runs under a DOS emulator, which (`emulator`, its table's name:
// "dosbox"; empty when none is to be found), and whether the port and the keys
// typed reach the program there.
struct DosPlan {
    bool dos = false;
    std::string emulator;
    bool port_passes = false;
    bool keys_reach = false;
};
DosPlan dos_plan(const char* program);

// A host file that launches of the program `name` run instead of the file of
// that name in the current directory, as TOLVANE_TOOL or --tool name the
// transfer tool; a relative path is taken from the process's working
// directory now. An empty path goes back to the lookup.
void set_program_path(std::string_view name, const std::string& host_path);
// The host file set for `name`, or empty.
std::string program_path(std::string_view name);

// How the last program that ran ended (function 4Dh): `how` 0 when it ended by
// itself, with its exit status in `code`; 1 when a signal ended it, with the
// signal's number in `code`.
struct ExitStatus {
    uint8_t how = 0;
    uint8_t code = 0;
};
constexpr uint8_t kEndedNormally = 0;
constexpr uint8_t kEndedBySignal = 1;
// A DOS program under an emulator that did not end with an exit code of its
// own (Ctrl+C ended it, the emulator ended first, what it wrote could not be
// put in place): exit_words() says how, and `code` is not 0.
constexpr uint8_t kEndedInEmulator = 2;
ExitStatus exit_status();
// After kEndedInEmulator: how the program ended, in words that follow its
// name ("did not end: dosbox ended first"); empty otherwise.
std::string exit_words();
// The host's name of a signal ("SIGTERM"), or "unknown signal".
std::string signal_name(int number);

// The file a transfer tool's tail names, as a DOS program run under an
// emulator is handed it: the DOS path, the host path it names (for a file
// still to be created, the path it will have), and whether the program writes
// it. Returns 0, or the DOS error (3) of a path whose directory does not exist.
uint16_t tool_file(const char* dos_file, bool written, NamedFile& out);
// What a transfer tool is told of that file beside the DOS path in its tail:
// TOLVANE_FILE, its host path, TOLVANE_ACTION `action`, and TOLVANE_DRIVES,
// the map in force as the user writes it.
Environment tool_environment(const NamedFile& file, const char* action);

// ---- Critical errors (interrupt 24h) ---------------------------------------
// A device error (kDevice...) met by a call is offered to the handler, which
// answers with an action (kCritical...); the call then fails with kFailedAfterHandler.
// Without a handler the call fails with its own error number.
using CriticalHandler = uint8_t (*)(uint8_t device_error);
CriticalHandler critical_handler();
void set_critical_handler(CriticalHandler handler);

// Closes every handle and forgets all searches: a freshly started program.
void reset();

}  // namespace platform::dos
