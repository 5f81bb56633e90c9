/*
 * Writes AVI recordings for tests along two paths. RecordAsCamrelay plays a list of steps, put
 * together from Frames, Caption and operator+, through AAviCvrtInst, which picks the caption
 * positions itself. RecordSamples calls the AVI functions directly, so the test picks the position
 * and the bytes of each caption sample. A SegmentLimit has to be alive while either of them runs
 * to have an effect on the file.
 */
#include "tests/camcaptions/recordings.h"

#include <gtest/gtest.h>

#include "export/avi_cvrt_inst.h"
#include "platform/vfw/avi_writer.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

namespace camcaptions_test {

std::vector<Step> Frames(int count)
{
    return std::vector<Step>(size_t(count), Step{});
}

Step Caption(const std::string& text)
{
    return Step{false, text};
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void RecordAsCamrelay(const std::string& path, const std::vector<Step>& steps)
{
    AVIFileInit();
    auto* writer = new AAviCvrtInst(0, path.c_str());
    // A new writer has no references. This one is given up by the Release below, which finishes
    // the file.
    writer->AddRef();
    BITMAPINFOHEADER h = vfw_test::Bitmap(320, 240);
    writer->Create(&h);
    // Counts frames only, so captions between them do not change which scene a frame shows.
    int frame = 0;
    for (const Step& step : steps) {
        LONG written = 0;
        if (step.frame) {
            const std::vector<uint8_t> bits = avi_check::SceneFrame(frame++, 320, 240);
            EXPECT_TRUE(writer->WriteFrame(&h, bits.data(), &written));
        } else {
            // The length goes along with the text, so zero bytes inside a caption are passed on
            // instead of ending it.
            EXPECT_TRUE(writer->WriteText(step.text.c_str(), int(step.text.size()), &written));
        }
    }
    // Has to come before AVIFileExit, since the writer still holds its file and streams here.
    writer->Release();
    AVIFileExit();
}

void RecordSamples(const std::string& path, int frames, const std::vector<SampleAt>& captions)
{
    constexpr int kWidth = 16, kHeight = 8;
    vfw_test::OpenFile f;
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
    // fatal failures.
    ASSERT_EQ(f.Open(path), AVIERR_OK);
    PAVISTREAM video = f.Add(vfw_test::VideoInfo(kWidth, kHeight));
    BITMAPINFOHEADER h = vfw_test::Bitmap(kWidth, kHeight);
    ASSERT_EQ(AVIStreamSetFormat(video, 0, &h, sizeof h), AVIERR_OK);
    PAVISTREAM text = f.Add(vfw_test::TextInfo(kWidth, kHeight));
    DWORD four = 4;
    ASSERT_EQ(AVIStreamSetFormat(text, 0, &four, sizeof four), AVIERR_OK);
    for (int n = 0; n < frames; ++n) {
        std::vector<uint8_t> bits = avi_check::SceneFrame(n, kWidth, kHeight);
        ASSERT_EQ(AVIStreamWrite(video, n, 1, bits.data(), LONG(bits.size()), AVIIF_KEYFRAME, nullptr, nullptr),
                  AVIERR_OK);
    }
    for (SampleAt c : captions)
        ASSERT_EQ(AVIStreamWrite(text, c.position, 1, c.bytes.data(), LONG(c.bytes.size()), AVIIF_KEYFRAME, nullptr,
                                 nullptr),
                  AVIERR_OK);
}

SegmentLimit::SegmentLimit(uint64_t bytes)
{
    // The call names no file, so the limit holds for whatever is recorded until the destructor
    // resets it.
    vfw::SetSegmentLimitForTesting(bytes);
}

SegmentLimit::~SegmentLimit()
{
    vfw::SetSegmentLimitForTesting(0);
}

}  // namespace camcaptions_test
