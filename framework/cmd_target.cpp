/*
 * Finds the handler of a message by searching an object's own table first and then those of its
 * base classes, so a derived class's entry hides an inherited one. Commands go through the same
 * search, after which the entry's thunk is run or, for a query, only its owner is reported.
 */
#include "framework/cmd_target.h"

#include "platform/win32/window_messages.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace fw {

const MessageEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id)
{
    // For other messages the code and id are ignored.
    const bool byId = message == WM_COMMAND || message == WM_NOTIFY;
    for (; map; map = map->base ? map->base() : nullptr) {
        for (const MessageEntry* e = map->entries; e->thunk; ++e) {
            if (e->message != message) continue;
            if (!byId || (e->code == code && id >= e->firstId && id <= e->lastId)) return e;
        }
    }
    return nullptr;
}

}  // namespace fw

const fw::MessageMap* CCmdTarget::GetThisMessageMap()
{
    // The single entry has a null thunk, which ends the scan; the null base ends the chain.
    static const fw::MessageEntry entries[] = {fw::MessageEntry{}};
    static const fw::MessageMap map = {nullptr, entries};
    return &map;
}

const fw::MessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const fw::MessageEntry* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const
{
    return fw::FindMessageEntry(GetMessageMap(), message, code, id);
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // A negative code wraps: -1 is looked up as 0xFFFFFFFF, so entries must hold it converted
    // alike.
    const fw::MessageEntry* e = FindEntry(WM_COMMAND, UINT(nCode), nID);
    if (!e) return FALSE;
    if (pHandlerInfo) {
        static_cast<fw::CommandHandlerInfo*>(pHandlerInfo)->target = this;
        return TRUE;
    }
    e->thunk(this, WPARAM(nID), reinterpret_cast<LPARAM>(pExtra));
    return TRUE;
}
