// Three ways to find a segment's samples of a stream, most trusted first: its standard indexes
// (ix##, which the super index points to, within the segment's RIFF), the first segment's idx1,
// and a walk over the movi list's chunks, which also serves files of a killed writer that have
// no index yet. An index that points outside its movi list is not used.
#pragma once

#include <vector>

#include "tools/camcaptions/avi_structure.h"
#include "tools/camcaptions/read_only_file.h"
#include "tools/camcaptions/stream_samples.h"

namespace camcaptions {

// Adds the samples listed by the ix## chunks at `entries`, in the order given (a long segment
// has several); false (and nothing added) when one of them is no sound standard index of this
// stream inside the segment, pointing inside `movi`.
bool AddFromStdIndexes(ReadOnlyFile& file, const std::vector<SuperIndexEntry>& entries, const MoviList& movi,
                       StreamSamples& samples);

// Adds the samples of every stream in `streams` listed by idx1; false (and nothing added)
// when an entry of theirs points outside `movi`.
bool AddFromIdx1(ReadOnlyFile& file, const ByteRange& idx1, const MoviList& movi,
                 const std::vector<StreamSamples*>& streams);

// Adds the samples of every stream in `streams` in the order their chunks lie in `movi`. Of a
// chunk that runs past the list's end only a caption sample counts, with the bytes up to there.
void AddFromMoviChunks(ReadOnlyFile& file, const MoviList& movi, const std::vector<StreamSamples*>& streams);

}  // namespace camcaptions
