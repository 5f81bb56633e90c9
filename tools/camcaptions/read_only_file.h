// A recording opened for reading only: never written, never a FIFO, device or folder, and every
// read checked against the file's size. Reads go through one window of the file, so walking
// many small chunks in order costs few system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/unique_fd.h"

namespace camcaptions {

class ReadOnlyFile {
public:
    static constexpr size_t kWindowBytes = 64 * 1024;

    // Throws ReadError when the path cannot be opened or is no regular file.
    explicit ReadOnlyFile(const std::string& path);

    const std::string& Path() const { return m_path; }
    uint64_t Size() const { return m_size; }
    // n bytes (at most kWindowBytes) at `offset`, valid until the next read. Throws ReadError
    // when they lie past the end of the file.
    const uint8_t* Bytes(uint64_t offset, size_t n);
    uint32_t U32(uint64_t offset);
    // A copy of n bytes at `offset`; the caller bounds n.
    std::vector<uint8_t> Copy(uint64_t offset, size_t n);
    // Whether [offset, offset + n) lies inside the file.
    bool Holds(uint64_t offset, uint64_t n) const { return offset <= m_size && n <= m_size - offset; }

private:
    void ReadExactly(uint64_t offset, uint8_t* into, size_t n);

    std::string m_path;
    win32::UniqueFd m_fd;
    uint64_t m_size = 0;
    std::vector<uint8_t> m_window;
    uint64_t m_windowStart = 0;
};

}  // namespace camcaptions
