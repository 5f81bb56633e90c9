/*
 * Runs a file dialog through an installed presenter and hands the choice back in the platform's
 * buffer layout. DoModal builds a request from the buffer, flags and filter text, then keeps the
 * chosen paths in m_chosen. FitsBuffer has to pass before FillBuffer runs, because FillBuffer does
 * not check bounds itself. GetNextPathName reads m_chosen and not the buffer, so it yields nothing
 * after a cancelled or failed dialog.
 */
#include "framework/file_dialog.h"

#include <cstring>
#include <utility>

namespace fw {
namespace {

FileDialogPresenter* g_presenter = nullptr;

// Empty parts are kept, and empty text gives one empty part; ParseFilterText relies on this to see
// the end of its list.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::vector<FileDialogFilter> ParseFilterText(const std::string& filter)
{
    std::vector<FileDialogFilter> filters;
    const std::vector<std::string> parts = Split(filter, '|');
    // Parts are taken in pairs of name and patterns, and an odd last part is ignored.
    // "Text|*.txt;*.md||" splits into four parts: the first pair gives one filter with two
    // patterns, the second is empty and stops the loop.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;  // "||" ends the list
        FileDialogFilter f;
        f.name = parts[i];
        for (const std::string& p : Split(parts[i + 1], ';'))
            if (!p.empty()) f.patterns.push_back(p);
        filters.push_back(std::move(f));
    }
    return filters;
}

FileDialogPresenter* SetFileDialogPresenter(FileDialogPresenter* presenter)
{
    // The previous presenter is returned so that a caller can put it back; ownership is not taken.
    return std::exchange(g_presenter, presenter);
}

FileDialogPresenter* CurrentFileDialogPresenter()
{
    return g_presenter;
}

}  // namespace fw

namespace {
constexpr DWORD kDefaultBufferSize = 260;  // one path
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName, DWORD dwFlags,
                         const char* lpszFilter, CWnd*)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""),
      m_strFileName(lpszFileName ? lpszFileName : ""),
      m_strFilter(lpszFilter ? lpszFilter : ""),
      m_buffer(kDefaultBufferSize, '\0')
{
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFile = m_buffer.data();
    m_ofn.nMaxFile = DWORD(m_buffer.size());
    // A name longer than 259 bytes is cut; the last byte stays zero from the buffer's initial
    // fill.
    std::strncpy(m_buffer.data(), m_strFileName.c_str(), m_buffer.size() - 1);
}

INT_PTR CFileDialog::DoModal()
{
    // Cleared first, so that a cancelled run does not leave the paths of an earlier one.
    m_chosen.clear();
    fw::FileDialogPresenter* presenter = fw::CurrentFileDialogPresenter();
    if (!presenter) return IDCANCEL;
    fw::FileDialogRequest request;
    request.open = m_bOpenFileDialog != FALSE;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (request.open ? "Open" : "Save As");
    request.defaultExtension = m_strDefExt;
    // The initial name is what the buffer holds, up to its first zero (or its end).
    request.initialName = m_ofn.lpstrFile ? std::string(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile))
                                          : m_strFileName;
    request.flags = m_ofn.Flags;
    request.filters = fw::ParseFilterText(m_strFilter);
    std::vector<std::string> chosen;
    if (!presenter->Present(request, chosen) || chosen.empty()) return IDCANCEL;
    m_chosen = std::move(chosen);
    if (!FitsBuffer()) {  // the platform's dialog fails: the buffer is too small
        m_chosen.clear();
        return IDCANCEL;
    }
    FillBuffer();
    return IDOK;
}

void CFileDialog::CancelShownDialogs()
{
    if (fw::FileDialogPresenter* presenter = fw::CurrentFileDialogPresenter()) presenter->CancelShown();
}

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // The root keeps its slash: "/a.txt" gives "/", "/d/a.txt" gives "/d", and a bare name gives
    // an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path)
{
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

bool CFileDialog::FitsBuffer() const
{
    if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0) return false;
    size_t needed = 0;
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_chosen.size() > 1) {
        // Several paths are stored as the first one's folder, then each name, every item with its
        // zero, and one more zero to end the list. "/d/a" and "/d/b" need 3 + 2 + 2 + 1 = 8 bytes.
        // This sum must match what FillBuffer writes.
        needed = FolderOf(m_chosen.front()).size() + 1;
        for (const std::string& path : m_chosen) needed += NameOf(path).size() + 1;
        needed += 1;
    } else {
        // A single choice is stored as a full path, with the extra list-ending zero only when
        // multiple selection is allowed.
        needed = m_chosen.front().size() + 1 + ((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? 1 : 0);
    }
    return needed <= m_ofn.nMaxFile;
}

void CFileDialog::FillBuffer() const
{
    char* out = m_ofn.lpstrFile;
    auto put = [&out](const std::string& s) {
        // The size plus one takes the terminating zero along.
        std::memcpy(out, s.c_str(), s.size() + 1);
        out += s.size() + 1;
    };
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_chosen.size() > 1) {
        put(FolderOf(m_chosen.front()));
        for (const std::string& path : m_chosen) put(NameOf(path));
        *out = '\0';
    } else {
        put(m_chosen.front());
        if (m_ofn.Flags & OFN_ALLOWMULTISELECT) *out = '\0';
    }
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    if (pos == 0 || pos > m_chosen.size()) {
        pos = 0;
        return {};
    }
    const CString path = m_chosen[pos - 1];
    // Positions count from 1 because 0 means the end: with two paths, pos goes from 1 to 2 and
    // then to 0.
    pos = pos < m_chosen.size() ? pos + 1 : 0;
    return path;
}
