#pragma once
// The bytes that bring a terminal from the screen it shows to the next one: only the cells that
// changed, a cursor move only where the next changed cell is not where the cursor stands, a
// colour code only where the colour changes.

#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/cell_diff.h"
#include "hosts/terminal/colors.h"
#include "hosts/terminal/screen.h"

namespace zentrova::hosts {

class ScreenWriter {
 public:
  ScreenWriter(ColorDepth depth, bool synchronized) : depth_(depth), synchronized_(synchronized) {}

  // Appends to `out` what turns the screen shown into `next`: nothing when they are the same.
  // The first frame, and the first after Forget, writes every cell. `overlay` (a picture over
  // the cells) goes out after the cells, in the same frame; it leaves the cursor anywhere.
  void Write(const TermScreen& next, std::string& out, std::string_view overlay = {});
  // The terminal's contents, cursor and colours are no longer known (a stop, a resize, another
  // program wrote to it): the next frame is written whole.
  void Forget() { known_ = false; }
  const TermScreen& shown() const { return shown_; }

 private:
  void MoveTo(int column, int row, std::string& out);
  void SetPen(const TermCell& cell, std::string& out);
  bool PenFits(const TermCell& cell) const;
  void Put(const TermCell& cell, std::string& out);

  ColorDepth depth_;
  bool synchronized_;
  bool known_ = false;
  TermScreen shown_;
  std::vector<CellRun> runs_;
  // Where the cursor stands and the colours in force after the last byte written.
  bool cursorKnown_ = false;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  TermColor foreground_ = kAnyColor;  // kAnyColor: the terminal's default
  TermColor background_ = kAnyColor;
  bool underline_ = false;
};

// The UTF-8 of one character.
void AppendUtf8(char32_t c, std::string& out);

}  // namespace zentrova::hosts
