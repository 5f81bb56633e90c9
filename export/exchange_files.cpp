#include "export/exchange_files.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/win32/io_pieces.h"
#include "platform/win32/little_endian.h"
#include "platform/win32/own_file.h"
#include "platform/win32/retry.h"

namespace camrelay {
namespace {

// Reads into the pieces in turn until they are full or the file ends; the bytes read.
size_t ReadInto(CFile& file, iovec* pieces, int count)
{
    size_t done = 0;
    win32::SkipDone(pieces, count, 0);
    while (count > 0) {
        const ssize_t n = win32::RetryOnInterrupt([&] { return ::readv(file.Descriptor(), pieces, count); });
        if (n < 0) CFileException::ThrowOsError(errno, file.GetFilePath());
        if (n == 0) break;
        done += size_t(n);
        win32::SkipDone(pieces, count, size_t(n));
    }
    return done;
}

// Whether only this user can have written the open file (its descriptor's own status).
bool UserAlone(const CFile& file)
{
    struct stat st;
    return ::fstat(file.Descriptor(), &st) == 0 && win32::WritableByUserAlone(st);
}

}  // namespace

std::optional<CString> ReadOpenRequest(const CString& fileName)
{
    CFile file;
    // Not tested: GetLength raises when it failed.
    if (file.Open(fileName.c_str(), CFile::modeRead | CFile::osNoFollow) && !UserAlone(file)) {
        file.Abort();
        return std::nullopt;
    }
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

bool ExchangeFile::Open(const CString& fileName)
{
    CFileException error;
    // The descriptor's own status, so that what is read is judged by the file opened.
    if (m_file.Open(fileName.c_str(), CFile::modeReadWrite | CFile::osNoFollow, &error) &&
        ::fstat(m_file.Descriptor(), &m_status) == 0) {
        if (win32::WritableByUserAlone(m_status)) return true;
        m_file.Abort();
        return false;
    }
    m_file.Abort();
    // Whether the file is there is asked by its name, which a link or a pipe also answers.
    struct stat named {};
    if (::stat(fileName.c_str(), &named) != 0) return false;
    CFileException::Throw(CFileException::fileNotFound, error.m_lOsError, {});
}

uint64_t ExchangeFile::BytesAfter(UINT header) const
{
    const uint64_t length = uint64_t(m_status.st_size);
    return length > header ? length - header : 0;
}

FrameRequest ExchangeFile::ReadFrameRequest(std::vector<BYTE>& bits)
{
    FrameRequest request;
    BYTE raw[kFrameHeaderBytes] = {};
    // Into the room kept from earlier frames along with the header: a frame that fits it takes
    // one read, and a short one tells that the file holds fewer bytes than claimed.
    bits.resize(bits.capacity());
    iovec pieces[2] = {{raw, kFrameHeaderBytes}, {bits.data(), bits.size()}};
    const size_t got = ReadInto(m_file, pieces, bits.empty() ? 1 : 2);
    if (got < kFrameHeaderBytes) return request;
    request.header = ParseBitmapInfoHeader(raw);
    const int64_t size = FrameImageSize(request.header);
    if (size < 0 || size > kMaxFrameImageBytes) return request;
    const size_t inRoom = got - kFrameHeaderBytes;
    request.header.biSizeImage = DWORD(size);
    if (uint64_t(size) <= bits.size()) {
        request.complete = inRoom >= uint64_t(size);
        bits.resize(size_t(size));
        return request;
    }
    // More than the room: allocated only when the file holds it.
    if (uint64_t(size) > BytesAfter(kFrameHeaderBytes)) return request;
    bits.resize(size_t(size));
    const UINT rest = UINT(uint64_t(size) - inRoom);
    request.complete = ReadUpTo(m_file, bits.data() + inRoom, rest) == rest;
    return request;
}

TextRequest ExchangeFile::ReadTextRequest()
{
    TextRequest request;
    BYTE raw[kTextHeaderBytes] = {};
    if (ReadUpTo(m_file, raw, kTextHeaderBytes) == kTextHeaderBytes) {
        const int32_t length = int32_t(win32::GetLE32(raw));
        if (length >= 0 && length <= int32_t(kMaxTextBytes) && uint64_t(length) <= BytesAfter(kTextHeaderBytes)) {
            request.nLength = length;
            request.text.assign(size_t(length) + 1, '\0');
            request.complete = ReadUpTo(m_file, request.text.data(), UINT(length)) == UINT(length);
        }
    }
    return request;
}

// The file ends up holding the 4 result bytes only, as when it is emptied and written. It is
// cut to them after the write rather than emptied first: a file emptied to 0 bytes and written
// again makes the file system write it out at once on close, which cost a tenth of the
// service's time per frame.
void ExchangeFile::WriteResult(LONG lWritten)
{
    BYTE raw[kResultBytes];
    win32::PutLE32(raw, uint32_t(lWritten));
    const ssize_t n = win32::RetryOnInterrupt([&] { return ::pwrite(m_file.Descriptor(), raw, kResultBytes, 0); });
    if (n != ssize_t(kResultBytes))
        CFileException::ThrowOsError(n < 0 ? errno : ENOSPC, m_file.GetFilePath());
    m_file.SetLength(kResultBytes);
    m_file.Close();
}

}  // namespace camrelay
