// A program may be started with its standard input, output or error closed. The next file it
// opened would then take that descriptor, and its messages (and, without a screen, its boxes)
// would be written into a recording or a file being sealed.
#pragma once

namespace win32 {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called first thing in main,
// before anything is opened. False when /dev/null cannot be opened: the program must end then.
bool MakeStandardDescriptorsValid();

}  // namespace win32
