// dawnbell: plays the wake-up clip of the "dawnbell" folder in the working directory
// once, then ends. Lunedra starts it at the wake-up minute and may end it early.
#include <SDL.h>
#include <string>

#include "audio/clip_player.h"
#include "exit_status.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/notices.h"
#include "platform/out_of_memory.h"
#include "platform/process.h"
#include "platform/standard_streams.h"

namespace {

const char* const dawnbell_folder = "dawnbell";
std::string dawnbell_filepath;

PlayEnd sound() { return play_clip(dawnbell_filepath); }

}  // namespace

int main(int argc, char** argv)
{
    end_on_out_of_memory(dawnbell_out_of_memory);
    keep_standard_streams_open();
    // A melody that goes on after the clock that started it has gone (a forced quit, a
    // lost display) can only be stopped by hand.
    end_with_parent();
    start_messages();
    take_command_line(Program::dawnbell, LUNEDRA_VERSION, argc, argv);
    start_desktop_notices(NoticeSender::dawnbell);
    // SIGTERM and SIGINT end the process at once, wherever it is: SDL's own handler
    // would only queue a quit event, which nothing here reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    Result<std::string> clip = find_clip(dawnbell_folder);
    if (!clip.ok) {
        warn("%s", clip.error.c_str());
        return dawnbell_no_clip;
    }
    dawnbell_filepath = clip.value;
    const PlayEnd end = sound();
    if (!audio_left_behind()) SDL_Quit();   // it would wait for a hung sound server
    switch (end) {
    case PlayEnd::played: return dawnbell_played;
    case PlayEnd::clip_refused: return dawnbell_clip_refused;
    case PlayEnd::no_audio_output: return dawnbell_no_audio_output;
    }
    return dawnbell_clip_refused;
}
