/*
 * Opens a recording once and serves reads at absolute offsets. Requests of up to 64 KiB come out
 * of one window that is reloaded when they fall outside it; larger copies go straight into a
 * vector of their own. Both are checked against the size taken at opening, and both read through
 * one loop that turns a failed read or an early end into a ReadError.
 */
#include "tools/camcaptions/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/win32/little_endian.h"
#include "platform/win32/retry.h"
#include "platform/win32/safe_open.h"
#include "tools/camcaptions/read_error.h"

namespace camcaptions {

// Through the guarded open: devices and FIFOs are refused without blocking or acting on them,
// and another user's link in any folder of the path is not followed.
ReadOnlyFile::ReadOnlyFile(const std::string& path) : m_path(path)
{
    win32::OpenedFile opened = win32::OpenNamedFile(path.c_str(), O_RDONLY);
    if (!opened.fd.Valid()) {
        if (opened.error == EISDIR) throw ReadError(path, "is a folder, not an AVI file");
        if (opened.error == EPERM) throw ReadError(path, "is not a regular file");
        throw ReadError(path, "cannot open", opened.error);
    }
    m_fd = std::move(opened.fd);
    // Taken once: bytes that a running writer appends later stay out of reach.
    m_size = uint64_t(opened.status.st_size);
}

void ReadOnlyFile::ReadExactly(uint64_t offset, uint8_t* into, size_t n)
{
    size_t done = 0;
    // pread may return fewer bytes than asked, so the rest is asked for again; 0 means the file
    // has shrunk since it was opened.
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
    // Holds has passed, so offset + n cannot wrap. With 65536 bytes loaded from 0, a request for 4
    // bytes at 65534 ends at 65538 and reloads the window from 65534.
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
    // Checked before the vector is made, so a size past the end costs no allocation.
    if (!Holds(offset, n))
        throw ReadError(m_path, "truncated: " + std::to_string(n) + " bytes at offset " + std::to_string(offset) +
                                    " lie past the end of the file");
    std::vector<uint8_t> bytes(n);
    ReadExactly(offset, bytes.data(), n);
    return bytes;
}

}  // namespace camcaptions
