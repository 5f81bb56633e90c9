// The recent-file list: the paths opened last, newest first, kept in the application's settings
// (section "Recent File List", entries "File1", "File2", ...) and shown in the File menu in place
// of the item ID_FILE_MRU_FILE1 ("Recent File", grey while the list is empty).
#pragma once

#include <string>
#include <vector>

#include "framework/strings.h"
#include "platform/win32/types.h"

class CCmdUI;
class CWinApp;

class CRecentFileList {
public:
    CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize);

    int GetSize() const { return m_nSize; }
    // The paths held now, newest first.
    const std::vector<CString>& Names() const { return m_arrNames; }
    // Puts the path first; an entry of the same path moves, the oldest falls off a full list.
    void Add(const char* lpszPathName);
    void Remove(int nIndex);

    void ReadList(const CWinApp& app);
    void WriteList(CWinApp& app) const;
    // The menu's recent-file items for the list now.
    void UpdateMenu(CCmdUI* pCmdUI);

private:
    std::string EntryName(int index) const;

    UINT m_nStart;
    std::string m_strSection;
    std::string m_strEntryFormat;  // "%d" stands for the entry's number
    int m_nSize;
    std::vector<CString> m_arrNames;
    std::string m_strOriginal;  // the menu item's own text, shown while the list is empty
};
