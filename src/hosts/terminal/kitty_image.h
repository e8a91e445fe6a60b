#pragma once
// Mode 13h as one picture in terminals that take kitty's graphics protocol: the frame as an
// indexed PNG, scaled by the terminal over the cells the half blocks would take. Exact, and
// fewer bytes than the cells once the terminal is large.

#include <array>
#include <cstdint>
#include <string>

#include "hosts/terminal/screen.h"
#include "pc/frame.h"

namespace zentrova::hosts {

class KittyImage {
 public:
  // Appends what shows `frame` (mode 13h) over the cells of `place`: nothing when the picture
  // and its place are those last sent.
  void Show(const pc::Frame& frame, const CellRect& place, std::string& out);
  // Appends what takes the picture away (a text mode, the way out); nothing when none is shown.
  void Remove(std::string& out);
  // The terminal may have lost the picture (a stop, a resize): the next Show sends it again.
  void Forget() { shown_ = false; }
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
  CellRect place_;
  std::array<uint8_t, 64000> pixels_{};
  std::array<uint8_t, 768> dac_{};
};

// Base64, as the protocol carries the picture.
std::string Base64(const uint8_t* data, size_t size);

}  // namespace zentrova::hosts
