// Menus: templates held in code under the resource ids the programs use, and the menus made from
// them, which frames show in their menu bar. A CMenu is the menu itself (its handle is its
// address): items with a text, a command id and flags (MF_GRAYED, MF_CHECKED, MF_SEPARATOR),
// and pop-up items that own their sub-menu.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/control_messages.h"
#include "platform/win32/types.h"

class CMenu;
using HMENU = CMenu*;

namespace fw {

// A menu resource: its items in order; a pop-up item has children. In a text, '&' marks the
// mnemonic and a tab separates the shortcut shown at the right.
struct MenuItemTemplate {
    std::string text;
    UINT id = 0;
    UINT flags = 0;  // MF_GRAYED, MF_SEPARATOR, ...; MF_POPUP is implied by children
    std::vector<MenuItemTemplate> children;
};

MenuItemTemplate Popup(const std::string& text, std::vector<MenuItemTemplate> children);
MenuItemTemplate MenuItem(const std::string& text, UINT id, UINT flags = 0);
MenuItemTemplate Separator();

void RegisterMenu(UINT id, std::vector<MenuItemTemplate> items);
// A new menu made from resource `id`; null when the program has none.
std::unique_ptr<CMenu> LoadMenuResource(UINT id);

}  // namespace fw

class CMenu {
public:
    struct Item {
        std::string text;
        UINT id = 0;
        UINT flags = 0;
        std::unique_ptr<CMenu> popup;  // set for pop-up items
    };

    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU GetSafeHmenu() { return this; }

    UINT GetMenuItemCount() const { return UINT(m_items.size()); }
    // The command id at a position; 0 for a separator, (UINT)-1 for a pop-up or no such item.
    UINT GetMenuItemID(int nPos) const;
    CMenu* GetSubMenu(int nPos) const;
    // The flags of an item (by command or by position); kMenuError when there is none.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nID, std::string& text, UINT nFlags) const;

    BOOL AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const char* text = nullptr);
    BOOL AppendPopup(const char* text, std::unique_ptr<CMenu> popup);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem = 0, const char* text = nullptr);
    // Removes the item (by command or by position); a pop-up's sub-menu is destroyed with it.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    // Returns the previous state (MF_ENABLED or MF_GRAYED), or kMenuError.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL ModifyMenuText(UINT nPosition, const std::string& text);  // by position

    const std::vector<Item>& Items() const { return m_items; }

private:
    // The item an id or position names (MF_BYPOSITION in nFlags), searching sub-menus by command.
    Item* Find(UINT nID, UINT nFlags);
    const Item* Find(UINT nID, UINT nFlags) const;

    std::vector<Item> m_items;
};
