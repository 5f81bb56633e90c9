// The engine's system calls on one open file, with failures as errno values.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32/safe_open.h"
#include "platform/win32/types.h"

namespace seal {

// Through the guarded open; others may read the file but not write it meanwhile. Sealing opens
// it for reading and appending.
win32::OpenedFile OpenForReading(const std::string& path);
win32::OpenedFile OpenForSealing(const std::string& path);

// Reads at `offset` until `count` bytes or the end, repeating short and interrupted reads.
// Returns the bytes read, or -1 with errno set.
ssize_t ReadAt(int fd, BYTE* buffer, size_t count, uint64_t offset);

// The same at the descriptor's own offset, which moves on with the bytes read: who watches the
// open file (its offset in /proc) sees how far the read has come.
ssize_t ReadOn(int fd, BYTE* buffer, size_t count);

// 0 and the length, or an errno.
int LengthOf(int fd, uint64_t& length);

// What became of one append: the bytes written at the end of the file, and the errno that
// stopped it (0 when all were written).
struct Appended {
    size_t bytes = 0;
    int error = 0;
};
// Writes all bytes at the end of a file opened for appending, repeating short writes.
Appended AppendAll(int fd, const BYTE* bytes, size_t count);

// A read buffer on a page boundary: copying from the page cache into one that is not 64-byte
// aligned is several times slower on some processors.
class BlockBuffer {
public:
    explicit BlockBuffer(size_t size);
    BYTE* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }

private:
    struct Free {
        void operator()(BYTE* p) const;
    };
    std::unique_ptr<BYTE, Free> m_bytes;
    size_t m_size;
};

}  // namespace seal
