// Dialogs built from dialog templates, modal or modeless, with their data exchange.
#pragma once

#include "framework/dialog_template.h"
#include "framework/window.h"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The control with this id, or null when the dialog has none (the exchange then skips it).
    CWnd* PrepareCtrl(int nIDC) const;
    // Ends the exchange after a box has told the user what is wrong.
    [[noreturn]] void Fail() const;

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
};

// Texts and numbers between members and edit boxes. Reading a number that is not one shows a
// box and fails the exchange.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);  // also DWORD

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
    DECLARE_MESSAGE_MAP()
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog: creates it from its template (OnInitDialog runs), shows it, runs a nested
    // message loop until EndDialog, destroys it and returns EndDialog's result; -1 when it
    // could not be created (no such template) or the program quit meanwhile. Without a screen
    // the loop handles the waiting posted messages and ends when there are none.
    virtual INT_PTR DoModal();
    // A modeless dialog from template nIDTemplate.
    using CWnd::Create;
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const fw::DialogTemplate& dialog, CWnd* pParentWnd = nullptr);
    // Ends a modal dialog's loop with nResult (DoModal's result).
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    // TRUE: the OK button (also Enter on the default button): UpdateData(TRUE), then EndDialog(IDOK).
    virtual void OnOK();
    // IDCANCEL (Esc, and WM_CLOSE by default): EndDialog(IDCANCEL).
    virtual void OnCancel();

    // The keys a dialog handles itself: VK_RETURN presses the focused push button, else the
    // default button (IDOK when the dialog names none), when it is enabled; VK_ESCAPE sends
    // IDCANCEL. TRUE when the key was one of these.
    BOOL HandleDialogKey(UINT virtualKey, CWnd* focus);

    // The dialog's base units (known once it is created).
    SIZE GetBaseUnits() const { return m_baseUnits; }
    const fw::DialogTemplate* GetTemplate() const { return m_pTemplate; }
    int GetModalResult() const { return m_nModalResult; }

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    // The dialog window's own handling: WM_CLOSE sends IDCANCEL; DM_GETDEFID / DM_SETDEFID.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

private:
    int DefaultButtonId() const;
    void FocusFirstTabStop();

    const fw::DialogTemplate* m_pTemplate = nullptr;
    SIZE m_baseUnits{6, 13};
    int m_nModalResult = -1;
    bool m_bEnded = false;
    bool m_bInModalLoop = false;
};
