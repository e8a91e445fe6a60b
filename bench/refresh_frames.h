#pragma once
// The frames a display refreshing at 60 Hz takes from a seeded run at default settings, past
// the start-up screens: what the window's present path works on while the animation runs.

#include <memory>
#include <vector>

#include "pc/frame.h"

namespace zentrova::bench {

// Computed once, on the virtual clock: about nine seconds of animation.
const std::vector<std::unique_ptr<pc::Frame>>& RefreshFrames();

}  // namespace zentrova::bench
