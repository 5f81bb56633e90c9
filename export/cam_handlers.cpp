// The export window's camera handlers: open, write and close requests served from the
// cameras' exchange files, and the disk guard after every write request. They catch nothing:
// an exception ends the handling of its message, and the window procedure reports it.
#include "export/camrelay_dlg.h"
#include "export/exchange_files.h"
#include "export/sync_reports.h"

namespace {

// Serves one write request from the exchange file; returns the bytes the library reports as
// written (0 when nothing was, or the request was malformed or of an unknown kind).
LONG WriteRequest(AAviCvrtInst& camera, camrelay::ExchangeFile& exchange, LPARAM lKind, std::vector<BYTE>& frameBits)
{
    LONG lWritten = 0;
    if (lKind == CAM_WRITE_FRAME) {
        const camrelay::FrameRequest frame = exchange.ReadFrameRequest(frameBits);
        if (frame.complete) camera.WriteFrame(&frame.header, frameBits.data(), &lWritten);
        // Room for the camera's own frames is kept; room for a larger one goes back at once.
        if (frameBits.capacity() > camrelay::DefaultFrameFormat().biSizeImage) std::vector<BYTE>().swap(frameBits);
    } else if (lKind == CAM_WRITE_TEXT) {
        camrelay::TextRequest text = exchange.ReadTextRequest();
        if (text.complete) camera.WriteText(text.text.data(), text.nLength, &lWritten);
    }
    // The writer's Boolean is not used: the bytes written tell.
    return lWritten;
}

}  // namespace

LRESULT CCamrelayDlg::OnCamOpen(WPARAM wParam, LPARAM)
{
    if (!Serves(wParam)) return 0;
    const int nCamera = int(wParam);
    if (m_pCameras[nCamera]) return 0;  // in use: its AVI file goes on, the request is not read
    const std::optional<CString> request = camrelay::ReadOpenRequest(camrelay::ExchangeFileName(nCamera));
    if (!request) return 0;  // another user's exchange file: the slot stays empty
    const CString& strPath = *request;
    const BITMAPINFOHEADER format = camrelay::DefaultFrameFormat();
    // The slot is filled before Create: a writer whose creation fails stays there, and each
    // later frame request tries the creation again.
    m_pCameras[nCamera] = new AAviCvrtInst(nCamera, strPath);
    m_pCameras[nCamera]->AddRef();
    m_pCameras[nCamera]->Create(&format);
    NoteRecordingOpened(strPath);
    return 0;
}

LRESULT CCamrelayDlg::OnCamWrite(WPARAM wParam, LPARAM lParam)
{
    if (!Serves(wParam)) return 0;
    const int nCamera = int(wParam);
    camrelay::ExchangeFile exchange;
    // A closed camera leaves the exchange file as the controller wrote it, and so does a camera
    // whose exchange file is not this user's alone.
    if (m_pCameras[nCamera] && exchange.Open(camrelay::ExchangeFileName(nCamera))) {
        // A sync of the camera's file failed since its last request: this one stores nothing and
        // reports the failure, so the controller learns of it and the operator sees it.
        if (std::optional<vfw::Failure> failure = m_pCameras[nCamera]->TakeSyncFailure()) {
            exchange.WriteResult(0);
            camrelay::ThrowSyncFailure(*failure);
        }
        const LONG lWritten = WriteRequest(*m_pCameras[nCamera], exchange, lParam, m_frameBits);
        exchange.WriteResult(lWritten);
        if (lParam == CAM_WRITE_FRAME && lWritten > 0) ++m_nFramesStored;
    }
    GuardDriveC(nCamera);
    return 0;
}

LRESULT CCamrelayDlg::OnCamClose(WPARAM wParam, LPARAM)
{
    if (!camrelay::IsCameraIndex(wParam) || !m_pCameras[wParam]) return 0;
    // A controller that sent the request hears back once the file is durable; the other
    // cameras are served meanwhile.
    ReleaseCamera(int(wParam), win32::DeferReply());
    return 0;
}

void CCamrelayDlg::GuardDriveC(int nCamera)
{
    // The sample of this message is already in the file and its result in the exchange file,
    // whose sender is not kept waiting for the closed file to become durable.
    if (camrelay::DriveRunsLow(m_freeSpaceOfDriveC)) ReleaseCamera(nCamera);
}
