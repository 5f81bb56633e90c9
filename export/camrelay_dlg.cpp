#include "export/camrelay_dlg.h"

#include <filesystem>
#include <utility>

#include "export/camrelay_resources.h"
#include "framework/message_map.h"

namespace {

// The value fields are refreshed at most four times a second, however fast frames arrive.
constexpr UINT_PTR kValueFieldsTimer = 1;
constexpr UINT kValueFieldsPeriodMs = 250;

CString FreeMegabytesText(const camrelay::FreeSpaceSource& source)
{
    uint64_t freeBytes = 0;
    if (!source || !source(&freeBytes)) return {};
    return std::to_string(freeBytes >> 20) + " MB";
}

}  // namespace

BEGIN_MESSAGE_MAP(CCamrelayDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_MESSAGE(WM_CAM_OPEN, OnCamOpen)
    ON_MESSAGE(WM_CAM_CLOSE, OnCamClose)
    ON_MESSAGE(WM_CAM_WRITE, OnCamWrite)
    ON_WM_CLOSE()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CCamrelayDlg::CCamrelayDlg() : CDialog(IDD_CAMRELAY_DIALOG, nullptr), m_pCameras{}
{
    camrelay::RegisterCamrelayResources();
    m_hIcon = fw::LoadIconResource(IDR_MAINFRAME);
    AVIFileInit();
}

CCamrelayDlg::~CCamrelayDlg()
{
    // Normally done when the window ended; here for a window that went another way (the
    // program asked to quit), so that no AVI file is left unfinished.
    FinishService();
}

void CCamrelayDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CCamrelayDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    for (AAviCvrtInst*& camera : m_pCameras) camera = nullptr;
    SetTimer(kValueFieldsTimer, kValueFieldsPeriodMs);  // the fields stay as the template has them until then
    return TRUE;  // the focus goes to the first control
}

void CCamrelayDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rect.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CCamrelayDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CCamrelayDlg::OnOK()
{
    FinishService();
    CDialog::OnOK();
}

void CCamrelayDlg::OnCancel()
{
    // Esc ends the service as a close request does, finishing every open file.
    FinishService();
    CDialog::OnCancel();
}

void CCamrelayDlg::OnClose()
{
    FinishService();
    Default();  // the dialog's own handling: IDCANCEL, which finds the service finished
}

bool CCamrelayDlg::Serves(WPARAM wParam) const
{
    // Once finished the AVI library has ended: a camera opened then would never be finished.
    return !m_bServiceFinished && camrelay::IsCameraIndex(wParam);
}

void CCamrelayDlg::ReleaseCamera(int nCamera, std::shared_ptr<win32::DeferredReply> reply)
{
    AAviCvrtInst* camera = std::exchange(m_pCameras[nCamera], nullptr);
    if (!camera) return;
    const std::optional<vfw::Failure> unreported = camera->TakeSyncFailure();
    // On the library's thread; touches nothing of the window, which may be gone by then.
    auto done = [reply, reports = m_syncReports, unreported](std::optional<vfw::Failure> last) {
        std::optional<vfw::Failure> failure = last ? std::move(last) : unreported;
        if (reply) {
            std::function<void()> show;
            if (failure) show = [f = *failure] { camrelay::ShowSyncFailure(f); };
            reply->Complete(0, std::move(show));
        } else if (failure) {
            reports->Add(std::move(*failure));
        }
    };
    if (!camera->WhenDurable(done)) done(std::nullopt);
    camera->Release();
}

void CCamrelayDlg::FinishService()
{
    if (m_bServiceFinished) return;
    m_bServiceFinished = true;
    for (int nCamera = 0; nCamera < camrelay::kCameraSlots; ++nCamera) ReleaseCamera(nCamera);
    AVIFileExit();
    m_syncReports->ShowWaiting();
}

void CCamrelayDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kValueFieldsTimer) return;
    RefreshValueFields();
    m_syncReports->ShowWaiting();
}

int CCamrelayDlg::OpenCameras() const
{
    int nOpen = 0;
    for (const AAviCvrtInst* camera : m_pCameras)
        if (camera) ++nOpen;
    return nOpen;
}

void CCamrelayDlg::RefreshValueFields()
{
    const std::array<int, 4> ids = {IDC_DESTINATION, IDC_REMAINING, IDC_CAMERAS, IDC_FRAMES};
    const std::array<CString, 4> values = {m_strDestination, FreeMegabytesText(m_freeSpaceOfDriveC),
                                           std::to_string(OpenCameras()), std::to_string(m_nFramesStored)};
    for (size_t i = 0; i < ids.size(); ++i) {
        if (values[i] == m_shownValues[i] || !GetDlgItem(ids[i])) continue;
        SetDlgItemText(ids[i], values[i].c_str());
        m_shownValues[i] = values[i];
    }
}

void CCamrelayDlg::NoteRecordingOpened(const CString& strAviPath)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(strAviPath, error);
    m_strDestination = (error ? std::filesystem::path(strAviPath) : full).lexically_normal().parent_path().string();
}
