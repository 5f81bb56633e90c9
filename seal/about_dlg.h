// The About box (dialog 100): the program's icon, name and version; OK or Esc closes it.
#pragma once

#include "framework/dialog.h"
#include "seal/resource.h"

class CAboutDlg : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg() : CDialog(IDD) {}
};
