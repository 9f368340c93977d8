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

// EIO is missing because its number depends on the direction, which dos_error settles beforehand.
// EROFS and ENOMEDIUM are used from here only when no handler is set.
constexpr ErrorPair kErrors[] = {
    {ENOENT, kFileNotFound},           {ENOTDIR, kPathNotFound},          {ENAMETOOLONG, kPathNotFound},
    {ELOOP, kPathNotFound},            {EMFILE, kTooManyOpenFiles},       {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},           {EPERM, kAccessDenied},            {EISDIR, kAccessDenied},
    {ENOTEMPTY, kAccessDenied},        {EBADF, kInvalidHandle},           {ENOMEM, kInsufficientMemory},
    {ENOEXEC, kBadFormat},             {EXDEV, kNotSameDevice},           {EROFS, kWriteProtected},
    {ENOMEDIUM, kDriveNotReady},       {EWOULDBLOCK, kSharingViolation},  {EBUSY, kSharingViolation},
    {ETXTBSY, kSharingViolation},      {EEXIST, kFileExists},             {EINVAL, kInvalidFunction},
    {ENOSYS, kInvalidFunction},        {EOPNOTSUPP, kInvalidFunction},
};

// Gives the code passed to the handler, or -1, which lies outside the handler's 8-bit range, for
// an error that is no device fault.
int device_error_for(int host_errno, Direction direction) {
    switch (host_errno) {
        case EROFS: return kDeviceWriteProtected;
        case ENOMEDIUM: return kDeviceNotReady;
        case EIO: return direction == Direction::write ? kDeviceWriteFault : kDeviceReadFault;
        default: return -1;
    }
}

}  // namespace

// Device faults go to the handler first and then become one fixed number, whatever the fault was.
// Without a handler, and for other errors, the table decides. The handler runs inside this call,
// before the failing operation has returned to its caller.
uint16_t dos_error(int host_errno, Direction direction) {
    const int device = device_error_for(host_errno, direction);
    if (device >= 0) {
        if (const CriticalHandler handler = critical_handler()) {
            // Every answer counts as fail: the system never retries or aborts.
            handler(static_cast<uint8_t>(device));
            return kFailedAfterHandler;
        }
        if (host_errno == EIO) return direction == Direction::write ? kWriteFault : kReadFault;
    }
    for (const ErrorPair& pair : kErrors) {
        if (pair.host == host_errno) return pair.dos;
    }
    // Also the answer for 0, which the table does not hold, so call this only after a failure and
    // with errno saved.
    return kGeneralFailure;
}

}  // namespace platform::dos::detail
