// The writer of one camera's recording: a video stream compressed by "IV50" at 10 frames per
// second and a caption stream, in one AVI file that is finished when the last reference goes.
#pragma once

#include <optional>

#include "framework/object.h"
#include "framework/strings.h"
#include "platform/vfw/vfw.h"

class AAviCvrtInst : public CObject {
    DECLARE_DYNAMIC(AAviCvrtInst)
public:
    AAviCvrtInst(int nCamera, const CString& strAviPath);
    ~AAviCvrtInst() override;

    LONG AddRef();
    // At 0 the object destroys itself, which finishes its file.
    LONG Release();

    // Creates the file and its streams for frames of *pHeader (and its colour entries);
    // throws AAviException at the first step that fails.
    void Create(const BITMAPINFOHEADER* pHeader);
    // Stores one frame after the last one; creates the file first if it is not open.
    BOOL WriteFrame(const BITMAPINFOHEADER* pHeader, const void* pBits, LONG* plWritten);
    // Stores a caption (nLength bytes and its terminating zero) at the last frame's position.
    BOOL WriteText(const char* pszText, int nLength, LONG* plWritten);
    void CloseStreams();
    // Of this system: a sync of the file beside the service that failed since the last call.
    std::optional<vfw::Failure> TakeSyncFailure();
    // Of this system: `done` is called, on the AVI library's thread, once the file, finished when
    // this object goes, is durable and closed. FALSE when no file is open: nothing to wait for.
    BOOL WhenDurable(vfw::DurableDone done);

    int m_nCamera;
    CString m_strAviPath;
    PAVIFILE m_pFile;
    PAVISTREAM m_pVideo;
    PAVISTREAM m_pCompressed;
    PAVISTREAM m_pText;
    HRESULT m_hrLast;
    LONG m_lLastFrame;
    LONG m_nRefs;

private:
    void Check(HRESULT hr);  // stores hr; throws when it is a failure
};
