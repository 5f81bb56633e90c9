// Objects that receive commands and window messages through message maps.
//
// A message map is a static table per class, chained to its base class's table. An entry names a
// message (or, for WM_COMMAND and WM_NOTIFY, a notification code and a range of control ids) and
// a thunk that calls the class's handler with the message's parts unpacked. The tables are
// written with the macros of framework/message_map.h.
#pragma once

#include "framework/object.h"
#include "platform/win32/types.h"

class CCmdTarget;

namespace fw {

using MessageThunk = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct MessageEntry {
    UINT message = 0;  // WM_xxx
    UINT code = 0;     // WM_COMMAND / WM_NOTIFY: the notification code
    UINT firstId = 0;  // WM_COMMAND / WM_NOTIFY: the range of control or command ids
    UINT lastId = 0;
    MessageThunk thunk = nullptr;  // null ends a table
};

struct MessageMap {
    const MessageMap* (*base)();  // null for the root
    const MessageEntry* entries;
};

// The first entry of the chain from `map` upward that handles the message.
const MessageEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id);

// Given to OnCmdMsg to ask only whether a handler exists: it is not run, and its object is told.
struct CommandHandlerInfo {
    CCmdTarget* target = nullptr;
};

}  // namespace fw

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Runs the command handler for (id, code) found in this object's map chain; TRUE when found.
    // pExtra reaches the handler as its lParam (the CCmdUI of a state query); with pHandlerInfo
    // (a fw::CommandHandlerInfo) the handler is only looked for, not run.
    // Frames route further (to views, documents, the application) by overriding this.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

protected:
    static const fw::MessageMap* GetThisMessageMap();
    virtual const fw::MessageMap* GetMessageMap() const;

    // The handler entry for a message in this object's map chain, or null.
    const fw::MessageEntry* FindEntry(UINT message, UINT code = 0, UINT id = 0) const;
};
