// "IV50": MPEG-4 Visual (ISO/IEC 14496-2) through libavcodec's own mpeg4 encoder. Bottom-up (or top-down) BGR
// frames of 24 or 32 bits are converted to YUV 4:2:0 with libyuv and encoded at a fixed
// quantiser, without B-frames, so every frame in gives one stored frame out at once.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vfw/compressor.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace vfw {

// The tag the stored format carries: players and ffmpeg decode it as MPEG-4 Visual (the code
// "IV50" itself is known to them as another codec).
constexpr DWORD kMpeg4StoredTag = MakeFourCC('F', 'M', 'P', '4');
constexpr int kMaxFrameSide = 4096;
constexpr DWORD kDefaultKeyFrameEvery = 100;
constexpr DWORD kDefaultQuality = 7500;

// Quality 0..10000 to quantiser 31..1: q = 1 + (10000 - quality) * 30 / 10000, truncated
// (8500 gives 5, the default 7500 gives 8); larger values count as 10000.
int QuantiserForQuality(DWORD quality);

class Mpeg4Compressor : public Compressor {
public:
    explicit Mpeg4Compressor(const CompressorSettings& settings);
    ~Mpeg4Compressor() override;

    HRESULT Begin(const BitmapFormat& input, std::vector<uint8_t>& stored) override;
    HRESULT Compress(const uint8_t* image, size_t size, CompressedFrame& out) override;
    void ForceKeyFrame() override { m_forceKey = true; }

private:
    void Reset();
    HRESULT OpenEncoder(int width, int height);
    HRESULT Convert(const uint8_t* image, AVFrame* picture);

    CompressorSettings m_settings;
    AVCodecContext* m_codec = nullptr;
    int m_bitCount = 24;
    AVPacket* m_packet = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_bottomUp = true;
    size_t m_rowBytes = 0;
    int64_t m_nextPts = 0;
    bool m_forceKey = false;
};

}  // namespace vfw
