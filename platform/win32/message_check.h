// The message check of long work on the user-interface thread: handles at most one waiting
// mouse, paint, non-client mouse or timer message. The window layer installs the real check;
// without windows it does nothing.
#pragma once

#include <functional>

namespace win32 {

// Returns true when a message was handled.
using MessageCheck = std::function<bool()>;

// Installs the check and returns the previous one; an empty check does nothing.
MessageCheck SetMessageCheck(MessageCheck check);

bool CheckOneMessage();

}  // namespace win32
