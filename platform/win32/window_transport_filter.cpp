#include "platform/win32/window_transport_filter.h"

#include <algorithm>
#include <iterator>

#include "platform/win32/window_messages.h"

namespace win32 {
namespace {

// Documented system messages that carry a pointer or handle in wParam, lParam or the result,
// in ascending order.
constexpr UINT kPointerMessages[] = {
    0x0001,  // WM_CREATE: lParam CREATESTRUCT*
    0x0006,  // WM_ACTIVATE: lParam window
    0x0007,  // WM_SETFOCUS: wParam window
    0x0008,  // WM_KILLFOCUS: wParam window
    0x000C,  // WM_SETTEXT: lParam text
    0x000D,  // WM_GETTEXT: lParam buffer
    0x0014,  // WM_ERASEBKGND: wParam device context
    0x0019,  // WM_CTLCOLOR: device context, window, brush
    0x001A,  // WM_SETTINGCHANGE: lParam text
    0x001B,  // WM_DEVMODECHANGE: lParam text
    0x0020,  // WM_SETCURSOR: wParam window
    0x0024,  // WM_GETMINMAXINFO: lParam MINMAXINFO*
    0x0026,  // WM_PAINTICON: wParam device context
    0x0027,  // WM_ICONERASEBKGND: wParam device context
    0x0028,  // WM_NEXTDLGCTL: wParam window
    0x002B,  // WM_DRAWITEM: lParam DRAWITEMSTRUCT*
    0x002C,  // WM_MEASUREITEM: lParam MEASUREITEMSTRUCT*
    0x002D,  // WM_DELETEITEM: lParam DELETEITEMSTRUCT*
    0x002E,  // WM_VKEYTOITEM: lParam window
    0x002F,  // WM_CHARTOITEM: lParam window
    0x0030,  // WM_SETFONT: wParam font
    0x0031,  // WM_GETFONT: result font
    0x0037,  // WM_QUERYDRAGICON: result icon
    0x0039,  // WM_COMPAREITEM: lParam COMPAREITEMSTRUCT*
    0x003D,  // WM_GETOBJECT: result object
    0x0046,  // WM_WINDOWPOSCHANGING: lParam WINDOWPOS*
    0x0047,  // WM_WINDOWPOSCHANGED: lParam WINDOWPOS*
    0x004A,  // WM_COPYDATA: wParam window, lParam COPYDATASTRUCT*
    0x004E,  // WM_NOTIFY: lParam NMHDR*
    0x0053,  // WM_HELP: lParam HELPINFO*
    0x0055,  // WM_NOTIFYFORMAT: wParam window
    0x007B,  // WM_CONTEXTMENU: wParam window
    0x007C,  // WM_STYLECHANGING: lParam STYLESTRUCT*
    0x007D,  // WM_STYLECHANGED: lParam STYLESTRUCT*
    0x007F,  // WM_GETICON: result icon
    0x0080,  // WM_SETICON: lParam icon, result icon
    0x0081,  // WM_NCCREATE: lParam CREATESTRUCT*
    0x0083,  // WM_NCCALCSIZE: lParam NCCALCSIZE_PARAMS*
    0x0085,  // WM_NCPAINT: wParam region
    0x0086,  // WM_NCACTIVATE: lParam region
    0x0087,  // WM_GETDLGCODE: lParam MSG*
    0x00B0,  // EM_GETSEL: wParam, lParam DWORD*
    0x00B2,  // EM_GETRECT: lParam RECT*
    0x00B3,  // EM_SETRECT: lParam RECT*
    0x00B4,  // EM_SETRECTNP: lParam RECT*
    0x00BC,  // EM_SETHANDLE: wParam memory
    0x00BD,  // EM_GETHANDLE: result memory
    0x00C2,  // EM_REPLACESEL: lParam text
    0x00C4,  // EM_GETLINE: lParam buffer
    0x00CB,  // EM_SETTABSTOPS: lParam array
    0x00D0,  // EM_SETWORDBREAKPROC: lParam callback
    0x00D1,  // EM_GETWORDBREAKPROC: result callback
    0x00F6,  // BM_GETIMAGE: result image
    0x00F7,  // BM_SETIMAGE: lParam image
    0x0110,  // WM_INITDIALOG: wParam window
    0x0114,  // WM_HSCROLL: lParam window
    0x0115,  // WM_VSCROLL: lParam window
    0x0116,  // WM_INITMENU: wParam menu
    0x0117,  // WM_INITMENUPOPUP: wParam menu
    0x011F,  // WM_MENUSELECT: lParam menu
    0x0120,  // WM_MENUCHAR: lParam menu
    0x0121,  // WM_ENTERIDLE: lParam window
    0x0122,  // WM_MENURBUTTONUP: lParam menu
    0x0123,  // WM_MENUDRAG: lParam menu
    0x0124,  // WM_MENUGETOBJECT: lParam MENUGETOBJECTINFO*
    0x0125,  // WM_UNINITMENUPOPUP: wParam menu
    0x0126,  // WM_MENUCOMMAND: lParam menu
    0x0132,  // WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC: device context, window, brush
    0x0133, 0x0134, 0x0135, 0x0136, 0x0137, 0x0138,
    0x0140,  // CB_GETEDITSEL: wParam, lParam DWORD*
    0x0143,  // CB_ADDSTRING: lParam text
    0x0145,  // CB_DIR: lParam text
    0x0148,  // CB_GETLBTEXT: lParam buffer
    0x014A,  // CB_INSERTSTRING: lParam text
    0x014C,  // CB_FINDSTRING: lParam text
    0x014D,  // CB_SELECTSTRING: lParam text
    0x0152,  // CB_GETDROPPEDCONTROLRECT: lParam RECT*
    0x0158,  // CB_FINDSTRINGEXACT: lParam text
    0x0164,  // CB_GETCOMBOBOXINFO: lParam COMBOBOXINFO*
    0x0170,  // STM_SETICON: wParam icon, result icon
    0x0171,  // STM_GETICON: result icon
    0x0172,  // STM_SETIMAGE: lParam image
    0x0173,  // STM_GETIMAGE: result image
    0x0180,  // LB_ADDSTRING: lParam text
    0x0181,  // LB_INSERTSTRING: lParam text
    0x0189,  // LB_GETTEXT: lParam buffer
    0x018C,  // LB_SELECTSTRING: lParam text
    0x018D,  // LB_DIR: lParam text
    0x018F,  // LB_FINDSTRING: lParam text
    0x0191,  // LB_GETSELITEMS: lParam array
    0x0192,  // LB_SETTABSTOPS: lParam array
    0x0196,  // LB_ADDFILE: lParam text
    0x0198,  // LB_GETITEMRECT: lParam RECT*
    0x01A2,  // LB_FINDSTRINGEXACT: lParam text
    0x0210,  // WM_PARENTNOTIFY: lParam window
    0x0213,  // WM_NEXTMENU: lParam MDINEXTMENU*
    0x0214,  // WM_SIZING: lParam RECT*
    0x0215,  // WM_CAPTURECHANGED: lParam window
    0x0216,  // WM_MOVING: lParam RECT*
    0x0219,  // WM_DEVICECHANGE: lParam structure
    0x0220,  // WM_MDICREATE: lParam MDICREATESTRUCT*, result window
    0x0221,  // WM_MDIDESTROY: wParam window
    0x0222,  // WM_MDIACTIVATE: wParam, lParam windows
    0x0223,  // WM_MDIRESTORE: wParam window
    0x0224,  // WM_MDINEXT: wParam window
    0x0225,  // WM_MDIMAXIMIZE: wParam window
    0x0229,  // WM_MDIGETACTIVE: lParam BOOL*, result window
    0x0230,  // WM_MDISETMENU: menus
    0x0233,  // WM_DROPFILES: wParam drop handle
    0x0234,  // WM_MDIREFRESHMENU: result menu
    0x0283,  // WM_IME_CONTROL: lParam structure
    0x0288,  // WM_IME_REQUEST: lParam structure
    0x0309,  // WM_PAINTCLIPBOARD: wParam window, lParam memory
    0x030A,  // WM_VSCROLLCLIPBOARD: wParam window
    0x030B,  // WM_SIZECLIPBOARD: wParam window, lParam memory
    0x030C,  // WM_ASKCBFORMATNAME: lParam buffer
    0x030D,  // WM_CHANGECBCHAIN: wParam, lParam windows
    0x030E,  // WM_HSCROLLCLIPBOARD: wParam window
    0x0310,  // WM_PALETTEISCHANGING: wParam window
    0x0311,  // WM_PALETTECHANGED: wParam window
    0x0317,  // WM_PRINT: wParam device context
    0x0318,  // WM_PRINTCLIENT: wParam device context
};
static_assert(std::is_sorted(std::begin(kPointerMessages), std::end(kPointerMessages)));

}  // namespace

bool CarriesPointer(UINT message)
{
    return std::binary_search(std::begin(kPointerMessages), std::end(kPointerMessages), message);
}

std::optional<WindowMessage> AdmitForeignMessage(const WindowMessage& msg)
{
    if (CarriesPointer(msg.message)) return std::nullopt;
    WindowMessage admitted = msg;
    if (msg.message == WM_COMMAND || msg.message == WM_TIMER) admitted.lParam = 0;
    return admitted;
}

}  // namespace win32
