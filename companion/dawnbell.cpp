// dawnbell: plays the wake-up clip of the "dawnbell" folder in the working directory
// once, then ends. Lunedra starts it at the wake-up minute and may end it early.
#include <SDL.h>
#include <cstdio>
#include <string>

#include "../audio/clip_player.h"

namespace {

const char* const dawnbell_folder = "dawnbell";
std::string dawnbell_filepath;

void sound() { play_clip(dawnbell_filepath); }

}  // namespace

int main(int, char**)
{
    std::string error;
    if (SDL_Init(0) != 0 || !open_audio(error)) {
        std::fprintf(stderr, "dawnbell: no audio output, nothing to play: %s\n",
                     error.empty() ? SDL_GetError() : error.c_str());
        return 1;
    }
    FoundClip clip = find_clip(dawnbell_folder);
    if (!clip.ok) {
        std::fprintf(stderr, "%s\n", clip.error.c_str());
        close_audio();
        SDL_Quit();
        return 1;
    }
    dawnbell_filepath = clip.path;
    sound();
    close_audio();
    SDL_Quit();
    return 0;
}
