#include "bring_to_front.h"

#ifdef LUNEDRA_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace {

#ifdef LUNEDRA_X11
// Asks the window manager to activate the window as a pager or task bar asks it
// (source indication 2). SDL's raise asks as the application itself (source 1), which
// window managers that prevent focus stealing refuse when the user has been working in
// another window since; here the user asked, by starting Lunedra again.
bool activate_on_x11(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const Window root = DefaultRootWindow(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;            // from a pager: the user's own request
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = 0;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    return true;
}
#endif

}  // namespace

void bring_to_front(SDL_Window* window)
{
    if (!window) return;   // not open yet: it opens in front anyway
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
#ifdef LUNEDRA_X11
    activate_on_x11(window);
#endif
}
