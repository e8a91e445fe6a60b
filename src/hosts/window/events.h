#pragma once
// The window's events as the run takes them: keys typed into the PC (the layout's characters
// through the text events, the PC's own repeat through the typematic), and what an event asks
// of the window itself. Owns the typematic and what a key press leaves for its text event.

#include <SDL.h>

#include <cstdint>

#include "hosts/shared/run_options.h"
#include "hosts/shared/threaded_host.h"
#include "hosts/shared/typematic.h"

namespace zentrova::hosts {

class Events {
 public:
  // What an event asks of the window beside the keys it types.
  enum class Ask { kNothing, kEndRun, kPaintWhole, kFullscreen, kScreenshot };

  Events(ThreadedHost& host, const RunOptions& options);

  Ask Handle(const SDL_Event& event);
  // Types the repeats that are due; returns when the next one is.
  int64_t TypeRepeats();

 private:
  // Keys go to the PC; in the screensaver's window they are the saver's; a saver of our own
  // ends at a key.
  enum class Keys { kTyped, kLeft, kEndRun };

  Ask HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);

  ThreadedHost& host_;
  const Keys keys_;
  Typematic typematic_;
  bool expectText_ = false;  // the last key press is a printable key whose character follows
  SDL_Scancode textScancode_ = SDL_SCANCODE_UNKNOWN;
};

}  // namespace zentrova::hosts
