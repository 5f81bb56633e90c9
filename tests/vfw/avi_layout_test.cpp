// The byte layout of the files the library writes, read back with our own RIFF walker and
// judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using namespace vfw_test;

namespace {

constexpr int kWidth = 32, kHeight = 16;

std::vector<uint8_t> Bytes(const BITMAPINFOHEADER& h)
{
    std::vector<uint8_t> b(sizeof h);
    std::memcpy(b.data(), &h, sizeof h);
    return b;
}

HRESULT WriteText(PAVISTREAM s, LONG at, const std::string& text)
{
    return AVIStreamWrite(s, at, 1, const_cast<char*>(text.data()), LONG(text.size()), AVIIF_KEYFRAME, nullptr,
                          nullptr);
}

HRESULT WriteRawFrame(PAVISTREAM s, LONG at, int n)
{
    std::vector<uint8_t> frame = SceneFrame(n, kWidth, kHeight);
    return AVIStreamWrite(s, at, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr);
}

// A raw video stream and a text stream, formats set.
void OpenRawPair(OpenFile& f, const std::string& path)
{
    ASSERT_EQ(f.Open(path), AVIERR_OK);
    PAVISTREAM video = f.Add(VideoInfo(kWidth, kHeight));
    BITMAPINFOHEADER h = Bitmap(kWidth, kHeight);
    ASSERT_EQ(AVIStreamSetFormat(video, 0, &h, sizeof h), AVIERR_OK);
    PAVISTREAM text = f.Add(TextInfo(kWidth, kHeight));
    DWORD four = 4;
    ASSERT_EQ(AVIStreamSetFormat(text, 0, &four, sizeof four), AVIERR_OK);
}

}  // namespace

TEST(AviLayoutTest, FinishedFileHasHeadersMoviIndexesAndStandardIndexes)
{
    testing_support::TempDir dir;
    const std::string path = dir.File("raw.avi");
    {
        OpenFile f;
        OpenRawPair(f, path);
        PAVISTREAM video = f.streams[0], text = f.streams[1];
        ASSERT_EQ(WriteText(text, 0, "a"), AVIERR_OK);  // before any frame
        for (int n = 0; n < 5; ++n) ASSERT_EQ(WriteRawFrame(video, n, n), AVIERR_OK);
        ASSERT_EQ(WriteText(text, 2, "bb"), AVIERR_OK);  // position 1 stays an empty sample
        ASSERT_EQ(WriteText(text, 2, "ccc"), AVIERR_OK);  // same position: added to its sample
        EXPECT_EQ(AVIStreamLength(text), 3);
        EXPECT_EQ(AVIStreamLength(video), 5);
    }

    RiffFile file(path);
    ASSERT_EQ(file.Problem(), "");
    ASSERT_EQ(file.Top().size(), 1u);
    const Chunk& riff = file.Top()[0];
    EXPECT_EQ(riff.type, "AVI ");
    EXPECT_EQ(riff.size + 8, file.FileSize());

    const Chunk* hdrl = riff.Find("hdrl");
    ASSERT_TRUE(hdrl);
    const Chunk* avih = hdrl->Find("avih");
    ASSERT_TRUE(avih);
    ASSERT_EQ(avih->size, 56u);
    const uint64_t a = avih->offset + 8;
    EXPECT_EQ(file.U32(a + 0), 100000u);        // dwMicroSecPerFrame
    EXPECT_TRUE(file.U32(a + 12) & 0x10);       // AVIF_HASINDEX
    EXPECT_EQ(file.U32(a + 16), 5u);            // dwTotalFrames
    EXPECT_EQ(file.U32(a + 24), 2u);            // dwStreams
    EXPECT_EQ(file.U32(a + 28), uint32_t(kWidth * kHeight * 3));  // dwSuggestedBufferSize
    EXPECT_EQ(file.U32(a + 32), uint32_t(kWidth));
    EXPECT_EQ(file.U32(a + 36), uint32_t(kHeight));

    const std::vector<const Chunk*> strls = hdrl->All("strl");
    ASSERT_EQ(strls.size(), 2u);
    const StreamHeaderFields v = ReadStreamHeader(file, *strls[0]->Find("strh"));
    EXPECT_EQ(v.type, "vids");
    EXPECT_EQ(v.scale, 1u);
    EXPECT_EQ(v.rate, 10u);
    EXPECT_EQ(v.length, 5u);
    EXPECT_EQ(v.suggestedBufferSize, uint32_t(kWidth * kHeight * 3));
    EXPECT_EQ((std::vector<int>{v.left, v.top, v.right, v.bottom}), (std::vector<int>{0, 0, kWidth, kHeight}));
    EXPECT_EQ(file.Data(*strls[0]->Find("strf")), Bytes(Bitmap(kWidth, kHeight)));
    const StreamHeaderFields t = ReadStreamHeader(file, *strls[1]->Find("strh"));
    EXPECT_EQ(t.type, "txts");
    EXPECT_EQ(t.handler, "DRAW");
    EXPECT_EQ(t.length, 3u);
    EXPECT_EQ(t.suggestedBufferSize, 256u);
    EXPECT_EQ((std::vector<int>{t.left, t.top, t.right, t.bottom}), (std::vector<int>{0, kHeight, kWidth, kHeight + 20}));
    EXPECT_EQ(file.Data(*strls[1]->Find("strf")), (std::vector<uint8_t>{4, 0, 0, 0}));
    const Chunk* dmlh = hdrl->Find("odml") ? hdrl->Find("odml")->Find("dmlh") : nullptr;
    ASSERT_TRUE(dmlh);
    EXPECT_EQ(file.U32(dmlh->offset + 8), 5u);

    // movi: the samples in the order written, each stream's standard index reserved before its
    // first sample, its unused room a JUNK chunk.
    const Chunk* movi = riff.Find("movi");
    ASSERT_TRUE(movi);
    std::vector<std::string> ids;
    std::vector<const Chunk*> samples;
    for (const Chunk& c : movi->children) {
        ids.push_back(c.id);
        if (c.id.substr(2) == "db" || c.id.substr(2) == "tx") samples.push_back(&c);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"ix01", "JUNK", "01tx", "ix00", "JUNK", "00db", "00db", "00db", "00db",
                                             "00db", "01tx", "01tx"}));
    ASSERT_EQ(samples.size(), 8u);
    EXPECT_EQ(samples[7]->size, 5u);  // "bbccc"
    EXPECT_EQ(samples[6]->size, 0u);  // the empty sample at position 1

    // idx1 follows movi: one entry per sample chunk, offsets from the 'movi' fourcc, key frames flagged.
    const Chunk* idx1 = riff.Find("idx1");
    ASSERT_TRUE(idx1);
    const std::vector<uint8_t> index = file.Data(*idx1);
    ASSERT_EQ(index.size(), 8u * 16);
    for (size_t i = 0; i < 8; ++i) {
        const Chunk& c = *samples[i];
        const uint8_t* e = &index[i * 16];
        EXPECT_EQ(std::string(e, e + 4), c.id);
        EXPECT_EQ(uint32_t(e[8] | e[9] << 8 | e[10] << 16 | e[11] << 24), c.offset - (movi->offset + 8)) << i;
        EXPECT_EQ(uint32_t(e[12] | e[13] << 8 | e[14] << 16 | e[15] << 24), c.size) << i;
        EXPECT_EQ(e[4] & 0x10, 0x10) << i;  // raw frames and texts stand alone
    }

    // Each super index points at its stream's ix##, which points at its samples.
    for (int stream = 0; stream < 2; ++stream) {
        SCOPED_TRACE("stream " + std::to_string(stream));
        const std::vector<const Chunk*> own = stream == 0 ? std::vector<const Chunk*>(samples.begin() + 1, samples.begin() + 6)
                                                          : std::vector<const Chunk*>{samples[0], samples[6], samples[7]};
        const Chunk* indx = strls[stream]->Find("indx");
        ASSERT_TRUE(indx);
        EXPECT_EQ(file.U32(indx->offset + 8 + 4), 1u);  // nEntriesInUse
        const Chunk* ix = movi->Find(stream == 0 ? "ix00" : "ix01");
        ASSERT_TRUE(ix);
        const uint64_t ixAt = uint64_t(file.U32(indx->offset + 32)) | uint64_t(file.U32(indx->offset + 36)) << 32;
        EXPECT_EQ(ixAt, ix->offset);
        EXPECT_EQ(file.U32(indx->offset + 40), ix->size + 8);          // dwSize: the chunk as it is now
        EXPECT_EQ(file.U32(indx->offset + 44), uint32_t(own.size()));  // dwDuration
        EXPECT_EQ(ix->size, 24 + 8 * own.size());
        const uint64_t base = uint64_t(file.U32(ix->offset + 20)) | uint64_t(file.U32(ix->offset + 24)) << 32;
        EXPECT_EQ(file.U32(ix->offset + 12), uint32_t(own.size()));  // nEntriesInUse
        for (size_t n = 0; n < own.size(); ++n) {
            EXPECT_EQ(base + file.U32(ix->offset + 32 + 8 * n), own[n]->offset + 8);
            EXPECT_EQ(file.U32(ix->offset + 36 + 8 * n), own[n]->size);  // key: bit 31 clear
        }
    }

    EXPECT_EQ(DecodeErrors(path), "");
    std::vector<long long> textTimes;
    for (const Packet& p : ProbePackets(path, "s")) textTimes.push_back(p.pts);
    EXPECT_EQ(textTimes, (std::vector<long long>{0, 2}));
    EXPECT_EQ(ProbeTextPackets(path), (std::vector<std::string>{"a", "bbccc"}));
}

// What a writer killed now would leave: a complete AVI without idx1, sizes and lengths true,
// the standard indexes listing every sample.
TEST(AviLayoutTest, HeadIsCurrentAfterEveryWrite)
{
    testing_support::TempDir dir;
    const std::string path = dir.File("open.avi");
    OpenFile f;
    OpenRawPair(f, path);
    for (int n = 0; n < 7; ++n) {
        ASSERT_EQ(WriteRawFrame(f.streams[0], n, n), AVIERR_OK);
        ASSERT_EQ(WriteText(f.streams[1], n, "t" + std::to_string(n)), AVIERR_OK);

        const std::string copy = dir.File("copy.avi");
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        RiffFile file(copy);
        ASSERT_EQ(file.Problem(), "") << n;
        const Chunk& riff = file.Top().at(0);
        EXPECT_EQ(riff.size + 8, file.FileSize());
        const Chunk* movi = riff.Find("movi");
        ASSERT_TRUE(movi);
        EXPECT_EQ(movi->offset + 8 + movi->size, file.FileSize());
        EXPECT_EQ(movi->All("00db").size(), size_t(n + 1));
        EXPECT_EQ(movi->All("01tx").size(), size_t(n + 1));
        EXPECT_FALSE(riff.Find("idx1"));
        const std::vector<const Chunk*> strls = riff.Find("hdrl")->All("strl");
        EXPECT_EQ(ReadStreamHeader(file, *strls[0]->Find("strh")).length, uint32_t(n + 1));
        EXPECT_EQ(ReadStreamHeader(file, *strls[1]->Find("strh")).length, uint32_t(n + 1));
        // The standard indexes on disk already cover every sample written.
        for (const char* ix : {"ix00", "ix01"}) {
            ASSERT_TRUE(movi->Find(ix)) << ix;
            EXPECT_EQ(file.U32(movi->Find(ix)->offset + 12), uint32_t(n + 1)) << ix;
        }
    }
    const std::string copy = dir.File("copy.avi");
    EXPECT_EQ(DecodeErrors(copy), "");
    EXPECT_EQ(ProbePackets(copy, "v").size(), 7u);
    EXPECT_EQ(ProbeTextPackets(copy).back(), "t6");
}

// The file stays open while any stream of it is alive, and is finished when the last one goes.
TEST(AviLayoutTest, FileIsFinishedWhenItsLastReferenceGoes)
{
    testing_support::TempDir dir;
    const std::string path = dir.File("refs.avi");
    OpenFile f;
    OpenRawPair(f, path);
    EXPECT_EQ(AVIFileRelease(f.file), 2u);  // the two streams still hold it
    f.file = nullptr;
    ASSERT_EQ(WriteRawFrame(f.streams[0], 0, 0), AVIERR_OK);
    EXPECT_EQ(AVIStreamAddRef(f.streams[1]), 2u);
    EXPECT_EQ(AVIStreamRelease(f.streams[1]), 1u);
    EXPECT_EQ(AVIStreamRelease(f.streams[0]), 0u);
    EXPECT_FALSE(RiffFile(path).Top().at(0).Find("idx1"));
    EXPECT_EQ(AVIStreamRelease(f.streams[1]), 0u);
    f.streams.clear();
    EXPECT_TRUE(RiffFile(path).Top().at(0).Find("idx1"));
    EXPECT_EQ(DecodeErrors(path), "");
}

// Past the first index block of each stream (512 entries): a copy taken while the file is open,
// as a killed writer leaves it, shows every sample to the readers that go by the indexes, and
// the finished file's idx1, merged from those indexes, lists every sample chunk in file order.
TEST(AviLayoutTest, IndexesSpanSeveralBlocksOpenAndFinished)
{
    constexpr int kFrames = 1500;
    testing_support::TempDir dir;
    const std::string path = dir.File("blocks.avi"), copy = dir.File("open-copy.avi");
    {
        OpenFile f;
        OpenRawPair(f, path);
        for (int n = 0; n < kFrames; ++n) {
            ASSERT_EQ(WriteRawFrame(f.streams[0], n, n), AVIERR_OK);
            ASSERT_EQ(WriteText(f.streams[1], n, "t" + std::to_string(n)), AVIERR_OK);
        }
        std::filesystem::copy_file(path, copy);
    }
    for (const std::string& file : {copy, path}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ProbePackets(file, "v").size(), size_t(kFrames));
        EXPECT_EQ(GstVideoFrames(file), kFrames);
        EXPECT_EQ(ProbeMediaInfo(file).frames, kFrames);
        RiffFile riff(file);
        ASSERT_EQ(riff.Problem(), "");
        const Chunk* movi = riff.Top().at(0).Find("movi");
        ASSERT_TRUE(movi);
        EXPECT_EQ(movi->All("ix00").size(), 2u);  // 512 entries, then 1024
        EXPECT_EQ(movi->All("ix01").size(), 2u);
    }
    RiffFile file(path);
    const Chunk& riff = file.Top().at(0);
    const Chunk* movi = riff.Find("movi");
    const Chunk* idx1 = riff.Find("idx1");
    ASSERT_TRUE(idx1);
    std::vector<const Chunk*> samples;
    for (const Chunk& c : movi->children)
        if (c.id == "00db" || c.id == "01tx") samples.push_back(&c);
    const std::vector<uint8_t> index = file.Data(*idx1);
    ASSERT_EQ(index.size(), samples.size() * 16);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint8_t* e = &index[i * 16];
        ASSERT_EQ(std::string(e, e + 4), samples[i]->id) << i;
        ASSERT_EQ(uint32_t(e[8] | e[9] << 8 | e[10] << 16 | e[11] << 24), samples[i]->offset - (movi->offset + 8)) << i;
    }
}
