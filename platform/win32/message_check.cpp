/*
 * Holds one process-wide check that callers can swap, and answers false while none is installed.
 */
#include "platform/win32/message_check.h"

#include <utility>

namespace win32 {
namespace {
MessageCheck g_check;
}

MessageCheck SetMessageCheck(MessageCheck check)
{
    return std::exchange(g_check, std::move(check));
}

bool CheckOneMessage()
{
    return g_check ? g_check() : false;
}

}  // namespace win32
