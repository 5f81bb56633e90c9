// The 56-byte trailer at the end of a sealed file: a 48-byte record, then an 8-byte footer.
#pragma once

#include <array>

#include "platform/win32/types.h"

constexpr DWORD kSealRecordSize = 48;
constexpr DWORD kSealFooterSize = 8;
constexpr DWORD kSealTrailerSize = kSealRecordSize + kSealFooterSize;
// The footer magic "QTSV" as a little-endian value ('Q' in the lowest byte).
constexpr DWORD kSealMagic = MakeFourCC('Q', 'T', 'S', 'V');

struct SealRecord {
    DWORD dwSize = 0;       // offset 0: 48
    DWORD dwTimeStamp = 0;  // offset 4: seconds since 1970, low 32 bits
    DWORD dwCrc = 0;        // offset 8: complemented CRC over the content and the stamp bytes
    std::array<BYTE, 36> abReserved{};  // offset 12: zero

    std::array<BYTE, kSealRecordSize> Encode() const;
    static SealRecord Decode(const BYTE* bytes);
    // The four stamp bytes as stored, least significant first.
    std::array<BYTE, 4> StampBytes() const;
};

struct SealFooter {
    DWORD dwMagic = 0;       // offset 0
    DWORD dwRecordSize = 0;  // offset 4: 48

    std::array<BYTE, kSealFooterSize> Encode() const;
    static SealFooter Decode(const BYTE* bytes);
};

struct SealTrailer {
    SealRecord record;
    SealFooter footer;

    // The record, then the footer, as they follow the content.
    std::array<BYTE, kSealTrailerSize> Encode() const;
};
