// A recording as libavformat's AVI reader sees it, read through camcaptions' read-only file: the
// export opens the recording once, never to write, and takes its video and its captions from
// the same open file. Only the video stream is read here.
#pragma once

#include <string>

#include "tools/camcaptions/read_only_file.h"
#include "tools/camexport/av_handles.h"

namespace camexport {

class RecordingInput {
public:
    // Throws ExportError when libavformat cannot read the file as AVI or finds no video in it.
    explicit RecordingInput(camcaptions::ReadOnlyFile& file);
    RecordingInput(const RecordingInput&) = delete;
    RecordingInput& operator=(const RecordingInput&) = delete;

    const AVStream* Video() const;
    // The next packet of the video, as stored; false after the last. Throws ExportError.
    bool NextVideoPacket(AVPacket* packet);

private:
    static int Read(void* opaque, uint8_t* into, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    camcaptions::ReadOnlyFile& m_file;
    uint64_t m_position = 0;
    std::string m_readProblem;  // why the last read failed, for the error that follows
    IoContextPtr m_io;  // before m_format, which reads through it
    InputPtr m_format;
    int m_video = -1;
};

}  // namespace camexport
