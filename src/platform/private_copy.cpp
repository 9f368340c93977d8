#include "platform/private_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

}  // namespace

void remove_private_copies_now() {
    for (AbruptSlot& slot : g_slots) {
        if (!slot.armed.load()) continue;
        ::unlink(slot.file);
        ::rmdir(slot.dir);
    }
}

PrivateCopy::PrivateCopy(std::string dir, std::string path)
    : dir_(std::move(dir)), path_(std::move(path)), slot_(Arm_Slot(dir_, path_)) {}

std::unique_ptr<PrivateCopy> PrivateCopy::create(const std::string& name, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/tolvane.XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    // mkdtemp makes it mode 700: nobody else reads the copy or puts another in its place.
    if (::mkdtemp(text.data()) == nullptr) {
        error = "no private directory for a copy: " + std::string(std::strerror(errno));
        return nullptr;
    }
    const std::string dir(text.data());
    return std::unique_ptr<PrivateCopy>(new PrivateCopy(dir, dir + "/" + name));
}

PrivateCopy::~PrivateCopy() {
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
    // Only now: an abrupt end in between still finds the names to remove.
    if (slot_ >= 0) g_slots[slot_].armed.store(false);
}

bool PrivateCopy::write(const void* bytes, std::size_t count, std::string& error) {
    Fd fd(retry_on_signal([&] { return ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600); }));
    if (!fd.valid()) {
        error = std::strerror(errno);
        return false;
    }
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
