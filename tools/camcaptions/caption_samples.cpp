#include "tools/camcaptions/caption_samples.h"

#include <algorithm>
#include <optional>

#include "platform/vfw/avi_layout.h"
#include "tools/camcaptions/read_error.h"
#include "tools/camcaptions/sample_sources.h"

namespace camcaptions {
namespace {

constexpr DWORD kCaptionHandler = MakeFourCC('D', 'R', 'A', 'W');

// Gives the first match, or -1 for none. With anyHandler set, the handler argument is ignored.
int FindStream(const AviStructure& avi, DWORD type, DWORD handler, bool anyHandler)
{
    for (size_t i = 0; i < avi.streams.size(); ++i)
        if (avi.streams[i].type == type && (anyHandler || avi.streams[i].handler == handler)) return int(i);
    return -1;
}

bool Inside(const MoviList& movi, uint64_t offset)
{
    return offset >= movi.riffBegin && offset < movi.riffEnd;
}

// The stream's standard indexes inside the segment, in file order: one, or several when the
// segment is long.
std::vector<SuperIndexEntry> SuperEntriesIn(const StreamHeader& stream, const MoviList& movi)
{
    auto e = std::lower_bound(stream.superIndex.begin(), stream.superIndex.end(), movi.riffBegin,
                              [](const SuperIndexEntry& entry, uint64_t at) { return entry.offset < at; });
    std::vector<SuperIndexEntry> entries;
    for (; e != stream.superIndex.end() && Inside(movi, e->offset); ++e) entries.push_back(*e);
    return entries;
}

bool SegmentIndexed(const AviStructure& avi, const MoviList& movi)
{
    for (const StreamHeader& s : avi.streams)
        if (!SuperEntriesIn(s, movi).empty()) return true;
    return false;
}

// Whether a stream's samples of a segment must be found by walking its chunks. Not when the
// segment was closed (another segment follows it, which the writer begins only after listing
// the closed one's indexes for every stream), it is indexed, and the stream's super index lists
// other segments but leaves this one out: the stream has no samples there.
bool NeedsWalk(const AviStructure& avi, const StreamSamples& s, size_t number)
{
    const MoviList& movi = avi.segments[number];
    const StreamHeader& own = avi.streams[s.Stream()];
    const bool closed = number + 1 < avi.segments.size();
    return !closed || own.superIndex.empty() || !SuperEntriesIn(own, movi).empty() || !SegmentIndexed(avi, movi);
}

void AddSegment(ReadOnlyFile& file, const AviStructure& avi, size_t number, const std::vector<StreamSamples*>& wanted)
{
    const MoviList& movi = avi.segments[number];
    std::vector<StreamSamples*> missing;
    for (StreamSamples* s : wanted) {
        const std::vector<SuperIndexEntry> entries = SuperEntriesIn(avi.streams[s->Stream()], movi);
        if (entries.empty() || !AddFromStdIndexes(file, entries, movi, *s)) missing.push_back(s);
    }
    if (missing.empty()) return;
    if (number == 0 && avi.idx1 && AddFromIdx1(file, *avi.idx1, movi, missing)) return;
    std::vector<StreamSamples*> walk;
    for (StreamSamples* s : missing)
        if (NeedsWalk(avi, *s, number)) walk.push_back(s);
    if (!walk.empty()) AddFromMoviChunks(file, movi, walk);
}

// A time is position * scale / rate, so a zero rate would divide by zero and a zero scale would
// put every sample at time 0.
TimeBase CheckedTimeBase(ReadOnlyFile& file, const StreamHeader& s, const char* which)
{
    if (s.scale == 0 || s.rate == 0)
        throw ReadError(file.Path(), std::string("damaged: the ") + which + " stream has no sample rate");
    return {s.scale, s.rate};
}

}  // namespace

CaptionSamples FindCaptionSamples(ReadOnlyFile& file, const AviStructure& avi)
{
    CaptionSamples result;
    const int text = FindStream(avi, streamtypeTEXT, kCaptionHandler, false);
    // A recording without a caption stream is a valid, empty result and not an error.
    if (text < 0) return result;
    const int video = FindStream(avi, streamtypeVIDEO, 0, true);
    result.hasCaptionStream = true;
    result.captionTime = CheckedTimeBase(file, avi.streams[text], "caption");
    StreamSamples captions(text, avi.streams[text].start, true);
    std::optional<StreamSamples> frames;
    std::vector<StreamSamples*> wanted{&captions};
    if (video >= 0) {
        result.hasVideo = true;
        result.videoTime = CheckedTimeBase(file, avi.streams[video], "video");
        frames.emplace(video, avi.streams[video].start, false);
        // The list holds addresses of locals, so the frames must be emplaced before their address
        // is taken and not be replaced afterwards.
        wanted.push_back(&*frames);
    }
    for (size_t n = 0; n < avi.segments.size(); ++n) AddSegment(file, avi, n, wanted);
    result.captions = captions.Data();
    if (frames) result.videoEnd = frames->End();
    return result;
}

}  // namespace camcaptions
