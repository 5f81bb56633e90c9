// A power cut, approximated: an ext4 file system in a file on a loop device. The writing
// process is ended, and the backing file is copied at once, before the kernel writes back what
// it still holds; the copy is what a disk would keep. Needs root (mkfs.ext4, losetup, mount).
#pragma once

#include <string>

namespace avi_check {

class LoopDisk {
public:
    // Makes the file system in `image` and mounts it at `mountPoint` (created when missing).
    LoopDisk(const std::string& image, const std::string& mountPoint);
    ~LoopDisk();  // unmounts and detaches
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    // False when this machine or user cannot have one; Why() says what failed.
    bool Ready() const { return m_mounted; }
    const std::string& Why() const { return m_why; }

    // What the disk kept now: the image copied to `copy`, its journal replayed (e2fsck), mounted
    // read-only at `copyMount`, and its AVI files copied into `outDir`. False with Why() set
    // when the copy cannot be read.
    bool KeptFiles(const std::string& copy, const std::string& copyMount, const std::string& outDir);

private:
    std::string m_image, m_mount, m_device, m_why;
    bool m_mounted = false;
};

}  // namespace avi_check
