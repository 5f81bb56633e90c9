// Records a short script of small raw frames and captions, several captions per position and
// some before the first frame, and prints one line per acknowledged write: "f POS" for a frame,
// "c POS TEXT" for a caption. Tests kill it at chosen system calls.
// Usage: caption_recorder FILE.avi
#include <cstdio>
#include <string>
#include <vector>

#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace vfw_test;

namespace {

struct Step {
    LONG position;
    const char* caption;  // null: a frame
};

constexpr Step kScript[] = {
    // Sample 0 moves behind frame 0, then grows to an odd size; sample 1 grows from an odd
    // size, over its pad byte.
    {0, "early"}, {0, "early two"}, {0, nullptr}, {0, "at zero"}, {0, "zero again"},
    {1, nullptr}, {1, "one1"},      {1, "one b"},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    OpenFile f;
    if (f.Open(argv[1]) != AVIERR_OK) return 3;
    PAVISTREAM video = f.Add(VideoInfo(32, 16));
    PAVISTREAM text = f.Add(TextInfo(32, 16));
    BITMAPINFOHEADER h = Bitmap(32, 16);
    DWORD four = 4;
    if (!video || !text || AVIStreamSetFormat(video, 0, &h, sizeof h) != AVIERR_OK ||
        AVIStreamSetFormat(text, 0, &four, sizeof four) != AVIERR_OK)
        return 4;
    for (const Step& step : kScript) {
        if (step.caption) {
            const std::string t = step.caption;
            if (AVIStreamWrite(text, step.position, 1, const_cast<char*>(t.c_str()), LONG(t.size() + 1),
                               AVIIF_KEYFRAME, nullptr, nullptr) != AVIERR_OK)
                return 5;
            std::printf("c %d %s\n", int(step.position), step.caption);
        } else {
            std::vector<uint8_t> frame = avi_check::SceneFrame(int(step.position), 32, 16);
            if (AVIStreamWrite(video, step.position, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr) !=
                AVIERR_OK)
                return 6;
            std::printf("f %d\n", int(step.position));
        }
        std::fflush(stdout);
    }
    f.Close();
    std::printf("done\n");
    return 0;
}
