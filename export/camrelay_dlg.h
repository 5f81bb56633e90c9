// The export window: a small dialog that the controlling application sends its camera
// messages to. It owns the table of the 32 camera writers, brackets all use of the AVI library
// between its construction and its end, and ends the service, after finishing every open AVI
// file, on "ABORT" (or Enter), Esc, or a close request (WM_CLOSE, also from SIGTERM, SIGINT
// and SIGHUP). Its value fields show the operator the recording, refreshed four times a second.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "export/avi_cvrt_inst.h"
#include "export/cam_protocol.h"
#include "export/disk_guard.h"
#include "export/sync_reports.h"
#include "framework/dialog.h"
#include "platform/win32/window_transport.h"

class CCamrelayDlg : public CDialog {
public:
    CCamrelayDlg();
    ~CCamrelayDlg() override;

    // Slot i belongs to camera i; null: closed; each writer in it holds one reference.
    AAviCvrtInst* m_pCameras[camrelay::kCameraSlots];
    HICON m_hIcon;

    // Where the disk guard measures the free space of drive C.
    camrelay::FreeSpaceSource m_freeSpaceOfDriveC = camrelay::FreeSpaceOnDriveC;
    // The image bytes of frame requests, kept between requests (no allocation per frame).
    std::vector<BYTE> m_frameBits;

    // What the value fields show: the folder of the recording opened last and the frames
    // stored since the start.
    CString m_strDestination;
    uint64_t m_nFramesStored = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    LRESULT OnCamOpen(WPARAM wParam, LPARAM lParam);
    LRESULT OnCamClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnCamWrite(WPARAM wParam, LPARAM lParam);
    void OnClose();
    void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    // A camera message is served while the service runs and names a slot of the table.
    bool Serves(WPARAM wParam) const;
    // Finishes the camera's file; it is made durable beside the service, and `reply` (a close
    // request's, taken) goes out once it is. A failed sync is reported before that reply, or,
    // when nobody waits, from the timer.
    void ReleaseCamera(int nCamera, std::shared_ptr<win32::DeferredReply> reply = nullptr);
    // Closes the camera when drive C runs low.
    void GuardDriveC(int nCamera);
    void NoteRecordingOpened(const CString& strAviPath);
    // Every camera released in slot order, then the AVI library ended (once every file is
    // durable); once only, however many of the ways of ending run.
    void FinishService();
    // Writes the value fields whose text changed, so an unchanged field is never repainted.
    void RefreshValueFields();
    int OpenCameras() const;

    bool m_bServiceFinished = false;
    std::shared_ptr<camrelay::SyncReports> m_syncReports = std::make_shared<camrelay::SyncReports>();
    std::array<CString, 4> m_shownValues;  // Destination, Remaining, Cameras, Frames
};
