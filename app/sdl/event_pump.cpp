#include "event_pump.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#ifdef LUNEDRA_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace {

volatile std::sig_atomic_t close_signal = 0;

[[maybe_unused]] void on_close_signal(int) { close_signal = 1; }

#ifdef LUNEDRA_X11
Display* display = nullptr;   // the window's connection; none: SDL is filled every pass

// However quiet the connection looks, the queue is filled at least every fourth pass
// (about 0.2 s): waiting for a reply, xcb may have read events behind it, which then
// show neither on the socket nor in Xlib's queue.
constexpr int pump_at_least_every = 4;
int passes_unpumped = 0;

bool display_may_have_events()
{
    // Events that Xlib read while it waited for a reply; QLength reads its count as
    // XEventsQueued(QueuedAlready) does, without taking the display's lock (nothing but
    // this thread uses the connection).
    if (QLength(display) > 0) return true;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, 0) != 0;   // readable, hung up or failed: SDL sees which
}

// Sets an environment variable for what SDL_Init reads, and puts the old value back
// when it goes, before anything can start a program that would inherit it.
class ForSdlInit {
public:
    ForSdlInit(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ForSdlInit()
    {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ForSdlInit(const ForSdlInit&) = delete;
    ForSdlInit& operator=(const ForSdlInit&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};
#endif

}  // namespace

bool start_sdl_video()
{
    bool started = false;
    {
#ifdef LUNEDRA_X11
        // SDL opens an X input method for text that Lunedra never takes. No input
        // method server, then (SDL asks none when XMODIFIERS names ibus or fcitx), and
        // Xlib's own compose handling with an empty table: it would read and parse the
        // locale's Compose file, half a megabyte, at every start.
        ForSdlInit no_server("XMODIFIERS", "@im=none");
        ForSdlInit no_compose_table("XCOMPOSEFILE", "");
#endif
        started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    // No text events and no input method to feed them (IBus or Fcitx over D-Bus under
    // X11, the text-input protocol under Wayland), and so nothing of theirs to pump.
    if (started) SDL_StopTextInput();
    return started;
}

void catch_close_signals()
{
#ifndef _WIN32
    // A handler of our own: SDL installs its handler only where none is, and that one
    // is heard only when the queue is filled, which quiet passes leave out.
    struct sigaction action {};
    action.sa_handler = on_close_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif
}

bool close_signalled() { return close_signal != 0; }

void watch_display(SDL_Window* window)
{
#ifdef LUNEDRA_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) display = info.info.x11.display;
#else
    (void)window;
#endif
}

void pump_events()
{
    // Under Wayland SDL's pump reads the connection only when it is readable already;
    // Windows has its message queue in the process.
#ifdef LUNEDRA_X11
    if (display && ++passes_unpumped < pump_at_least_every && !display_may_have_events()) return;
    passes_unpumped = 0;
#endif
    SDL_PumpEvents();
}
