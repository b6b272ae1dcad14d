#include "clip_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "../platform/errors.h"
#include "../platform/files.h"
#include "../platform/folder_entries.h"
#include "../platform/local_clock.h"
#include "../platform/paths.h"
#include "../platform/standard_streams.h"

namespace {

const int chunk_samples = 2048;
const double margin_seconds = 0.25;

// True once the missing output has been reported, until a device opens again: a machine
// without sound hears about it once, not at every chime.
bool missing_output_said = false;

// Posted from SDL_mixer's audio thread when the music stops: the decoder ran out.
SDL_sem* music_ended = nullptr;
void SDLCALL on_music_finished() { SDL_SemPost(music_ended); }

using Clock = std::chrono::steady_clock;

constexpr int probe_chunk_samples = 256;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// SDL's audio subsystem and SDL_mixer's device, for one play or the probe. The
// subsystem itself is started and stopped with it, so that SDL looks for a driver
// anew: a sound server that started after us is found.
Result<Done> open_output(int chunk = chunk_samples)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failure(SDL_GetError());
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, chunk) != 0) {
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failure(why);
    }
    Mix_Init(MIX_INIT_MP3);
    missing_output_said = false;
    return success(Done{});
}

void close_output()
{
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Waits for the clip's length plus the margin, or for the margin after the last sound
// when the decoder runs out first. What has been decoded still sits in one mixing chunk
// when the decoder stops, so the sound ends that much later.
void wait_for_the_end(double length, Clock::time_point started, int rate)
{
    double until = length + margin_seconds;
    const double ahead = rate > 0 ? double(chunk_samples) / rate : 0.0;
    for (;;) {
        const double left = until - seconds_since(started);
        if (left <= 0) return;
        const int waited = SDL_SemWaitTimeout(music_ended, static_cast<Uint32>(left * 1000.0) + 1);
        if (waited == SDL_MUTEX_TIMEDOUT) continue;
        // Ended early; or the wait itself failed, and then the header's length rules.
        if (waited == 0) until = std::min(until, seconds_since(started) + ahead + margin_seconds);
        const double rest = until - seconds_since(started);
        if (rest > 0) sleep_seconds(rest);
        return;
    }
}

}  // namespace

Result<std::string> find_clip(const std::string& folder)
{
    const std::string dir = "./" + folder;
    const char* name = folder.c_str();
    if (!entry_exists(dir))
        return failure(translated("sound folder \"%s\" is missing in %s", name, working_directory().c_str()));
    Result<std::vector<std::string>> names = list_directory(dir);
    if (!names.ok)
        return failure(translated("sound folder \"%s\" cannot be listed (%s) in %s", name, names.error.c_str(),
                                  working_directory().c_str()));
    if (names.value.empty())
        return failure(translated("sound folder \"%s\" is empty in %s", name, working_directory().c_str()));
    // The same clip on every file system, whatever order it lists a folder in: the first
    // name in code-point order, which is the byte order of UTF-8.
    const std::string* first = nullptr;
    for (const std::string& entry : names.value)
        if (is_visible_regular_file(dir, entry) && (!first || entry < *first)) first = &entry;
    if (!first)
        return failure(translated("sound folder \"%s\" holds no visible file in %s", name, working_directory().c_str()));
    return success(folder + "/" + *first);
}

Result<Done> probe_audio()
{
    QuietStderr quiet;
    // A small chunk: closing the device waits for the audio thread's current chunk (the
    // dummy driver sleeps a whole one), and start-up should not wait for a sound it
    // never plays.
    Result<Done> opened = open_output(probe_chunk_samples);
    if (opened.ok) close_output();
    else missing_output_said = true;   // the caller says it
    return opened;
}

PlayEnd play_clip(const std::string& path)
{
    // Refused before the device opens: a bad clip needs no sound to be reported.
    RegularStream clip = open_regular_stream(path);
    if (!clip.file) {
        if (clip.not_regular) warn("%s: cannot be played: not a regular file", path.c_str());
        else {
            errno = clip.error;
            warn("%s: cannot be played:", path.c_str());
        }
        return PlayEnd::clip_refused;
    }

    QuietStderr quiet;
    Result<Done> output = open_output();
    if (!output.ok) {
        std::fclose(clip.file);
        quiet.restore();
        if (!missing_output_said) warn("no audio output (%s): %s was not played", output.error.c_str(), path.c_str());
        missing_output_said = true;
        return PlayEnd::no_audio_output;
    }

    // Always decoded as MP3: the folder's first entry is the clip whatever it is called,
    // and SDL_mixer's guess for an unknown file is a tracker module, which reads all of
    // it into memory first (a second for 500 MB). mpg123 gives up after 64 KiB of junk.
    SDL_RWops* source = SDL_RWFromFP(clip.file, SDL_TRUE);
    Mix_Music* music = source ? Mix_LoadMUSType_RW(source, MUS_MP3, 1) : nullptr;
    if (!source) std::fclose(clip.file);
    std::string refusal;
    // The length of the audio itself, without the encoder's delay and padding.
    const double length = music ? Mix_MusicDuration(music) : 0.0;
    if (!music) refusal = Mix_GetError();
    else if (length <= 0) refusal = translated("its playing length cannot be read");

    int rate = 0;
    if (refusal.empty()) {
        Mix_QuerySpec(&rate, nullptr, nullptr);
        if (!music_ended) music_ended = SDL_CreateSemaphore(0);
        while (SDL_SemTryWait(music_ended) == 0) {
        }
        Mix_HookMusicFinished(on_music_finished);
        const Clock::time_point started = Clock::now();
        if (Mix_PlayMusic(music, 0) != 0) refusal = Mix_GetError();   // 0: play once and stop
        else wait_for_the_end(length, started, rate);
        Mix_HookMusicFinished(nullptr);
        Mix_HaltMusic();
    }
    if (music) Mix_FreeMusic(music);
    close_output();
    quiet.restore();
    if (!refusal.empty()) {
        warn("%s: cannot be played: %s", path.c_str(), refusal.c_str());
        return PlayEnd::clip_refused;
    }
    return PlayEnd::played;
}
