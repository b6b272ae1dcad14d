// The clip player shared by Lunedra and dawnbell: a sound folder's first visible file is
// its clip, and a play blocks for the clip's length as its MP3 header gives it, plus 0.25 s.
//
// The audio output is open only while a clip plays: an open device is fed silence all
// day otherwise, which keeps a sound server busy. Each play opens it anew, so a device
// that appears after start is found by the next play, and one that is gone makes the
// play return at once. A sound server that does not answer (stopped, hung) holds a play
// or the probe for at most 2 s to open the output, and for the clip's length and 2 s
// more while it plays; the caller then goes on with one warning, and later plays return
// at once until SDL has given up on that server. An output that goes away while a clip
// plays ends the play within a tenth of a second, with one line.
#pragma once

#include <string>

#include "base/result.h"

// The folder's clip, as folder "/" name, relative to the working directory: of its
// visible regular files (is_visible_regular_file), the first in code-point order of the
// name; or what is wrong with the folder.
Result<std::string> find_clip(const std::string& folder);

// Opens the audio output and closes it again at once, so that a machine without sound
// can be reported at start; the error says why. A failed probe is the one warning about
// the missing output until a play has found it again.
Result<Done> probe_audio();

enum class PlayEnd {
    played,            // heard to its end, followed by the quarter second
    clip_refused,      // not a regular file, no MP3, or no length: one line on standard error
    no_audio_output,   // nothing to play on, no answer from the sound server, or the output
                       // lost while playing (said once on standard error until one is found)
};

// Plays the clip once and returns after its length plus 0.25 s; if the decoder runs out
// of sound earlier (a truncated file, a few frames ahead of megabytes of zeros), 0.25 s
// after the last sound. Any other clip returns at once.
PlayEnd play_clip(const std::string& path);

// True while a play or probe that the sound server held up is still inside SDL's audio:
// SDL_Quit would then wait for it, so a program that ends skips SDL_Quit.
bool audio_left_behind();
