/*
 * Maps a finished child's exit status to at most one warning line, so each failure reason has its
 * own wording.
 */
#include "exit_status.h"

#include "platform/errors.h"

void report_companion_end(const ChildEnd& end)
{
    // The status is looked at only after a normal exit; success stops here too.
    if (!end.exited || end.status == dawnbell_played) return;
    switch (end.status) {
    case dawnbell_clip_refused:
        warn("dawnbell: its clip cannot be played, the wake-up melody did not play");
        break;
    case dawnbell_no_audio_output:
        warn("dawnbell: no audio output, the wake-up melody did not play");
        break;
    case dawnbell_no_clip:
        warn("dawnbell: no clip in its sound folder, the wake-up melody did not play");
        break;
    case dawnbell_out_of_memory:
        warn("dawnbell: out of memory, the wake-up melody stopped or did not play");
        break;
    // A status outside the enum, say 9, leaves open whether anything played, hence "may".
    default:
        warn("dawnbell ended with status %d, the wake-up melody may not have played", end.status);
        break;
    }
}
