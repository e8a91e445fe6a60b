#pragma once
// Screenshots of what the screen shows, drawn from one Frame.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/frame.h"

namespace zentrova::hosts {

// An 8-bit indexed picture: pixel values are DAC entries; the palette is the DAC widened from
// 6 to 8 bits ((v << 2) | (v >> 4)).
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;  // 256 * 3 bytes, 8-bit red, green, blue
};

// Mode 13h: 320x200, the frame buffer bytes. Text: 8-pixel-wide cells of glyphHeight rows, each
// pixel the DAC entry its foreground or background shows (through the attribute table).
IndexedImage RenderIndexed(const pc::Frame& frame);
// The characters of a text screen in UTF-8, one line per row.
std::string TextScreen(const pc::Frame& frame);

// A file name's extension with its dot, lower-cased ("" when it has none): what decides a
// screenshot's or a recording's format.
std::string LowerExtension(const std::string& path);

// Writes FILE by its extension: .png (an indexed PNG) or .txt (text modes only).
// Returns false with a message when it cannot.
bool WriteScreenshot(const pc::Frame& frame, const std::string& path, std::string& error);
bool WritePng(const IndexedImage& image, const std::string& path, std::string& error);
// The same picture as PNG bytes with uncompressed (stored) deflate blocks: needs no zlib, so
// builds without libpng (the browser's) write the same format. Empty for an invalid image.
std::vector<uint8_t> EncodeStoredPng(const IndexedImage& image);
// The picture as PNG bytes for sending rather than keeping: deflated at zlib `level` (1 fastest
// to 9 smallest; stored blocks without libpng). Empty for an invalid image.
std::vector<uint8_t> EncodePng(const IndexedImage& image, int level);

}  // namespace zentrova::hosts
