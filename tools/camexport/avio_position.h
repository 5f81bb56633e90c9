// Where a seek of libavformat's own input and output lands: its AVIOContext calls back with
// (offset, whence) as fseek takes them, or AVSEEK_SIZE to ask for the size.
#pragma once

#include <cstdint>

extern "C" {
#include <libavformat/avio.h>
}

namespace camexport {

// The new position, or the size for AVSEEK_SIZE; a negative AVERROR for a bad request.
inline int64_t SeekTarget(int64_t position, int64_t size, int64_t offset, int whence)
{
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        to = offset;
        break;
    case SEEK_CUR:
        to = position + offset;
        break;
    case SEEK_END:
        to = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    return to < 0 ? AVERROR(EINVAL) : to;
}

}  // namespace camexport
