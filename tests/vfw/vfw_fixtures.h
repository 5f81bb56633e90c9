// Stream descriptions and formats shared by the AVI library's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vfw/vfw.h"

namespace vfw_test {

inline BITMAPINFOHEADER Bitmap(int width, int height, int bits = 24, DWORD compression = BI_RGB)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bits);
    h.biCompression = compression;
    // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes instead of 15. A negative height, which marks a top-down bitmap, counts
    // by its magnitude.
    h.biSizeImage = DWORD(((bits * width + 31) / 32) * 4 * (height < 0 ? -height : height));
    return h;
}

inline AVISTREAMINFOA VideoInfo(int width, int height, DWORD rate = 10)
{
    AVISTREAMINFOA si{};
    si.fccType = streamtypeVIDEO;
    si.dwScale = 1;
    // Frames per second are dwRate / dwScale, so the default is 10.
    si.dwRate = rate;
    si.dwSuggestedBufferSize = DWORD(width * height * 3);
    si.rcFrame = {0, 0, width, height};
    return si;
}

inline AVISTREAMINFOA TextInfo(int width, int height)
{
    AVISTREAMINFOA si{};
    si.fccType = streamtypeTEXT;
    si.fccHandler = MakeFourCC('D', 'R', 'A', 'W');
    si.dwScale = 1;
    si.dwRate = 10;
    si.dwSuggestedBufferSize = 256;
    // Left, top, right, bottom: a strip 20 high directly below a picture of the given size. For 8
    // by 8 it runs from 8 to 28.
    si.rcFrame = {0, height, width, height + 20};
    return si;
}

inline AVICOMPRESSOPTIONS Iv50Options(DWORD keyFrameEvery = 20, DWORD quality = 8500)
{
    AVICOMPRESSOPTIONS o{};
    o.fccType = streamtypeVIDEO;
    o.fccHandler = MakeFourCC('I', 'V', '5', '0');
    o.dwKeyFrameEvery = keyFrameEvery;
    o.dwQuality = quality;
    // The key frame interval counts only with AVICOMPRESSF_KEYFRAMES set.
    o.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
    return o;
}

// An open file with handles released on every path.
struct OpenFile {
    PAVIFILE file = nullptr;
    // Holds only handles whose creation succeeded, in the order they were made.
    std::vector<PAVISTREAM> streams;
    HRESULT Open(const std::string& path) { return AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr); }
    PAVISTREAM Add(AVISTREAMINFOA si)
    {
        PAVISTREAM s = nullptr;
        if (AVIFileCreateStreamA(file, &s, &si) == AVIERR_OK) streams.push_back(s);
        return s;
    }
    PAVISTREAM Compress(PAVISTREAM source, AVICOMPRESSOPTIONS o)
    {
        PAVISTREAM s = nullptr;
        if (AVIMakeCompressedStream(&s, source, &o, nullptr) == AVIERR_OK) streams.push_back(s);
        return s;
    }
    // Releases the streams before the file, and a source before the compressed stream made from
    // it. Emptying the list and clearing file lets the destructor run this again after an explicit
    // call without releasing anything twice.
    void Close()
    {
        for (PAVISTREAM s : streams) AVIStreamRelease(s);
        streams.clear();
        if (file) AVIFileRelease(file);
        file = nullptr;
    }
    ~OpenFile() { Close(); }
};

// Sets or clears an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The value is copied because setenv may invalidate the pointer from getenv. m_had tells a
        // variable that was empty from one that was unset.
        if (const char* old = getenv(name)) m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

}  // namespace vfw_test
