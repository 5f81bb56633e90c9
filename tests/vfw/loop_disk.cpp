/*
 * Drives the system's disk tools to set up an ext4 image on a loop device and later to read the
 * recordings off a copy of it. Setting up stops at the first step that fails, and m_device and
 * m_mounted record how far it came, so that the destructor undoes just that much. KeptFiles reads
 * the backing file and not the live mount, so the writing process must have ended before it is
 * called.
 */
#include "tests/vfw/loop_disk.h"

#include <unistd.h>

#include <filesystem>

#include "tests/vfw/avi_check.h"

namespace avi_check {
namespace {

// `why` is written on failure alone, so in a chain joined by || it names the step that broke it.
bool Succeeds(const std::vector<std::string>& argv, std::string& why, std::string* out = nullptr)
{
    const ToolResult r = Run(argv);
    if (out) *out = r.out;
    if (r.exitCode != 0) why = argv[0] + ": " + r.err;
    return r.exitCode == 0;
}

}  // namespace

LoopDisk::LoopDisk(const std::string& image, const std::string& mountPoint) : m_image(image), m_mount(mountPoint)
{
    if (geteuid() != 0) {
        m_why = "needs root";
        return;
    }
    std::filesystem::create_directories(mountPoint);
    std::string device;
    if (!Succeeds({"truncate", "-s", "64M", image}, m_why) || !Succeeds({"mkfs.ext4", "-q", "-F", image}, m_why) ||
        !Succeeds({"losetup", "--find", "--show", image}, m_why, &device))
        return;
    // losetup ends its answer with a newline, which would otherwise become part of the device
    // name.
    m_device = device.substr(0, device.find('\n'));
    // A long commit interval: nothing but the writer's own syncs brings its data to the disk.
    m_mounted = Succeeds({"mount", "-o", "commit=60", m_device, mountPoint}, m_why);
}

LoopDisk::~LoopDisk()
{
    std::string ignored;
    // The order matters: a mounted file system keeps its loop device busy.
    if (m_mounted) Succeeds({"umount", m_mount}, ignored);
    if (!m_device.empty()) Succeeds({"losetup", "-d", m_device}, ignored);
}

bool LoopDisk::KeptFiles(const std::string& copy, const std::string& copyMount, const std::string& outDir)
{
    // The checks and repairs below change this copy, never the image that is still mounted.
    std::filesystem::copy_file(m_image, copy, std::filesystem::copy_options::overwrite_existing);
    const ToolResult fsck = Run({"e2fsck", "-fy", copy});
    if (fsck.exitCode < 0 || fsck.exitCode > 1) {  // 1: errors corrected, as a journal replay
        m_why = "e2fsck: " + fsck.out + fsck.err;
        return false;
    }
    std::filesystem::create_directories(copyMount);
    std::filesystem::create_directories(outDir);
    if (!Succeeds({"mount", "-o", "ro,loop", copy, copyMount}, m_why)) return false;
    for (const auto& entry : std::filesystem::directory_iterator(copyMount))
        if (entry.path().extension() == ".avi")
            std::filesystem::copy_file(entry.path(), outDir + "/" + entry.path().filename().string());
    Succeeds({"umount", copyMount}, m_why);
    return true;
}

}  // namespace avi_check
