#include "seal/engine/seal_trailer.h"

#include <algorithm>

#include "platform/win32/little_endian.h"

using win32::GetLE32;
using win32::PutLE32;

namespace {
constexpr size_t kSizeAt = 0;
constexpr size_t kTimeStampAt = 4;
constexpr size_t kCrcAt = 8;
constexpr size_t kReservedAt = 12;
constexpr size_t kMagicAt = 0;
constexpr size_t kRecordSizeAt = 4;
}  // namespace

std::array<BYTE, kSealRecordSize> SealRecord::Encode() const
{
    std::array<BYTE, kSealRecordSize> out{};
    PutLE32(&out[kSizeAt], dwSize);
    PutLE32(&out[kTimeStampAt], dwTimeStamp);
    PutLE32(&out[kCrcAt], dwCrc);
    std::copy(abReserved.begin(), abReserved.end(), out.begin() + kReservedAt);
    return out;
}

SealRecord SealRecord::Decode(const BYTE* bytes)
{
    SealRecord r;
    r.dwSize = GetLE32(bytes + kSizeAt);
    r.dwTimeStamp = GetLE32(bytes + kTimeStampAt);
    r.dwCrc = GetLE32(bytes + kCrcAt);
    std::copy(bytes + kReservedAt, bytes + kSealRecordSize, r.abReserved.begin());
    return r;
}

std::array<BYTE, 4> SealRecord::StampBytes() const
{
    std::array<BYTE, 4> out;
    PutLE32(out.data(), dwTimeStamp);
    return out;
}

std::array<BYTE, kSealFooterSize> SealFooter::Encode() const
{
    std::array<BYTE, kSealFooterSize> out{};
    PutLE32(&out[kMagicAt], dwMagic);
    PutLE32(&out[kRecordSizeAt], dwRecordSize);
    return out;
}

SealFooter SealFooter::Decode(const BYTE* bytes)
{
    return {GetLE32(bytes + kMagicAt), GetLE32(bytes + kRecordSizeAt)};
}

std::array<BYTE, kSealTrailerSize> SealTrailer::Encode() const
{
    std::array<BYTE, kSealTrailerSize> out{};
    const auto recordBytes = record.Encode();
    const auto footerBytes = footer.Encode();
    std::copy(recordBytes.begin(), recordBytes.end(), out.begin());
    std::copy(footerBytes.begin(), footerBytes.end(), out.begin() + kSealRecordSize);
    return out;
}
