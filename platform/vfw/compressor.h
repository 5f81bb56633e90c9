// The installed video compressors, found by four-character code. Which codes are installed is
// the environment's VFW_INSTALLED_COMPRESSORS (comma-separated; empty: none; unset: all).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vfw/avi_types.h"
#include "platform/vfw/bitmap_format.h"

namespace vfw {

struct CompressorSettings {
    DWORD keyFrameEvery = 0;  // 0: the compressor's default interval
    DWORD quality = ICQUALITY_DEFAULT;
    DWORD rate = 0;  // frames per second = rate / scale
    DWORD scale = 1;
};

struct CompressedFrame {
    const uint8_t* data = nullptr;  // valid until the next Compress
    size_t size = 0;
    bool key = false;
};

class Compressor {
public:
    virtual ~Compressor() = default;
    // Prepares for frames of `input` and gives the format the stored stream carries;
    // AVIERR_BADFORMAT for frames it cannot compress.
    virtual HRESULT Begin(const BitmapFormat& input, std::vector<uint8_t>& stored) = 0;
    // Compresses one frame of `size` bytes in the input format, one stored frame per call.
    virtual HRESULT Compress(const uint8_t* image, size_t size, CompressedFrame& out) = 0;
    // The next frame becomes a key frame, after a compressed frame could not be stored.
    virtual void ForceKeyFrame() = 0;
};

bool IsInstalled(DWORD fccHandler);
// Null when no compressor of that code is installed.
std::unique_ptr<Compressor> OpenCompressor(DWORD fccHandler, const CompressorSettings& settings);

}  // namespace vfw
