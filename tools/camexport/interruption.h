// Ctrl-C, SIGTERM and SIGHUP while the copy is written. The handler only notes the signal; the
// export looks for it between packets and removes its copy, and the program then ends by that
// signal, so whoever started it sees what stopped it (a shell loop of exports stops at Ctrl-C).
#pragma once

namespace camexport {

// From here on these signals are noted instead of ending the program at once. One ignored when
// the program started (nohup, a background job) stays ignored.
void NoteInterruptions();

// The signal noted, 0 for none.
int Interruption();

// Ends the program by the signal noted, as its default action would have; returns when none was.
void EndByInterruption();

}  // namespace camexport
