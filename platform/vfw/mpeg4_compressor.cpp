#include "platform/vfw/mpeg4_compressor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdlib>

#include <libyuv/convert.h>

#include "platform/vfw/failure.h"

namespace vfw {
namespace {

HRESULT CodecFailure(const char* operation, int averror)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    SetFailure(operation, "", 0, text);
    return AVIERR_COMPRESSOR;
}

HRESULT Refuse(HRESULT hr, const char* why)
{
    SetFailure("compress", "", 0, why);
    return hr;
}

// The YUV picture frames are converted into before the encoder copies them in. One per thread
// serves all its compressors: with many cameras the conversion then writes into memory that is
// still in the cache, instead of into a picture of each camera's own.
class ConversionPicture {
public:
    ~ConversionPicture() { av_frame_free(&m_frame); }

    // Null when no picture of that size can be had.
    AVFrame* For(int width, int height)
    {
        if (m_frame && m_frame->width == width && m_frame->height == height) return m_frame;
        av_frame_free(&m_frame);
        m_frame = av_frame_alloc();
        if (!m_frame) return nullptr;
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = width;
        m_frame->height = height;
        if (av_frame_get_buffer(m_frame, 0) < 0) av_frame_free(&m_frame);
        return m_frame;
    }

private:
    AVFrame* m_frame = nullptr;
};

AVFrame* ThreadConversionPicture(int width, int height)
{
    thread_local ConversionPicture picture;
    return picture.For(width, height);
}

}  // namespace

int QuantiserForQuality(DWORD quality)
{
    if (quality == ICQUALITY_DEFAULT) quality = kDefaultQuality;
    quality = std::min<DWORD>(quality, ICQUALITY_HIGH);
    return 1 + int((ICQUALITY_HIGH - quality) * 30 / ICQUALITY_HIGH);
}

Mpeg4Compressor::Mpeg4Compressor(const CompressorSettings& settings) : m_settings(settings) {}

Mpeg4Compressor::~Mpeg4Compressor()
{
    Reset();
}

void Mpeg4Compressor::Reset()
{
    avcodec_free_context(&m_codec);
    av_packet_free(&m_packet);
    m_nextPts = 0;
}

HRESULT Mpeg4Compressor::Begin(const BitmapFormat& in, std::vector<uint8_t>& stored)
{
    if (in.compression != BI_RGB || (in.bitCount != 24 && in.bitCount != 32) || in.planes != 1)
        return Refuse(AVIERR_BADFORMAT, "only 24- or 32-bit BGR frames");
    if (in.width <= 0 || in.width > kMaxFrameSide || in.height == 0 || std::abs(in.height) > kMaxFrameSide)
        return Refuse(AVIERR_BADFORMAT, "frame size out of range");
    Reset();
    m_width = in.width;
    m_height = std::abs(in.height);
    m_bottomUp = in.height > 0;
    m_rowBytes = ((size_t(in.bitCount) * size_t(m_width) + 31) / 32) * 4;
    m_bitCount = in.bitCount;
    const HRESULT hr = OpenEncoder(m_width, m_height);
    if (hr != AVIERR_OK) {
        Reset();
        return hr;
    }
    BitmapFormat out;
    out.width = m_width;
    out.height = m_height;
    out.bitCount = 24;
    out.compression = kMpeg4StoredTag;
    out.sizeImage = uint32_t(m_width) * uint32_t(m_height) * 3;
    stored = WriteBitmapFormat(out);
    return AVIERR_OK;
}

HRESULT Mpeg4Compressor::OpenEncoder(int width, int height)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("mpeg4");
    if (!codec) return Refuse(AVIERR_NOCOMPRESSOR, "libavcodec has no mpeg4 encoder");
    m_codec = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    if (!m_codec || !m_packet) return Refuse(AVIERR_MEMORY, "out of memory");
    const int q = QuantiserForQuality(m_settings.quality);
    m_codec->width = width;
    m_codec->height = height;
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_codec->time_base = AVRational{int(m_settings.scale), int(m_settings.rate)};
    m_codec->framerate = AVRational{int(m_settings.rate), int(m_settings.scale)};
    m_codec->gop_size = int(m_settings.keyFrameEvery ? m_settings.keyFrameEvery : kDefaultKeyFrameEvery);
    m_codec->max_b_frames = 0;
    m_codec->thread_count = 1;
    m_codec->flags |= AV_CODEC_FLAG_QSCALE;
    m_codec->global_quality = q * FF_QP2LAMBDA;
    m_codec->qmin = 1;
    m_codec->qmax = 31;
    // Key frames exactly at the interval, none added at scene changes.
    av_opt_set_int(m_codec, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
    const int rc = avcodec_open2(m_codec, codec, nullptr);
    if (rc < 0) {
        CodecFailure("open encoder", rc);
        return AVIERR_BADFORMAT;
    }
    return ThreadConversionPicture(width, height) ? AVIERR_OK : Refuse(AVIERR_MEMORY, "out of memory");
}

// BGR rows (B, G, R in memory; 32-bit rows with a fourth byte) to YUV 4:2:0 with libyuv's
// vector code (BT.601, MPEG range).
HRESULT Mpeg4Compressor::Convert(const uint8_t* image, AVFrame* picture)
{
    // The encoder copies the picture in, so it is free again here; should the encoder keep a
    // reference, the picture gets a buffer of its own.
    const int rc = av_frame_make_writable(picture);
    if (rc < 0) return CodecFailure("frame buffer", rc);
    // Bottom-up rows are read from the last row upward with a negative stride.
    const uint8_t* first = m_bottomUp ? image + (size_t(m_height) - 1) * m_rowBytes : image;
    const int stride = m_bottomUp ? -int(m_rowBytes) : int(m_rowBytes);
    uint8_t* const* out = picture->data;
    const int* outStride = picture->linesize;
    const int done = m_bitCount == 24
                         ? libyuv::RGB24ToI420(first, stride, out[0], outStride[0], out[1], outStride[1], out[2],
                                               outStride[2], m_width, m_height)
                         : libyuv::ARGBToI420(first, stride, out[0], outStride[0], out[1], outStride[1], out[2],
                                              outStride[2], m_width, m_height);
    if (done != 0) return Refuse(AVIERR_COMPRESSOR, "conversion failed");
    return AVIERR_OK;
}

HRESULT Mpeg4Compressor::Compress(const uint8_t* image, size_t size, CompressedFrame& out)
{
    if (!m_codec) return Refuse(AVIERR_BADFORMAT, "no format set");
    if (!image || size < m_rowBytes * size_t(m_height)) return Refuse(AVIERR_BADSIZE, "frame smaller than its format");
    AVFrame* const picture = ThreadConversionPicture(m_width, m_height);
    if (!picture) return Refuse(AVIERR_MEMORY, "out of memory");
    const HRESULT hr = Convert(image, picture);
    if (hr != AVIERR_OK) return hr;
    picture->pts = m_nextPts++;
    picture->pict_type = m_forceKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    picture->quality = m_codec->global_quality;
    av_packet_unref(m_packet);
    int rc = avcodec_send_frame(m_codec, picture);
    if (rc < 0) return CodecFailure("encode", rc);
    rc = avcodec_receive_packet(m_codec, m_packet);
    if (rc < 0) return CodecFailure("encode", rc);  // no delay is configured, so a packet is due
    m_forceKey = false;
    out.data = m_packet->data;
    out.size = size_t(m_packet->size);
    out.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
    return AVIERR_OK;
}

}  // namespace vfw
