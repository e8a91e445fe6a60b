#pragma once
// The window's pixels painted from frames with one nearest-neighbour mapping from the picture
// to the output, whole or only where a Damage says: no SDL. Partial and whole repaints agree
// pixel for pixel at any scale, so repainting only what changed leaves no trails.

#include <cstdint>
#include <vector>

#include "hosts/window/damage.h"
#include "hosts/shared/layout.h"
#include "hosts/shared/picture.h"
#include "pc/frame.h"

namespace zentrova::hosts {

class Canvas {
 public:
  // The output's size and the picture's; false when nothing changed, true when the mapping is
  // new and the output must be painted whole.
  bool Arrange(int outputWidth, int outputHeight, PictureSize source, bool integerScale);
  const PictureLayout& layout() const { return layout_; }

  // `out` holds outputWidth x outputHeight 0xAARRGGBB pixels, `pitch` pixels a row.
  // Paints everything: black beside the screen, the border, the picture.
  void PaintWhole(const pc::Frame& frame, BlinkPhase phase, uint32_t* out, int pitch);
  // Paints what `damage` names, on a picture painted whole or by damage before, and appends the
  // output rectangles it painted to `painted`. A whole damage paints whole.
  void PaintDamage(const pc::Frame& frame, BlinkPhase phase, const Damage& damage, uint32_t* out,
                   int pitch, std::vector<Rect>& painted);

 private:
  void Fill(Rect r, uint32_t color, uint32_t* out, int pitch) const;
  void PaintBorder(uint32_t color, uint32_t* out, int pitch, std::vector<Rect>* painted) const;
  // Scales the picture pixels `area` to the output.
  Rect Scale(Rect area, uint32_t* out, int pitch) const;

  int outputWidth_ = 0;
  int outputHeight_ = 0;
  PictureSize source_;
  bool integerScale_ = false;
  PictureLayout layout_;
  std::vector<uint32_t> picture_;  // the picture at its own size
  // The mapping: the picture column (row) of each output column (row) of the picture
  // rectangle, and the first output column (row) showing each picture column (row) and beyond.
  std::vector<int> columnOf_;
  std::vector<int> rowOf_;
  std::vector<int> firstColumn_;
  std::vector<int> firstRow_;
};

}  // namespace zentrova::hosts
