#include "platform/private_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fd.h"

namespace platform {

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
