#pragma once
// The window's events as the run takes them: keys typed into the PC (the layout's characters
// through the text events, the PC's own repeat through the typematic), and what an event asks
// of the window itself; a saver of our own also ends at the pointer. Owns the typematic, what a
// key press leaves for its text event and the pointer's travel.

#include <SDL.h>

#include <cstdint>

#include "hosts/shared/run_options.h"
#include "hosts/shared/threaded_host.h"
#include "hosts/shared/typematic.h"

namespace zentrova::hosts {

// How far the pointer has gone since it came to rest in the window. The first motion only marks
// where it rests: a window that appears under a resting pointer, or is moved or resized under
// it, gets one without a hand on the mouse. The relative steps count as well, for a pointer
// that is held in place and reports only those.
class PointerTravel {
 public:
  static constexpr int kEndDistance = 8;  // window points, either way

  // True once the pointer is more than kEndDistance from where it rested.
  bool Moved(const SDL_MouseMotionEvent& motion);
  // The window moved under the pointer: its next motion marks the rest again.
  void Forget() { rested_ = false; }

 private:
  bool rested_ = false;
  int restX_ = 0;
  int restY_ = 0;
  int travelX_ = 0;  // the relative steps since the rest
  int travelY_ = 0;
};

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
  // ends at a key, a click or the pointer's moving.
  enum class Keys { kTyped, kLeft, kEndRun };

  Ask HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);

  ThreadedHost& host_;
  const Keys keys_;
  Typematic typematic_;
  bool expectText_ = false;  // the last key press is a printable key whose character follows
  SDL_Scancode textScancode_ = SDL_SCANCODE_UNKNOWN;
  PointerTravel pointer_;
};

}  // namespace zentrova::hosts
