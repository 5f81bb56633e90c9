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
    // Rewrites bytes that are already in the file. Within the head while a batch is open, the
    // bytes wait for CommitBatch.
    bool Overwrite(uint64_t at, const void* data, size_t size);
    bool Overwrite32(uint64_t at, uint32_t value);

    // The file's first bytes as just written (its head), kept so that fields patched in it one
    // by one can go out in few writes. Replaces what was kept before.
    void KeepHead(const std::vector<uint8_t>& bytes);
    // From BeginBatch to CommitBatch, rewrites within the head wait and then go out together,
    // neighbouring ones in one write each, after everything written meanwhile: what they point
    // to is in the file before they are. DropBatch forgets them (the caller sets things back).
    void BeginBatch();
    bool CommitBatch();
    void DropBatch();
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

    struct Patch {
        uint64_t at;
        uint8_t size;
        uint8_t bytes[16];  // a field, or a super-index entry
    };
    bool WriteAt(uint64_t at, const void* data, size_t size);
    bool InHead(uint64_t at, size_t size) const { return at + size <= m_head.size(); }

    int m_fd = -1;
    int m_folderFd = -1;
    std::vector<uint8_t> m_head;  // as on disk
    bool m_batching = false;
    std::vector<Patch> m_batch;  // kept, as the room below, so that a batch allocates nothing
    std::vector<size_t> m_byPlace, m_run;
    std::vector<uint8_t> m_runBytes;
    uint64_t m_end = 0;
    std::string m_path;
};

}  // namespace vfw
