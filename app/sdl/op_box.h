// The pixels a drawing operation touches on the window, as the drawing side knows them:
// an image's size and a text's rendered size come from the media.
#pragma once

#include <optional>

#include "app/logic/damage.h"
#include "media.h"

// Nothing when the font cannot measure the text; the caller then shows the whole frame.
std::optional<Box> op_box(const Media& media, const DrawOp& op);
