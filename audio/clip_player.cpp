#include "clip_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../platform/errors.h"
#include "../platform/local_clock.h"
#include "../platform/paths.h"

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

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// While a clip is opened, decoded and played, standard error goes to /dev/null: ALSA
// writes a screenful while SDL probes a machine without sound, and mpg123 a "Note:" or
// "error:" for every stretch of junk in a clip. The player says what went wrong itself,
// in one line, after the descriptor is back.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() { restore(); }
    void restore()
    {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// SDL's audio subsystem and SDL_mixer's device, for one play or the probe. The
// subsystem itself is started and stopped with it, so that SDL looks for a driver
// anew: a sound server that started after us is found.
Result<Done> open_output()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failure(SDL_GetError());
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, chunk_samples) != 0) {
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

// The clip opened without blocking and checked on the descriptor it will be played
// from: a FIFO would block a plain open for good, and a device or a directory is no
// clip. A check by name before opening could be fooled by a rename in between.
struct OpenedClip {
    FILE* file = nullptr;
    bool not_regular = false;   // when file is null: a FIFO, a device, a directory
    int error = 0;              // else errno of the failed open
};

OpenedClip open_clip_file(const std::string& path)
{
    OpenedClip out;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        out.not_regular = true;
        return out;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.file = fdopen(fd, "rb");
    if (!out.file) {
        out.error = errno;
        close(fd);
    }
    return out;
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

Result<Done> probe_audio()
{
    QuietStderr quiet;
    Result<Done> opened = open_output();
    if (opened.ok) close_output();
    else missing_output_said = true;   // the caller says it
    return opened;
}

PlayEnd play_clip(const std::string& path)
{
    // Refused before the device opens: a bad clip needs no sound to be reported.
    OpenedClip clip = open_clip_file(path);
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
    else if (length <= 0) refusal = "its playing length cannot be read";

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
