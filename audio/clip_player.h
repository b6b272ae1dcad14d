// The clip player shared by Lunedra and dawnbell: a sound folder's first entry is its
// clip, and a play blocks for the clip's length as its MP3 header gives it, plus 0.25 s.
#pragma once

#include <string>

struct FoundClip {
    bool ok = false;
    std::string path;    // folder "/" first entry, relative to the working directory
    std::string error;   // when not ok: what is wrong with the folder
};

// The first entry of the folder's listing, files and folders alike.
FoundClip find_clip(const std::string& folder);

// Opens the audio output with SDL_mixer's default settings. Without it every play
// returns at once; the error says why.
bool open_audio(std::string& error);
void close_audio();

// The playing length in seconds from the file's MP3 header, read from the path itself.
bool mp3_length(const std::string& path, double& seconds, std::string& error);

// Plays the clip once and returns after its length plus 0.25 s. A clip that cannot be
// loaded or measured gives one line on standard error and an immediate return (false).
bool play_clip(const std::string& path);
