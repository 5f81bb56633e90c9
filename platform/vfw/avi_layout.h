// The RIFF AVI layout this library writes: the head (hdrl with avih, one strl per stream, odml),
// the movi lists with their ix## standard indexes, idx1, and the AVIX segments of OpenDML.
//
//   RIFF 'AVI ' { LIST 'hdrl' { avih, LIST 'strl' { strh strf [strn] indx }..., LIST 'odml' { dmlh } }
//                 LIST 'movi' { ix## [JUNK], ##dc/##db/##tx chunks..., ix## [JUNK], ... }  idx1 }
//   RIFF 'AVIX' { LIST 'movi' { ix## [JUNK], chunks..., ... } }...
// Each ix## is reserved ahead of the samples it will index and filled in place; what is left
// unused of it when it is done becomes a JUNK chunk.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vfw/avi_types.h"

namespace vfw {

constexpr DWORD kFccRiff = MakeFourCC('R', 'I', 'F', 'F');
constexpr DWORD kFccList = MakeFourCC('L', 'I', 'S', 'T');
constexpr DWORD kFccAvi = MakeFourCC('A', 'V', 'I', ' ');
constexpr DWORD kFccAvix = MakeFourCC('A', 'V', 'I', 'X');
constexpr DWORD kFccHdrl = MakeFourCC('h', 'd', 'r', 'l');
constexpr DWORD kFccAvih = MakeFourCC('a', 'v', 'i', 'h');
constexpr DWORD kFccStrl = MakeFourCC('s', 't', 'r', 'l');
constexpr DWORD kFccStrh = MakeFourCC('s', 't', 'r', 'h');
constexpr DWORD kFccStrf = MakeFourCC('s', 't', 'r', 'f');
constexpr DWORD kFccStrn = MakeFourCC('s', 't', 'r', 'n');
constexpr DWORD kFccIndx = MakeFourCC('i', 'n', 'd', 'x');
constexpr DWORD kFccOdml = MakeFourCC('o', 'd', 'm', 'l');
constexpr DWORD kFccDmlh = MakeFourCC('d', 'm', 'l', 'h');
constexpr DWORD kFccMovi = MakeFourCC('m', 'o', 'v', 'i');
constexpr DWORD kFccIdx1 = MakeFourCC('i', 'd', 'x', '1');

// Main header flags.
constexpr DWORD AVIF_HASINDEX = 0x00000010;
constexpr DWORD AVIF_ISINTERLEAVED = 0x00000100;
constexpr DWORD AVIF_TRUSTCKTYPE = 0x00000800;

// Super and standard index types.
constexpr uint8_t AVI_INDEX_OF_INDEXES = 0x00;
constexpr uint8_t AVI_INDEX_OF_CHUNKS = 0x01;
constexpr uint32_t kStdIndexDeltaFrame = 0x80000000u;  // dwSize bit: not a key frame

constexpr uint32_t kAvihSize = 56;
constexpr uint32_t kStrhSize = 56;
constexpr uint32_t kDmlhSize = 248;
// Entries reserved in each stream's super index, one per RIFF segment: with segments of 1 GiB
// a file can grow to 1 TiB.
constexpr uint32_t kSuperIndexEntries = 1024;
constexpr uint32_t kSuperIndexHeader = 24;  // wLongsPerEntry .. dwReserved[3]
constexpr uint32_t kStdIndexHeader = 24;    // wLongsPerEntry .. dwReserved3

// Chunk id of stream n's samples: two decimal digits and a two-character type ("00dc").
DWORD ChunkId(int stream, char t0, char t1);
// Chunk id of stream n's standard index ("ix00").
DWORD StdIndexId(int stream);

struct StreamHead {
    const AVISTREAMINFOA* info;  // dwLength and dwSuggestedBufferSize are the current ones
    const std::vector<uint8_t>* format;
    DWORD chunkId;
};

struct MainHead {
    DWORD microSecPerFrame = 0;
    DWORD maxBytesPerSec = 0;
    DWORD flags = 0;
    DWORD firstSegmentFrames = 0;  // video frames in the first RIFF
    DWORD totalFrames = 0;         // all video frames (dmlh)
    DWORD suggestedBufferSize = 0;
    DWORD width = 0;
    DWORD height = 0;
};

// Where the head's changing fields sit in the file, so they can be kept current in place.
struct HeadOffsets {
    uint64_t riffSize = 0;
    uint64_t avihFlags = 0;
    uint64_t avihMaxBytesPerSec = 0;
    uint64_t avihTotalFrames = 0;
    uint64_t avihSuggestedBufferSize = 0;
    uint64_t dmlhTotalFrames = 0;
    uint64_t moviSize = 0;
    uint64_t moviFourcc = 0;  // index offsets in idx1 count from here
    uint64_t end = 0;         // first byte after the empty movi list
    struct Stream {
        uint64_t strhLength = 0;
        uint64_t strhSuggestedBufferSize = 0;
        uint64_t indxEntriesInUse = 0;
        uint64_t indxFirstEntry = 0;
    };
    std::vector<Stream> streams;
};

// The file's head up to and including an empty movi list.
std::vector<uint8_t> BuildHead(const MainHead& main, const std::vector<StreamHead>& streams, HeadOffsets& at);

// The start of a standard index (ix##) with room for `capacity` entries, none in use yet; the
// entries follow it. Reserved in a movi list and filled in place, its entries count data
// offsets from `baseOffset`.
std::vector<uint8_t> BuildStdIndexHeader(int stream, DWORD chunkId, uint64_t baseOffset, uint32_t capacity);
constexpr uint64_t StdIndexBlockBytes(uint64_t capacity)
{
    return 8 + kStdIndexHeader + 8 * capacity;
}
constexpr uint64_t kStdIndexEntriesInUse = 12;  // from the chunk's start
constexpr uint64_t kStdIndexFirstEntry = 8 + kStdIndexHeader;
constexpr uint32_t kStdIndexEntrySize = 8;
// One standard index entry: where the chunk's data is, from the base offset, and its size.
void PutStdIndexEntry(std::vector<uint8_t>& out, uint32_t dataOffset, uint32_t size, bool key);
struct StdIndexEntry {
    uint32_t dataOffset;
    uint32_t size;
    bool key;
};
StdIndexEntry ReadStdIndexEntry(const uint8_t* at);

// The idx1 chunk of the first segment: its header, then one entry per chunk in file order.
constexpr uint64_t Idx1Bytes(uint64_t entries)
{
    return 8 + 16 * entries;
}
constexpr uint32_t kIdx1EntrySize = 16;
// One idx1 entry; chunkOffset counts from the 'movi' fourcc to the chunk header.
void PutIdx1Entry(std::vector<uint8_t>& out, DWORD chunkId, bool key, uint32_t chunkOffset, uint32_t size);

// One super index entry: where an ix## chunk is, its size and how many samples it covers.
std::vector<uint8_t> BuildSuperIndexEntry(uint64_t offset, uint32_t size, uint32_t duration);
constexpr uint32_t kSuperIndexEntrySize = 16;
constexpr uint32_t kSuperIndexEntrySizeField = 8;   // dwSize, from the entry's start
constexpr uint32_t kSuperIndexDurationField = 12;  // dwDuration

}  // namespace vfw
