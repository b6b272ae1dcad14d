// The plainest program that shows what Lunedra shows: a window surface, the four clock
// texts and five board lines rendered with SDL2_ttf every 100 ms, and an update of
// the window surface. No images, no cards, no caching. scripts/bench-idle measures
// Lunedra's idle cost against it.
//
// reference_clock FONT [--accelerated]
//   --accelerated leaves SDL's default for the window surface (through a renderer when
//   one is available) instead of copying it to X directly.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: reference_clock FONT [--accelerated]\n");
        return 2;
    }
    if (!(argc > 2 && std::strcmp(argv[2], "--accelerated") == 0))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "reference_clock: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Font* big = TTF_OpenFont(argv[1], 70);
    TTF_Font* mid = TTF_OpenFont(argv[1], 30);
    TTF_Font* small = TTF_OpenFont(argv[1], 17);
    SDL_Window* window = SDL_CreateWindow("reference_clock", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 434, 614, 0);
    if (!big || !mid || !small || !window) {
        std::fprintf(stderr, "reference_clock: %s\n", SDL_GetError());
        return 1;
    }
    const char* board[5] = {"おはようございます。カーテンを", "開けて、朝の光をたっぷり浴びま", "しょう。",
                            "メールを確認する", "お昼ごはんの時間です"};
    const SDL_Color fg{151, 132, 99, 255};
    auto text = [](SDL_Surface* screen, TTF_Font* font, const char* s, SDL_Color c, int x, int y) {
        SDL_Surface* r = TTF_RenderUTF8_Blended(font, s, c);
        if (!r) return;
        SDL_Rect at{x, y, 0, 0};
        SDL_BlitSurface(r, nullptr, screen, &at);
        SDL_FreeSurface(r);
    };
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) {
                TTF_Quit();
                SDL_Quit();
                return 0;
            }
        SDL_Surface* screen = SDL_GetWindowSurface(window);
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 35, 38, 53));
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char date[32], clock[32];
        std::strftime(date, sizeof date, "%Y %m/%d", &tm);
        std::strftime(clock, sizeof clock, "%I:%M:%S", &tm);
        text(screen, mid, date, fg, 44, 482);
        text(screen, mid, "金曜日", fg, 309, 482);
        text(screen, mid, tm.tm_hour < 12 ? "AM" : "PM", fg, 44, 547);
        text(screen, big, clock, fg, 94, 507);
        for (int i = 0; i < 5; ++i) text(screen, small, board[i], fg, 176, 13 + 24 * i + (i >= 3 ? 20 * (i - 2) : 0));
        SDL_UpdateWindowSurface(window);
        SDL_Delay(100);
    }
}
