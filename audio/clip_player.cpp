#include "clip_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folder_entries.h"
#include "platform/local_clock.h"
#include "platform/out_of_memory.h"
#include "platform/paths.h"
#include "platform/standard_streams.h"

namespace {

const int chunk_samples = 2048;
const double margin_seconds = 0.25;

// How long the caller waits for the sound server to open the output, and to close it
// again after a play. A server that is stopped or hung answers nothing, and SDL's own
// wait for it lasts over half a minute, all of it with the window frozen.
constexpr int answer_seconds = 2;

// True once the missing output has been reported, until a device opens again: a machine
// without sound hears about it once, not at every chime.
bool missing_output_said = false;

// Posted from SDL_mixer's audio thread when the music stops: the decoder ran out.
SDL_sem* music_ended = nullptr;
void SDLCALL on_music_finished() { SDL_SemPost(music_ended); }

using Clock = std::chrono::steady_clock;

constexpr int probe_chunk_samples = 64;
constexpr std::size_t session_stack_bytes = std::size_t{1} << 20;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// SDL's audio subsystem and SDL_mixer's device, for one play or the probe. The
// subsystem itself is started and stopped with it, so that SDL looks for a driver
// anew: a sound server that started after us is found. SDL's events come with it: a
// device that goes away is told by one.
Result<Done> open_output(int chunk)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) return failure(SDL_GetError());
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, chunk) != 0) {
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
        return failure(why);
    }
    Mix_Init(MIX_INIT_MP3);
    // A removal left from an earlier play is not this one's.
    SDL_FlushEvent(SDL_AUDIODEVICEREMOVED);
    return success(Done{});
}

void close_output()
{
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
}

// The output device went away (the sound server ended, a headset was unplugged): SDL
// then goes on feeding nothing, and the music never ends by itself.
bool output_lost()
{
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_AUDIODEVICEREMOVED, SDL_AUDIODEVICEREMOVED) > 0)
        if (!e.adevice.iscapture) return true;
    return false;
}

enum class WaitEnd { ended, lost };

// Waits for the clip's length plus the margin, or for the margin after the last sound
// when the decoder runs out first; or until the output is lost. What has been decoded
// still sits in one mixing chunk when the decoder stops, so the sound ends that much
// later.
WaitEnd wait_for_the_end(double length, Clock::time_point started, int rate)
{
    double until = length + margin_seconds;
    const double ahead = rate > 0 ? double(chunk_samples) / rate : 0.0;
    bool decoder_done = false;
    for (;;) {
        if (!decoder_done && output_lost()) return WaitEnd::lost;
        const double left = until - seconds_since(started);
        if (left <= 0) return WaitEnd::ended;
        // In slices, so that a lost output is noticed within a tenth of a second.
        const Uint32 slice = static_cast<Uint32>(std::min(left, 0.1) * 1000.0) + 1;
        const int waited = decoder_done ? SDL_MUTEX_TIMEDOUT : SDL_SemWaitTimeout(music_ended, slice);
        if (waited == 0) {
            until = std::min(until, seconds_since(started) + ahead + margin_seconds);
            decoder_done = true;
        } else if (waited != SDL_MUTEX_TIMEDOUT || decoder_done) {
            // The wait itself failed (the header's length rules), or only the margin is left.
            sleep_seconds(std::min(left, 0.1));
        }
    }
}

// One session on the audio output (open, play the clip if there is one, close), run on
// a thread of its own. The caller waits for it only as long as the sound server has to
// answer: a server that does not leaves the session behind, and the caller goes on.
// A session left behind ends by itself once SDL gives up on the server; until then
// there is no second one.
struct Session {
    SDL_mutex* lock = nullptr;
    SDL_cond* changed = nullptr;
    // Filled by the caller before the thread starts.
    int chunk = chunk_samples;
    std::FILE* clip = nullptr;   // nothing: the probe
    // Filled by the session, under the lock.
    bool running = false;        // from the start to the very end of the thread
    bool opened = false;
    bool done = false;           // the output is closed again, the result is in
    Clock::time_point deadline;  // the server must have answered by then
    bool bounded = false;        // false while the session does local work (loading the clip)
    Result<Done> output = failure("");
    std::string refusal;         // the clip cannot be played: why
    bool lost = false;           // the output went away during the play
    bool left_behind = false;    // the caller went on: a clip not yet begun is not played late
};

// Never destroyed: a session left behind may still use it while the process ends.
Session& session()
{
    static Session* s = [] {
        Session* made = new Session;
        made->lock = SDL_CreateMutex();
        made->changed = SDL_CreateCond();
        return made;
    }();
    return *s;
}

void set_bound(Session& s, double seconds)
{
    SDL_LockMutex(s.lock);
    s.bounded = seconds > 0;
    s.deadline = Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
    SDL_CondBroadcast(s.changed);
    SDL_UnlockMutex(s.lock);
}

// Loads, plays and waits; what was wrong with the clip, or nothing.
std::string play_loaded(Session& s)
{
    // Always decoded as MP3: the folder's first entry is the clip whatever it is called,
    // and SDL_mixer's guess for an unknown file is a tracker module, which reads all of
    // it into memory first (a second for 500 MB). mpg123 gives up after 64 KiB of junk.
    SDL_RWops* source = SDL_RWFromFP(s.clip, SDL_TRUE);
    Mix_Music* music = source ? Mix_LoadMUSType_RW(source, MUS_MP3, 1) : nullptr;
    if (!source) std::fclose(s.clip);
    s.clip = nullptr;
    std::string refusal;
    // The length of the audio itself, without the encoder's delay and padding.
    const double length = music ? Mix_MusicDuration(music) : 0.0;
    if (!music) refusal = Mix_GetError();
    else if (length <= 0) refusal = translated("its playing length cannot be read");

    if (refusal.empty()) {
        int rate = 0;
        Mix_QuerySpec(&rate, nullptr, nullptr);
        if (!music_ended) music_ended = SDL_CreateSemaphore(0);
        while (SDL_SemTryWait(music_ended) == 0) {
        }
        Mix_HookMusicFinished(on_music_finished);
        const Clock::time_point started = Clock::now();
        set_bound(s, length + margin_seconds + answer_seconds);
        if (Mix_PlayMusic(music, 0) != 0) refusal = Mix_GetError();   // 0: play once and stop
        else if (wait_for_the_end(length, started, rate) == WaitEnd::lost) s.lost = true;
        Mix_HookMusicFinished(nullptr);
        Mix_HaltMusic();
    }
    if (music) Mix_FreeMusic(music);
    return refusal;
}

int SDLCALL run_session(void* data)
{
    Session& s = *static_cast<Session*>(data);
    Result<Done> output = open_output(s.chunk);
    SDL_LockMutex(s.lock);
    s.output = output;
    s.opened = true;
    s.bounded = false;   // loading the clip is local work, however long it takes
    const bool wanted = !s.left_behind;
    SDL_CondBroadcast(s.changed);
    SDL_UnlockMutex(s.lock);
    std::string refusal;
    if (output.ok) {
        if (s.clip && wanted) refusal = play_loaded(s);
        else if (s.clip) std::fclose(s.clip);
        s.clip = nullptr;
        set_bound(s, answer_seconds);
        close_output();
    } else if (s.clip) {
        std::fclose(s.clip);
        s.clip = nullptr;
    }
    SDL_LockMutex(s.lock);
    s.refusal = refusal;
    s.done = true;
    s.running = false;
    SDL_CondBroadcast(s.changed);
    SDL_UnlockMutex(s.lock);
    return 0;
}

enum class SessionEnd {
    finished,
    busy,          // a session left behind still waits for its server
    no_answer,     // the output did not open in time
    lost_answer,   // it opened, then the server stopped answering
};

// Runs a session and waits for it as long as the server has to answer.
SessionEnd run_bounded(Session& s, std::FILE* clip, int chunk)
{
    SDL_LockMutex(s.lock);
    if (s.running) {
        SDL_UnlockMutex(s.lock);
        if (clip) std::fclose(clip);
        return SessionEnd::busy;
    }
    s.chunk = chunk;
    s.clip = clip;
    s.running = true;
    s.opened = s.done = s.lost = s.left_behind = false;
    s.refusal.clear();
    s.output = failure("");
    s.bounded = true;
    s.deadline = Clock::now() + std::chrono::seconds(answer_seconds);
    // A small stack: the decoding runs on SDL's own audio thread, and a process with
    // little address space left can still make this one.
    SDL_Thread* thread = SDL_CreateThreadWithStackSize(run_session, "clip player", session_stack_bytes, &s);
    if (!thread) {
        s.running = false;
        s.done = s.opened = true;
        s.output = failure(SDL_GetError());
        SDL_UnlockMutex(s.lock);
        if (clip) std::fclose(clip);
        return SessionEnd::finished;
    }
    SDL_DetachThread(thread);
    SessionEnd end = SessionEnd::finished;
    while (!s.done) {
        if (!s.bounded) {
            SDL_CondWait(s.changed, s.lock);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(s.deadline - Clock::now()).count();
        if (left <= 0) {
            end = s.opened ? SessionEnd::lost_answer : SessionEnd::no_answer;
            s.left_behind = true;
            break;
        }
        SDL_CondWaitTimeout(s.changed, s.lock, static_cast<Uint32>(left) + 1);
    }
    SDL_UnlockMutex(s.lock);
    return end;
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
    // dummy driver sleeps a whole one, PulseAudio's stream drains it), and start-up
    // should not wait for a sound it never plays. 64 samples (1.5 ms) close in about
    // 3 ms, 256 took about 10; no smaller, so that no server is asked for a latency
    // below what it schedules anyway (PipeWire's smallest quantum is 32).
    Session& s = session();
    const SessionEnd end = run_bounded(s, nullptr, probe_chunk_samples);
    missing_output_said = true;   // the caller says it, if it failed
    if (end != SessionEnd::finished)
        return failure(translated("the sound server did not answer within %d s", answer_seconds));
    if (s.output.ok) missing_output_said = false;
    return s.output;
}

PlayEnd play_clip(const std::string& path)
{
    Doing doing(Activity::playing_sound);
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
    Session& s = session();
    const SessionEnd end = run_bounded(s, clip.file, chunk_samples);
    quiet.restore();
    if (end == SessionEnd::busy) return PlayEnd::no_audio_output;   // said when it was left behind
    if (end == SessionEnd::no_answer) {
        if (!missing_output_said)
            warn("no audio output (%s): %s was not played",
                 translated("the sound server did not answer within %d s", answer_seconds).c_str(), path.c_str());
        missing_output_said = true;
        return PlayEnd::no_audio_output;
    }
    // Left behind, the session is not asked anything more: it may still be writing.
    if (end == SessionEnd::lost_answer || (s.output.ok && s.lost)) {
        warn("%s: the audio output was lost while it played", path.c_str());
        missing_output_said = true;
        return PlayEnd::no_audio_output;
    }
    if (!s.output.ok) {
        if (!missing_output_said) warn("no audio output (%s): %s was not played", s.output.error.c_str(), path.c_str());
        missing_output_said = true;
        return PlayEnd::no_audio_output;
    }
    missing_output_said = false;
    if (!s.refusal.empty()) {
        warn("%s: cannot be played: %s", path.c_str(), s.refusal.c_str());
        return PlayEnd::clip_refused;
    }
    return PlayEnd::played;
}

bool audio_left_behind()
{
    Session& s = session();
    SDL_LockMutex(s.lock);
    const bool running = s.running;
    SDL_UnlockMutex(s.lock);
    return running;
}
