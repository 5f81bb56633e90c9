// The idx1 of the first segment, written at its end from the standard indexes on disk: the
// streams' entries merged into file order and appended piece by piece, so that its size in
// memory does not depend on the recording's length.
#pragma once

#include <vector>

#include "platform/vfw/file_sink.h"
#include "platform/vfw/stream_index.h"

namespace vfw {

struct Idx1Source {
    DWORD chunkId = 0;
    std::vector<IndexBlock> blocks;  // in file order
};

// Appends the idx1 chunk. Its offsets count from the segment's 'movi' fourcc, which is also the
// base of the segment's standard indexes. False when they cannot be read or the chunk written.
bool AppendIdx1(FileSink& sink, const std::vector<Idx1Source>& streams);

}  // namespace vfw
