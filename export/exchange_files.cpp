#include "export/exchange_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "framework/file.h"
#include "platform/win32/little_endian.h"
#include "platform/win32/own_file.h"

namespace camrelay {
namespace {

// Opens an exchange file for one request. False when it is open but someone other than this
// user could have changed it since the controller closed it (it belongs to another user, or its
// group or others may write it): it is closed again, and nothing is read from it or written
// into it. A file that cannot be opened is left for its first operation to raise.
bool OpenExchange(CFile& file, const CString& fileName, UINT flags)
{
    if (!file.Open(fileName.c_str(), flags | CFile::osNoFollow)) return true;
    struct stat st;
    if (::fstat(file.Descriptor(), &st) == 0 && win32::WritableByUserAlone(st)) return true;
    file.Abort();
    return false;
}

// What the file holds after its first `header` bytes.
uint64_t BytesAfter(const CFile& file, UINT header)
{
    const uint64_t length = file.GetLength();
    return length > header ? length - header : 0;
}

// Whether S image bytes may be read into `bits`: at once when its room holds them, as nothing
// is allocated then and a short read tells that the file holds fewer; else only when the file
// holds them, before any room is allocated.
bool FitsRoomOrFile(const CFile& file, uint64_t size, const std::vector<BYTE>& bits)
{
    return size <= bits.capacity() || size <= BytesAfter(file, kFrameHeaderBytes);
}

}  // namespace

std::optional<CString> ReadOpenRequest(const CString& fileName)
{
    CFile file;
    if (!OpenExchange(file, fileName, CFile::modeRead)) return std::nullopt;  // else GetLength raises when it failed
    char path[kOpenRequestMaxPath + 1] = {};
    const UINT count = UINT(std::min<uint64_t>(file.GetLength(), kOpenRequestMaxPath));
    ReadUpTo(file, path, count);
    file.Close();
    return CString(path);  // up to the first zero byte
}

BITMAPINFOHEADER ParseBitmapInfoHeader(const BYTE* p)
{
    BITMAPINFOHEADER h{};
    h.biSize = win32::GetLE32(p + 0);
    h.biWidth = LONG(win32::GetLE32(p + 4));
    h.biHeight = LONG(win32::GetLE32(p + 8));
    h.biPlanes = win32::GetLE16(p + 12);
    h.biBitCount = win32::GetLE16(p + 14);
    h.biCompression = win32::GetLE32(p + 16);
    h.biSizeImage = win32::GetLE32(p + 20);
    h.biXPelsPerMeter = LONG(win32::GetLE32(p + 24));
    h.biYPelsPerMeter = LONG(win32::GetLE32(p + 28));
    h.biClrUsed = win32::GetLE32(p + 32);
    h.biClrImportant = win32::GetLE32(p + 36);
    return h;
}

int64_t FrameImageSize(const BITMAPINFOHEADER& h)
{
    if (h.biSizeImage != 0) return int32_t(h.biSizeImage);  // negative above INT32_MAX
    // Computed in 64 bits; a step that leaves the signed 32-bit range has no meaning in the
    // request's own terms, so it makes the request malformed.
    auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    const int64_t rowBits = int64_t(h.biBitCount) * h.biWidth + 31;
    if (!fits(rowBits)) return -1;
    const int64_t size = (rowBits / 32) * 4 * h.biHeight;
    return fits(size) ? size : -1;
}

FrameRequest ReadFrameRequest(const CString& fileName, std::vector<BYTE>& bits)
{
    CFile file;
    FrameRequest request;
    request.userAlone = OpenExchange(file, fileName, CFile::modeRead);  // else the first read raises when it failed
    if (!request.userAlone) return request;
    BYTE raw[kFrameHeaderBytes] = {};
    if (ReadUpTo(file, raw, kFrameHeaderBytes) == kFrameHeaderBytes) {
        request.header = ParseBitmapInfoHeader(raw);
        const int64_t size = FrameImageSize(request.header);
        if (size >= 0 && size <= kMaxFrameImageBytes && FitsRoomOrFile(file, uint64_t(size), bits)) {
            request.header.biSizeImage = DWORD(size);
            bits.resize(size_t(size));
            request.complete = ReadUpTo(file, bits.data(), UINT(size)) == UINT(size);
        }
    }
    file.Close();
    return request;
}

TextRequest ReadTextRequest(const CString& fileName)
{
    CFile file;
    TextRequest request;
    request.userAlone = OpenExchange(file, fileName, CFile::modeRead);  // else the first read raises when it failed
    if (!request.userAlone) return request;
    BYTE raw[kTextHeaderBytes] = {};
    if (ReadUpTo(file, raw, kTextHeaderBytes) == kTextHeaderBytes) {
        const int32_t length = int32_t(win32::GetLE32(raw));
        if (length >= 0 && length <= int32_t(kMaxTextBytes) && uint64_t(length) <= BytesAfter(file, kTextHeaderBytes)) {
            request.nLength = length;
            request.text.assign(size_t(length) + 1, '\0');
            request.complete = ReadUpTo(file, request.text.data(), UINT(length)) == UINT(length);
        }
    }
    file.Close();
    return request;
}

// The file ends up holding the 4 result bytes only, as when it is emptied and written. It is
// cut to them after the write rather than emptied first: a file emptied to 0 bytes and written
// again makes the file system write it out at once on close, which cost a tenth of the
// service's time per frame.
bool WriteResult(const CString& fileName, LONG lWritten)
{
    CFile file;
    if (!OpenExchange(file, fileName, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite)) return false;  // else Write raises
    BYTE raw[kResultBytes];
    win32::PutLE32(raw, uint32_t(lWritten));
    file.Write(raw, kResultBytes);
    file.SetLength(kResultBytes);
    file.Close();
    return true;
}

}  // namespace camrelay
