#include "seal/engine/trailer_reader.h"

#include <cerrno>

#include "seal/engine/engine_io.h"

namespace seal {

TrailerAtEnd ReadTrailerAtEnd(int fd, uint64_t length, bool withRecord)
{
    TrailerAtEnd found;
    const uint64_t want = withRecord ? kSealTrailerSize : kSealFooterSize;
    if (length < want) {
        found.tooShort = true;
        return found;
    }
    BYTE* at = found.bytes.data() + (kSealTrailerSize - want);
    const ssize_t n = ReadAt(fd, at, size_t(want), length - want);
    if (n < 0) {
        found.error = errno;
        return found;
    }
    // A file cut meanwhile reads as if it ended in zeros: no magic, no seal.
    found.footer = SealFooter::Decode(found.bytes.data() + kSealRecordSize);
    if (withRecord && uint64_t(n) == want) {
        found.hasRecord = true;
        found.record = SealRecord::Decode(found.bytes.data());
    }
    return found;
}

}  // namespace seal
