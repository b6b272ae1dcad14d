// How dawnbell tells the Lunedra that started it why the wake-up melody did not play:
// by its exit status, one for each reason, since the two share nothing else.
#pragma once

#include "platform/process.h"

enum DawnbellStatus {
    dawnbell_played = 0,
    dawnbell_clip_refused = 1,      // the clip is no playable MP3 or no regular file
    dawnbell_no_audio_output = 2,   // no audio device could be opened
    dawnbell_no_clip = 3,           // the sound folder is missing, unreadable or empty
    dawnbell_out_of_memory = 4,     // memory ran out before or while it played
};

// In Lunedra: one line on standard error for a dawnbell that ended by itself with a
// failure status. An end by a signal (the stop button, the user) says nothing.
void report_companion_end(const ChildEnd& end);
