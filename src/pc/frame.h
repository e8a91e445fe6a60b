#pragma once
// What a monitor would show at one moment: the one picture type that the window, the terminal,
// screenshots and recordings all draw from. The PC hands it out as a snapshot.

#include <array>
#include <cstdint>

namespace zentrova::pc {

struct Frame {
  int mode = 3;           // BIOS mode number
  bool graphics = false;  // false: text cells; true: pixels
  // Graphics: pixels across and down. Text: columns and rows.
  int width = 80;
  int height = 25;
  int glyphHeight = 16;  // text: pixel rows of one character cell (16, or 8 in 80x50)
  // Mode 13h: one DAC index a pixel. GAP: the other graphics modes are not emulated, black.
  std::array<uint8_t, 64000> pixels{};
  // Text: width * height cells of (character, attribute), row after row.
  std::array<uint8_t, 2 * 80 * 50> text{};
  std::array<uint8_t, 768> dac{};        // 6-bit red, green, blue for each of 256 entries
  std::array<uint8_t, 17> attributes{};  // text colour i shows DAC entry attributes[i]; 16: border
  std::array<uint8_t, 256 * 16> font{};  // glyphs of the text font in use, glyphHeight bytes each
  int cursorColumn = 0;
  int cursorRow = 0;
  bool cursorVisible = true;
  bool blink = true;  // attribute bit 7 blinks the foreground (the adapter's default)

  // The DAC entry of the overscan border.
  uint8_t BorderEntry() const { return attributes[16]; }
  bool operator==(const Frame&) const = default;
};

}  // namespace zentrova::pc
