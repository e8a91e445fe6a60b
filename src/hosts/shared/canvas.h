#pragma once
// A window's pixels painted from frames with the shared mapping from the picture to the output
// (hosts/shared/scale_map.h), whole or only where a Damage says: no SDL. Partial and whole
// repaints agree pixel for pixel at any scale, so repainting only what changed leaves no trails.

#include <cstdint>
#include <vector>

#include "hosts/shared/damage.h"
#include "hosts/shared/layout.h"
#include "hosts/shared/picture.h"
#include "hosts/shared/scale_map.h"
#include "pc/frame.h"

namespace zentrova::hosts {

class Canvas {
 public:
  // The output's size and the picture's grid (GridOf); false when nothing changed, true when the
  // mapping is new and the output must be painted whole.
  bool Arrange(int outputWidth, int outputHeight, const PictureGrid& source, bool integerScale);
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
  PictureGrid source_;
  bool integerScale_ = false;
  PictureLayout layout_;
  std::vector<uint32_t> picture_;  // the picture at its own size
  PictureMap map_;                 // the picture onto the layout's picture rectangle
};

}  // namespace zentrova::hosts
