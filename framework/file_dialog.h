// The file dialog of Open and Save As. The dialog is shown by the installed presenter (the
// window layer's, a scripted one in tests); without one it answers as if cancelled. The chosen
// paths must fit the result buffer in the platform's form (for a multiple selection the folder,
// then each name, each ended by a zero, and a final zero; else the path and a zero), or the
// dialog fails as cancelled.
#pragma once

#include <string>
#include <vector>

#include "framework/document.h"
#include "framework/strings.h"
#include "framework/window.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// The parts of the dialog's setup that a program may change after construction.
struct OPENFILENAME {
    DWORD Flags = 0;
    char* lpstrFile = nullptr;  // the result buffer
    DWORD nMaxFile = 0;         // its size in characters
    const char* lpstrTitle = nullptr;
};

namespace fw {

struct FileDialogFilter {
    std::string name;                   // "(AVI file) *.AVI"
    std::vector<std::string> patterns;  // "*.AVI"
};

// The framework's filter text "name|patterns|name|patterns||" ("*.a;*.b" for several patterns).
std::vector<FileDialogFilter> ParseFilterText(const std::string& filter);

struct FileDialogRequest {
    bool open = true;
    std::string title;
    std::string defaultExtension;  // without the dot
    std::string initialName;
    DWORD flags = 0;
    std::vector<FileDialogFilter> filters;
};

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    // Shows the dialog; true with the chosen full paths when the user confirmed.
    virtual bool Present(const FileDialogRequest& request, std::vector<std::string>& chosen) = 0;
    // A close request for the program: a dialog shown now ends as cancelled.
    virtual void CancelShown() {}
};

// Installs a presenter (not owned) and returns the previous one; null goes back to none.
FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter);
FileDialogPresenter* CurrentFileDialogPresenter();

}  // namespace fw

class CFileDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr, const char* lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK when paths were chosen and fit the buffer, else IDCANCEL.
    virtual INT_PTR DoModal();
    // A dialog shown now (by any CFileDialog) ends as cancelled.
    static void CancelShownDialogs();

    // The chosen paths: a position, then each path in turn; the position ends at 0.
    POSITION GetStartPosition() const { return m_chosen.empty() ? 0 : 1; }
    CString GetNextPathName(POSITION& pos) const;
    CString GetPathName() const { return m_chosen.empty() ? CString() : m_chosen.front(); }

    OPENFILENAME m_ofn;

private:
    bool FitsBuffer() const;
    void FillBuffer() const;

    BOOL m_bOpenFileDialog;
    std::string m_strDefExt;
    std::string m_strFileName;
    std::string m_strFilter;
    std::vector<char> m_buffer;  // the dialog's own result buffer
    std::vector<std::string> m_chosen;
};
