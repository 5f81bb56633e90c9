// The multiple-document template: each document it opens gets a child frame of its own inside
// the main MDI frame; its frames share the template's menu (resource m_nIDResource).
#pragma once

#include <memory>

#include "framework/accelerator.h"
#include "framework/menu.h"
#include "framework/win_app.h"

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                      const CRuntimeClass* pViewClass);

    CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) override;
    CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE) override;

    CMenu* m_hMenuShared = nullptr;  // owned
    HACCEL m_hAccelTable = nullptr;

private:
    void SetDefaultTitle(CDocument* pDocument);

    std::unique_ptr<CMenu> m_sharedMenu;
    UINT m_nUntitledCount = 0;
};
