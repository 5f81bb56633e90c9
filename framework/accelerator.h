// Accelerator tables: keyboard shortcuts held in code under the resource ids the programs use.
// A frame loads the table of its resource; the window backend turns each entry into a shortcut
// that sends WM_COMMAND (notification code 1) to the frame.
#pragma once

#include <vector>

#include "platform/win32/control_messages.h"
#include "platform/win32/types.h"

struct ACCEL {
    BYTE fVirt = FVIRTKEY;  // FVIRTKEY with FSHIFT, FCONTROL, FALT
    WORD key = 0;           // a virtual key
    WORD cmd = 0;           // the command id
};

namespace fw {

struct AcceleratorTable {
    UINT id = 0;
    std::vector<ACCEL> entries;
};

void RegisterAccelerators(UINT id, std::vector<ACCEL> entries);
// Table `id`, or null when the program has none; it lives for the rest of the program.
const AcceleratorTable* LoadAccelerators(UINT id);

}  // namespace fw

using HACCEL = const fw::AcceleratorTable*;

// The notification code of a command that came from an accelerator.
constexpr WORD kAcceleratorNotification = 1;
