#include "platform/private_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/fd.h"

namespace platform {

namespace {

// What an abrupt end removes, written before the slot is armed, so that a
// handler reads only whole names.
struct AbruptSlot {
    std::atomic<bool> armed{false};
    char file[4096];
    char dir[4096];
};
AbruptSlot g_slots[4];

int Arm_Slot(const std::string& dir, const std::string& file) {
    if (dir.size() >= sizeof g_slots[0].dir || file.size() >= sizeof g_slots[0].file) return -1;
    for (int i = 0; i < static_cast<int>(std::size(g_slots)); ++i) {
        AbruptSlot& slot = g_slots[i];
        if (slot.armed.load()) continue;
        std::memcpy(slot.dir, dir.c_str(), dir.size() + 1);
        std::memcpy(slot.file, file.c_str(), file.size() + 1);
        slot.armed.store(true);
        return i;
    }
    return -1;
}

// A copy's directory is "tolvane.PID.XXXXXX": the run that made it, and what
// mkdtemp made unique.
constexpr std::string_view kHead = "tolvane.";
constexpr size_t kUniqueLength = 6;

std::string Temporary_Directory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
}

// The run that made a directory named HEAD PID ".XXXXXX", else 0.
pid_t Maker_Of(std::string_view entry, std::string_view head) {
    if (entry.substr(0, head.size()) != head) return 0;
    entry.remove_prefix(head.size());
    const size_t dot = entry.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 9 || entry[0] == '0') return 0;
    const std::string_view pid = entry.substr(0, dot);
    const std::string_view unique = entry.substr(dot + 1);
    if (pid.find_first_not_of("0123456789") != std::string_view::npos || unique.size() != kUniqueLength) return 0;
    for (const char c : unique) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letter) return 0;
    }
    return static_cast<pid_t>(std::atol(std::string(pid).c_str()));
}

// Whether the directory `entry` of `parent` is a run directory this user
// made in a run that is gone: its process is not there, and no run holds its
// lock (which a run in another process namespace with the same number would).
// Returns its descriptor, locked, or an invalid one.
Fd Abandoned(int parent, const std::string& entry, std::string_view head) {
    const pid_t maker = Maker_Of(entry, head);
    if (maker <= 0 || maker == ::getpid() || ::kill(maker, 0) == 0 || errno != ESRCH) return Fd();
    Fd dir(::openat(parent, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.valid() || ::fstat(dir.get(), &st) != 0 || st.st_uid != ::geteuid()) return Fd();
    if (::flock(dir.get(), LOCK_EX | LOCK_NB) != 0) return Fd();
    return dir;
}

// The names in the directory open at `dir`; none when it cannot be read.
std::vector<std::string> Names_At(int dir) {
    std::vector<std::string> names;
    const DirStream stream(Fd(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!stream.valid()) return names;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

// Removes this user's entries in the directory open at `dir`, at any depth:
// each is looked at and removed through the directory that holds it, never
// through a link, whatever took a name since. A directory that still holds
// anything stays.
void Remove_Contents(int dir) {
    for (const std::string& name : Names_At(dir)) {
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid()) continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(dir, name.c_str(), 0);
            continue;
        }
        const Fd inner(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.valid()) Remove_Contents(inner.get());
        ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    }
}

// Removes what runs that are gone left in `parent` under directories named
// as make_run_directory names them.
void remove_abandoned_run_directories(const std::string& parent, std::string_view head) {
    const Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return;
    for (const std::string& entry : Names_At(dir.get())) {
        if (Maker_Of(entry, head) <= 0) continue;
        const Fd abandoned = Abandoned(dir.get(), entry, head);
        if (!abandoned.valid()) continue;
        Remove_Contents(abandoned.get());
        ::unlinkat(dir.get(), entry.c_str(), AT_REMOVEDIR);
    }
}

}  // namespace

void remove_private_copies_now() {
    for (AbruptSlot& slot : g_slots) {
        if (!slot.armed.load()) continue;
        ::unlink(slot.file);
        ::rmdir(slot.dir);
    }
}

void remove_abandoned_private_copies() { remove_abandoned_run_directories(Temporary_Directory(), kHead); }

bool make_run_directory(const std::string& parent, std::string_view head, std::string& path, Fd& held) {
    remove_abandoned_run_directories(parent, head);
    const std::string pattern = parent + "/" + std::string(head) + std::to_string(::getpid()) + ".XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    // mkdtemp makes it mode 700: nobody else reads what it holds or puts another file in its place.
    if (::mkdtemp(text.data()) == nullptr) return false;
    path = text.data();
    // Held while this run lives: a later run removes the directory only once the lock is free.
    held.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (held.valid()) ::flock(held.get(), LOCK_EX | LOCK_NB);
    return true;
}

PrivateCopy::PrivateCopy(std::string dir, std::string path, Fd held)
    : dir_(std::move(dir)), path_(std::move(path)), held_(std::move(held)), slot_(Arm_Slot(dir_, path_)) {}

std::unique_ptr<PrivateCopy> PrivateCopy::create(const std::string& name, std::string& error) {
    std::string dir;
    Fd held;
    if (!make_run_directory(Temporary_Directory(), kHead, dir, held)) {
        error = "no private directory for a copy: " + std::string(std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<PrivateCopy>(new PrivateCopy(dir, dir + "/" + name, std::move(held)));
}

PrivateCopy::~PrivateCopy() {
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
    // Only now: an abrupt end in between still finds the names to remove.
    if (slot_ >= 0) g_slots[slot_].armed.store(false);
}

bool PrivateCopy::write(const void* bytes, std::size_t count, const std::string& source, std::string& error) {
    Fd fd(retry_on_signal([&] { return ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600); }));
    if (!fd.valid()) {
        error = std::strerror(errno);
        return false;
    }
    // The tool takes the copy for the file: a tool that keeps its mode (the
    // virtual cartridge does) keeps the file's, whatever the umask.
    struct stat st {};
    if (::stat(source.c_str(), &st) == 0) ::fchmod(fd.get(), st.st_mode & 0777);
    const char* at = static_cast<const char*>(bytes);
    for (std::size_t left = count; left > 0;) {
        const ssize_t wrote = retry_on_signal([&] { return ::write(fd.get(), at, left); });
        if (wrote <= 0) {
            error = wrote < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        at += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace platform
