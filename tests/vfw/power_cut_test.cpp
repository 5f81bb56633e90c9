// A power cut, approximated: ext4 on a loop device, the recording process killed, and the
// backing file copied at once, before the kernel writes back what it still holds. The copy is
// what a disk would keep. Needs root (mkfs.ext4, losetup, mount); skipped otherwise.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using namespace vfw_test;

namespace {

constexpr int kClosedFrames = 30;
constexpr int kKillAfter = 45;
constexpr int kFramesPerTwoSeconds = 20;

bool Succeeds(const std::vector<std::string>& argv, std::string* out = nullptr)
{
    const ToolResult r = avi_check::Run(argv);
    if (out) *out = r.out;
    return r.exitCode == 0;
}

// An ext4 file system in a file, attached to a loop device and mounted; all undone at the end.
class LoopFileSystem {
public:
    LoopFileSystem(const std::string& image, const std::string& mountPoint) : m_image(image), m_mount(mountPoint)
    {
        std::filesystem::create_directories(mountPoint);
        std::string device;
        if (!Succeeds({"truncate", "-s", "64M", image}) || !Succeeds({"mkfs.ext4", "-q", "-F", image}) ||
            !Succeeds({"losetup", "--find", "--show", image}, &device))
            return;
        m_device = device.substr(0, device.find('\n'));
        // A long commit interval: nothing but the writer's own syncs brings its data to the disk.
        m_mounted = Succeeds({"mount", "-o", "commit=60", m_device, mountPoint});
    }
    ~LoopFileSystem()
    {
        if (m_mounted) Succeeds({"umount", m_mount});
        if (!m_device.empty()) Succeeds({"losetup", "-d", m_device});
    }
    bool Ready() const { return m_mounted; }

private:
    std::string m_image, m_mount, m_device;
    bool m_mounted = false;
};

// What the disk kept: the image copied, its journal replayed, mounted read-only, the files
// copied out.
bool RecoverFiles(const std::string& image, const std::string& copy, const std::string& mountPoint,
                  const std::string& outDir, std::string& why)
{
    std::filesystem::copy_file(image, copy, std::filesystem::copy_options::overwrite_existing);
    const ToolResult fsck = avi_check::Run({"e2fsck", "-fy", copy});
    if (fsck.exitCode < 0 || fsck.exitCode > 1) {
        why = "e2fsck: " + fsck.out + fsck.err;
        return false;
    }
    std::filesystem::create_directories(mountPoint);
    if (!Succeeds({"mount", "-o", "ro,loop", copy, mountPoint})) {
        why = "the copy does not mount";
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator(mountPoint))
        if (entry.path().extension() == ".avi") std::filesystem::copy_file(entry.path(), outDir + "/" + entry.path().filename().string());
    Succeeds({"umount", mountPoint});
    return true;
}

void Record(OpenFile& f, const std::string& path, PAVISTREAM& video, PAVISTREAM& text)
{
    if (f.Open(path) != AVIERR_OK) _exit(2);
    video = f.Add(VideoInfo(64, 48));
    text = f.Add(TextInfo(64, 48));
    BITMAPINFOHEADER h = Bitmap(64, 48);
    DWORD four = 4;
    if (!video || !text || AVIStreamSetFormat(video, 0, &h, sizeof h) != AVIERR_OK ||
        AVIStreamSetFormat(text, 0, &four, sizeof four) != AVIERR_OK)
        _exit(3);
}

void WriteFrameAndCaption(PAVISTREAM video, PAVISTREAM text, int n)
{
    std::vector<uint8_t> frame = SceneFrame(n, 64, 48);
    const std::string caption = "caption " + std::to_string(n);
    if (AVIStreamWrite(video, n, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr) != AVIERR_OK ||
        AVIStreamWrite(text, n, 1, const_cast<char*>(caption.c_str()), LONG(caption.size() + 1), AVIIF_KEYFRAME,
                       nullptr, nullptr) != AVIERR_OK)
        _exit(4);
}

// In the child: one recording finished, then another one that goes on until the kill.
[[noreturn]] void RecordThenHang(const std::string& folder, int ackFd)
{
    {
        OpenFile f;
        PAVISTREAM video = nullptr, text = nullptr;
        Record(f, folder + "/closed.avi", video, text);
        for (int n = 0; n < kClosedFrames; ++n) WriteFrameAndCaption(video, text, n);
    }
    OpenFile f;
    PAVISTREAM video = nullptr, text = nullptr;
    Record(f, folder + "/open.avi", video, text);
    for (int n = 0;; ++n) {
        if (n < kKillAfter) WriteFrameAndCaption(video, text, n);
        const int32_t acknowledged = std::min(n + 1, kKillAfter);
        if (n < kKillAfter && write(ackFd, &acknowledged, sizeof acknowledged) != sizeof acknowledged) _exit(5);
        if (n >= kKillAfter) pause();
    }
}

}  // namespace

TEST(PowerCutTest, ClosedRecordingsAreWholeAndOpenOnesLoseAtMostTwoSeconds)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a loop device";
    testing_support::TempDir dir;
    const std::string image = dir.File("disk.img"), mountPoint = dir.File("disk");
    LoopFileSystem fs(image, mountPoint);
    if (!fs.Ready()) GTEST_SKIP() << "no loop device or ext4 here";

    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(acks[0]);
        RecordThenHang(mountPoint, acks[1]);
    }
    close(acks[1]);
    int32_t acknowledged = 0, value = 0;
    while (acknowledged < kKillAfter && read(acks[0], &value, sizeof value) == sizeof value) acknowledged = value;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(acks[0]);
    ASSERT_EQ(acknowledged, kKillAfter);

    const std::string kept = dir.File("kept");
    std::filesystem::create_directories(kept);
    std::string why;
    ASSERT_TRUE(RecoverFiles(image, dir.File("copy.img"), dir.File("copy"), kept, why)) << why;

    const std::string closed = kept + "/closed.avi", open = kept + "/open.avi";
    ASSERT_TRUE(std::filesystem::exists(closed)) << "the finished recording is gone";
    EXPECT_EQ(DecodeErrors(closed), "");
    EXPECT_EQ(ProbePackets(closed, "v").size(), size_t(kClosedFrames));
    const std::vector<std::string> captions = ProbeTextPackets(closed);
    ASSERT_EQ(captions.size(), size_t(kClosedFrames));
    EXPECT_EQ(captions.back(), "caption " + std::to_string(kClosedFrames - 1) + '\0');

    ASSERT_TRUE(std::filesystem::exists(open)) << "the recording's folder entry is gone";
    EXPECT_EQ(DecodeErrors(open), "");
    const size_t frames = ProbePackets(open, "v").size();
    EXPECT_GE(frames, size_t(kKillAfter - kFramesPerTwoSeconds));
    EXPECT_LE(frames, size_t(kKillAfter));
}
