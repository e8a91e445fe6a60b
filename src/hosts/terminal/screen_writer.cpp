/*
 * Turns the difference between the screen last written and the next one into escape sequences.
 * Write finds the runs of changed cells; for each, MoveTo brings the cursor there and Put sets the
 * pen and emits the glyphs. `shown_`, the cursor position and the pen mirror the terminal's state,
 * so a step that would change nothing is left out. The mirror holds only if the bytes appended
 * reach the terminal in full and in order; after a loss `known_` must be false, so that the next
 * Write starts from a reset pen and an unknown cursor.
 */
#include "hosts/terminal/screen_writer.h"

#include <charconv>
#include <span>

#include "pc/utf8.h"

namespace zentrova::hosts {

namespace {

void AppendNumber(unsigned value, std::string& out) {
  // A 32-bit value needs 10 digits at most, so the conversion cannot run out of room.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// SGR parameters of a colour; `base` 30 for the foreground, 40 for the background.
void AppendColor(TermColor color, ColorDepth depth, unsigned base, std::string& out) {
  switch (depth) {
    case ColorDepth::kTrue:
      AppendNumber(base + 8, out);
      out += ";2;";
      AppendNumber((color >> 16) & 0xFF, out);
      out += ';';
      AppendNumber((color >> 8) & 0xFF, out);
      out += ';';
      AppendNumber(color & 0xFF, out);
      return;
    case ColorDepth::k256:
      AppendNumber(base + 8, out);
      out += ";5;";
      AppendNumber(color & 0xFF, out);
      return;
    case ColorDepth::k16:
      // Colours 8 to 15 take the bright codes, 60 higher: colour 9 is 91 as a foreground and 101
      // as a background.
      AppendNumber((color & 0x0F) < 8 ? base + (color & 7) : base + 60 + (color & 7), out);
      return;
  }
}

int Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// A cursor move of this many bytes to the right: ESC [ n C, n left out when 1.
int ForwardCost(int columns) {
  return columns == 1 ? 3 : columns < 10 ? 4 : columns < 100 ? 5 : 6;
}

}  // namespace

void AppendUtf8(char32_t c, std::string& out) {
  pc::AppendUtf8(c, out);
}

// A cell with kAnyColor fits whatever foreground is in force, so a blank after ink costs no colour
// change.
bool ScreenWriter::PenFits(const TermCell& cell) const {
  return cell.background == background_ && cell.underline == underline_ &&
         (cell.foreground == kAnyColor || cell.foreground == foreground_);
}

void ScreenWriter::MoveTo(int column, int row, std::string& out) {
  if (cursorKnown_ && cursorRow_ == row && cursorColumn_ == column) return;
  if (cursorKnown_ && cursorRow_ == row && column > cursorColumn_) {
    // Rewriting a short stretch of unchanged cells in the colours in force costs less than
    // stepping over it.
    const int gap = column - cursorColumn_;
    const TermCell* cells = shown_.cells.data() + row * shown_.width;
    int rewrite = 0;
    // A cell the pen does not fit pushes the sum past the cost of a move and ends the loop. Over a
    // gap of 3 the move takes 4 bytes: three ASCII cells are rewritten instead, but three half
    // blocks of 3 bytes each are stepped over.
    for (int c = cursorColumn_; c < column && rewrite <= ForwardCost(gap); ++c) {
      rewrite = PenFits(cells[c]) ? rewrite + Utf8Length(cells[c].glyph) : 1 << 20;
    }
    if (rewrite <= ForwardCost(gap)) {
      for (int c = cursorColumn_; c < column; ++c) AppendUtf8(cells[c].glyph, out);
    } else {
      out += "\x1b[";
      if (gap > 1) AppendNumber(static_cast<unsigned>(gap), out);
      out += 'C';
    }
  } else {
    out += "\x1b[";
    // Parameters equal to 1 are the default and left out: the top left is ESC [ H, and row 4,
    // column 0 is ESC [ 5 H.
    if (row > 0 || column > 0) {
      AppendNumber(static_cast<unsigned>(row + 1), out);
      if (column > 0) {
        out += ';';
        AppendNumber(static_cast<unsigned>(column + 1), out);
      }
    }
    out += 'H';
  }
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenWriter::SetPen(const TermCell& cell, std::string& out) {
  // Past this test at least one part differs, so the sequence below has a parameter; an empty ESC
  // [ m would reset the pen.
  if (PenFits(cell)) return;
  out += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (cell.foreground != kAnyColor && cell.foreground != foreground_) {
    separate();
    AppendColor(cell.foreground, depth_, 30, out);
    foreground_ = cell.foreground;
  }
  if (cell.background != background_) {
    separate();
    AppendColor(cell.background, depth_, 40, out);
    background_ = cell.background;
  }
  if (cell.underline != underline_) {
    separate();
    out += cell.underline ? "4" : "24";
    underline_ = cell.underline;
  }
  out += 'm';
}

void ScreenWriter::Put(const TermCell& cell, std::string& out) {
  SetPen(cell, out);
  AppendUtf8(cell.glyph, out);
  // At the right margin the cursor waits for the next character to wrap: where it stands is
  // up to the terminal.
  if (++cursorColumn_ >= shown_.width) cursorKnown_ = false;
}

void ScreenWriter::Write(const TermScreen& next, std::string& out, std::string_view overlay) {
  const bool whole = !known_ || next.width != shown_.width || next.height != shown_.height;
  if (whole) {
    shown_.width = next.width;
    shown_.height = next.height;
    shown_.cells.clear();
    known_ = true;
  }
  DiffCells(std::span<const TermCell>(shown_.cells), std::span<const TermCell>(next.cells),
            next.width, next.height, runs_);
  // Must follow the comparison, which needs the old cells. After a clear it gives the loop below
  // an array of full size to store into.
  if (shown_.cells.size() != next.cells.size()) shown_.cells = next.cells;
  if (runs_.empty() && overlay.empty()) return;
  if (synchronized_) out += "\x1b[?2026h";
  if (whole) {
    out += "\x1b[0m";
    // No real colour equals kAnyColor, so after the reset the first cell sends its background and
    // the first ink its foreground.
    foreground_ = background_ = kAnyColor;
    underline_ = false;
    cursorKnown_ = false;
  }
  for (const CellRun& run : runs_) {
    MoveTo(run.column, run.row, out);
    for (int i = 0; i < run.length; ++i) {
      const TermCell& cell = next.cells[run.row * next.width + run.column + i];
      Put(cell, out);
      shown_.cells[run.row * next.width + run.column + i] = cell;
    }
  }
  if (!overlay.empty()) {
    out += overlay;
    // The overlay may leave the cursor anywhere, so the next move is an absolute one. The pen is
    // taken as unchanged: an overlay that sets colours or underline has to put them back.
    cursorKnown_ = false;
  }
  if (synchronized_) out += "\x1b[?2026l";
}

}  // namespace zentrova::hosts
