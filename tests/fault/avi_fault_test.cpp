// Every file operation of a camera recording failed in turn: the file stays readable and holds
// exactly the frames whose writes were acknowledged, and nothing is left open.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "export/avi_cvrt_inst.h"
#include "framework/exception.h"
#include "tests/fault/fault_fs.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"

namespace {

constexpr int kFrames = 4;

BITMAPINFOHEADER Header()
{
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 320;
    h.biHeight = 240;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = 230400;
    return h;
}

struct Outcome {
    int acknowledged = 0;
    bool created = true;
};

Outcome Record(const std::string& path)
{
    Outcome out;
    const BITMAPINFOHEADER header = Header();
    AVIFileInit();
    auto* cam = new AAviCvrtInst(0, path);
    cam->AddRef();
    try {
        cam->Create(&header);
    } catch (CException* e) {
        out.created = false;
        e->Delete();
    }
    for (int i = 0; i < kFrames; ++i) {
        const auto frame = avi_check::SceneFrame(i, 320, 240);
        LONG written = 0;
        try {
            if (cam->WriteFrame(&header, frame.data(), &written)) ++out.acknowledged;
        } catch (CException* e) {
            e->Delete();  // a late creation that failed
        }
        const std::string caption = "t=" + std::to_string(i);
        cam->WriteText(caption.c_str(), int(caption.size()), &written);
    }
    cam->Release();
    AVIFileExit();
    return out;
}

}  // namespace

TEST(AviFaultTest, EveryCallOfARecordingFails)
{
    testing_support::TempDir dir;
    const std::string path = dir.File("cam0.avi");
    struct Mode {
        const char* name;
        fault_fs::Kind kind;
        int err;
    } modes[] = {{"EIO", fault_fs::Kind::kError, EIO},
                 {"ENOSPC", fault_fs::Kind::kError, ENOSPC},
                 {"short", fault_fs::Kind::kShort, 0}};
    int injected = 0;
    for (const Mode& mode : modes) {
        for (long n = 1;; ++n) {
            std::filesystem::remove(path);
            fault_fs::Arm(dir.path().string(), n, mode.kind, mode.err);
            const Outcome outcome = Record(path);
            fault_fs::Disarm();
            ASSERT_EQ(fault_fs::OpenDescriptors(), 0) << mode.name << " call " << n;
            if (!fault_fs::Fired()) break;
            ++injected;
            const std::string where = std::string(mode.name) + " " + fault_fs::FiredCall() + " call " + std::to_string(n);
            if (!outcome.created && outcome.acknowledged == 0) continue;  // no recording started
            ASSERT_TRUE(std::filesystem::exists(path)) << where;
            EXPECT_EQ(avi_check::DecodeErrors(path), "") << where;
            EXPECT_EQ(int(avi_check::ProbePackets(path, "v").size()), outcome.acknowledged) << where;
            if (mode.kind == fault_fs::Kind::kShort) {
                EXPECT_EQ(outcome.acknowledged, kFrames) << where;
            }
        }
    }
    std::printf("injected %d faults into recordings\n", injected);
    EXPECT_GT(injected, 10);
}
