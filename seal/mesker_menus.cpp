// Menu 128 (the main frame's own, shown while no job window is active), menu 129 (shared by the
// job windows) and accelerator table 128 (the main frame's). English only.
#include "framework/accelerator.h"
#include "framework/command_ids.h"
#include "framework/menu.h"
#include "seal/mesker_resources.h"
#include "seal/resource.h"

namespace seal {
namespace {

using fw::MenuItem;
using fw::Popup;
using fw::Separator;

// An ampersand marks the access key of an item. The text after the tab is only shown; the
// keystroke itself works through MainAccelerators, so the two must be changed together.
std::vector<fw::MenuItemTemplate> MainMenu()
{
    // The greyed "Recent File" entry is the place where an MFC-style framework puts the recent
    // file names, starting at this id.
    return {
        Popup("&File", {MenuItem("&New\tCtrl+N", ID_FILE_NEW), MenuItem("&Open...\tCtrl+O", ID_FILE_OPEN), Separator(),
                        MenuItem("Recent File", ID_FILE_MRU_FILE1, MF_GRAYED), Separator(),
                        MenuItem("&Close", ID_FILE_CLOSE), MenuItem("E&xit", ID_APP_EXIT)}),
        Popup("&View", {MenuItem("&Toolbar", ID_VIEW_TOOLBAR), MenuItem("&Status Bar", ID_VIEW_STATUS_BAR)}),
        Popup("&Help", {MenuItem("&About Mesker...", ID_APP_ABOUT)}),
        Popup("test", {MenuItem("FileName", ID_TEST_FILENAME), MenuItem("FileSize", ID_TEST_FILESIZE),
                       MenuItem("FileNumber", ID_TEST_FILENUMBER)}),
    };
}

// Adds what needs an open job window: saving, editing and arranging windows. Entries common to
// both menus use the same command ids, so one handler serves either menu.
std::vector<fw::MenuItemTemplate> JobMenu()
{
    return {
        Popup("&File", {MenuItem("&New\tCtrl+N", ID_FILE_NEW), MenuItem("&Open...\tCtrl+O", ID_FILE_OPEN),
                        MenuItem("&Close", ID_FILE_CLOSE), MenuItem("&Save\tCtrl+S", ID_FILE_SAVE),
                        MenuItem("Save &As...", ID_FILE_SAVE_AS), Separator(),
                        MenuItem("Recent File", ID_FILE_MRU_FILE1, MF_GRAYED), Separator(),
                        MenuItem("E&xit", ID_APP_EXIT)}),
        Popup("&Edit", {MenuItem("&Undo\tCtrl+Z", ID_EDIT_UNDO), Separator(), MenuItem("Cu&t\tCtrl+X", ID_EDIT_CUT),
                        MenuItem("&Copy\tCtrl+C", ID_EDIT_COPY), MenuItem("&Paste\tCtrl+V", ID_EDIT_PASTE)}),
        Popup("&View", {MenuItem("&Toolbar", ID_VIEW_TOOLBAR), MenuItem("&Status Bar", ID_VIEW_STATUS_BAR)}),
        Popup("&Window", {MenuItem("&New Window", ID_WINDOW_NEW), MenuItem("&Cascade", ID_WINDOW_CASCADE),
                          MenuItem("&Tile", ID_WINDOW_TILE_HORZ), MenuItem("&Arrange Icons", ID_WINDOW_ARRANGE)}),
        Popup("&Help", {MenuItem("&About Mesker...", ID_APP_ABOUT)}),
    };
}

// FVIRTKEY makes `key` a virtual-key code. Letters must be given in upper case, where the code
// equals the character: 'N' is the N key, but 'n' (0x6E) would be the numeric keypad's decimal
// key. The command must fit in 16 bits.
ACCEL Key(BYTE modifiers, WORD key, UINT command)
{
    return ACCEL{BYTE(FVIRTKEY | modifiers), key, WORD(command)};
}

// Undo, cut, copy and paste each have two keystrokes that send the same command, for example
// Ctrl+X and Shift+Delete, so their handlers cannot tell which was pressed.
std::vector<ACCEL> MainAccelerators()
{
    return {
        Key(FCONTROL, 'N', ID_FILE_NEW),      Key(FCONTROL, 'O', ID_FILE_OPEN),     Key(FCONTROL, 'S', ID_FILE_SAVE),
        Key(FCONTROL, 'Z', ID_EDIT_UNDO),     Key(FCONTROL, 'X', ID_EDIT_CUT),      Key(FCONTROL, 'C', ID_EDIT_COPY),
        Key(FCONTROL, 'V', ID_EDIT_PASTE),    Key(FALT, VK_BACK, ID_EDIT_UNDO),     Key(FSHIFT, VK_DELETE, ID_EDIT_CUT),
        Key(FCONTROL, VK_INSERT, ID_EDIT_COPY), Key(FSHIFT, VK_INSERT, ID_EDIT_PASTE), Key(0, VK_F6, ID_NEXT_PANE),
        Key(FSHIFT, VK_F6, ID_PREV_PANE),
    };
}

}  // namespace

// A menu and an accelerator table may share the number 128 because each kind of resource is
// registered separately.
void RegisterMeskerMenus()
{
    fw::RegisterMenu(IDR_MAINFRAME, MainMenu());
    fw::RegisterMenu(IDR_MESKERTYPE, JobMenu());
    fw::RegisterAccelerators(IDR_MAINFRAME, MainAccelerators());
}

// The one call that sets up all four kinds. Forms, strings and menus do not read each other while
// registering; they are tied together only by their ids.
void RegisterMeskerResources()
{
    RegisterMeskerForms();
    RegisterMeskerStrings();
    RegisterMeskerMenus();
    RegisterMeskerIcons();
}

}  // namespace seal
