/*
 * Opens a regular file, takes its size once and checks requested ranges against that size. Small
 * reads are served from one window in memory, which is refilled from the requested offset when the
 * range is not wholly inside it; copies larger than the window go straight into the returned
 * vector. Both paths end in the same exact read loop, and failures leave as ReadError with the
 * path.
 */
#include "tools/camcaptions/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/win32/little_endian.h"
#include "platform/win32/retry.h"
#include "tools/camcaptions/read_error.h"

namespace camcaptions {

namespace {

// The constructor calls this on the path before the open and on the descriptor after it, since the
// path may name another file by then.
void RefuseNonRegular(const std::string& path, const struct stat& st)
{
    if (S_ISDIR(st.st_mode)) throw ReadError(path, "is a folder, not an AVI file");
    if (!S_ISREG(st.st_mode)) throw ReadError(path, "is not a regular file");
}

}  // namespace

// Devices and FIFOs are refused before they are opened (opening one may act on it), and the
// open is non-blocking, so that a FIFO planted in between cannot make it wait for a writer.
ReadOnlyFile::ReadOnlyFile(const std::string& path) : m_path(path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) RefuseNonRegular(path, st);
    m_fd.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!m_fd.Valid()) throw ReadError(path, "cannot open", errno);
    if (::fstat(m_fd.Get(), &st) != 0) throw ReadError(path, "cannot examine", errno);
    RefuseNonRegular(path, st);
    m_size = uint64_t(st.st_size);
}

void ReadOnlyFile::ReadExactly(uint64_t offset, uint8_t* into, size_t n)
{
    size_t done = 0;
    // pread may return fewer bytes than asked, so each turn asks for the rest; 0 means the file
    // has shrunk since its size was taken.
    while (done < n) {
        const ssize_t got =
            win32::RetryOnInterrupt([&] { return ::pread(m_fd.Get(), into + done, n - done, off_t(offset + done)); });
        if (got < 0) throw ReadError(m_path, "cannot read", errno);
        if (got == 0) throw ReadError(m_path, "truncated: the file ended while it was read");
        done += size_t(got);
    }
}

const uint8_t* ReadOnlyFile::Bytes(uint64_t offset, size_t n)
{
    if (n > kWindowBytes || !Holds(offset, n))
        throw ReadError(m_path, "truncated: " + std::to_string(n) + " bytes at offset " + std::to_string(offset) +
                                    " lie past the end of the file");
    // Holds has passed, so m_size - offset cannot wrap. A range across the window's end also
    // reloads: with a window of 0 to 65536, 8 bytes at 65530 end at 65538, and the new window
    // starts at 65530.
    if (offset < m_windowStart || offset + n > m_windowStart + m_window.size()) {
        const size_t length = size_t(std::min<uint64_t>(kWindowBytes, m_size - offset));
        m_window.resize(length);
        m_windowStart = offset;
        ReadExactly(offset, m_window.data(), length);
    }
    return m_window.data() + (offset - m_windowStart);
}

uint32_t ReadOnlyFile::U32(uint64_t offset)
{
    return win32::GetLE32(Bytes(offset, 4));
}

std::vector<uint8_t> ReadOnlyFile::Copy(uint64_t offset, size_t n)
{
    if (n <= kWindowBytes) {
        const uint8_t* bytes = Bytes(offset, n);  // neighbouring small samples share one read
        return std::vector<uint8_t>(bytes, bytes + n);
    }
    if (!Holds(offset, n))
        throw ReadError(m_path, "truncated: " + std::to_string(n) + " bytes at offset " + std::to_string(offset) +
                                    " lie past the end of the file");
    std::vector<uint8_t> bytes(n);
    ReadExactly(offset, bytes.data(), n);
    return bytes;
}

}  // namespace camcaptions
