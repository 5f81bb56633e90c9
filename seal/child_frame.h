// The job window: a child of the main window without caption or border, shrunk to its form view
// by the view's initial update, so the form looks like the main window's own content.
#pragma once

#include "framework/mdi.h"

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame() = default;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};
