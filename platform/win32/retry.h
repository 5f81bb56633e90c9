// System calls that a signal may interrupt (EINTR) are repeated until they give an answer.
#pragma once

#include <cerrno>

namespace win32 {

// Calls `call` until it returns anything but a failure (-1) with errno EINTR; returns that.
// errno is left as the last call set it.
template <typename Call>
auto RetryOnInterrupt(Call&& call) -> decltype(call())
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

}  // namespace win32
