#include "export/camrelay_resources.h"

namespace camrelay {

fw::DialogTemplate CamrelayDialogTemplate()
{
    fw::DialogTemplate t;
    // No WS_SYSMENU: the caption has no close box; the service ends by "ABORT" or a close request.
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
    t.exStyle = WS_EX_APPWINDOW;
    t.cx = 161;
    t.cy = 84;
    t.caption = "Camrelay";
    t.fontName = "Times New Roman";
    t.pointSize = 10;
    t.controls = {
        fw::DefPushButton("ABORT", IDOK, 58, 59, 45, 15),
        fw::RText("Frames:", IDC_STATIC, 13, 45, 48, 9),
        fw::RText("Destination:", IDC_STATIC, 13, 13, 48, 9),
        fw::RText("Remaining:", IDC_STATIC, 13, 23, 48, 9),
        fw::RText("Cameras:", IDC_STATIC, 13, 34, 48, 9),
        fw::LText("", IDC_FRAMES, 64, 45, 72, 9),
        // A long destination keeps its start and its last folder around an ellipsis (the whole
        // path as the field's tooltip); an '&' in it is shown as it is.
        fw::LText("", IDC_DESTINATION, 64, 13, 72, 9, SS_PATHELLIPSIS | SS_NOPREFIX),
        fw::LText("", IDC_REMAINING, 64, 23, 72, 9),
        fw::LText("", IDC_CAMERAS, 64, 34, 72, 9),
    };
    return t;
}

void RegisterCamrelayResources()
{
    // The initializer of a local static runs on the first call only, which is what makes later
    // calls do nothing.
    static const bool registered = [] {
        fw::RegisterDialogTemplate(IDD_CAMRELAY_DIALOG, kLangEnglish, CamrelayDialogTemplate());
        fw::RegisterIcon(IDR_MAINFRAME, CamrelayIconImages());
        return true;
    }();
    (void)registered;
}

}  // namespace camrelay
