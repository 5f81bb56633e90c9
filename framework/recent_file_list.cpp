/*
 * Keeps a list of paths in memory, moves it to and from the application's settings and rebuilds a
 * menu's items from it. Adding and removing touch only the memory; WriteList and UpdateMenu carry
 * the result further when they are called. The menu items take consecutive command ids, starting
 * at that of the item being updated.
 */
#include "framework/recent_file_list.h"

#include <algorithm>

#include "framework/cmd_ui.h"
#include "framework/command_ids.h"
#include "framework/menu.h"
#include "framework/win_app.h"

namespace {

// A path as a menu item's text: '&' would be taken as a mnemonic mark.
std::string MenuText(int number, const std::string& path)
{
    // The number becomes the mnemonic, and a doubled '&' shows as one: path "a&b" as number 1
    // gives "&1 a&&b".
    std::string text = "&" + std::to_string(number) + " ";
    for (char c : path) {
        text += c;
        if (c == '&') text += '&';
    }
    return text;
}

}  // namespace

CRecentFileList::CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize)
    : m_nStart(nStart), m_strSection(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nSize(std::max(nSize, 0))
{
}

std::string CRecentFileList::EntryName(int index) const
{
    std::string name = m_strEntryFormat;
    const auto at = name.find("%d");
    // Index 2 with a start of 0 and the format "File%d" gives "File3"; a format without "%d" gets
    // the number at its end.
    const std::string number = std::to_string(index + 1 + int(m_nStart));
    if (at == std::string::npos) return name + number;
    return name.replace(at, 2, number);
}

void CRecentFileList::Add(const char* lpszPathName)
{
    if (!lpszPathName || !*lpszPathName || m_nSize == 0) return;
    // Copied first, because the argument may point into an entry that the erase below removes.
    const CString path = lpszPathName;
    std::erase(m_arrNames, path);
    m_arrNames.insert(m_arrNames.begin(), path);
    if (int(m_arrNames.size()) > m_nSize) m_arrNames.resize(size_t(m_nSize));
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && size_t(nIndex) < m_arrNames.size()) m_arrNames.erase(m_arrNames.begin() + nIndex);
}

void CRecentFileList::ReadList(const CWinApp& app)
{
    m_arrNames.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const std::string name = app.GetProfileString(m_strSection.c_str(), EntryName(i).c_str(), "");
        // Gaps close up: with only File1 and File3 stored, the path of File3 lands at index 1.
        if (!name.empty()) m_arrNames.push_back(name);
    }
}

void CRecentFileList::WriteList(CWinApp& app) const
{
    for (int i = 0; i < m_nSize; ++i) {
        const bool held = size_t(i) < m_arrNames.size();
        // Null for the places past the end removes entries that a longer list stored earlier.
        app.WriteProfileString(m_strSection.c_str(), EntryName(i).c_str(), held ? m_arrNames[size_t(i)].c_str() : nullptr);
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* menu = pCmdUI->m_pMenu;
    // Fetched once, before the paths replace the item's text, so that it can be put back when the
    // list is empty.
    if (m_strOriginal.empty() && menu) menu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    if (!menu) {
        pCmdUI->Enable(!m_arrNames.empty());
        return;
    }
    // The entries shown before go (all but the first, which is the item being updated).
    for (int i = 1; i < m_nSize; ++i) menu->DeleteMenu(pCmdUI->m_nID + UINT(i), MF_BYCOMMAND);
    if (m_arrNames.empty()) {
        pCmdUI->SetText(m_strOriginal.c_str());
        pCmdUI->Enable(FALSE);
        return;
    }
    // The updated item is replaced as well: at index 4, three paths fill positions 4 to 6 with ids
    // m_nID to m_nID + 2.
    menu->DeleteMenu(pCmdUI->m_nIndex, MF_BYPOSITION);
    for (size_t i = 0; i < m_arrNames.size(); ++i)
        menu->InsertMenu(pCmdUI->m_nIndex + UINT(i), MF_STRING | MF_BYPOSITION, pCmdUI->m_nID + UINT(i),
                         MenuText(int(i) + 1, m_arrNames[i]).c_str());
    // The update goes on after the last item added; all of them are available.
    pCmdUI->m_nIndex += UINT(m_arrNames.size()) - 1;
    // Counted again, since the deletions and insertions above may have changed the number of
    // items.
    pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}
