// The library's calls: each checks its handles and parameters, then works on the objects
// behind them under one lock.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/vfw/failure.h"
#include "platform/vfw/file_syncer.h"
#include "platform/vfw/objects.h"
#include "platform/vfw/vfw.h"

using namespace vfw;

namespace {

// Held through the whole body of each call, except that AVIFileExit lets go of it before it waits.
// It is not recursive, so code that runs under it must not call back into these functions.
std::mutex g_lock;
int g_initCount = 0;

// Looks a handle up by its number and does not dereference it. An object of another type comes out
// null through the dynamic_cast, so one null test also catches the wrong kind of handle, such as a
// stream passed as a file.
template <class T>
T* Live(const void* handle)
{
    return dynamic_cast<T*>(FindObject(reinterpret_cast<uintptr_t>(handle)));
}

// The reverse of Live: the object's number dressed as a pointer. The pointer type only keeps files
// and streams apart at compile time.
template <class H>
H* HandleOf(const Object* o)
{
    return reinterpret_cast<H*>(o->Handle());
}

// Records the reason before handing back the code, so that a call can refuse in one return
// statement.
HRESULT Refuse(HRESULT hr, const char* operation, const char* why)
{
    SetFailure(operation, "", 0, why);
    return hr;
}

}  // namespace

void AVIFileInit()
{
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_initCount;
}

void AVIFileExit()
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // An exit without a matching init leaves the count at zero.
        if (g_initCount > 0) --g_initCount;
    }
    // Waits outside the lock, so other calls can go on meanwhile. It waits on every exit, whatever
    // the count says.
    WaitForFinishingFiles();
}

HRESULT AVIFileOpenA(PAVIFILE* ppfile, LPCSTR szFile, UINT uMode, LPCLSID lpHandler)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!ppfile) return Refuse(AVIERR_BADPARAM, "open", "no handle out");
    *ppfile = nullptr;
    if (!szFile) return Refuse(AVIERR_BADPARAM, "open", "no path");
    // Needs the create bit and at least one of the two write bits: 0x1001 passes, while 0x1000 and
    // 0x0001 are refused. The sharing bits are not looked at.
    if (!(uMode & OF_CREATE) || !(uMode & (OF_WRITE | OF_READWRITE)))
        return Refuse(AVIERR_UNSUPPORTED, "open", "files are only created for writing");
    if (lpHandler) return Refuse(AVIERR_UNSUPPORTED, "open", "no handler classes");
    HRESULT hr = AVIERR_OK;
    std::unique_ptr<AviWriter> writer = AviWriter::Create(szFile, hr);
    // Create has set hr on each path that returns null.
    if (!writer) return hr;
    *ppfile = HandleOf<AviFileHandle>(new FileObject(std::move(writer)));
    return AVIERR_OK;
}

ULONG AVIFileAddRef(PAVIFILE pfile)
{
    std::lock_guard<std::mutex> lock(g_lock);
    FileObject* file = Live<FileObject>(pfile);
    return file ? file->AddRef() : 0;
}

ULONG AVIFileRelease(PAVIFILE pfile)
{
    std::lock_guard<std::mutex> lock(g_lock);
    FileObject* file = Live<FileObject>(pfile);
    return file ? file->Release() : 0;
}

HRESULT AVIFileCreateStreamA(PAVIFILE pfile, PAVISTREAM* ppavi, AVISTREAMINFOA* psi)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!ppavi) return Refuse(AVIERR_BADPARAM, "create stream", "no handle out");
    *ppavi = nullptr;
    FileObject* file = Live<FileObject>(pfile);
    if (!file) return Refuse(AVIERR_BADHANDLE, "create stream", "not an open file");
    if (!psi) return Refuse(AVIERR_BADPARAM, "create stream", "no stream description");
    int index = 0;
    // AddStream refuses once the file has samples, so all streams must be created before the first
    // write to any of them. The index it gives is how the new stream names its place in the
    // writer.
    const HRESULT hr = file->Writer().AddStream(*psi, index);
    if (hr != AVIERR_OK) return hr;
    *ppavi = HandleOf<AviStreamHandle>(new FileStream(file, index));
    return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* ppsCompressed, PAVISTREAM psSource, AVICOMPRESSOPTIONS* lpOptions,
                                CLSID* pclsidHandler)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!ppsCompressed) return Refuse(AVIERR_BADPARAM, "compress", "no handle out");
    *ppsCompressed = nullptr;
    FileStream* source = Live<FileStream>(psSource);
    if (!source) {
        // The second lookup only picks the error: a stream that is not a file's own gets
        // AVIERR_UNSUPPORTED, anything else AVIERR_BADHANDLE.
        const bool compressing = Live<StreamObject>(psSource) != nullptr;
        return compressing ? Refuse(AVIERR_UNSUPPORTED, "compress", "source already compresses")
                           : Refuse(AVIERR_BADHANDLE, "compress", "not a stream");
    }
    if (!lpOptions) return Refuse(AVIERR_BADPARAM, "compress", "no options");
    if (pclsidHandler) return Refuse(AVIERR_UNSUPPORTED, "compress", "no handler classes");
    const AVISTREAMINFOA& info = source->Info();
    // A type of 0 in the options counts as video.
    if (info.fccType != streamtypeVIDEO || (lpOptions->fccType != 0 && lpOptions->fccType != streamtypeVIDEO))
        return Refuse(AVIERR_UNSUPPORTED, "compress", "only video is compressed");
    CompressorSettings settings;
    // The interval counts only with its flag: a dwKeyFrameEvery of 30 without
    // AVICOMPRESSF_KEYFRAMES reaches the compressor as 0.
    settings.keyFrameEvery = (lpOptions->dwFlags & AVICOMPRESSF_KEYFRAMES) ? lpOptions->dwKeyFrameEvery : 0;
    settings.quality = lpOptions->dwQuality;
    settings.rate = info.dwRate;
    settings.scale = info.dwScale;
    std::unique_ptr<Compressor> compressor = OpenCompressor(lpOptions->fccHandler, settings);
    // Tested before the new stream is made, so a missing compressor leaves the out handle null.
    if (!compressor) return Refuse(AVIERR_NOCOMPRESSOR, "compress", "compressor not installed");
    auto* stream = new CompressedStream(source, std::move(compressor), lpOptions->fccHandler, lpOptions->dwQuality);
    *ppsCompressed = HandleOf<AviStreamHandle>(stream);
    return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM pavi, LONG lPos, LPVOID lpFormat, LONG cbFormat)
{
    std::lock_guard<std::mutex> lock(g_lock);
    StreamObject* stream = Live<StreamObject>(pavi);
    if (!stream) return Refuse(AVIERR_BADHANDLE, "set format", "not a stream");
    if (!lpFormat) return Refuse(AVIERR_BADPARAM, "set format", "no format");
    // Keeps a negative size from turning into a huge size_t in the call below.
    if (cbFormat <= 0) return Refuse(AVIERR_BADSIZE, "set format", "no format bytes");
    return stream->SetFormat(lPos, static_cast<const uint8_t*>(lpFormat), size_t(cbFormat));
}

HRESULT AVIStreamInfoA(PAVISTREAM pavi, AVISTREAMINFOA* psi, LONG lSize)
{
    std::lock_guard<std::mutex> lock(g_lock);
    StreamObject* stream = Live<StreamObject>(pavi);
    if (!stream) return Refuse(AVIERR_BADHANDLE, "stream info", "not a stream");
    if (!psi) return Refuse(AVIERR_BADPARAM, "stream info", "no buffer");
    if (lSize < 0) return Refuse(AVIERR_BADSIZE, "stream info", "negative size");
    // Copies no more than the caller has room for: an lSize of 8 yields just fccType and
    // fccHandler, 0 copies nothing and still succeeds, and bytes beyond the structure stay as they
    // were.
    std::memcpy(psi, &stream->Info(), std::min(size_t(lSize), sizeof(AVISTREAMINFOA)));
    return AVIERR_OK;
}

LONG AVIStreamStart(PAVISTREAM pavi)
{
    std::lock_guard<std::mutex> lock(g_lock);
    StreamObject* stream = Live<StreamObject>(pavi);
    // With a bad handle the result is -1 and no failure is recorded.
    return stream ? stream->Start() : -1;
}

LONG AVIStreamLength(PAVISTREAM pavi)
{
    std::lock_guard<std::mutex> lock(g_lock);
    StreamObject* stream = Live<StreamObject>(pavi);
    return stream ? stream->Length() : -1;
}

HRESULT AVIStreamWrite(PAVISTREAM pavi, LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags,
                       LONG* plSampWritten, LONG* plBytesWritten)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Cleared before the handle is checked, so that a failed call reports nothing written. Either
    // pointer may be null.
    if (plSampWritten) *plSampWritten = 0;
    if (plBytesWritten) *plBytesWritten = 0;
    StreamObject* stream = Live<StreamObject>(pavi);
    if (!stream) return Refuse(AVIERR_BADHANDLE, "write", "not a stream");
    LONG bytes = 0;
    const HRESULT hr = stream->Write(lStart, lSamples, static_cast<const uint8_t*>(lpBuffer), cbBuffer, dwFlags, bytes);
    if (hr != AVIERR_OK) return hr;
    // Set only on success, when the samples count as written in full.
    if (plSampWritten) *plSampWritten = lSamples;
    if (plBytesWritten) *plBytesWritten = bytes;
    return AVIERR_OK;
}

ULONG AVIStreamAddRef(PAVISTREAM pavi)
{
    std::lock_guard<std::mutex> lock(g_lock);
    StreamObject* stream = Live<StreamObject>(pavi);
    return stream ? stream->AddRef() : 0;
}

ULONG AVIStreamRelease(PAVISTREAM pavi)
{
    std::lock_guard<std::mutex> lock(g_lock);
    StreamObject* stream = Live<StreamObject>(pavi);
    return stream ? stream->Release() : 0;
}

std::optional<Failure> vfw::AVIFileTakeSyncFailure(PAVIFILE pfile)
{
    std::lock_guard<std::mutex> lock(g_lock);
    FileObject* file = Live<FileObject>(pfile);
    // No failure and a bad handle look the same to the caller: both give nullopt.
    return file ? file->Writer().TakeSyncFailure() : std::nullopt;
}

HRESULT vfw::AVIFileWhenDurable(PAVIFILE pfile, DurableDone done)
{
    std::lock_guard<std::mutex> lock(g_lock);
    FileObject* file = Live<FileObject>(pfile);
    // Refused here, the callback is not passed on, so the caller must go by the result.
    if (!file) return Refuse(AVIERR_BADHANDLE, "when durable", "not an open file");
    file->Writer().WhenDurable(std::move(done));
    return AVIERR_OK;
}
