// Lunedra: a desktop clock with daily reminders. This file is the shell: it brings up
// SDL, loads what the window shows, reads the reminder file and runs the frame loop.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/logic/frame_pass.h"
#include "app/logic/reasons.h"
#include "app/logic/scale.h"
#include "app/logic/state.h"
#include "app/reminder_file/print.h"
#include "app/reminder_file/read.h"
#include "audio/clip_player.h"
#include "bring_to_front.h"
#include "companion/exit_status.h"
#include "draw.h"
#include "event_pump.h"
#include "media.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "platform/instance.h"
#include "platform/kill_pid.h"
#include "platform/local_clock.h"
#include "platform/messages.h"
#include "platform/notices.h"
#include "platform/out_of_memory.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/standard_streams.h"
#include "scale_shell.h"
#include "window.h"

namespace {

// Process-wide: the media layer's objects and the program's state.
ShownWindow shown;   // the window, its surface `screen` and what it was last sent
Media media;
const char* const sound1_folder = "sound1";
const char* const sound2_folder = "sound2";
std::string sound1_filepath;
std::string sound2_filepath;
Lunedra lunedra;

// The whole line, NUL bytes and all. Nobody may be reading any more (a closed pipe): the
// line is then dropped and the clock goes on.
void say(const std::string& line) { print_line(line); }

[[noreturn]] void gameQuit()
{
    if (shown.window) SDL_DestroyWindow(shown.window);
    IMG_Quit();
    if (!audio_left_behind()) SDL_Quit();   // it would wait for a hung sound server
    std::exit(0);
}

void sound1() { play_clip(sound1_filepath); }
void sound2() { play_clip(sound2_filepath); }

std::string find_sound(const char* folder)
{
    Result<std::string> clip = find_clip(folder);
    if (!clip.ok) die("%s", clip.error.c_str());
    return clip.value;
}

struct SdlWorld : FrameWorld {
    // The first left press the last drain of the queue found, kept for the pass's
    // polls: a tap goes down and up between two passes and leaves only its event.
    bool pressed = false;
    int press_x = 0, press_y = 0;
    std::vector<int> companions;   // dawnbells this Lunedra started, until they end

    bool take_quit_event() override
    {
        pressed = false;
        if (close_signalled()) return true;
        pump_events();
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            if (e.type == SDL_QUIT) return true;
            if (e.type == SDL_WINDOWEVENT) window_event(shown, e.window);
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && !pressed) {
                pressed = true;
                press_x = e.button.x;
                press_y = e.button.y;
            }
        }
        return false;
    }
    MouseState mouse() override
    {
        MouseState m;
        const Uint32 buttons = SDL_GetMouseState(&m.x, &m.y);
        m.left = (buttons & SDL_BUTTON_LMASK) != 0;
        m.pressed = pressed;
        m.press_x = press_x;
        m.press_y = press_y;
        return layout_mouse(shown, media, m);
    }
    LocalTime local_time() override { return read_local_time(); }
    std::int64_t steady_milliseconds() override { return ::steady_milliseconds(); }
    void say(const std::string& line) override { ::say(line); }
    void warn(const std::string& line) override { ::warn("%s", line.c_str()); }
    void kill_pid(const std::string& process_name) override { ::kill_pid(process_name, ::say); }
    bool start_companion() override
    {
        Result<int> started = start_program(program_file_name("dawnbell"));
        if (!started.ok) warn(started.error);
        else companions.push_back(started.value);
        return started.ok;
    }
    bool companion_running() override
    {
        companions.erase(std::remove_if(companions.begin(), companions.end(), [](int pid) { return !child_running(pid); }),
                         companions.end());
        return !companions.empty();
    }
    void show(const Frame& frame) override { show_frame(shown, media, frame); }
    void sound1() override { ::sound1(); }
    void sound2() override { ::sound2(); }
    void sleep(double seconds) override { sleep_seconds(seconds); }
};

[[noreturn]] void mainloop()
{
    SdlWorld world;
    EngineRandom random(std::random_device{}());
    for (;;) {
        for (const ChildEnd& end : collect_ended_children()) report_companion_end(end);
        if (window_wanted()) bring_to_front(shown.window);   // another start in this folder
        if (frame_pass(lunedra, world, random) == PassEnd::Quit) gameQuit();
    }
}

// A driver that SDL fell back to by itself and that shows nothing on any screen: an
// alarm would then ring with no window to stop it.
bool invisible(const char* driver)
{
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    end_on_out_of_memory();
    // Before anything opens a file: a launcher may have closed the standard streams.
    keep_standard_streams_open();
    ignore_closed_pipes();
    start_messages();
    use_translation(translate);   // the loader's reasons, too
    take_command_line(Program::lunedra, LUNEDRA_VERSION, argc, argv);
    claim_working_folder();   // or ends here, with the running one shown
    // Read before anything slow: a wake-up minute that begins during the start counts.
    const LocalTime started_at = read_local_time();
    const std::int64_t started_steady = steady_milliseconds();
    start_desktop_notices(NoticeSender::lunedra);
    const char* asked_driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driver_chosen_by_caller = asked_driver && *asked_driver;
    // A clock left open all night must let the screen blank and lock, and must not make
    // a compositor stop compositing while it shows.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#ifdef _WIN32
    // The window class by a name of our own, by which the installer finds a running
    // Lunedra to close it before it replaces the files.
    SDL_RegisterApp("Lunedra", 0, nullptr);
#endif
    ask_for_screen_density();
    catch_close_signals();
    if (!start_sdl_video()) die("cannot start SDL: %s", SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) die("cannot start SDL: %s", SDL_GetError());
    if (!driver_chosen_by_caller && invisible(driver))
        die("no display: there is no X11 or Wayland display to open the window on (SDL fell back to its %s "
            "driver, which shows nothing)",
            driver);
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) die("cannot start SDL_image: %s", IMG_GetError());
    Result<Done> audio = probe_audio();
    if (!audio.ok) warn("no audio output (%s): reminders stay silent until there is one", audio.error.c_str());

    sound1_filepath = find_sound(sound1_folder);
    sound2_filepath = find_sound(sound2_folder);

    media.scale = desktop_scale(shown, driver);
    SDL_Surface* icon = load_image(art_path(picture_path::window_icon, media.scale));
    load_images(media);
    open_fonts(media, resource_path(font_file_name));

    // The reminder file is read before the window exists: a refused file, like a refused
    // sound folder, then ends the start with no empty window behind the message.
    if (!entry_exists(reminder_file_name)) gameQuit();
    now_doing(Activity::reading_reminder_file);
    LoadResult loaded = read_reminder_file(reminder_file_name);
    if (!loaded.ok) die("%s", loaded.error.c_str());
    for (const std::string& w : loaded.value.warnings) warn("%s", w.c_str());
    say(wake_sleep_line(loaded.value));
    say(format_line_table(loaded.value.lines));
    now_doing(Activity::starting);

    // Created hidden so that it opens with its caption and icon already set.
    shown.window = SDL_CreateWindow("Lunedra_v" LUNEDRA_VERSION, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    window_width(shown), window_height(shown), SDL_WINDOW_HIDDEN);
    if (!shown.window) die("cannot open the window: %s", SDL_GetError());
    watch_display(shown.window);
    SDL_SetWindowIcon(shown.window, icon);   // the window keeps its own copy
    SDL_FreeSurface(icon);
    SDL_ShowWindow(shown.window);
    open_window_surface(shown, driver);
    follow_density(shown, media);

    lunedra = make_lunedra(std::move(loaded.value));
    wake_up_watch_start(lunedra.wake, started_at, started_steady);
    now_doing(Activity::running);
    mainloop();
}
