#include "export/camrelay_dlg.h"

#include <utility>

#include "export/camrelay_resources.h"
#include "framework/message_map.h"

BEGIN_MESSAGE_MAP(CCamrelayDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_MESSAGE(WM_CAM_OPEN, OnCamOpen)
    ON_MESSAGE(WM_CAM_CLOSE, OnCamClose)
    ON_MESSAGE(WM_CAM_WRITE, OnCamWrite)
    ON_WM_CLOSE()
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

void CCamrelayDlg::ReleaseCamera(int nCamera)
{
    if (AAviCvrtInst* camera = std::exchange(m_pCameras[nCamera], nullptr)) camera->Release();
}

void CCamrelayDlg::FinishService()
{
    if (m_bServiceFinished) return;
    m_bServiceFinished = true;
    for (int nCamera = 0; nCamera < camrelay::kCameraSlots; ++nCamera) ReleaseCamera(nCamera);
    AVIFileExit();
}
