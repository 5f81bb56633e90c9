// The export service's resources: dialog template 102 (the export window) and icon 128.
#pragma once

#include <vector>

#include "framework/dialog_template.h"
#include "framework/icon.h"

constexpr UINT IDD_CAMRELAY_DIALOG = 102;
constexpr UINT IDR_MAINFRAME = 128;

// The value fields right of "Frames:", "Destination:", "Remaining:" and "Cameras:"; the window
// fills them for the operator, no controller reads them.
constexpr int IDC_FRAMES = 16384;
constexpr int IDC_DESTINATION = 16385;
constexpr int IDC_REMAINING = 16386;
constexpr int IDC_CAMERAS = 16387;

namespace camrelay {

fw::DialogTemplate CamrelayDialogTemplate();
std::vector<fw::IconImage> CamrelayIconImages();

// Registers the template and the icon; later calls do nothing.
void RegisterCamrelayResources();

}  // namespace camrelay
