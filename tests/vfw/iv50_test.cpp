// The "IV50" compressor: MPEG-4 Visual that ffmpeg decodes, key frames at the asked interval,
// the picture kept the right way up at the quality asked for.
#include <gtest/gtest.h>

#include "platform/vfw/mpeg4_compressor.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using namespace vfw_test;

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Recording {
    // One entry for each frame in writing order, so that the tests can compare entry n with packet
    // n.
    std::vector<LONG> bytesWritten;
};

// Writes `frames` scene frames through an IV50 stream; the header decides bits and row order.
Recording Record(const std::string& path, const BITMAPINFOHEADER& header, int frames, AVICOMPRESSOPTIONS options)
{
    // The checks here are EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which compiles only in a void function.
    Recording r;
    OpenFile f;
    EXPECT_EQ(f.Open(path), AVIERR_OK);
    PAVISTREAM video = f.Add(VideoInfo(kWidth, kHeight));
    PAVISTREAM compressed = f.Compress(video, options);
    BITMAPINFOHEADER h = header;
    EXPECT_EQ(AVIStreamSetFormat(compressed, 0, &h, sizeof h), AVIERR_OK);
    for (int n = 0; n < frames; ++n) {
        std::vector<uint8_t> frame = SceneFrame(n, kWidth, kHeight, h.biBitCount);
        if (h.biHeight < 0) {  // top-down rows: the bottom-up frame upside down
            // The row size comes from the frame itself, so it holds for any bit count: 24 bits
            // give 230400 / 240 = 960 bytes. Row 0 moves to row 239, row 1 to row 238, and so on.
            const size_t row = frame.size() / kHeight;
            std::vector<uint8_t> flipped(frame.size());
            for (int y = 0; y < kHeight; ++y)
                std::copy_n(&frame[row * y], row, &flipped[row * (kHeight - 1 - y)]);
            frame.swap(flipped);
        }
        // Starting from 0 keeps a value of the previous frame from standing in for this one.
        LONG bytes = 0;
        EXPECT_EQ(AVIStreamWrite(compressed, n, 1, frame.data(), LONG(frame.size()), 0, nullptr, &bytes), AVIERR_OK);
        r.bytesWritten.push_back(bytes);
    }
    return r;
}

// Joins the reference frames into one buffer in display order, the layout in which Psnr compares
// them with the decoded file.
std::vector<uint8_t> SceneTopDown(int frames)
{
    std::vector<uint8_t> all;
    for (int n = 0; n < frames; ++n) {
        const std::vector<uint8_t> f = SceneFrameTopDown(n, kWidth, kHeight);
        all.insert(all.end(), f.begin(), f.end());
    }
    return all;
}

}  // namespace

TEST(Iv50Test, FramesOfEveryInputKindDecodeAsMpeg4)
{
    struct Case {
        const char* name;
        BITMAPINFOHEADER header;
    } cases[] = {
        {"24 bits bottom-up", Bitmap(kWidth, kHeight, 24)},
        {"32 bits bottom-up", Bitmap(kWidth, kHeight, 32)},
        {"24 bits top-down", Bitmap(kWidth, -kHeight, 24)},
    };
    constexpr int kFrames = 45;
    // One reference serves all the cases, since bit count and row order change how a frame is
    // handed over and not what it shows.
    const std::vector<uint8_t> expected = SceneTopDown(kFrames);
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        const std::string path = dir.File("iv50.avi");
        const Recording r = Record(path, c.header, kFrames, Iv50Options(20, 8500));

        const auto streams = ProbeStreams(path);
        ASSERT_EQ(streams.size(), 1u) << c.name;
        EXPECT_EQ(streams[0].at("codec_type"), "video");
        EXPECT_EQ(streams[0].at("codec_name"), "mpeg4") << c.name;
        // ffprobe takes this tag from the stream format, which has to name what the data really is
        // for a decoder to be chosen. The asked-for "IV50" is kept in the stream header's handler
        // instead, checked further down.
        EXPECT_EQ(streams[0].at("codec_tag_string"), "FMP4");
        EXPECT_EQ(streams[0].at("width"), "320");
        EXPECT_EQ(streams[0].at("height"), "240");
        EXPECT_EQ(streams[0].at("r_frame_rate"), "10/1");
        // This literal has to follow kFrames, as the "10/1" above has to follow the rate that
        // VideoInfo sets.
        EXPECT_EQ(streams[0].at("nb_frames"), "45");
        EXPECT_EQ(DecodeErrors(path), "") << c.name;

        const std::vector<Packet> packets = ProbePackets(path, "v");
        ASSERT_EQ(packets.size(), size_t(kFrames));
        for (int n = 0; n < kFrames; ++n) {
            // Timestamps count in frames here, so a dropped or doubled frame would shift all the
            // later ones.
            EXPECT_EQ(packets[n].pts, n);
            // With an interval of 20 the 45 frames have their key frames at 0, 20 and 40, so the
            // interval is seen to repeat and not just to start.
            EXPECT_EQ(packets[n].key, n % 20 == 0) << c.name << " frame " << n;
            EXPECT_EQ(packets[n].size, r.bytesWritten[n]) << "bytes written are the bytes stored";
        }
        // The picture comes back the right way up and close to what went in.
        EXPECT_GT(Psnr(expected, DecodeBgr(path)), 30.0) << c.name;

        // The stream header names the compressor asked for and its quality.
        RiffFile file(path);
        const Chunk* strh = file.Top().at(0).Find("hdrl")->Find("strl")->Find("strh");
        const StreamHeaderFields v = ReadStreamHeader(file, *strh);
        EXPECT_EQ(v.handler, "IV50");
        EXPECT_EQ(v.quality, 8500u);
        EXPECT_EQ(v.length, uint32_t(kFrames));
    }
}

TEST(Iv50Test, KeyFramesFollowTheOptions)
{
    struct Case {
        const char* name;
        // The last case still carries an interval of 7, but its flags hold AVICOMPRESSF_VALID
        // alone. Without the key frame flag the number must be ignored and the library's default
        // used.
        AVICOMPRESSOPTIONS options;
        int interval;
    } cases[] = {
        {"every frame", Iv50Options(1), 1},
        {"every 7", Iv50Options(7), 7},
        {"interval not asked for", [] { auto o = Iv50Options(7); o.dwFlags = AVICOMPRESSF_VALID; return o; }(),
         int(vfw::kDefaultKeyFrameEvery)},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        const std::string path = dir.File("k.avi");
        // 22 frames are just enough for an interval of 7 to show three full rounds, with key
        // frames at 0, 7, 14 and 21.
        Record(path, Bitmap(kWidth, kHeight), 22, c.options);
        const std::vector<Packet> packets = ProbePackets(path, "v");
        ASSERT_EQ(packets.size(), 22u);
        for (int n = 0; n < 22; ++n) EXPECT_EQ(packets[n].key, n % c.interval == 0) << c.name << " " << n;
        // The index flags the same frames as key frames as the bitstream does.
        RiffFile file(path);
        const std::vector<uint8_t> idx1 = file.Data(*file.Top().at(0).Find("idx1"));
        // An idx1 entry has 16 bytes: chunk id, flags, offset and size. With a single stream entry
        // n belongs to frame n; a second stream would put its own entries in between.
        ASSERT_EQ(idx1.size(), 22u * 16);
        // The flags start at byte 4 in little-endian order, so AVIIF_KEYFRAME, 0x10, is found in
        // that first byte.
        for (int n = 0; n < 22; ++n) EXPECT_EQ((idx1[n * 16 + 4] & 0x10) != 0, packets[n].key) << c.name << " " << n;
    }
}

TEST(Iv50Test, QualityChoosesAFixedQuantiser)
{
    // The expected values lie on a line from 31, the coarsest quantiser, to 1, the finest: 31 - 30
    // * quality / 10000, rounded down. 5000 gives 16, and 8500 gives 5.5 and so 5. Above 10000 the
    // result stays at 1, and ICQUALITY_DEFAULT has a value of its own that must not be taken for a
    // number on this scale.
    EXPECT_EQ(vfw::QuantiserForQuality(0), 31);
    EXPECT_EQ(vfw::QuantiserForQuality(5000), 16);
    EXPECT_EQ(vfw::QuantiserForQuality(8500), 5);
    EXPECT_EQ(vfw::QuantiserForQuality(10000), 1);
    EXPECT_EQ(vfw::QuantiserForQuality(25000), 1);
    EXPECT_EQ(vfw::QuantiserForQuality(ICQUALITY_DEFAULT), 8);

    // Lower quality: smaller file, worse picture.
    testing_support::TempDir dir;
    // Ten frames stay below the interval of 20, so both files hold one key frame and differ in the
    // quantiser alone: 25 for quality 2000 against 5 for 8500.
    const std::vector<uint8_t> expected = SceneTopDown(10);
    Record(dir.File("low.avi"), Bitmap(kWidth, kHeight), 10, Iv50Options(20, 2000));
    Record(dir.File("high.avi"), Bitmap(kWidth, kHeight), 10, Iv50Options(20, 8500));
    EXPECT_LT(std::filesystem::file_size(dir.File("low.avi")), std::filesystem::file_size(dir.File("high.avi")));
    EXPECT_LT(Psnr(expected, DecodeBgr(dir.File("low.avi"))), Psnr(expected, DecodeBgr(dir.File("high.avi"))));
}
