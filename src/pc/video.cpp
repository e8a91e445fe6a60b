/*
 * Emulates the display side of a PC: video modes, character output, fonts, palette registers and
 * the DAC, all kept as plain members of Pc. A mode set resets the grid, font and cursor, and
 * character output then uses them to choose a place in text or graphics memory. Retrace timing is
 * computed from the host's microsecond clock, and the methods that wait do so before they read or
 * change any state.
 */
#include "pc/pc.h"

#include <cstring>

#include "pc/fonts.h"
#include "pc/mode_tables.h"

namespace zentrova::pc {

namespace {
constexpr int64_t kMicrosPerSecond = 1'000'000;
}  // namespace

bool Pc::IsVga() {
  WaitRetrace();
  return config_.adapter == Adapter::kVga;
}

void Pc::EnableDefaultPaletteLoading() {
  defaultPaletteLoading_ = true;
}

// Bit 7 of the mode asks to keep the memory: 0x93 selects mode 0x13 and clears nothing. An unknown
// mode returns before any state changes.
void Pc::SetVideoMode(int mode) {
  const int number = mode & 0x7F;
  const bool keepMemory = (mode & 0x80) != 0;
  const ModeInfo info = DescribeMode(number);
  if (!info.known) return;  // the BIOS ignores modes it does not have
  ++modeSets_;
  mode_ = number;
  graphicsMode_ = info.graphics;
  columns_ = info.columns;
  rows_ = info.rows;
  // Each mode set goes back to the 16-line font, so LoadRomFont8x8 has to be called after it.
  textFont_ = kFont8x16;
  glyphHeight_ = 16;
  if (!keepMemory) {
    graphics_.fill(0);
    for (size_t i = 0; i < text_.size(); i += 2) {
      text_[i] = ' ';
      text_[i + 1] = 0x07;
    }
  }
  if (defaultPaletteLoading_) LoadModeDefaults();
  cursorColumn_ = 0;
  cursorRow_ = 0;
  cursorVisible_ = true;
}

// Waits for the next retrace to start even when one is under way, unlike InGraphicsMode.
int Pc::GetVideoMode() {
  WaitRetraceStart();
  return mode_;
}

void Pc::GetVideoState(uint8_t record[64]) {
  std::memset(record, 0, 64);
  record[4] = static_cast<uint8_t>(mode_);
  record[5] = static_cast<uint8_t>(columns_);
  record[34] = static_cast<uint8_t>(rows_);
}

bool Pc::InGraphicsMode() {
  WaitRetrace();
  return graphicsMode_;
}

void Pc::LoadRomFont8x8() {
  if (graphicsMode_) return;
  textFont_ = kFont8x8;
  glyphHeight_ = 8;
  rows_ = 400 / 8;  // the text modes have 400 scan lines
}

void Pc::LoadUserGraphicsFont(const uint8_t* glyphs) {
  std::memcpy(userFont_.data(), glyphs, userFont_.size());
}

void Pc::GetPaletteRegisters(uint8_t table[17]) {
  std::memcpy(table, attributes_.data(), attributes_.size());
}

void Pc::SetPaletteRegisters(const uint8_t table[17]) {
  WaitRetrace();
  for (size_t i = 0; i < attributes_.size(); ++i) attributes_[i] = table[i] & 0x3F;
}

void Pc::SetCursorPosition(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
}

void Pc::WriteCharAttr(uint8_t attribute, uint8_t character, int page) {
  if (cursorColumn_ < 0 || cursorRow_ < 0) return;
  if (!graphicsMode_) {
    if (cursorColumn_ >= columns_ || cursorRow_ >= rows_) return;
    // At 80 columns, column 5 of row 2 is cell 165: character at byte 330, attribute at 331.
    const size_t at = 2 * static_cast<size_t>(cursorRow_ * columns_ + cursorColumn_);
    text_[at] = character;
    text_[at + 1] = attribute;
    return;
  }
  if (mode_ != 0x13) return;  // GAP: planar graphics is not emulated
  // In the 256-colour mode the BIOS takes the page argument as the background colour.
  const int x0 = cursorColumn_ * 8;
  const int y0 = cursorRow_ * 16;
  for (int r = 0; r < 16; ++r) {
    const int y = y0 + r;
    if (y >= 200) break;
    const uint8_t bits = userFont_[character * 16 + r];
    for (int c = 0; c < 8; ++c) {
      const int x = x0 + c;
      if (x >= 320) break;
      graphics_[y * 320 + x] = (bits & (0x80 >> c)) ? attribute : static_cast<uint8_t>(page & 0xFF);
    }
  }
}

// Floor and ceiling divisions keep the timeline regular on both sides of zero.
int64_t Pc::FrameIndex(int64_t micros) const {
  // Division truncates toward zero, so a negative remainder takes one more off: a moment just
  // before zero belongs to frame -1, not 0.
  const int64_t scaled = micros * kRetraceHz;
  return scaled / kMicrosPerSecond - (scaled % kMicrosPerSecond < 0 ? 1 : 0);
}

// Rounding up gives the first whole microsecond that FrameIndex counts to this frame. At 70 frames
// a second, frame 1 would start at 14286, as 14285 still falls in frame 0.
int64_t Pc::RetraceStart(int64_t frameIndex) const {
  const int64_t scaled = frameIndex * kMicrosPerSecond;
  return scaled / kRetraceHz + (scaled % kRetraceHz > 0 ? 1 : 0);
}

void Pc::WaitRetrace() {
  const int64_t now = host_.Micros();
  const int64_t frame = FrameIndex(now);
  if (now - RetraceStart(frame) < kRetraceMicros) return;
  // A retrace wait is no place to end the run: the next look or sleep does that.
  host_.WaitUntil(*this, RetraceStart(frame + 1));
}

void Pc::WaitRetraceStart() {
  host_.WaitUntil(*this, RetraceStart(FrameIndex(host_.Micros()) + 1));
}

void Pc::ReadDac(uint8_t buffer[768]) {
  WaitRetrace();
  std::memcpy(buffer, dac_.data(), dac_.size());
}

void Pc::WriteDac(const uint8_t buffer[768]) {
  WaitRetrace();
  for (size_t i = 0; i < dac_.size(); ++i) dac_[i] = buffer[i] & 0x3F;
}

void Pc::SetDacEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
  WaitRetrace();
  // The index wraps at 256, and entry 2 starts at byte 6.
  const size_t at = 3 * static_cast<size_t>(index & 0xFF);
  dac_[at] = red & 0x3F;
  dac_[at + 1] = green & 0x3F;
  dac_[at + 2] = blue & 0x3F;
}

}  // namespace zentrova::pc
