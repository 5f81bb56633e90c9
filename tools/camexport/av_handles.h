// Owners of libavformat's contexts, so that a constructor that fails half way frees them too.
#pragma once

#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace camexport {

// An I/O context of our own callbacks, with the buffer it was given.
struct IoContextFree {
    void operator()(AVIOContext* io) const
    {
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;

struct InputClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;

struct OutputFree {
    void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

// A context over `opaque`'s callbacks with a buffer of `bytes`; null without memory.
inline IoContextPtr NewIoContext(int bytes, bool writing, void* opaque, int (*read)(void*, uint8_t*, int),
                                 int (*write)(void*, uint8_t*, int), int64_t (*seek)(void*, int64_t, int))
{
    auto* buffer = static_cast<uint8_t*>(av_malloc(size_t(bytes)));
    if (!buffer) return nullptr;
    AVIOContext* io = avio_alloc_context(buffer, bytes, writing ? 1 : 0, opaque, read, write, seek);
    if (!io) av_free(buffer);
    return IoContextPtr(io);
}

}  // namespace camexport
