/*
 * Creates dialogs from templates, runs them modally or modelessly and moves data between controls
 * and members. Creation makes the window hidden, then its controls, then sends WM_INITDIALOG,
 * which by default fills the controls through UpdateData(FALSE). DoModal then loops until
 * EndDialog sets m_bEnded, and destroys the window itself. Enter, Esc and WM_CLOSE become
 * WM_COMMAND messages, so they reach the same OnOK and OnCancel handlers as the buttons.
 */
#include "framework/dialog.h"

#include <charconv>
#include <string>

#include "framework/controls.h"
#include "framework/exception.h"
#include "framework/message_box.h"
#include "framework/message_map.h"
#include "framework/message_queue.h"
#include "framework/string_table.h"
#include "framework/window_backend.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

// --- Data exchange

CWnd* CDataExchange::PrepareCtrl(int nIDC) const
{
    return m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
}

void CDataExchange::Fail() const
{
    // The exception unwinds DoDataExchange up to UpdateData, so fields after the failing one are
    // not exchanged, while those before it keep their new values.
    AfxThrowUserException();
}

namespace {

template <typename Number>
bool ParseNumber(const CString& text, Number& out)
{
    // Only spaces are trimmed, and the number must reach the end of what remains. " 42 " gives 42;
    // "42x" stops at the x and fails, as do blank text and a value too large for the type.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(' ');
    const char* end = text.data() + last + 1;
    auto [ptr, ec] = std::from_chars(text.data() + first, end, out);
    return ec == std::errc() && ptr == end;
}

template <typename Number>
void ExchangeNumber(CDataExchange* pDX, int nIDC, Number& value, UINT badNumberPrompt)
{
    CWnd* control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        control->SetWindowText(std::to_string(value));
        return;
    }
    CString text;
    control->GetWindowText(text);
    // Parsing into a local leaves the member unchanged when the text is bad.
    Number parsed{};
    if (!ParseNumber(text, parsed)) {
        AfxMessageBox(badNumberPrompt);
        pDX->Fail();
    }
    value = parsed;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    CWnd* control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeNumber(pDX, nIDC, value, AFX_IDP_PARSE_UINT);
}

// --- The dialog

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    const fw::DialogTemplate* dialog = fw::FindDialogTemplate(nIDTemplate);
    return dialog ? CreateIndirect(*dialog, pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(const fw::DialogTemplate& dialog, CWnd* pParentWnd)
{
    // Only the address is kept, so the template must live as long as GetTemplate is used.
    m_pTemplate = &dialog;
    m_baseUnits = fw::TemplateBaseUnits(dialog);
    if ((dialog.style & DS_SETFONT) && !dialog.fontName.empty())
        SetFontSpec(fw::FontSpec{dialog.fontName, dialog.pointSize});
    const RECT px = fw::DialogUnitsToPixels(dialog.x, dialog.y, dialog.cx, dialog.cy, m_baseUnits);
    // Shown once it is initialised.
    if (!CreateEx(dialog.exStyle, fw::kDialogClass, dialog.caption.c_str(), dialog.style & ~WS_VISIBLE, px.left,
                  px.top, px.right - px.left, px.bottom - px.top, pParentWnd, 0))
        return FALSE;
    if (!fw::CreateTemplateControls(*this, dialog, m_baseUnits)) {
        DestroyWindow();
        return FALSE;
    }
    // The controls must exist by now, since the default OnInitDialog fills them. A zero result
    // means the handler has placed the focus itself, so it is not moved below.
    const LRESULT focusFirst = SendMessage(WM_INITDIALOG, 0, 0);
    if (!m_hWnd) return FALSE;  // ended itself while it was initialised
    if (focusFirst) FocusFirstTabStop();
    if (dialog.style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    // A dialog that already has a window cannot be run again; its earlier result and flags stay as
    // they were.
    if (m_hWnd) return -1;
    m_nModalResult = -1;
    m_bEnded = false;
    const fw::DialogTemplate* dialog = fw::FindDialogTemplate(m_nIDTemplate);
    // Creation also fails when the window is destroyed during WM_INITDIALOG. If EndDialog was
    // called before that, its result is still returned.
    if (!dialog || !CreateIndirect(*dialog, m_pParentWnd)) return m_bEnded ? m_nModalResult : -1;
    // EndDialog during initialisation leaves the window in place but sets m_bEnded, so the dialog
    // is neither shown nor looped, only destroyed below.
    if (!m_bEnded) {
        ShowWindow(SW_SHOW);
        m_bInModalLoop = true;
        if (fw::WindowBackend* backend = fw::CurrentWindowBackend()) {
            backend->RunModalLoop(*this);
        } else {
            // With no backend to wait for input, an empty queue ends the loop. If EndDialog has
            // not run by then, DoModal returns -1.
            while (!m_bEnded && !fw::QuitRequested() && fw::DispatchPostedMessages() > 0) {
            }
        }
        m_bInModalLoop = false;
    }
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    return m_bEnded ? m_nModalResult : -1;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEnded = true;
    // The backend is told only while its loop runs; before that, m_bEnded alone stops DoModal from
    // entering it.
    if (m_bInModalLoop)
        if (fw::WindowBackend* backend = fw::CurrentWindowBackend()) backend->EndModalLoop(*this);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // Bad input keeps the dialog open so that the user can correct it.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        // The exception was thrown by pointer, so it must be released here. Other exception types
        // pass through to the caller.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Closing takes the same route as the Cancel button, so an overridden OnCancel can refuse
        // it. The lParam is null when the dialog has no such button.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
        return 0;
    case DM_GETDEFID:
        return MAKELRESULT(WORD(DefaultButtonId()), WORD(DC_HASDEFID));
    case DM_SETDEFID:
        for (CWnd* child : GetChildren())
            if (auto* button = dynamic_cast<CButton*>(child)) {
                const bool isDefault = child->GetDlgCtrlID() == int(wParam);
                // Only buttons whose default state must change are restyled. A check box therefore
                // keeps its kind unless its id is the one asked for.
                if (isDefault != bool(button->IsDefaultButton()))
                    button->SendMessage(BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
            }
        return TRUE;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

int CDialog::DefaultButtonId() const
{
    for (CWnd* child : GetChildren())
        if (auto* button = dynamic_cast<CButton*>(child); button && button->IsDefaultButton())
            return child->GetDlgCtrlID();
    return IDOK;
}

BOOL CDialog::HandleDialogKey(UINT virtualKey, CWnd* focus)
{
    if (virtualKey == VK_ESCAPE) {
        CWnd* cancel = GetDlgItem(IDCANCEL);
        // A disabled Cancel button swallows Esc. A dialog without one still gets IDCANCEL.
        if (cancel && !cancel->IsWindowEnabled()) return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
    }
    if (virtualKey != VK_RETURN) return FALSE;
    auto* focusButton = dynamic_cast<CButton*>(focus);
    // Focus counts only for a button that is a direct child of this dialog; from an edit box, say,
    // Enter goes to the default button. The id is the low word of the DM_GETDEFID answer, whose
    // high word holds DC_HASDEFID.
    const int id = focusButton && focusButton->GetParent() == this ? focus->GetDlgCtrlID()
                                                                   : LOWORD(SendMessage(DM_GETDEFID));
    CWnd* button = GetDlgItem(id);
    // A disabled or hidden button uses up the key without a command. When no control has the id,
    // the command is still sent, so Enter reaches OnOK in a dialog without an OK button.
    if (button && (!button->IsWindowEnabled() || !(button->GetStyle() & WS_VISIBLE))) return TRUE;
    SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return TRUE;
}

void CDialog::FocusFirstTabStop()
{
    // Takes the first child that is a tab stop, enabled and visible; when there is none, the focus
    // stays where it was.
    for (CWnd* child : GetChildren())
        if ((child->GetStyle() & WS_TABSTOP) && child->IsWindowEnabled() && (child->GetStyle() & WS_VISIBLE)) {
            child->SetFocus();
            return;
        }
}

