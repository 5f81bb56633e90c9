// Dialog templates held in code: a dialog's styles, place and size in dialog units, caption,
// font and controls, registered under the resource id (and language) the programs use.
//
// Dialog units follow the template's font: a horizontal unit is a quarter of the font's
// average character width (the width of "A".."Z" "a".."z" over 52, rounded), a vertical unit an
// eighth of its height; pixels = MulDiv(units, base, 4) across, MulDiv(units, base, 8) down.
#pragma once

#include <string>
#include <vector>

#include "framework/string_table.h"
#include "platform/win32/geometry.h"
#include "platform/win32/types.h"
#include "platform/win32/window_styles.h"

class CWnd;

namespace fw {

struct ControlTemplate {
    std::string className;
    std::string text;
    int id = IDC_STATIC;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;                   // WS_CHILD is implied
    DWORD exStyle = 0;
    UINT iconId = 0;  // icon statics: the icon resource shown
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx, cy are the client area's size
    std::string caption;
    std::string fontName;  // with DS_SETFONT
    int pointSize = 0;
    std::vector<ControlTemplate> controls;  // template order, which is also the tab order
};

// The resource statements, with the styles the resource compiler implies for each (all are
// WS_CHILD | WS_VISIBLE); `add` is ORed in, `remove` taken out (as "NOT WS_VISIBLE").
ControlTemplate PushButton(const std::string& text, int id, int x, int y, int cx, int cy, DWORD add = 0,
                           DWORD remove = 0);  // BS_PUSHBUTTON | WS_TABSTOP
ControlTemplate DefPushButton(const std::string& text, int id, int x, int y, int cx, int cy, DWORD add = 0,
                              DWORD remove = 0);  // BS_DEFPUSHBUTTON | WS_TABSTOP
ControlTemplate LText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD add = 0,
                      DWORD remove = 0);  // SS_LEFT | WS_GROUP
ControlTemplate RText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD add = 0,
                      DWORD remove = 0);  // SS_RIGHT | WS_GROUP
ControlTemplate EditText(int id, int x, int y, int cx, int cy, DWORD add = 0,
                         DWORD remove = 0);  // ES_LEFT | WS_BORDER | WS_TABSTOP
ControlTemplate Icon(UINT iconId, int id, int x, int y, int cx, int cy, DWORD add = 0,
                     DWORD remove = 0);  // SS_ICON
// Any class, with exactly the styles given (plus WS_CHILD | WS_VISIBLE unless removed).
ControlTemplate Control(const std::string& text, int id, const std::string& className, DWORD style, int x, int y,
                        int cx, int cy, DWORD exStyle = 0, DWORD remove = 0);

// Registers template `id` for a language (replacing an earlier one).
void RegisterDialogTemplate(UINT id, LANGID lang, DialogTemplate dialog);
// Template `id` in the user's language, else in English, else in any language; null when none.
const DialogTemplate* FindDialogTemplate(UINT id);

// The base units of the template's font (measured by the window backend; fixed without one).
SIZE TemplateBaseUnits(const DialogTemplate& dialog);
// A place and size in dialog units as a pixel rectangle; place and size convert separately, as
// the platform's dialogs do.
RECT DialogUnitsToPixels(int x, int y, int cx, int cy, SIZE baseUnits);

// Creates the template's controls as children of parent (owned by it), in template order.
// False when one could not be created; the ones made before it stay.
bool CreateTemplateControls(CWnd& parent, const DialogTemplate& dialog, SIZE baseUnits);

}  // namespace fw
