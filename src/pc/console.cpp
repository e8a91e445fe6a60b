/*
 * Keeps a cursor and a colour attribute between calls and writes text into the character cells.
 * Print first echoes the text as UTF-8 if asked, then stores character and attribute pairs at the
 * cursor and calls ScrollUp when the cursor passes the last row. In graphics modes Print draws
 * nothing, though the echo still runs.
 */
#include "pc/pc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pc/cp437.h"

namespace zentrova::pc {

void Pc::ClearConsole() {
  if (graphicsMode_) {
    graphics_.fill(0);
  } else {
    for (int i = 0; i < columns_ * rows_; ++i) {
      text_[2 * i] = ' ';
      text_[2 * i + 1] = consoleAttribute_;
    }
  }
  cursorColumn_ = 0;
  cursorRow_ = 0;
}

void Pc::SetTextColor(int color) {
  consoleAttribute_ = static_cast<uint8_t>((consoleAttribute_ & 0xF0) | (color & 0x0F));
}

void Pc::SetBackgroundColor(int color) {
  // The three-bit mask also clears attribute bit 7, the blink bit: 0x07 with colour 1 becomes
  // 0x17.
  consoleAttribute_ = static_cast<uint8_t>((consoleAttribute_ & 0x0F) | ((color & 0x07) << 4));
}

void Pc::ScrollUp() {
  const size_t rowBytes = 2 * static_cast<size_t>(columns_);
  // Source and destination overlap, so this has to be memmove.
  std::memmove(text_.data(), text_.data() + rowBytes, rowBytes * (rows_ - 1));
  uint8_t* last = text_.data() + rowBytes * (rows_ - 1);
  for (int c = 0; c < columns_; ++c) {
    last[2 * c] = ' ';
    last[2 * c + 1] = consoleAttribute_;
  }
}

void Pc::Print(std::string_view text) {
  if (echo_) {
    std::string utf8;
    for (const char ch : text) {
      const auto byte = static_cast<uint8_t>(ch);
      if (byte == '\n') {
        utf8 += '\n';
      } else if (byte != '\r') {
        utf8 += Cp437ToUtf8(byte);
      }
    }
    transcript_ += utf8;
    if (sink_) sink_(utf8);
  }
  for (const char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    if (graphicsMode_) continue;
    if (cursorRow_ < 0 || cursorRow_ >= rows_) cursorRow_ = std::clamp(cursorRow_, 0, rows_ - 1);
    if (cursorColumn_ < 0 || cursorColumn_ >= columns_) cursorColumn_ = 0;
    if (byte == '\n' || byte == '\r') {
      cursorColumn_ = 0;
      if (byte == '\n') ++cursorRow_;
    } else {
      const size_t at = 2 * static_cast<size_t>(cursorRow_ * columns_ + cursorColumn_);
      text_[at] = byte;
      text_[at + 1] = consoleAttribute_;
      // A character in the last column wraps at once, so filling the bottom right cell scrolls the
      // screen.
      if (++cursorColumn_ == columns_) {
        cursorColumn_ = 0;
        ++cursorRow_;
      }
    }
    if (cursorRow_ == rows_) {
      ScrollUp();
      cursorRow_ = rows_ - 1;
    }
  }
}

void Pc::HideCursor() {
  cursorVisible_ = false;
}
void Pc::NormalCursor() {
  cursorVisible_ = true;
}

}  // namespace zentrova::pc
