// Past the segment size the file goes on in RIFF 'AVIX' segments with standard and super
// indexes, as OpenDML readers expect; the first segment keeps its idx1 for older readers.
#include <gtest/gtest.h>

#include "platform/vfw/avi_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using namespace vfw_test;

namespace {

// The limit is one setting for the whole process, so the destructor puts back 0, the default,
// before another test records. Keep the guard alive for as long as the recording goes on.
class SegmentLimit {
public:
    explicit SegmentLimit(uint64_t bytes) { vfw::SetSegmentLimitForTesting(bytes); }
    ~SegmentLimit() { vfw::SetSegmentLimitForTesting(0); }
};

uint64_t U64(const RiffFile& f, uint64_t at)
{
    // The low half comes first in the file. It is widened before the shift, since shifting a
    // 32-bit value by 32 is undefined.
    return uint64_t(f.U32(at)) | uint64_t(f.U32(at + 4)) << 32;
}

size_t Count(const Chunk& movi, const std::string& id)
{
    return movi.All(id).size();
}

// Writes raw frames of width x height and, with captions, one text per frame.
void RecordRaw(const std::string& path, int width, int height, int frames, bool captions)
{
    // The file is closed when this function returns, so callers can parse it straight away.
    OpenFile f;
    ASSERT_EQ(f.Open(path), AVIERR_OK);
    PAVISTREAM video = f.Add(VideoInfo(width, height));
    BITMAPINFOHEADER h = Bitmap(width, height);
    ASSERT_EQ(AVIStreamSetFormat(video, 0, &h, sizeof h), AVIERR_OK);
    // Added after the video, the text becomes stream 1, which is where the "01tx" and "ix01" names
    // in the tests come from.
    PAVISTREAM text = captions ? f.Add(TextInfo(width, height)) : nullptr;
    DWORD four = 4;
    if (text) {
        ASSERT_EQ(AVIStreamSetFormat(text, 0, &four, sizeof four), AVIERR_OK);
    }
    // Without captions this one grey buffer is written again and again, which spares the large
    // recording the drawing of its scenes.
    std::vector<uint8_t> frame(h.biSizeImage, 0x80);
    for (int n = 0; n < frames; ++n) {
        if (captions) frame = SceneFrame(n, width, height);
        ASSERT_EQ(AVIStreamWrite(video, n, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr), AVIERR_OK);
        std::string caption = "caption " + std::to_string(n);
        if (text) {
            ASSERT_EQ(AVIStreamWrite(text, n, 1, caption.data(), LONG(caption.size() + 1), AVIIF_KEYFRAME, nullptr,
                                     nullptr),
                      AVIERR_OK);
        }
    }
}

}  // namespace

TEST(OpenDmlTest, SegmentsCarryStandardIndexesListedInTheSuperIndex)
{
    // A 64x48 frame takes 9216 bytes and 8 for its chunk header, so at most 28 fit in 256 KiB and
    // 200 frames need at least 8 segments. The check for 5 below leaves room for changes in the
    // layout.
    constexpr uint64_t kLimit = 256 * 1024;
    constexpr int kFrames = 200, kWidth = 64, kHeight = 48;
    testing_support::TempDir dir;
    const std::string path = dir.File("segments.avi");
    {
        SegmentLimit limit(kLimit);
        RecordRaw(path, kWidth, kHeight, kFrames, true);
    }
    RiffFile file(path);
    ASSERT_EQ(file.Problem(), "");
    const std::vector<Chunk>& riffs = file.Top();
    ASSERT_GE(riffs.size(), 5u);
    EXPECT_EQ(riffs[0].type, "AVI ");
    const Chunk* hdrl = riffs[0].Find("hdrl");
    const Chunk* videoIndx = hdrl->All("strl")[0]->Find("indx");
    ASSERT_TRUE(videoIndx);
    EXPECT_EQ(file.U32(videoIndx->offset + 12), uint32_t(riffs.size()));  // nEntriesInUse: one per segment

    size_t frames = 0, texts = 0;
    for (size_t r = 0; r < riffs.size(); ++r) {
        SCOPED_TRACE("segment " + std::to_string(r));
        EXPECT_EQ(riffs[r].type, r == 0 ? "AVI " : "AVIX");
        // A chunk's size leaves out its own 8-byte header, which counts towards the limit too.
        EXPECT_LE(riffs[r].size + 8, kLimit);
        EXPECT_EQ(riffs[r].Find("idx1") != nullptr, r == 0);
        const Chunk* movi = riffs[r].Find("movi");
        ASSERT_TRUE(movi);
        ASSERT_EQ(movi->All("ix00").size(), 1u);
        ASSERT_EQ(movi->All("ix01").size(), 1u);
        const Chunk& ix00 = *movi->Find("ix00");
        const std::vector<const Chunk*> segmentFrames = movi->All("00db");
        frames += segmentFrames.size();
        texts += Count(*movi, "01tx");

        // Super index entry r points at this segment's ix00, which points at its frames.
        const uint64_t entry = videoIndx->offset + 32 + 16 * r;
        // Past the super index's chunk header (8 bytes) and its own header (24) come entries of 16
        // bytes: a 64-bit file offset, a size and a duration. The offset leads to the header of
        // the ix00 chunk, so the size includes those 8 bytes; the duration of a video segment is
        // its number of frames.
        EXPECT_EQ(U64(file, entry), ix00.offset);
        EXPECT_EQ(file.U32(entry + 8), ix00.size + 8);
        EXPECT_EQ(file.U32(entry + 12), uint32_t(segmentFrames.size()));
        EXPECT_EQ(file.U32(ix00.offset + 12), uint32_t(segmentFrames.size()));
        EXPECT_EQ(file.FourCC(ix00.offset + 16), "00db");
        // Entries hold 32-bit offsets counted from this 64-bit base, which is how they reach
        // frames far into a large file.
        const uint64_t base = U64(file, ix00.offset + 20);
        for (size_t n = 0; n < segmentFrames.size(); ++n) {
            // Unlike the super index, a standard index points at a chunk's data, past its 8-byte
            // header.
            EXPECT_EQ(base + file.U32(ix00.offset + 32 + 8 * n), segmentFrames[n]->offset + 8);
            // The top bit of this field marks a frame that is not a key frame. Comparing with the
            // bare size therefore also checks that the bit is clear, as uncompressed frames need,
            // although they were written with flags of 0.
            EXPECT_EQ(file.U32(ix00.offset + 36 + 8 * n), segmentFrames[n]->size);
        }
    }
    EXPECT_EQ(frames, size_t(kFrames));
    EXPECT_EQ(texts, size_t(kFrames));
    // Three headers count frames, and not alike: dmlh and the stream header cover the whole file,
    // while avih counts those of the first segment, which is what a reader without OpenDML can
    // reach.
    EXPECT_EQ(file.U32(hdrl->Find("odml")->Find("dmlh")->offset + 8), uint32_t(kFrames));
    EXPECT_EQ(file.U32(hdrl->Find("avih")->offset + 8 + 16), uint32_t(Count(*riffs[0].Find("movi"), "00db")));
    EXPECT_EQ(ReadStreamHeader(file, *hdrl->All("strl")[0]->Find("strh")).length, uint32_t(kFrames));

    EXPECT_EQ(DecodeErrors(path), "");
    const std::vector<Packet> video = ProbePackets(path, "v");
    ASSERT_EQ(video.size(), size_t(kFrames));
    for (int n = 0; n < kFrames; ++n) EXPECT_EQ(video[n].pts, n);
    const std::vector<std::string> captions = ProbeTextPackets(path);
    ASSERT_EQ(captions.size(), size_t(kFrames));
    EXPECT_EQ(captions[150], std::string("caption 150") + '\0');
    // The indexes make seeking work: 15 seconds in is frame 150.
    const ToolResult seek = avi_check::Run({"ffprobe", "-v", "error", "-read_intervals", "15%+#1", "-select_streams", "v",
                                 "-show_entries", "packet=pts", "-of", "csv=p=0", path});
    // With at most 28 frames in a segment, frame 150 lies in the sixth or a later one, well out of
    // reach of the first segment's idx1.
    EXPECT_EQ(seek.out, "150\n");
    // Readers that go by the indexes see the same.
    EXPECT_EQ(GstVideoFrames(path), kFrames);
    const MediaInfoVideo mediaInfo = ProbeMediaInfo(path);
    EXPECT_EQ(mediaInfo.frames, kFrames);
    EXPECT_EQ(mediaInfo.durationMs, 100LL * kFrames);
}

// The real switch: uncompressed 640x480 frames pass 1 GiB after about 1165 frames.
TEST(OpenDmlTest, AFilePastOneGibibyteGoesOnInAnAvixSegment)
{
    // A frame takes 921600 bytes and 8 for its header, so 1200 of them come to about 1.03 GiB:
    // past the first segment's limit, yet far from filling a second. No SegmentLimit is set here,
    // so the default applies.
    constexpr int kFrames = 1200;
    testing_support::TempDir dir;
    const std::string path = dir.File("big.avi");
    RecordRaw(path, 640, 480, kFrames, false);
    RiffFile file(path);
    ASSERT_EQ(file.Problem(), "");
    ASSERT_EQ(file.Top().size(), 2u);
    EXPECT_LE(file.Top()[0].size + 8, uint64_t(1) << 30);
    EXPECT_EQ(file.Top()[1].type, "AVIX");
    const auto streams = ProbeStreams(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("nb_read_packets"), std::to_string(kFrames));
    EXPECT_EQ(DecodeErrors(path), "");
}
