#pragma once
// The pieces of the Win32 window that hold pixels: an output (one 4:3 picture in a rectangle of
// the window, with a 32-bit DIB section it is painted into and the painter that knows what it
// shows) and where the outputs go (the monitors of the virtual screen, or the whole client area).

#include <windows.h>

#include <memory>
#include <vector>

#include "hosts/shared/frame_painter.h"
#include "hosts/shared/layout.h"

namespace zentrova::hosts {

// One picture: its place in the window's client area, its pixels, its painter.
class Output {
 public:
  Output(Rect place, bool integerScale);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  const Rect& place() const { return place_; }
  FramePainter& painter() { return painter_; }
  // Paints what changed into the pixels and sends those rectangles to `dc`; true when any went.
  bool Present(HDC dc);
  // Sends all the pixels again (WM_PAINT): they are what the output shows.
  void Repaint(HDC dc) const;

 private:
  Rect place_;
  FramePainter painter_;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* pixels_ = nullptr;  // place_.w x place_.h, top row first
};

// The monitors' rectangles within the virtual screen, whose top left is (0, 0); the whole
// virtual screen as one where they cannot be listed.
std::vector<Rect> MonitorPlaces();
// The virtual screen on the desktop's coordinates.
RECT VirtualScreen();

}  // namespace zentrova::hosts
