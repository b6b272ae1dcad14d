// Reference pictures for the end-to-end tests: draws texts with SDL_ttf (and plain
// rectangles under them) onto a background, the way a window surface would receive
// them, and writes the result as a binary PPM. The tests compare regions of a
// screenshot with it, so a wrong text, font size, colour or anchor shows as pixels.
//
//   render_text OUT.ppm WIDTH HEIGHT R,G,B FONT OP...
//     OP = fill:X,Y,W,H,R,G,B
//        | text:SIZE,X,Y,R,G,B,TEXT        (TEXT is UTF-8 and may hold commas)
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "render_text: %s\n", what.c_str());
    std::exit(2);
}

// Splits off the first n comma-separated integers; the rest of the string is returned in rest.
std::vector<int> numbers(const std::string& s, std::size_t n, std::string* rest)
{
    std::vector<int> out;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t comma = s.find(',', at);
        std::string part = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        long v = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0') fail("not a number: \"" + part + "\" in \"" + s + "\"");
        out.push_back(static_cast<int>(v));
        if (comma == std::string::npos) {
            if (i + 1 != n || rest) fail("too few fields in \"" + s + "\"");
            at = s.size();
            break;
        }
        at = comma + 1;
    }
    if (rest) *rest = s.substr(at);
    else if (at < s.size()) fail("too many fields in \"" + s + "\"");
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) fail("usage: render_text OUT.ppm WIDTH HEIGHT R,G,B FONT OP...");
    const std::string out_path = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const std::vector<int> bg = numbers(argv[4], 3, nullptr);
    const std::string font_path = argv[5];

    if (TTF_Init() != 0) fail(std::string("TTF_Init: ") + TTF_GetError());
    // The window surface of an X11 window at depth 24 is XRGB8888; blending onto the
    // same format gives the same rounding as the program's blits.
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!canvas) fail(std::string("surface: ") + SDL_GetError());
    SDL_FillRect(canvas, nullptr, SDL_MapRGB(canvas->format, bg[0], bg[1], bg[2]));

    std::map<int, TTF_Font*> fonts;
    for (int i = 6; i < argc; ++i) {
        const std::string op = argv[i];
        if (op.rfind("fill:", 0) == 0) {
            const std::vector<int> v = numbers(op.substr(5), 7, nullptr);
            SDL_Rect r{v[0], v[1], v[2], v[3]};
            SDL_FillRect(canvas, &r, SDL_MapRGB(canvas->format, v[4], v[5], v[6]));
        } else if (op.rfind("text:", 0) == 0) {
            std::string text;
            const std::vector<int> v = numbers(op.substr(5), 6, &text);
            TTF_Font*& font = fonts[v[0]];
            if (!font) font = TTF_OpenFont(font_path.c_str(), v[0]);
            if (!font) fail(font_path + ": " + TTF_GetError());
            if (text.empty()) continue;
            SDL_Color c{static_cast<Uint8>(v[3]), static_cast<Uint8>(v[4]), static_cast<Uint8>(v[5]), 255};
            SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), c);
            if (!rendered) fail(std::string("render: ") + TTF_GetError());
            SDL_Rect at{v[1], v[2], 0, 0};
            SDL_BlitSurface(rendered, nullptr, canvas, &at);
            SDL_FreeSurface(rendered);
        } else {
            fail("unknown operation \"" + op + "\"");
        }
    }

    FILE* f = std::fopen(out_path.c_str(), "wb");
    if (!f) fail("cannot write " + out_path);
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const Uint32* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(canvas->pixels) + y * canvas->pitch);
        for (int x = 0; x < width; ++x) SDL_GetRGB(px[x], canvas->format, &row[x * 3], &row[x * 3 + 1], &row[x * 3 + 2]);
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    for (auto& [size, font] : fonts) TTF_CloseFont(font);
    SDL_FreeSurface(canvas);
    TTF_Quit();
    return 0;
}
