// The pointer in the window: a saver of our own ends when a hand moves the mouse or clicks,
// not at the motion a window gets when it appears or moves under a resting pointer.
#ifdef ZENTROVA_HAVE_WINDOW

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "hosts/shared/run_options.h"
#include "hosts/shared/threaded_host.h"
#include "hosts/window/events.h"

namespace zentrova::hosts {
namespace {

// Position and step are set separately so that a case can make them disagree, as when the pointer
// is held in place and only the steps change.
SDL_Event Motion(int x, int y, int xrel, int yrel) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = xrel;
  event.motion.yrel = yrel;
  return event;
}
SDL_Event OfType(uint32_t type) {
  SDL_Event event{};
  event.type = type;
  return event;
}
SDL_Event WindowEvent(uint8_t what) {
  SDL_Event event = OfType(SDL_WINDOWEVENT);
  event.window.event = what;
  return event;
}

// Whether the last of `events` ends the run, and none before it does.
bool LastEnds(const RunOptions& options, const std::vector<SDL_Event>& events) {
  ThreadedHost host(std::nullopt, {});
  // A new handler for each list, so no resting place or distance carries over from the case
  // before.
  Events handler(host, options);
  for (size_t i = 0; i < events.size(); ++i) {
    const bool ends = handler.Handle(events[i]) == Events::Ask::kEndRun;
    // Recorded without stopping the loop, so an early end fails the test even when the last event
    // gives the expected answer.
    if (i + 1 < events.size() && ends) ADD_FAILURE() << "event " << i << " ended the run early";
    if (i + 1 == events.size()) return ends;
  }
  // Reached only for an empty list, where nothing can end the run.
  return false;
}

TEST(WindowPointer, ASaverOfItsOwnEndsWhenAHandMovesThePointer) {
  RunOptions saver;
  saver.screensaver = true;
  const struct {
    const char* name;
    // The limit holds for each axis by itself: (8, -8) is over 11 points in a straight line and
    // still a rest, while 9 along x alone ends the run. Steps add up from the resting place: 4 + 4
    // + 4 = 12 is past the limit. With the pointer held at 0,0, two steps of -5 make 10, which the
    // position alone would not show.
    std::vector<SDL_Event> events;
    // After a resize or a move of the window, the next motion sets a new resting place however
    // large its step: 320,240 is not counted, but the 20 points to the left after it are.
    bool ends;
  } cases[] = {
      // The first motion carries the distance from wherever SDL last saw the pointer.
      {"the motion of appearing under the pointer", {Motion(400, 300, 400, 300)}, false},
      {"a jitter of a few points", {Motion(400, 300, 0, 0), Motion(405, 294, 5, -6)}, false},
      {"eight points is still a rest", {Motion(400, 300, 0, 0), Motion(408, 292, 8, -8)}, false},
      {"nine points ends", {Motion(400, 300, 0, 0), Motion(409, 300, 9, 0)}, true},
      {"a move of 40,30", {Motion(100, 100, 0, 0), Motion(140, 130, 40, 30)}, true},
      {"small steps that add up",
       {Motion(100, 100, 0, 0), Motion(104, 100, 4, 0), Motion(108, 100, 4, 0),
        Motion(112, 100, 4, 0)},
       true},
      {"a pointer held in place reports only its steps",
       {Motion(0, 0, 0, 0), Motion(0, 0, -5, 0), Motion(0, 0, -5, 0)},
       true},
      {"a resize under the resting pointer marks the rest again",
       {Motion(100, 100, 0, 0), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED),
        Motion(420, 340, 320, 240)},
       false},
      {"a move of the window marks it again",
       {Motion(100, 100, 0, 0), WindowEvent(SDL_WINDOWEVENT_MOVED), Motion(60, 70, -40, -30),
        Motion(63, 72, 3, 2)},
       false},
      {"and a hand after the resize still ends it",
       {Motion(100, 100, 0, 0), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED),
        Motion(420, 340, 320, 240), Motion(400, 340, -20, 0)},
       true},
      {"a click", {OfType(SDL_MOUSEBUTTONDOWN)}, true},
      {"the wheel", {OfType(SDL_MOUSEWHEEL)}, true},
      {"a button let go is no click", {OfType(SDL_MOUSEBUTTONUP)}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(LastEnds(saver, c.events), c.ends) << c.name;
}

TEST(WindowPointer, ThePointerEndsNothingElsewhere) {
  RunOptions window;
  RunOptions foreign;
  // An id alone, with screensaver left at its default, as it is in all three sets of options.
  foreign.windowId = 0x400001;
  RunOptions root;
  root.root = true;
  // The step of 200 points, the click and the wheel would each end a saver of its own.
  const std::vector<SDL_Event> hand = {Motion(100, 100, 0, 0), Motion(300, 300, 200, 200),
                                       OfType(SDL_MOUSEBUTTONDOWN), OfType(SDL_MOUSEWHEEL)};
  for (const RunOptions* options : {&window, &foreign, &root}) {
    ThreadedHost host(std::nullopt, {});
    Events handler(host, *options);
    for (const SDL_Event& event : hand) {
      // Stricter than not ending the run: the handler must ask for nothing at all, at each event
      // and not just the last.
      EXPECT_EQ(handler.Handle(event), Events::Ask::kNothing) << event.type;
    }
  }
}

}  // namespace
}  // namespace zentrova::hosts

#endif  // ZENTROVA_HAVE_WINDOW
