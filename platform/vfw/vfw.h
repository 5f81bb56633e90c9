// The AVI file library: files and streams behind reference-counted handles, compressing streams
// over the installed compressors. Handles are numbers, never addresses: a released or made-up
// handle is refused with AVIERR_BADHANDLE instead of being followed.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/vfw/avi_types.h"

struct AviFileHandle;
struct AviStreamHandle;
using PAVIFILE = AviFileHandle*;
using PAVISTREAM = AviStreamHandle*;

// Bracket all use of the library; counted, so nested pairs are fine. AVIFileExit returns once
// every file released before it has been made durable and closed.
void AVIFileInit();
void AVIFileExit();

// Creates the file (OF_CREATE with OF_WRITE or OF_READWRITE), replacing an existing one. The file
// is held for writing with other writers denied until its last reference is gone.
HRESULT AVIFileOpenA(PAVIFILE* ppfile, LPCSTR szFile, UINT uMode, LPCLSID lpHandler);
ULONG AVIFileAddRef(PAVIFILE pfile);
// The file is finished (headers and indexes) once no reference to it or to one of its streams
// is left; other writers are let in then, and the file is made durable and closed beside the
// caller (AVIFileWhenDurable tells when).
ULONG AVIFileRelease(PAVIFILE pfile);

HRESULT AVIFileCreateStreamA(PAVIFILE pfile, PAVISTREAM* ppavi, AVISTREAMINFOA* psi);
HRESULT AVIMakeCompressedStream(PAVISTREAM* ppsCompressed, PAVISTREAM psSource, AVICOMPRESSOPTIONS* lpOptions,
                                CLSID* pclsidHandler);

HRESULT AVIStreamSetFormat(PAVISTREAM pavi, LONG lPos, LPVOID lpFormat, LONG cbFormat);
HRESULT AVIStreamInfoA(PAVISTREAM pavi, AVISTREAMINFOA* psi, LONG lSize);
// First position and number of samples of the stream; -1 for a handle that is not a live stream.
LONG AVIStreamStart(PAVISTREAM pavi);
LONG AVIStreamLength(PAVISTREAM pavi);
// Stores lSamples (1) samples at lStart. Every byte has been handed to the system before it
// returns, so a writer killed afterwards loses none of it.
HRESULT AVIStreamWrite(PAVISTREAM pavi, LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags,
                       LONG* plSampWritten, LONG* plBytesWritten);
ULONG AVIStreamAddRef(PAVISTREAM pavi);
ULONG AVIStreamRelease(PAVISTREAM pavi);

namespace vfw {

// Why the last failing call of this thread failed, beyond its result code.
struct Failure {
    std::string operation;  // e.g. "open", "write"
    std::string path;
    int error = 0;  // errno, 0 when the cause is not the system's
    std::string detail;
};
Failure LastFailure();

// Of this system: a recording is made durable beside its writer (at least every 2 seconds of it,
// on the clock and in its own time, and when it is finished), so AVIStreamWrite does not wait for
// the disk unless its syncs fall behind that promise.
//
// The failure of a sync of the file that nobody was told of yet; each is given once.
std::optional<Failure> AVIFileTakeSyncFailure(PAVIFILE pfile);
// What a finished file's last sync gave: nothing, or a failure (of that sync, or an earlier one
// nobody was told of).
using DurableDone = std::function<void(std::optional<Failure>)>;
// `done` is called, on a thread of the library's, once the file has been finished after its last
// reference went, made durable and closed. AVIERR_BADHANDLE for a handle that is not a live file.
HRESULT AVIFileWhenDurable(PAVIFILE pfile, DurableDone done);

}  // namespace vfw
