// Lunedra: a desktop clock with daily reminders. This file is the shell: it brings up
// SDL, loads what the window shows, reads the reminder file and runs the frame loop.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "../audio/clip_player.h"
#include "../platform/local_clock.h"
#include "../platform/paths.h"
#include "../platform/process.h"
#include "draw_sdl.h"
#include "frame_pass.h"
#include "kill_pid.h"
#include "state.h"

namespace {

// Process-wide: the media layer's objects and the program's state.
SDL_Window* window = nullptr;
SDL_Surface* screen = nullptr;
Media media;
const char* const sound1_folder = "sound1";
const char* const sound2_folder = "sound2";
std::string sound1_filepath;
std::string sound2_filepath;
Lunedra lunedra;

void say(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void die(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(1);
}

[[noreturn]] void gameQuit()
{
    close_audio();
    if (window) SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    std::exit(0);
}

void sound1() { play_clip(sound1_filepath); }
void sound2() { play_clip(sound2_filepath); }

SDL_Surface* load_image(const std::string& relative_path)
{
    SDL_Surface* image = IMG_Load(resource_path(relative_path).c_str());
    if (!image) die(relative_path + ": cannot load: " + IMG_GetError());
    // Run-length encoded, the mostly transparent sprites take less memory and blit faster.
    SDL_SetSurfaceRLE(image, 1);
    return image;
}

// The font file is mapped once, so that FreeType reads its glyphs from memory instead
// of seeking and reading the file at every render pass.
TTF_Font* open_font(const MappedFile& file, int size)
{
    SDL_RWops* rw = SDL_RWFromConstMem(file.data, static_cast<int>(file.size));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!font) die("mplus-1p-light.ttf: cannot load: " + std::string(TTF_GetError()));
    return font;
}

std::string find_sound(const char* folder)
{
    FoundClip clip = find_clip(folder);
    if (!clip.ok) die(clip.error);
    return clip.path;
}

struct SdlWorld : FrameWorld {
    bool take_quit_event() override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return true;
        return false;
    }
    MouseState mouse() override
    {
        MouseState m;
        const Uint32 buttons = SDL_GetMouseState(&m.x, &m.y);
        m.left = (buttons & SDL_BUTTON_LMASK) != 0;
        return m;
    }
    LocalTime local_time() override { return read_local_time(); }
    std::int64_t milliseconds() override { return unix_milliseconds(); }
    void say(const std::string& line) override { ::say(line); }
    void kill_pid(const std::string& process_name) override { ::kill_pid(process_name, ::say); }
    bool start_companion() override
    {
        StartResult r = start_program("dawnbell");
        if (!r.ok) std::fprintf(stderr, "%s\n", r.error.c_str());
        return r.ok;
    }
    void show(const Frame& frame) override
    {
        draw_frame(screen, media, frame);
        SDL_UpdateWindowSurface(window);
    }
    void sound1() override { ::sound1(); }
    void sound2() override { ::sound2(); }
    void sleep(double seconds) override { sleep_seconds(seconds); }
};

[[noreturn]] void mainloop()
{
    SdlWorld world;
    EngineRandom random(std::random_device{}());
    for (;;) {
        collect_ended_children();
        if (frame_pass(lunedra, world, random) == PassEnd::Quit) gameQuit();
    }
}

}  // namespace

int main(int, char**)
{
    // The window surface is copied to X by shared memory; SDL's default would push it
    // through an OpenGL texture, which costs several times the CPU and memory here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) die(std::string("cannot start SDL: ") + SDL_GetError());
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) die(std::string("cannot start SDL_image: ") + IMG_GetError());
    if (TTF_Init() != 0) die(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    std::string audio_error;
    if (!open_audio(audio_error))
        std::fprintf(stderr, "no audio output (%s): reminders will not sound\n", audio_error.c_str());

    sound1_filepath = find_sound(sound1_folder);
    sound2_filepath = find_sound(sound2_folder);

    SDL_Surface* icon = load_image("image/icon/眠.png");
    const std::string font_path = resource_path("mplus-1p-light.ttf");
    for (int i = 0; i < sprite_images; ++i) media.images[i] = load_image(sprite_files[i].path);
    media.images[button1_sound_stop_on] = load_image("image/button_sound_stop_on2.png");
    media.images[button1_sound_stop_off] = load_image("image/button_sound_stop_off2.png");
    MappedFile font_file;
    std::string font_error;
    if (!map_file(font_path, font_file, font_error)) die("mplus-1p-light.ttf: cannot load: " + font_error);
    media.Font1 = open_font(font_file, 70);
    media.Font3 = open_font(font_file, 30);
    media.Font4 = open_font(font_file, 17);

    // Created hidden so that it opens with its caption and icon already set.
    window = SDL_CreateWindow("Lunedra_v" LUNEDRA_VERSION, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, screen_x, screen_y,
                              SDL_WINDOW_HIDDEN);
    if (!window) die(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowIcon(window, icon);   // the window keeps its own copy
    SDL_FreeSurface(icon);
    SDL_ShowWindow(window);
    screen = SDL_GetWindowSurface(window);
    if (!screen) die(std::string("cannot draw in the window: ") + SDL_GetError());
    // A first blit encodes each image for the window surface and frees its plain pixels,
    // so the sprites that may not show for hours do not keep their full copies. Nothing of
    // this is ever shown: every frame starts by filling the window.
    for (SDL_Surface* image : media.images) SDL_BlitSurface(image, nullptr, screen, nullptr);
    release_free_memory();

    if (!entry_exists(reminder_file_name)) gameQuit();
    std::string bytes, read_error;
    if (!read_whole_file(reminder_file_name, bytes, read_error))
        die(std::string(reminder_file_name) + ": cannot be read: " + read_error);
    LoadResult loaded = load_reminder_file(bytes);
    if (!loaded.ok) die(std::string(reminder_file_name) + " " + loaded.error);
    say(wake_sleep_line(loaded.file));
    say(format_line_table(loaded.file.lines));

    lunedra = make_lunedra(std::move(loaded.file));
    mainloop();
}
