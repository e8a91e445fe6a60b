#pragma once
// The picture editor: paints the backdrop pictures cell by cell, straight on the surface.

#include <array>
#include <cstdint>

#include "state/state.h"

namespace zentrova {

void EditTextPicture(State& s);      // in a text mode
void EditGraphicsPicture(State& s);  // in mode 13h
// The lettering of the graphics editor's x key: a line of our own over the program's name.
void DrawLettering(State& s);

// The cursor's highlighted form of a colour: square 1 added to the set or taken away, so that
// applying it twice gives the colour back. Colours no picture of the editor holds (0 in mode
// 13h, above 15 in text) stay as they are.
uint8_t TextHighlight(uint8_t colour);
uint8_t GraphicsHighlight(uint8_t colour);

// The paint colours offered after o, in highlighted form: keys '0'..'7' in the text editor,
// numbers 0..63 in the graphics editor.
extern const std::array<uint8_t, 8> kTextPaintColors;
extern const std::array<uint8_t, 64> kGraphicsPaintColors;

// The lettering line: glyphs of columns 14..18, a gap, then 20..25, all in row 4.
inline constexpr const char* kLetteringLine = "Seven shapes";

}  // namespace zentrova
