#include "clip_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <taglib/audioproperties.h>
#include <taglib/mpegfile.h>

#include "../platform/errors.h"
#include "../platform/local_clock.h"
#include "../platform/paths.h"

namespace {

bool audio_open = false;

}  // namespace

Result<std::string> find_clip(const std::string& folder)
{
    DIR* dir = opendir(("./" + folder).c_str());
    if (!dir) {
        const int e = errno;
        return failure("sound folder \"" + folder + "\" " +
                       (e == ENOENT ? std::string("is missing") : "cannot be listed (" + std::string(std::strerror(e)) + ")") +
                       " in " + working_directory());
    }
    std::string path;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        path = folder + "/" + entry->d_name;
        break;
    }
    closedir(dir);
    if (path.empty()) return failure("sound folder \"" + folder + "\" is empty in " + working_directory());
    return success(std::move(path));
}

Result<Done> open_audio()
{
    // On a machine without sound, ALSA's library writes a screenful of its own lines to
    // standard error while SDL probes it; the caller reports the failure in one line.
    std::fflush(stderr);
    const int saved_stderr = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_stderr >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    const bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                        Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 2048) == 0;
    if (saved_stderr >= 0) {
        dup2(saved_stderr, STDERR_FILENO);
        close(saved_stderr);
    }
    if (null >= 0) close(null);
    if (!opened) return failure(SDL_GetError());
    Mix_Init(MIX_INIT_MP3);
    audio_open = true;
    return success(Done{});
}

void close_audio()
{
    if (!audio_open) return;
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    audio_open = false;
}

Result<double> mp3_length(const std::string& path)
{
    // Opened as MPEG whatever the file is called: the folder's first entry is the clip.
    TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Accurate);
    // TagLib finds no frames in a file that is no MP3 and then reports a length of 0.
    const int ms = file.isValid() && file.audioProperties() ? file.audioProperties()->lengthInMilliseconds() : 0;
    if (ms <= 0) return failure("no MP3 length could be read");
    return success(ms / 1000.0);
}

bool play_clip(const std::string& path)
{
    if (!audio_open) return false;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        warn("%s: cannot be played: %s", path.c_str(), Mix_GetError());
        return false;
    }
    Result<double> length = mp3_length(path);
    if (!length.ok) {
        warn("%s: cannot be played: %s", path.c_str(), length.error.c_str());
        Mix_FreeMusic(music);
        return false;
    }
    Mix_PlayMusic(music, 0);   // 0: play once and stop
    // The wait comes from the header alone; playback itself is not watched.
    sleep_seconds(length.value + 0.25);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    return true;
}
