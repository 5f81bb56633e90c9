// The export's Matroska file: made new (an existing name, of a file, a folder or a link, is never
// replaced), written by libavformat through its own descriptor, made durable with its folder
// entry, and removed again when the export does not finish or is given up.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/unique_fd.h"
#include "tools/camexport/av_handles.h"

namespace camexport {

class MatroskaOutput {
public:
    // Throws ExportError when the name exists or the file cannot be made.
    explicit MatroskaOutput(const std::string& path);
    ~MatroskaOutput();
    MatroskaOutput(const MatroskaOutput&) = delete;
    MatroskaOutput& operator=(const MatroskaOutput&) = delete;

    // A stream of these parameters; its index.
    int AddStream(const AVCodecParameters& parameters);
    // Once every stream is added.
    void WriteHeader();
    // A packet whose times count in `timeBase`; the output owns its data afterwards.
    void Write(AVPacket* packet, int64_t timeBaseNum, int64_t timeBaseDen);
    // The index and the end, then durable.
    void Finish();
    // Closes it; the file stays from here on.
    void Keep();
    // Removes the file this export made (not another one given its name meanwhile): 0 or the
    // errno of the removal.
    int Discard();

private:
    static int WriteBytes(void* opaque, uint8_t* data, int size);  // as libavformat 59 calls it
    static int64_t Seek(void* opaque, int64_t offset, int whence);
    void Check(int result, const char* what);
    int RemoveOwnFile();

    std::string m_path;
    win32::UniqueFd m_fd;
    win32::UniqueFd m_folder;  // the folder holding the new entry; invalid when it cannot be read
    uint64_t m_position = 0;
    uint64_t m_size = 0;
    int m_writeError = 0;
    IoContextPtr m_io;  // before m_format, which writes through it
    OutputPtr m_format;
    bool m_settled = false;  // kept or discarded
};

}  // namespace camexport
