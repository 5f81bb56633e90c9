// Scatter-gather pieces moved on past what one readv or writev has done.
#pragma once

#include <sys/uio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace win32 {

// Moves `pieces` (`count` of them) past `done` bytes and past every piece then left empty, so
// that the next call starts at the first byte still to go.
inline void SkipDone(iovec*& pieces, int& count, size_t done)
{
    while (count > 0 && (done > 0 || pieces->iov_len == 0)) {
        const size_t step = std::min(done, pieces->iov_len);
        pieces->iov_base = static_cast<uint8_t*>(pieces->iov_base) + step;
        pieces->iov_len -= step;
        done -= step;
        if (pieces->iov_len == 0) ++pieces, --count;
    }
}

}  // namespace win32
