#include "platform/win32/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/retry.h"

namespace win32 {

bool MakeStandardDescriptorsValid()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, as those below it are open by now. Inherited
        // by children as a standard descriptor is.
        const int opened = RetryOnInterrupt([] { return ::open("/dev/null", O_RDWR | O_NOCTTY); });
        if (opened < 0) return false;
        if (opened != fd) {
            const bool moved = ::dup2(opened, fd) == fd;
            ::close(opened);
            if (!moved) return false;
        }
    }
    return true;
}

}  // namespace win32
