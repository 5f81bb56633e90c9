/*
 * Stores menu templates by resource id and builds a separate CMenu tree from them on each load, so
 * changing a loaded menu affects neither the template nor other copies. Each CMenu owns its items,
 * and a popup item owns its submenu. MF_BYPOSITION in the flags decides how a number is read: as
 * an index into this one menu, or as a command id, which Find and DeleteMenu also look for inside
 * popups.
 */
#include "framework/menu.h"

#include <map>

namespace fw {
namespace {

std::map<UINT, std::vector<MenuItemTemplate>>& Menus()
{
    static std::map<UINT, std::vector<MenuItemTemplate>> menus;
    return menus;
}

std::unique_ptr<CMenu> Build(const std::vector<MenuItemTemplate>& items)
{
    auto menu = std::make_unique<CMenu>();
    for (const MenuItemTemplate& item : items) {
        // Having children is what makes a popup; the template's id and flags are then not used. A
        // Popup with no children becomes a plain item with id 0, as InsertMenu strips MF_POPUP.
        if (!item.children.empty())
            menu->AppendPopup(item.text.c_str(), Build(item.children));
        else
            menu->AppendMenu(item.flags, item.id, item.text.c_str());
    }
    return menu;
}

}  // namespace

MenuItemTemplate Popup(const std::string& text, std::vector<MenuItemTemplate> children)
{
    return MenuItemTemplate{text, 0, MF_POPUP, std::move(children)};
}

MenuItemTemplate MenuItem(const std::string& text, UINT id, UINT flags)
{
    return MenuItemTemplate{text, id, flags, {}};
}

MenuItemTemplate Separator()
{
    return MenuItemTemplate{"", 0, MF_SEPARATOR, {}};
}

void RegisterMenu(UINT id, std::vector<MenuItemTemplate> items)
{
    // Replaces an earlier template of the same id; menus already built from it stay as they are.
    Menus()[id] = std::move(items);
}

std::unique_ptr<CMenu> LoadMenuResource(UINT id)
{
    auto it = Menus().find(id);
    return it == Menus().end() ? nullptr : Build(it->second);
}

}  // namespace fw

UINT CMenu::GetMenuItemID(int nPos) const
{
    if (nPos < 0 || size_t(nPos) >= m_items.size()) return UINT(-1);
    const Item& item = m_items[size_t(nPos)];
    // Popups and positions out of range give UINT(-1), while a separator gives 0.
    return item.popup ? UINT(-1) : item.id;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    if (nPos < 0 || size_t(nPos) >= m_items.size()) return nullptr;
    return m_items[size_t(nPos)].popup.get();
}

CMenu::Item* CMenu::Find(UINT nID, UINT nFlags)
{
    // Casting const away is valid because this overload runs only on a non-const menu.
    return const_cast<Item*>(static_cast<const CMenu*>(this)->Find(nID, nFlags));
}

const CMenu::Item* CMenu::Find(UINT nID, UINT nFlags) const
{
    if (nFlags & MF_BYPOSITION) return nID < m_items.size() ? &m_items[nID] : nullptr;
    // Depth first, so a match inside an earlier popup comes before a later item of this menu.
    // Popup items themselves never match by id, and separators are skipped because their id 0 is
    // no command.
    for (const Item& item : m_items) {
        if (item.popup) {
            if (const Item* inner = item.popup->Find(nID, nFlags)) return inner;
        } else if (item.id == nID && !(item.flags & MF_SEPARATOR)) {
            return &item;
        }
    }
    return nullptr;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    const Item* item = Find(nID, nFlags);
    return item ? item->flags : kMenuError;
}

int CMenu::GetMenuString(UINT nID, std::string& text, UINT nFlags) const
{
    const Item* item = Find(nID, nFlags);
    // The caller's string is emptied when nothing is found, so a result of 0 can mean either no
    // item or an item without text.
    text = item ? item->text : std::string();
    return int(text.size());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT nIDNewItem, const char* text)
{
    // Position UINT(-1) is past any real index, which InsertMenu treats as the end.
    return InsertMenu(UINT(-1), nFlags | MF_BYPOSITION, nIDNewItem, text);
}

BOOL CMenu::AppendPopup(const char* text, std::unique_ptr<CMenu> popup)
{
    if (!popup) return FALSE;
    Item item;
    item.text = text ? text : "";
    item.flags = MF_POPUP;
    item.popup = std::move(popup);
    m_items.push_back(std::move(item));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT nIDNewItem, const char* text)
{
    Item item;
    // MF_BYPOSITION only tells how to read nPosition and is not stored. MF_POPUP is dropped
    // because no submenu comes with this call; AppendPopup adds those.
    item.flags = nFlags & ~(MF_BYPOSITION | MF_POPUP);
    item.id = (nFlags & MF_SEPARATOR) ? 0 : nIDNewItem;
    item.text = text ? text : "";
    size_t at = m_items.size();
    if (nFlags & MF_BYPOSITION) {
        if (nPosition < m_items.size()) at = nPosition;
    } else {
        // Unlike Find, this looks at this menu's own items only; an id not found among them leaves
        // the new item at the end.
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!m_items[i].popup && m_items[i].id == nPosition) at = i;
    }
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), std::move(item));
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    if (nFlags & MF_BYPOSITION) {
        if (nPosition >= m_items.size()) return FALSE;
        // Erasing a popup item destroys its whole submenu, so pointers from GetSubMenu to it end
        // here.
        m_items.erase(m_items.begin() + std::ptrdiff_t(nPosition));
        return TRUE;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        if (item.popup) {
            // Searches popups in the same order as Find and stops after one removal. A popup
            // itself can be removed only by position.
            if (item.popup->DeleteMenu(nPosition, nFlags)) return TRUE;
        } else if (item.id == nPosition && !(item.flags & MF_SEPARATOR)) {
            m_items.erase(m_items.begin() + std::ptrdiff_t(i));
            return TRUE;
        }
    }
    return FALSE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    Item* item = Find(nIDEnableItem, nEnable);
    if (!item) return kMenuError;
    const UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
    // nEnable carries both the lookup mode and the new state. Passing neither MF_GRAYED nor
    // MF_DISABLED enables the item; its other flags, such as MF_CHECKED, are kept.
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    Item* item = Find(nIDCheckItem, nCheck);
    if (!item) return kMenuError;
    const UINT previous = item->flags & MF_CHECKED;
    // Without MF_CHECKED in nCheck the mark is removed. The earlier state is returned, so 0 means
    // it was unchecked, not that the call failed.
    item->flags = (item->flags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    return previous;
}

BOOL CMenu::ModifyMenuText(UINT nPosition, const std::string& text)
{
    // Takes a position in this menu only, never a command id.
    if (nPosition >= m_items.size()) return FALSE;
    m_items[nPosition].text = text;
    return TRUE;
}
