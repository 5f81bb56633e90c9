#include "export/avi_cvrt_inst.h"

#include "export/avi_exception.h"

#include <algorithm>
#include <cstdint>

IMPLEMENT_DYNAMIC(AAviCvrtInst, CObject)

namespace {

constexpr DWORD kFramesPerSecond = 10;
constexpr LONG kCaptionBandHeight = 20;
constexpr DWORD kTextBufferSize = 256;
constexpr DWORD kTextFormat = 4;  // the text stream's whole format: the 32-bit value 4

AVISTREAMINFOA VideoDescription(const BITMAPINFOHEADER& h)
{
    AVISTREAMINFOA si{};
    si.fccType = streamtypeVIDEO;
    si.fccHandler = 0;
    si.dwScale = 1;
    si.dwRate = kFramesPerSecond;
    si.dwSuggestedBufferSize = h.biSizeImage;
    si.rcFrame = {0, 0, h.biWidth, h.biHeight};
    return si;
}

AVICOMPRESSOPTIONS CompressionOptions()
{
    AVICOMPRESSOPTIONS o{};
    o.fccType = streamtypeVIDEO;
    o.fccHandler = MakeFourCC('I', 'V', '5', '0');
    o.dwKeyFrameEvery = 20;
    o.dwQuality = 8500;
    o.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
    return o;
}

AVISTREAMINFOA TextDescription(const BITMAPINFOHEADER& h)
{
    AVISTREAMINFOA si{};
    si.fccType = streamtypeTEXT;
    si.fccHandler = MakeFourCC('D', 'R', 'A', 'W');
    si.dwScale = 1;
    si.dwRate = kFramesPerSecond;
    si.dwSuggestedBufferSize = kTextBufferSize;
    // Below the picture, ending at the largest coordinate for a picture as tall as can be.
    const LONG bandBottom = LONG(std::min<int64_t>(int64_t(h.biHeight) + kCaptionBandHeight, INT32_MAX));
    si.rcFrame = {0, h.biHeight, h.biWidth, bandBottom};
    return si;
}

}  // namespace

AAviCvrtInst::AAviCvrtInst(int nCamera, const CString& strAviPath)
    : m_nCamera(nCamera),
      m_strAviPath(strAviPath),
      m_pFile(nullptr),
      m_pVideo(nullptr),
      m_pCompressed(nullptr),
      m_pText(nullptr),
      m_hrLast(0),
      m_lLastFrame(0),
      m_nRefs(0)
{
}

AAviCvrtInst::~AAviCvrtInst()
{
    CloseStreams();
}

LONG AAviCvrtInst::AddRef()
{
    return ++m_nRefs;
}

LONG AAviCvrtInst::Release()
{
    if (--m_nRefs != 0) return m_nRefs;
    delete this;
    return 0;
}

void AAviCvrtInst::Check(HRESULT hr)
{
    m_hrLast = hr;
    if (hr != AVIERR_OK) throw new AAviException(1, hr);
}

void AAviCvrtInst::Create(const BITMAPINFOHEADER* pHeader)
{
    // Handles of an earlier, partly done creation are given back rather than lost.
    CloseStreams();
    if (!pHeader) Check(AVIERR_BADPARAM);
    AVISTREAMINFOA video = VideoDescription(*pHeader);
    AVICOMPRESSOPTIONS options = CompressionOptions();
    AVISTREAMINFOA text = TextDescription(*pHeader);
    DWORD textFormat = kTextFormat;
    // The header and its colour entries, but never more than the 40 header bytes a caller is
    // known to hold: a header read from outside may claim entries that are not there, and the
    // compressor takes only true-colour frames, which need none.
    const uint64_t claimed = uint64_t(pHeader->biSize) + 4 * uint64_t(pHeader->biClrUsed);
    const LONG formatSize = LONG(std::min<uint64_t>(claimed, sizeof(BITMAPINFOHEADER)));

    Check(AVIFileOpenA(&m_pFile, m_strAviPath.c_str(), OF_CREATE | OF_WRITE, nullptr));
    Check(AVIFileCreateStreamA(m_pFile, &m_pVideo, &video));
    Check(AVIMakeCompressedStream(&m_pCompressed, m_pVideo, &options, nullptr));
    Check(AVIStreamSetFormat(m_pCompressed, 0, const_cast<BITMAPINFOHEADER*>(pHeader), formatSize));
    Check(AVIFileCreateStreamA(m_pFile, &m_pText, &text));
    Check(AVIStreamSetFormat(m_pText, 0, &textFormat, sizeof textFormat));
}

BOOL AAviCvrtInst::WriteFrame(const BITMAPINFOHEADER* pHeader, const void* pBits, LONG* plWritten)
{
    if (plWritten) *plWritten = 0;
    if (!m_pFile) Create(pHeader);
    // A creation that stopped half way left no stream to write to.
    if (!m_pVideo || !m_pCompressed || !pHeader) return FALSE;
    const LONG position = AVIStreamStart(m_pVideo) + AVIStreamLength(m_pVideo);
    m_lLastFrame = position;
    m_hrLast = AVIStreamWrite(m_pCompressed, position, 1, const_cast<void*>(pBits), LONG(pHeader->biSizeImage), 0,
                              nullptr, plWritten);
    return m_hrLast == AVIERR_OK;
}

BOOL AAviCvrtInst::WriteText(const char* pszText, int nLength, LONG* plWritten)
{
    if (plWritten) *plWritten = 0;
    if (!m_pText || !pszText || nLength < 0 || nLength == INT32_MAX) return FALSE;
    m_hrLast = AVIStreamWrite(m_pText, m_lLastFrame, 1, const_cast<char*>(pszText), nLength + 1, AVIIF_KEYFRAME,
                              nullptr, plWritten);
    return m_hrLast == AVIERR_OK;
}

void AAviCvrtInst::CloseStreams()
{
    if (m_pVideo) AVIStreamRelease(m_pVideo);
    m_pVideo = nullptr;
    if (m_pCompressed) AVIStreamRelease(m_pCompressed);
    m_pCompressed = nullptr;
    if (m_pText) AVIStreamRelease(m_pText);
    m_pText = nullptr;
    if (m_pFile) AVIFileRelease(m_pFile);
    m_pFile = nullptr;
}

std::optional<vfw::Failure> AAviCvrtInst::TakeSyncFailure()
{
    return m_pFile ? vfw::AVIFileTakeSyncFailure(m_pFile) : std::nullopt;
}

BOOL AAviCvrtInst::WhenDurable(vfw::DurableDone done)
{
    return m_pFile && vfw::AVIFileWhenDurable(m_pFile, std::move(done)) == AVIERR_OK;
}
