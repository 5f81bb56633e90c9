// Every file operation of a camera recording failed in turn: the file stays readable and holds
// exactly the frames whose writes were acknowledged, and nothing is left open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "export/avi_cvrt_inst.h"
#include "framework/exception.h"
#include "tests/export/side_by_side.h"
#include "tests/fault/fault_fs.h"
#include "platform/vfw/vfw.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"

namespace {

// Each run attempts this many frames, and a short-mode run must have all four acknowledged.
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
    // 320 pixels of 3 bytes make rows of 960 bytes, already a multiple of four, so no row padding
    // is added: 960 * 240 = 230400.
    h.biSizeImage = 230400;
    return h;
}

struct Outcome {
    int acknowledged = 0;
    bool created = true;
};

// Makes one whole recording, from AVIFileInit to AVIFileExit, so that closing the file falls
// inside the armed period too. CException is caught at each call that expects it, and the clean-up
// at the end is still reached after a failure.
Outcome Record(const std::string& path)
{
    Outcome out;
    const BITMAPINFOHEADER header = Header();
    AVIFileInit();
    auto* cam = new AAviCvrtInst(0, path);
    // This reference is the one given back by Release below; the object is not deleted here
    // directly.
    cam->AddRef();
    try {
        cam->Create(&header);
    } catch (CException* e) {
        // A failed creation does not end the run. The frames are still offered, because WriteFrame
        // may create the file later, so created can be false while acknowledged is above zero.
        out.created = false;
        e->Delete();
    }
    for (int i = 0; i < kFrames; ++i) {
        const auto frame = avi_check::SceneFrame(i, 320, 240);
        LONG written = 0;
        try {
            // A frame counts when the call returns true; a false return or an exception leaves the
            // count as it was.
            if (cam->WriteFrame(&header, frame.data(), &written)) ++out.acknowledged;
        } catch (CException* e) {
            e->Delete();  // a late creation that failed
        }
        const std::string caption = "t=" + std::to_string(i);
        // The result of the caption is ignored, since Judge compares video packets and not texts.
        cam->WriteText(caption.c_str(), int(caption.size()), &written);
    }
    cam->Release();
    AVIFileExit();
    return out;
}

struct Mode {
    const char* name;
    fault_fs::Kind kind;
    // The errno for kError; the short mode does not use it and passes 0.
    int err;
};

// GoogleTest finds this by argument-dependent lookup and prints the mode's name instead of the raw
// bytes of the struct.
void PrintTo(const Mode& mode, std::ostream* out)
{
    *out << mode.name;
}

// A recording kept for judging once every call has failed.
struct Kept {
    std::string path;
    std::string where;
    int acknowledged = 0;
};

// Each recording decoded by ffmpeg and its video packets counted by ffprobe, side by side.
void Judge(const std::vector<Kept>& kept, const std::string& scratch)
{
    std::vector<std::vector<std::string>> commands;
    for (const Kept& k : kept) {
        commands.push_back(avi_check::DecodeCommand(k.path));
        commands.push_back(avi_check::ProbePacketsCommand(k.path, "v"));
    }
    // hardware_concurrency may return 0 when the count is unknown, which the lower bound turns
    // into 2; a machine with 16 threads gets 8.
    const size_t atOnce = std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8);
    const auto results = export_testing::RunSideBySide(commands, scratch, atOnce);
    // The results come in the order of the commands, two for each recording: for i = 3, entry 6 is
    // the decode and entry 7 the packet count. Both loops must keep that pairing.
    for (size_t i = 0; i < kept.size(); ++i) {
        const Kept& k = kept[i];
        EXPECT_EQ(avi_check::DecodeErrorsIn(results[2 * i]), "") << k.where;
        EXPECT_EQ(int(avi_check::ParsePackets(results[2 * i + 1].out).size()), k.acknowledged) << k.where;
    }
}

class AviFaultTest : public testing::TestWithParam<Mode> {};

}  // namespace

// Round n fails the nth counted call of a fresh recording. The loop has no fixed end: it stops at
// the first round that finishes before its nth call, so new file calls in the writer are covered
// without a change here.
TEST_P(AviFaultTest, EveryCallOfARecordingFails)
{
    // Faults are armed for dir alone. Kept recordings and the output of the tools go to folders of
    // their own, away from the path that each round removes.
    testing_support::TempDir dir, keep, scratch;
    const std::string path = dir.File("cam0.avi");
    const Mode& mode = GetParam();
    std::vector<Kept> kept;
    int injected = 0;
    for (long n = 1;; ++n) {
        // A file left by the round before would satisfy the existence check below even if this
        // round wrote none. Removing a missing file is not an error.
        std::filesystem::remove(path);
        fault_fs::Arm(dir.path().string(), n, mode.kind, mode.err);
        const Outcome outcome = Record(path);
        fault_fs::Disarm();
        // Asked after Disarm, which keeps the tracked descriptors and the fired state; the next
        // Arm clears them.
        ASSERT_EQ(fault_fs::OpenDescriptors(), 0) << mode.name << " call " << n;
        if (!fault_fs::Fired()) break;
        ++injected;
        const std::string where = std::string(mode.name) + " " + fault_fs::FiredCall() + " call " + std::to_string(n);
        // Both conditions are needed: a creation that failed at first but succeeded later with
        // acknowledged frames must still be judged.
        if (!outcome.created && outcome.acknowledged == 0) continue;  // no recording started
        ASSERT_TRUE(std::filesystem::exists(path)) << where;
        if (mode.kind == fault_fs::Kind::kShort) {
            EXPECT_EQ(outcome.acknowledged, kFrames) << where;
        }
        kept.push_back({keep.File(std::to_string(n) + ".avi"), where, outcome.acknowledged});
        // The name was stored by the push_back above, so the list entry and the file agree. The
        // move frees path for the next round.
        std::filesystem::rename(path, kept.back().path);
    }
    Judge(kept, scratch.path().string());
    std::printf("injected %d %s faults into recordings\n", injected, mode.name);
    // Guards against an empty pass: if the hook saw no calls, the loop would end at n = 1 with
    // nothing injected and nothing to judge.
    EXPECT_GT(injected, 10);
}

// The last argument names each test after its mode, so the names must be unique and made of
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Faults, AviFaultTest,
                         testing::Values(Mode{"EIO", fault_fs::Kind::kError, EIO},
                                         Mode{"ENOSPC", fault_fs::Kind::kError, ENOSPC},
                                         Mode{"Short", fault_fs::Kind::kShort, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// The share mode's own locks failing when a recording is created over an existing file, each
// lock call in turn: the creation fails naming the share step and the locks' errno, and the
// file is not emptied; with the locks working it is replaced.
TEST(AviShareLockFaultTest, AFailingLockLeavesAnExistingFileAsItWas)
{
    testing_support::TempDir dir;
    const std::string path = dir.File("cam0.avi");
    const std::vector<unsigned char> before{'o', 'l', 'd'};
    AVIFileInit();
    int injected = 0;
    for (long n = 1;; ++n) {
        // Restored before every round, so the comparison below always starts from the old bytes
        // and the last round has something to replace.
        testing_support::WriteAll(path, before);
        fault_fs::Arm(dir.path().string(), n, fault_fs::Kind::kError, ENOLCK, fault_fs::Counted::kShareLocks);
        PAVIFILE file = nullptr;
        const HRESULT opened = AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr);
        // Taken straight after the open, before other calls can run.
        const vfw::Failure failure = vfw::LastFailure();
        const bool fired = fault_fs::Fired();
        fault_fs::Disarm();
        if (!fired) {
            // The round with no failing lock has a real file to release, and it must do so before
            // AVIFileExit.
            ASSERT_EQ(opened, AVIERR_OK);
            AVIFileRelease(file);
            break;
        }
        ++injected;
        EXPECT_EQ(opened, AVIERR_FILEOPEN) << "lock call " << n;
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(failure.operation, "share") << "lock call " << n;
        EXPECT_EQ(failure.error, ENOLCK) << "lock call " << n;
        EXPECT_EQ(testing_support::ReadAll(path), before) << "lock call " << n;
        EXPECT_EQ(fault_fs::OpenDescriptors(), 0) << "lock call " << n;
    }
    AVIFileExit();
    // Each round fails one lock call, so this count equals the number of lock calls a successful
    // open makes.
    EXPECT_GE(injected, 2) << "the locks taken and the locks looked at";
    EXPECT_NE(testing_support::ReadAll(path), before) << "replaced once the locks work";
}
