// Taking a pass's own bytes off the end of a file again without taking anyone else's.
#pragma once

#include <cstdint>
#include <span>

#include "platform/win32/types.h"

namespace seal {

// Cuts the file open as `fd` back to `start`, where this pass appended `ours`, but only where
// nobody else's bytes can go with them: while a write lease keeps every other opener out (the
// system grants it only when no one else has the file open, and holds new opens until it is
// given back), the file must still end with exactly those bytes. False when that cannot be made
// sure; the file is then left as it is.
bool CutBackOwnBytes(int fd, uint64_t start, std::span<const BYTE> ours);

}  // namespace seal
