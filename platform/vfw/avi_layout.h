// The RIFF AVI layout this library writes: the head (hdrl with avih, one strl per stream, odml),
// the movi lists with their ix## standard indexes, idx1, and the AVIX segments of OpenDML.
//
//   RIFF 'AVI ' { LIST 'hdrl' { avih, LIST 'strl' { strh strf [strn] indx }..., LIST 'odml' { dmlh } }
//                 LIST 'movi' { ##dc/##db/##tx chunks..., ix## per stream }  idx1 }
//   RIFF 'AVIX' { LIST 'movi' { chunks..., ix## per stream } }...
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

// One sample chunk of a segment, as its indexes need it.
struct IndexEntry {
    uint32_t offset;  // of the chunk header, from the segment's 'movi' fourcc
    uint32_t size;    // of the data, without header and pad byte
    uint16_t stream;
    bool key;
};

// The ix## chunk of one stream for one segment (entries of other streams are skipped).
std::vector<uint8_t> BuildStdIndex(int stream, DWORD chunkId, uint64_t moviFourcc,
                                   const std::vector<IndexEntry>& entries);
size_t StdIndexBytes(size_t entries);
// The idx1 chunk of the first segment, entries in file order.
std::vector<uint8_t> BuildIdx1(const std::vector<IndexEntry>& entries, const std::vector<DWORD>& chunkIds);
size_t Idx1Bytes(size_t entries);
// One super index entry: where an ix## chunk is, its size and how many samples it covers.
std::vector<uint8_t> BuildSuperIndexEntry(uint64_t offset, uint32_t size, uint32_t duration);
constexpr uint32_t kSuperIndexEntrySize = 16;

}  // namespace vfw
