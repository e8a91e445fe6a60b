/*
 * Play cuts the input into escape sequences, line controls and characters. Csi moves the cursor or
 * passes colour codes to Sgr, which sets the colours and underline in force, and Print stamps
 * those onto the cell under the cursor. Cursor, colours, cells and sync depth carry over from one
 * Play call to the next, so successive writes build up one picture. An unknown sequence ends Play
 * at once, with everything before it already on the grid.
 */
#pragma once
// A small terminal for the tests: it plays the bytes a program writes (UTF-8, cursor moves,
// colour codes) onto a grid of cells, so that what was written can be compared with what was
// meant to show. Colours are kept as the terminal was told them (TermColor, kAnyColor the
// default).

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/colors.h"
#include "hosts/terminal/screen.h"

namespace zentrova::hosts::testing {

class VirtualTerminal {
 public:
  VirtualTerminal(int width, int height) : width_(width), height_(height) {
    cells_.assign(static_cast<size_t>(width) * height, TermCell{U' ', kAnyColor, kAnyColor});
  }

  // Plays `bytes`. Newlines start the next row (as capture-pane's output does). Returns false on
  // a byte sequence it does not know, with the reason in error().
  bool Play(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1B) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return Fail("ESC without [", i);
        // Parameters run up to the first byte in 0x40 to 0x7E, the final byte: in ESC [2;4H they
        // are "2;4" and the final byte is H.
        size_t j = i + 2;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
        // No partial sequence is kept between calls, so each call must be given whole sequences.
        if (j == bytes.size()) return Fail("cut CSI", i);
        if (!Csi(bytes.substr(i + 2, j - i - 2), bytes[j])) return Fail("unknown CSI", i);
        i = j + 1;
      } else if (c == '\n') {
        // Nothing scrolls: rows past the bottom are counted, but Print drops what lands there.
        ++row_;
        column_ = 0;
        wrapPending_ = false;
        ++i;
      } else if (c == '\r') {
        column_ = 0;
        wrapPending_ = false;
        ++i;
      } else if (c < 0x20) {
        return Fail("control character", i);
      } else {
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        if (i + length > bytes.size()) return Fail("cut UTF-8", i);
        // The mask keeps the lead byte's payload and each later byte adds six bits: E2 96 80 gives
        // 2, then 0x96, then 0x2580.
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) code = (code << 6) | (bytes[i + k] & 0x3F);
        Print(code);
        i += length;
      }
    }
    return true;
  }

  // Column and row count from 0 and must lie inside the grid.
  const TermCell& at(int column, int row) const { return cells_[row * width_ + column]; }
  const std::string& error() const { return error_; }
  // Back at 0 once every ?2026h has been matched by a ?2026l.
  int syncDepth() const { return sync_; }

  // The cells as they look: a blank cell's foreground shows nothing, so it is not compared.
  static TermCell Visible(TermCell cell) {
    // An underlined blank keeps its foreground, because the underline is drawn in it.
    if (cell.glyph == U' ' && !cell.underline) cell.foreground = kAnyColor;
    return cell;
  }

 private:
  bool Fail(const char* what, size_t at) {
    error_ = std::string(what) + " at byte " + std::to_string(at);
    return false;
  }

  void Print(char32_t code) {
    // The wrap waits for the next character. A full row followed by a newline therefore goes down
    // one row, not two, and a cursor move cancels the wrap.
    if (wrapPending_) {
      column_ = 0;
      ++row_;
      wrapPending_ = false;
    }
    if (row_ >= 0 && row_ < height_ && column_ >= 0 && column_ < width_) {
      cells_[row_ * width_ + column_] = {code, foreground_, background_, underline_};
    }
    if (column_ == width_ - 1) {
      wrapPending_ = true;
    } else {
      ++column_;
    }
  }

  // An empty field counts as 0 and the result has at least one entry, so Csi can read n[0]
  // unchecked. "48:5:16" and "48;5;16" give the same three numbers.
  static std::vector<int> Numbers(std::string_view text) {
    std::vector<int> numbers;
    int value = 0;
    bool any = false;
    for (const char c : text) {
      if (c == ';' || c == ':') {
        numbers.push_back(any ? value : 0);
        value = 0;
        any = false;
      } else if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        any = true;
      }
    }
    numbers.push_back(any ? value : 0);
    return numbers;
  }

  bool Csi(std::string_view parameters, char final) {
    if (!parameters.empty() && parameters[0] == '?') {
      if (parameters == "?2026" && (final == 'h' || final == 'l')) {
        sync_ += final == 'h' ? 1 : -1;
        return true;
      }
      return false;
    }
    const std::vector<int> n = Numbers(parameters);
    switch (final) {
      case 'H':
        // Positions are sent counting from 1, and a missing or zero one means 1: "2;4" is row 1,
        // column 3 here, and "3" is row 2, column 0.
        row_ = (n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1;
        column_ = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
        wrapPending_ = false;
        return true;
      case 'C':
        column_ = std::min(width_ - 1, column_ + (n[0] > 0 ? n[0] : 1));
        wrapPending_ = false;
        return true;
      case 'm':
        return Sgr(n);
      default:
        return false;
    }
  }

  bool Sgr(const std::vector<int>& n) {
    // Codes apply from left to right, so those ahead of an unknown one stay in force. A bare ESC
    // [m arrives as a single 0 and resets.
    for (size_t i = 0; i < n.size(); ++i) {
      const int p = n[i];
      if (p == 0) {
        foreground_ = background_ = kAnyColor;
        underline_ = false;
      } else if (p == 4) {
        underline_ = true;
      } else if (p == 24) {
        underline_ = false;
      } else if (p >= 30 && p <= 37) {
        foreground_ = static_cast<TermColor>(p - 30);
      } else if (p >= 90 && p <= 97) {
        // The bright colours follow the first eight: 97 becomes entry 15.
        foreground_ = static_cast<TermColor>(p - 90 + 8);
      } else if (p >= 40 && p <= 47) {
        background_ = static_cast<TermColor>(p - 40);
      } else if (p >= 100 && p <= 107) {
        background_ = static_cast<TermColor>(p - 100 + 8);
      } else if (p == 39) {
        foreground_ = kAnyColor;
      } else if (p == 49) {
        background_ = kAnyColor;
      } else if (p == 38 || p == 48) {
        TermColor& target = p == 38 ? foreground_ : background_;
        if (i + 2 < n.size() && n[i + 1] == 5) {
          target = static_cast<TermColor>(n[i + 2]);
          // Steps over the operands, which would otherwise be read as codes of their own: in
          // 48;5;16 the 5 would fail.
          i += 2;
        } else if (i + 4 < n.size() && n[i + 1] == 2) {
          target = kRgbFlag | static_cast<TermColor>((n[i + 2] << 16) | (n[i + 3] << 8) | n[i + 4]);
          i += 4;
        } else {
          return false;
        }
      } else {
        return false;
      }
    }
    return true;
  }

  int width_;
  int height_;
  std::vector<TermCell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool wrapPending_ = false;
  TermColor foreground_ = kAnyColor;
  TermColor background_ = kAnyColor;
  bool underline_ = false;
  int sync_ = 0;
  std::string error_;
};

}  // namespace zentrova::hosts::testing
