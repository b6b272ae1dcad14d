// The clip player shared by Lunedra and dawnbell: a sound folder's first entry is its
// clip, and a play blocks for the clip's length as its MP3 header gives it, plus 0.25 s.
#pragma once

#include <string>

#include "../platform/result.h"

// The first entry of the folder's listing, files and folders alike, as folder "/" entry,
// relative to the working directory; or what is wrong with the folder.
Result<std::string> find_clip(const std::string& folder);

// Opens the audio output with SDL_mixer's default settings. Without it every play
// returns at once; the error says why.
Result<Done> open_audio();
void close_audio();

// The playing length in seconds from the file's MP3 header, read from the path itself.
Result<double> mp3_length(const std::string& path);

// Plays the clip once and returns after its length plus 0.25 s. A clip that cannot be
// loaded or measured gives one line on standard error and an immediate return (false).
bool play_clip(const std::string& path);
