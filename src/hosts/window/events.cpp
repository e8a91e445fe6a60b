/*
 * Turns SDL events into key pairs pushed to the host and an Ask returned to the caller. Handle
 * first settles whose the keys are, then goes by the kind of event. A printable key takes two
 * events: HandleKeyDown notes its scancode, and HandleText pushes the character when the text
 * comes. Both hand the pair to the typematic, whose repeats are pushed when the caller runs
 * TypeRepeats.
 */
#include "hosts/window/events.h"

#include "hosts/window/keymap.h"

#include <cstdlib>

namespace zentrova::hosts {

bool PointerTravel::Moved(const SDL_MouseMotionEvent& motion) {
  if (!rested_) {
    rested_ = true;
    restX_ = motion.x;
    restY_ = motion.y;
    travelX_ = 0;
    travelY_ = 0;
    return false;
  }
  // The steps are summed with their signs, so a jitter to and fro cancels out. A distance of 8 is
  // still rest, 9 is a move.
  travelX_ += motion.xrel;
  travelY_ += motion.yrel;
  const auto beyond = [](int distance) { return std::abs(distance) > kEndDistance; };
  return beyond(motion.x - restX_) || beyond(motion.y - restY_) || beyond(travelX_) ||
         beyond(travelY_);
}

// Outside the screensaver role keys are typed. In that role a root or a window id leaves them
// alone, and with neither a key press ends the run.
Events::Events(ThreadedHost& host, const RunOptions& options)
    : host_(host),
      keys_(!options.ScreensaverRole()         ? Keys::kTyped
            : options.root || options.windowId ? Keys::kLeft
                                               : Keys::kEndRun) {}

Events::Ask Events::Handle(const SDL_Event& event) {
  const bool key =
      event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
  // Key events stop here unless they are typed, so none reaches the host or the typematic; a
  // release or a text does not end the run either.
  if (key && keys_ != Keys::kTyped) {
    return keys_ == Keys::kEndRun && event.type == SDL_KEYDOWN ? Ask::kEndRun : Ask::kNothing;
  }
  if (keys_ == Keys::kEndRun) {
    switch (event.type) {
      case SDL_MOUSEMOTION:
        if (pointer_.Moved(event.motion)) return Ask::kEndRun;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEWHEEL:
        return Ask::kEndRun;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MOVED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_SHOWN) {
          // The event goes on to the switch below, where a change of size still asks for a whole
          // paint.
          pointer_.Forget();
        }
        break;
      default:
        break;
    }
  }
  switch (event.type) {
    case SDL_QUIT:
      // The window closed, or an end signal: the system ends as with Esc.
      return Ask::kEndRun;
    case SDL_KEYDOWN:
      return HandleKeyDown(event.key);
    case SDL_KEYUP:
      typematic_.Release(event.key.keysym.scancode);
      return Ask::kNothing;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      return Ask::kNothing;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return Ask::kEndRun;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A key let go while another window has the focus may send no release here, and would go
          // on repeating.
          typematic_.ReleaseAll();
          return Ask::kNothing;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          return Ask::kPaintWhole;
        default:
          return Ask::kNothing;
      }
    default:
      return Ask::kNothing;
  }
}

Events::Ask Events::HandleKeyDown(const SDL_KeyboardEvent& key) {
  // The desktop's repeats are not the PC's: the typematic repeats.
  if (key.repeat) return Ask::kNothing;
  const KeyDown down = MapKeyDown(key.keysym.scancode, key.keysym.mod);
  // Cleared for each new press, so that a text arriving after it is not taken for an earlier
  // key's.
  expectText_ = false;
  switch (down.action) {
    case KeyDown::Action::kNone:
      return Ask::kNothing;
    case KeyDown::Action::kPair:
      host_.PushKey(down.pair);
      typematic_.Press(key.keysym.scancode, down.pair, host_.RealMicros());
      return Ask::kNothing;
    case KeyDown::Action::kText:
      expectText_ = true;
      textScancode_ = key.keysym.scancode;
      return Ask::kNothing;
    case KeyDown::Action::kFullscreen:
      return Ask::kFullscreen;
    case KeyDown::Action::kScreenshot:
      return Ask::kScreenshot;
  }
  return Ask::kNothing;
}

void Events::HandleText(const char* text) {
  if (!expectText_) return;  // the text of an Alt or Ctrl combination, or of a desktop repeat
  expectText_ = false;
  const uint8_t scan = PcScanCode(textScancode_);
  // One text can hold several characters; each is pushed with the scan code of the one key
  // pressed.
  for (const uint8_t character : Utf8ToPc(text)) {
    const pc::KeyPair pair{character, scan};
    host_.PushKey(pair);
    typematic_.Press(textScancode_, pair, host_.RealMicros());
  }
}

int64_t Events::TypeRepeats() {
  const int delay = host_.TypematicDelayMs();
  const int rate = host_.TypematicRate();
  // Due gives a count, so a call that comes late pushes several repeats in one go.
  for (int n = typematic_.Due(host_.RealMicros(), delay, rate); n > 0; --n) {
    host_.PushKey(typematic_.pair());
  }
  return typematic_.NextDue(delay, rate);
}

}  // namespace zentrova::hosts
