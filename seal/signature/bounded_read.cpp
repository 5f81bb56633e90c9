#include "seal/signature/bounded_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/retry.h"
#include "platform/win32/safe_open.h"

namespace seal_signature {

BoundedRead ReadBounded(int fd, uint8_t* buffer, size_t limit)
{
    BoundedRead result;
    const size_t capacity = limit + 1;
    while (result.size < capacity) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::read(fd, buffer + result.size, capacity - result.size); });
        if (n < 0) {
            result.error = errno;
            return result;
        }
        if (n == 0) break;
        result.size += size_t(n);
    }
    result.tooLarge = result.size > limit;
    return result;
}

SmallFile ReadSmallFile(const std::string& path, size_t limit)
{
    SmallFile file;
    win32::OpenedFile opened = win32::OpenNamedFile(path.c_str(), O_RDONLY);
    if (!opened.fd.Valid()) {
        file.error = opened.error;
        file.missing = opened.error == ENOENT;
        return file;
    }
    file.text.resize(limit + 1);
    const BoundedRead read = ReadBounded(opened.fd.Get(), reinterpret_cast<uint8_t*>(file.text.data()), limit);
    file.text.resize(read.size);
    if (read.error != 0) file.error = read.error;
    else if (read.tooLarge) file.error = EFBIG;
    if (file.error != 0) file.text.clear();
    return file;
}

}  // namespace seal_signature
