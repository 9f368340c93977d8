// Host errors as DOS error numbers, and device faults offered to the
// critical-error handler as DOS offers them to interrupt 24h.
#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

namespace platform::dos::detail {

namespace {

struct ErrorPair {
    int host;
    uint16_t dos;
};

// DOS numbers: 1 invalid function, 2 file not found, 3 path not found, 4 too
// many open files, 5 access denied, 6 invalid handle, 8 insufficient memory,
// 11 bad format, 17 not the same device, 19 write-protected, 21 drive not
// ready, 29 write fault, 30 read fault, 31 general failure, 32 sharing
// violation, 80 file exists.
constexpr ErrorPair kErrors[] = {
    {ENOENT, 2},       {ENOTDIR, 3},   {ENAMETOOLONG, 3}, {ELOOP, 3},
    {EMFILE, 4},       {ENFILE, 4},    {EACCES, 5},       {EPERM, 5},
    {EISDIR, 5},       {ENOTEMPTY, 5}, {EBADF, 6},        {ENOMEM, 8},
    {ENOEXEC, 11},     {EXDEV, 17},    {EROFS, 19},       {ENOMEDIUM, 21},
    {EWOULDBLOCK, 32}, {EBUSY, 32},    {ETXTBSY, 32},     {EEXIST, 80},
    {EINVAL, 1},       {ENOSYS, 1},    {EOPNOTSUPP, 1},
};

constexpr uint16_t kGeneralFailure = 31;
constexpr uint16_t kFailedAfterHandler = 83;

// Device error numbers as interrupt 24h reports them.
constexpr uint8_t kWriteProtected = 0;
constexpr uint8_t kDriveNotReady = 2;
constexpr uint8_t kWriteFault = 10;
constexpr uint8_t kReadFault = 11;

int device_error_for(int host_errno, Direction direction) {
    switch (host_errno) {
        case EROFS: return kWriteProtected;
        case ENOMEDIUM: return kDriveNotReady;
        case EIO: return direction == Direction::write ? kWriteFault : kReadFault;
        default: return -1;
    }
}

}  // namespace

uint16_t dos_error(int host_errno, Direction direction) {
    const int device = device_error_for(host_errno, direction);
    if (device >= 0) {
        if (const CriticalHandler handler = critical_handler()) {
            // Every answer counts as fail: the system never retries or aborts.
            handler(static_cast<uint8_t>(device));
            return kFailedAfterHandler;
        }
        if (host_errno == EIO) return direction == Direction::write ? 29 : 30;
    }
    for (const ErrorPair& pair : kErrors) {
        if (pair.host == host_errno) return pair.dos;
    }
    return kGeneralFailure;
}

}  // namespace platform::dos::detail
