// The AVI file library fed arbitrary stream descriptions, formats, sizes, positions and samples.
// Never a crash or a read outside a buffer; whatever is refused is refused with a result.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vfw/vfw.h"

namespace {

// Takes bytes off the front of the input.
class Script {
public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Up to n bytes, as many as are left.
    std::vector<uint8_t> Bytes(size_t n)
    {
        n = std::min(n, m_size - std::min(m_at, m_size));
        std::vector<uint8_t> out(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/vfw_fuzz." + std::to_string(getpid()) + ".avi";
    Script s(data, size);
    AVIFileInit();
    PAVIFILE file = nullptr;
    if (AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr) != AVIERR_OK) std::abort();
    std::vector<PAVISTREAM> streams;
    while (!s.Done() && streams.size() < 8) {
        switch (s.Byte() % 4) {
        case 0: {  // a stream
            AVISTREAMINFOA info{};
            const uint8_t type = s.Byte();
            info.fccType = type % 3 == 0 ? streamtypeVIDEO : type % 3 == 1 ? streamtypeTEXT : s.U32();
            info.fccHandler = s.U32();
            info.dwScale = s.U32() % 1000;
            info.dwRate = s.U32() % 100000;
            info.dwSuggestedBufferSize = s.U32();
            info.dwSampleSize = s.Byte() % 4 == 0 ? s.U32() : 0;
            info.rcFrame = {LONG(s.U32()), LONG(s.U32()), LONG(s.U32()), LONG(s.U32())};
            PAVISTREAM st = nullptr;
            if (AVIFileCreateStreamA(file, &st, &info) == AVIERR_OK) streams.push_back(st);
            break;
        }
        case 1: {  // a compressing stream over one of them
            if (streams.empty()) break;
            AVICOMPRESSOPTIONS options{};
            options.fccType = streamtypeVIDEO;
            options.fccHandler = s.Byte() % 2 ? MakeFourCC('I', 'V', '5', '0') : s.U32();
            options.dwKeyFrameEvery = s.U32() % 300;
            options.dwQuality = s.U32() % 20000;
            options.dwFlags = s.Byte();
            PAVISTREAM c = nullptr;
            if (AVIMakeCompressedStream(&c, streams[s.Byte() % streams.size()], &options, nullptr) == AVIERR_OK)
                streams.push_back(c);
            break;
        }
        case 2: {  // a format, its claimed size bounded by what is really there
            if (streams.empty()) break;
            PAVISTREAM st = streams[s.Byte() % streams.size()];
            std::vector<uint8_t> format = s.Bytes(s.Byte());
            if (format.size() >= 16 && (format[0] & 1)) {
                // A plausible small bitmap header, so the compressor is reached too.
                const uint32_t w = 2 + format[1] % 64, h = 2 + format[2] % 64;
                format.resize(40);
                std::memset(format.data(), 0, 40);
                format[0] = 40;
                std::memcpy(&format[4], &w, 4);
                std::memcpy(&format[8], &h, 4);
                format[12] = 1;
                format[14] = 24;
            }
            AVIStreamSetFormat(st, LONG(s.Byte()), format.data(), LONG(format.size()));
            break;
        }
        default: {  // a sample
            if (streams.empty()) break;
            PAVISTREAM st = streams[s.Byte() % streams.size()];
            const LONG position = LONG(int16_t(s.U32()));
            std::vector<uint8_t> sample = s.Bytes(s.U32() % 4096);
            // Compressed streams take whole frames; give them one of the size they ask for.
            AVISTREAMINFOA info{};
            if (AVIStreamInfoA(st, &info, sizeof info) == AVIERR_OK && info.dwSuggestedBufferSize < (1u << 20) &&
                (s.Byte() & 1))
                sample.resize(info.dwSuggestedBufferSize);
            LONG written = 0;
            AVIStreamWrite(st, position, 1, sample.data(), LONG(sample.size()), s.Byte() & 0x10, nullptr, &written);
            AVIStreamStart(st);
            AVIStreamLength(st);
            break;
        }
        }
    }
    for (PAVISTREAM st : streams) AVIStreamRelease(st);
    AVIFileRelease(file);
    AVIFileExit();
    unlink(path.c_str());
    return 0;
}
