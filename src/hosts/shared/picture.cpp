/*
 * Draws a frame into a caller's buffer of opaque 32-bit pixels, whole or in parts. RenderPicture
 * passes the full frame as one unit to RenderPictureUnits, which converts the palette once and
 * sends each unit to the graphics or the text renderer. Units are pixels in graphics modes and
 * character cells in text modes, and PictureAreaOf translates them to picture pixels. The blink
 * functions turn a time into a phase, so a caller can tell when a frame must be drawn again.
 * Nothing is kept between calls.
 */
#include "hosts/shared/picture.h"

#include <algorithm>
#include <array>

namespace zentrova::hosts {

namespace {

constexpr int kCellDots = 9;
constexpr int kTextWidth = 80 * kCellDots;

// The line-graphics characters C0h..DFh carry their eighth dot into the ninth, so that box
// drawing joins up across cells.
bool ExtendsNinthDot(uint8_t character) {
  return character >= 0xC0 && character <= 0xDF;
}

std::array<uint32_t, 256> Colors(const pc::Frame& frame) {
  std::array<uint32_t, 256> colors;
  for (int i = 0; i < 256; ++i) colors[i] = DacColor(frame, i);
  return colors;
}

// The cells of a text frame that its picture shows: at most 80 columns, as far as the text
// memory goes.
int TextColumns(const pc::Frame& frame) {
  // The lower bound of 1 also keeps the division in TextRows from dividing by zero.
  return std::clamp(frame.width, 1, 80);
}
int TextRows(const pc::Frame& frame) {
  // A cell takes two bytes, character then attribute, so 4000 bytes at 80 columns allow at most 25
  // rows.
  return std::clamp(frame.height, 0, static_cast<int>(frame.text.size() / 2) / TextColumns(frame));
}
int DotWidth(int columns) {
  // Doubling makes 40 columns fill the same width as 80: 40 * 9 * 2 = 720.
  return columns <= 40 ? 2 : 1;
}

Rect Clip(Rect r, int width, int height) {
  const int x0 = std::clamp(r.x, 0, width);
  const int y0 = std::clamp(r.y, 0, height);
  // The far edge is never less than the near one, so a rectangle wholly outside comes out with
  // zero size, not a negative one. With x = -5 and w = 10, columns 0 to 4 remain.
  const int x1 = std::clamp(r.x + std::max(r.w, 0), x0, width);
  const int y1 = std::clamp(r.y + std::max(r.h, 0), y0, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

using Palette = std::array<uint32_t, 256>;

void RenderGraphics(const pc::Frame& frame, const Palette& colors, uint32_t* pixels, int pitch,
                    Rect area) {
  if (frame.mode != 0x13) {
    for (int y = area.y; y < area.y + area.h; ++y) {
      std::fill_n(pixels + y * pitch + area.x, area.w, 0xFF000000u);
    }
    return;
  }
  for (int y = area.y; y < area.y + area.h; ++y) {
    // Source rows are 320 bytes apart whatever the pitch of the output. The area must already be
    // clipped to 320x200, which RenderPictureUnits does.
    const uint8_t* in = frame.pixels.data() + y * 320;
    uint32_t* out = pixels + y * pitch;
    for (int x = area.x; x < area.x + area.w; ++x) out[x] = colors[in[x]];
  }
}

void RenderText(const pc::Frame& frame, const Palette& colors, BlinkPhase phase, uint32_t* pixels,
                int pitch, Rect cells) {
  const int columns = TextColumns(frame);
  const int rows = TextRows(frame);
  const int glyphHeight = std::clamp(frame.glyphHeight, 1, 16);
  const int dotWidth = DotWidth(columns);
  const int cellWidth = kCellDots * dotWidth;
  // The BIOS cursor: the two scan lines above the bottom one in 16-line cells, the bottom two in
  // 8-line cells.
  const int cursorTop = glyphHeight >= 14 ? glyphHeight - 3 : glyphHeight - 2;
  const int cursorBottom = glyphHeight >= 14 ? glyphHeight - 2 : glyphHeight - 1;
  // A cursor placed outside the shown cells is not drawn.
  const bool showCursor = frame.cursorVisible && phase.cursorOn && frame.cursorColumn >= 0 &&
                          frame.cursorColumn < columns && frame.cursorRow >= 0 &&
                          frame.cursorRow < rows;
  cells = Clip(cells, columns, rows);
  for (int row = cells.y; row < cells.y + cells.h; ++row) {
    for (int column = cells.x; column < cells.x + cells.w; ++column) {
      const size_t cell = static_cast<size_t>(row) * columns + column;
      const uint8_t character = frame.text[2 * cell];
      const uint8_t attribute = frame.text[2 * cell + 1];
      // With blinking on, the top attribute bit is the blink flag and only three bits choose the
      // background: 9Fh gives background 1, but 9 with blinking off.
      const int backgroundIndex = (attribute >> 4) & (frame.blink ? 0x07 : 0x0F);
      const bool hidden = frame.blink && (attribute & 0x80) && !phase.charactersOn;
      // Colours take two lookups: the attribute nibble selects an entry of frame.attributes, and
      // that value indexes the palette.
      const uint32_t background = colors[frame.attributes[backgroundIndex]];
      const uint32_t foreground = hidden ? background : colors[frame.attributes[attribute & 0x0F]];
      const bool cursorCell = showCursor && column == frame.cursorColumn && row == frame.cursorRow;
      for (int line = 0; line < glyphHeight; ++line) {
        // The font holds glyphHeight bytes for each character, one for each scan line.
        unsigned bits = frame.font[character * glyphHeight + line];
        // The eight font dots move to bits 8 to 1, leaving bit 0 for the ninth dot. For line
        // graphics, bit 1 is copied there, so FFh becomes 1FFh instead of 1FEh.
        bits <<= 1;
        if (ExtendsNinthDot(character)) bits |= (bits >> 1) & 1;
        // Set after the ninth dot is settled, so the cursor spans all nine dots for any character.
        if (cursorCell && line >= cursorTop && line <= cursorBottom) bits = 0x1FF;
        uint32_t* out = pixels + (row * glyphHeight + line) * pitch + column * cellWidth;
        for (int dot = 0; dot < kCellDots; ++dot) {
          const uint32_t color = (bits & (0x100u >> dot)) ? foreground : background;
          for (int d = 0; d < dotWidth; ++d) *out++ = color;
        }
      }
    }
  }
}

}  // namespace

BlinkPhase BlinkPhaseAt(int64_t micros) {
  const int64_t frame = micros * 70 / 1'000'000;
  // Bit 3 flips every 8 refreshes and bit 4 every 16, and both start in the on state. At 120000
  // microseconds the refresh is 8, so the cursor is off and characters are on.
  return {((frame >> 3) & 1) == 0, ((frame >> 4) & 1) == 0};
}

int64_t NextBlinkChange(int64_t micros) {
  // The next multiple of 8 refreshes is enough for both counters, since characters change only at
  // multiples of 16.
  const int64_t frame = (micros * 70 / 1'000'000 / 8 + 1) * 8;
  // Rounded up so that BlinkPhaseAt sees the new phase at the returned time: refresh 8 gives
  // 114286, while 114285 would still count as refresh 7.
  return (frame * 1'000'000 + 69) / 70;
}

PictureSize PictureSizeOf(const pc::Frame& frame) {
  if (frame.graphics) return {frame.width, frame.height};
  return {kTextWidth, frame.height * frame.glyphHeight};
}

int TextDotWidth(const pc::Frame& frame) {
  return DotWidth(TextColumns(frame));
}

bool DependsOnBlink(const pc::Frame& frame) {
  if (frame.graphics) return false;
  if (frame.cursorVisible && frame.cursorColumn >= 0 && frame.cursorColumn < frame.width &&
      frame.cursorRow >= 0 && frame.cursorRow < frame.height) {
    return true;
  }
  if (!frame.blink) return false;
  // Bounded by both the stored and the shown cells, so the scan stays inside the text memory.
  const size_t cells =
      std::min(frame.text.size() / 2, static_cast<size_t>(frame.width) * frame.height);
  for (size_t i = 0; i < cells; ++i) {
    if (frame.text[2 * i + 1] & 0x80) return true;
  }
  return false;
}

uint32_t DacColor(const pc::Frame& frame, int entry) {
  const uint8_t* rgb = frame.dac.data() + 3 * (entry & 0xFF);
  auto widen = [](uint8_t v) {
    // The top two of the six bits are repeated at the bottom, so the range is filled evenly: 0
    // stays 0, 32 becomes 130 and 63 becomes 255.
    return static_cast<uint32_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4));
  };
  return 0xFF000000u | (widen(rgb[0]) << 16) | (widen(rgb[1]) << 8) | widen(rgb[2]);
}

void RenderPicture(const pc::Frame& frame, BlinkPhase phase, uint32_t* pixels, int pitch) {
  // Frame width and height are already in the frame's own units, pixels or cells, so one rectangle
  // serves both kinds of mode.
  const Rect whole{0, 0, frame.width, frame.height};
  RenderPictureUnits(frame, phase, pixels, pitch, std::span(&whole, 1));
}

void RenderPictureUnits(const pc::Frame& frame, BlinkPhase phase, uint32_t* pixels, int pitch,
                        std::span<const Rect> units) {
  const Palette colors = Colors(frame);
  const PictureSize size = PictureSizeOf(frame);
  for (const Rect& u : units) {
    if (frame.graphics) {
      Rect area = Clip(u, size.width, size.height);
      if (frame.mode == 0x13) area = Clip(area, 320, 200);  // what the frame buffer holds
      RenderGraphics(frame, colors, pixels, pitch, area);
    } else {
      RenderText(frame, colors, phase, pixels, pitch, u);
    }
  }
}

Rect PictureAreaOf(const pc::Frame& frame, Rect units) {
  const PictureSize size = PictureSizeOf(frame);
  if (frame.graphics) return Clip(units, size.width, size.height);
  // The cell geometry must match RenderText, or a caller would update the wrong pixels. At 80
  // columns and 16 lines, cells {1, 2, 3, 1} become pixels {9, 32, 27, 16}.
  const int cellWidth = kCellDots * DotWidth(TextColumns(frame));
  const int glyphHeight = std::clamp(frame.glyphHeight, 1, 16);
  const Rect cells = Clip(units, TextColumns(frame), TextRows(frame));
  return Clip(
      {cells.x * cellWidth, cells.y * glyphHeight, cells.w * cellWidth, cells.h * glyphHeight},
      size.width, size.height);
}

}  // namespace zentrova::hosts
