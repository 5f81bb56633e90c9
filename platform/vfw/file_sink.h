// The AVI file on disk: created with other writers denied, grown only at its end, its head fields
// rewritten in place. A failed append is cut off again, so the file never ends in a torn chunk
// that a reader would stumble over. Making it durable is the FileSyncer's (file_syncer.h).
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vfw {

class FileSink {
public:
    FileSink() = default;
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Creates or empties the file; false with the failure recorded when it cannot.
    bool Create(const std::string& path);
    // Writes the pieces at the end; on failure the file is cut back to its former end.
    bool Append(const std::vector<iovec>& pieces);
    bool Append(const std::vector<uint8_t>& bytes);
    // Writes the pieces from `at` (at most the end) on, growing the file as needed; on failure
    // the file is cut back to its former end.
    bool AppendAt(uint64_t at, const std::vector<iovec>& pieces);
    // Reads bytes that are in the file; false unless all of them were read.
    bool Read(uint64_t at, void* data, size_t size);
    // Rewrites bytes that are already in the file.
    bool Overwrite(uint64_t at, const void* data, size_t size);
    bool Overwrite32(uint64_t at, uint32_t value);
    // Cuts the file to `size` bytes (only ever shrinks what this sink wrote).
    bool Truncate(uint64_t size);
    void Close();
    // Lets other writers in (the share mode is given up) and hands both descriptors over to
    // whoever makes the file durable and closes them; the sink is closed then.
    void HandOver();

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // The folder holding the file's entry, opened with the file; -1 when it cannot be read.
    int FolderDescriptor() const { return m_folderFd; }
    uint64_t End() const { return m_end; }
    const std::string& Path() const { return m_path; }

private:
    bool Fail(const char* operation, int error);

    int m_fd = -1;
    int m_folderFd = -1;
    uint64_t m_end = 0;
    std::string m_path;
};

}  // namespace vfw
