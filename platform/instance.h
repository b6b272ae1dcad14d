// One Lunedra per working folder: a second start in a folder where one already runs
// shows that one's window instead of opening a second clock that would chime, and ring
// the wake-up melody, a second time.
//
// The claim is a lock on the file ".lunedra.lock" in the working folder, which holds the
// claimant's process id in decimal and a line break, for the launcher and for the next
// start. The system drops the lock when its holder ends, however it ends, so a killed
// Lunedra never stands in the way of the next start, and folders are independent.
//   Linux: flock(LOCK_EX | LOCK_NB) on the file. The holder is asked to show its window
//   by SIGUSR1, sent only to a checked process: a lunedra of this user whose working
//   folder is this one.
//   Windows: LockFileEx on one byte far past the process id, so that the id stays
//   readable; the file is hidden. The second start brings the holder's window to the
//   front itself (SetForegroundWindow, which Windows allows the program the user just
//   started), after checking that the id is a lunedra.exe.
// A folder where the file cannot be made or locked for any other reason (a read-only
// folder, a link in its place) leaves Lunedra running without the claim.
#pragma once

// Claims the working folder for this process, for the rest of its life. When another
// Lunedra holds it, asks that one to show its window, prints "Lunedra is already running
// in DIR" on standard output and ends this process with status 0. Call it before the
// window opens.
void claim_working_folder();

// True once for each time another start asked this Lunedra to show its window since the
// last call. (On Windows the other start does it itself, and this is never true.)
bool window_wanted();
