// Views with a size of their own (CScrollView) and form views built from a dialog template
// (CFormView): the form's controls are the template's, placed in dialog units of the template's
// font, and the view's total size is the template's size in pixels. This framework does not
// scroll a view smaller than its total size; no program here needs it.
#pragma once

#include "framework/dialog.h"
#include "framework/dialog_template.h"
#include "framework/document.h"

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    enum MapMode { MM_TEXT = 1 };

    void SetScrollSizes(int nMapMode, SIZE sizeTotal);
    SIZE GetTotalSize() const { return m_totalDev; }
    // Sizes the frame so that its client area holds the view's total size; with bShrinkOnly the
    // view is never made larger than it is now.
    void ResizeParentToFit(BOOL bShrinkOnly = TRUE);

protected:
    CScrollView() = default;
    SIZE m_totalDev{};
};

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    // The window's class and style come from the dialog template; a template missing in every
    // language fails the creation.
    BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext) override;
    using CScrollView::Create;

    void OnInitialUpdate() override;
    // The template's base units, known once the form exists.
    SIZE GetBaseUnits() const { return m_baseUnits; }

protected:
    explicit CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

    UINT m_nIDTemplate;

private:
    SIZE m_baseUnits{};
};
