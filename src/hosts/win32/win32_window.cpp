/*
 * Keeps each picture in a DIB section in memory and copies it to the window with BitBlt. The
 * constructor makes the bitmap, Present has the painter write into it and sends the rectangles
 * that changed, and Repaint sends the whole of it without painting. MonitorPlaces lists the
 * rectangles in which such pictures can go.
 */
#include "hosts/win32/win32_window.h"

#include <algorithm>

namespace zentrova::hosts {

Output::Output(Rect place, bool integerScale) : place_(place), painter_(integerScale) {
  // A side of zero or less becomes 1, so that the bitmap and the painter get a size they can work
  // with.
  place_.w = std::max(place_.w, 1);
  place_.h = std::max(place_.h, 1);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = place_.w;
  info.bmiHeader.biHeight = -place_.h;  // top-down, as the painter writes
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  memory_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_) {
    pixels_ = static_cast<uint32_t*>(bits);
    previous_ = SelectObject(memory_, bitmap_);
  }
}

Output::~Output() {
  // GDI does not delete a bitmap that is selected into a DC, so the DC's first one goes back
  // before DeleteObject.
  if (previous_) SelectObject(memory_, previous_);
  if (bitmap_) DeleteObject(bitmap_);
  if (memory_) DeleteDC(memory_);
}

bool Output::Present(HDC dc) {
  if (!pixels_ || !painter_.Due()) return false;
  GdiFlush();  // GDI may still be reading the bits
  // 0xAARRGGBB is the DIB's own order for 32 bits: the painter writes it as it is sent.
  const bool changed = painter_.Paint(place_.w, place_.h, pixels_, place_.w);
  // Also when nothing changed: otherwise Due would stay true for a frame that is already dealt
  // with.
  painter_.Presented();
  if (!changed) return false;
  // The rectangles themselves, not their union: squares far apart would make it most of the
  // window.
  for (const Rect& r : painter_.painted()) {
    BitBlt(dc, place_.x + r.x, place_.y + r.y, r.w, r.h, memory_, r.x, r.y, SRCCOPY);
  }
  return true;
}

void Output::Repaint(HDC dc) const {
  if (!pixels_) return;
  BitBlt(dc, place_.x, place_.y, place_.w, place_.h, memory_, 0, 0, SRCCOPY);
}

namespace {

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
  auto& places = *reinterpret_cast<std::vector<Rect>*>(data);
  places.push_back({static_cast<int>(rect->left), static_cast<int>(rect->top),
                    static_cast<int>(rect->right - rect->left),
                    static_cast<int>(rect->bottom - rect->top)});
  return TRUE;
}

}  // namespace

RECT VirtualScreen() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::vector<Rect> MonitorPlaces() {
  const RECT screen = VirtualScreen();
  std::vector<Rect> places;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&places));
  for (Rect& place : places) {
    // A monitor left of the primary has a negative left edge: with screen.left at -1920 it moves
    // from -1920 to 0, and the primary from 0 to 1920.
    place.x -= screen.left;
    place.y -= screen.top;
  }
  if (places.empty()) {
    places.push_back({0, 0, static_cast<int>(screen.right - screen.left),
                      static_cast<int>(screen.bottom - screen.top)});
  }
  return places;
}

}  // namespace zentrova::hosts
