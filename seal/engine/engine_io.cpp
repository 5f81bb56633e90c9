/*
 * Wraps the system calls the engine makes on one descriptor. Reads and writes are repeated after
 * interruptions and short transfers, so a short count from a reader means the end of the file.
 * Both readers share one loop and differ only in who supplies the offset.
 */
#include "seal/engine/engine_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/win32/retry.h"
#include "platform/win32/share_lock.h"

namespace seal {
namespace {

constexpr size_t kBufferAlignment = 4096;

// Repeats `read` (given the bytes done so far) until `count` bytes or the end.
template <class Read>
ssize_t ReadUntilFull(size_t count, Read read)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return read(done); });
        // An error after some bytes have arrived still gives -1: the partial count is dropped, and
        // errno stays as the failed call set it.
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

}  // namespace

win32::OpenedFile OpenForReading(const std::string& path)
{
    return win32::OpenNamedFile(path.c_str(), O_RDONLY, 0, win32::ShareMode{win32::kShareRead, win32::kShareWrite});
}

win32::OpenedFile OpenForSealing(const std::string& path)
{
    // Appending: the trailer goes to the end the file has when it is written, so bytes another
    // program added meanwhile are never overwritten.
    return win32::OpenNamedFile(path.c_str(), O_RDWR | O_APPEND, 0,
                                win32::ShareMode{win32::kShareRead | win32::kShareWrite, win32::kShareWrite});
}

ssize_t ReadAt(int fd, BYTE* buffer, size_t count, uint64_t offset)
{
    // pread leaves the descriptor's own offset alone, so several threads can read different blocks
    // of one descriptor, and a later ReadOn is not displaced.
    return ReadUntilFull(count, [&](size_t done) { return ::pread(fd, buffer + done, count - done, off_t(offset + done)); });
}

ssize_t ReadOn(int fd, BYTE* buffer, size_t count)
{
    return ReadUntilFull(count, [&](size_t done) { return ::read(fd, buffer + done, count - done); });
}

int LengthOf(int fd, uint64_t& length)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return errno;
    length = uint64_t(st.st_size);
    return 0;
}

Appended AppendAll(int fd, const BYTE* bytes, size_t count)
{
    Appended result;
    while (result.bytes < count) {
        const ssize_t n =
            win32::RetryOnInterrupt([&] { return ::write(fd, bytes + result.bytes, count - result.bytes); });
        // Unlike the readers, a failure here keeps the count: if 20 of 56 bytes went out, the
        // caller gets 20 and the errno.
        if (n < 0) {
            result.error = errno;
            break;
        }
        // A write of 0 bytes sets no errno; without this exit the loop would spin forever.
        if (n == 0) {
            result.error = ENOSPC;
            break;
        }
        result.bytes += size_t(n);
    }
    return result;
}

BlockBuffer::BlockBuffer(size_t size) : m_size(size)
{
    void* p = nullptr;
    // Zero is raised to one byte because a zero-size request may yield a null pointer.
    if (::posix_memalign(&p, kBufferAlignment, size ? size : 1) != 0) throw std::bad_alloc();
    m_bytes.reset(static_cast<BYTE*>(p));
}

void BlockBuffer::Free::operator()(BYTE* p) const
{
    std::free(p);
}

}  // namespace seal
