// dawnbell: plays the wake-up clip of the "dawnbell" folder in the working directory
// once, then ends. Lunedra starts it at the wake-up minute and may end it early.
#include <SDL.h>
#include <string>

#include "../audio/clip_player.h"
#include "../platform/errors.h"
#include "../platform/messages.h"

namespace {

const char* const dawnbell_folder = "dawnbell";
std::string dawnbell_filepath;

void sound() { play_clip(dawnbell_filepath); }

}  // namespace

int main(int, char**)
{
    start_messages();
    if (SDL_Init(0) != 0) die("dawnbell: no audio output, nothing to play: %s", SDL_GetError());
    Result<Done> audio = open_audio();
    if (!audio.ok) die("dawnbell: no audio output, nothing to play: %s", audio.error.c_str());
    Result<std::string> clip = find_clip(dawnbell_folder);
    if (!clip.ok) {
        close_audio();
        SDL_Quit();
        die("%s", clip.error.c_str());
    }
    dawnbell_filepath = clip.value;
    sound();
    close_audio();
    SDL_Quit();
    return 0;
}
