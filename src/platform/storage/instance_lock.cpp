/*
 * Holds at most one folder lock per process, in a single descriptor that stays open as long as the
 * lock is wanted; a failed Acquire leaves none held.
 */
#include "platform/storage/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/reset_list.h"

namespace Engine {
namespace {

int lockFd = -1;

[[maybe_unused]] const bool registered = ResetList::Add([] { InstanceLock::Release(); });

}  // namespace

InstanceLock::Result InstanceLock::Acquire(const std::filesystem::path& folder, std::string* error) {
    // Comes first because flock treats a second open of the same folder as a rival, even within
    // one process.
    Release();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return Result::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int e = errno;
        close(fd);
        if (error) *error = std::strerror(e);
        return e == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    lockFd = fd;
    return Result::Acquired;
}

void InstanceLock::Release() {
    if (lockFd < 0) return;
    close(lockFd);  // closing the only descriptor drops the lock
    lockFd = -1;
}

bool InstanceLock::Held() {
    return lockFd >= 0;
}

}  // namespace Engine
