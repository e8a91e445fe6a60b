// Screenshots: the indexed picture of a frame, the text of a text screen, and the files.

#include "hosts/shared/screenshot.h"
#include "pc/fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "pc/pc.h"
#include "support/test_support.h"

#ifdef ZENTROVA_HAVE_PNG
#include <png.h>
#endif

namespace zentrova::hosts {
namespace {

using zentrova::testing::VirtualHost;

// Gives a test its own directory, which exists as long as the object does. The process id keeps
// test binaries running side by side apart, and the test's name keeps tests within one process
// apart. The name is read from the running test, so create it only inside a test body.
class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("zentrova_shot_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Turns a 6-bit DAC level into 8 bits by putting its top two bits into the low two left free by
// the shift: 21 gives 84 | 1 = 85, and 47 gives 188 | 2 = 190. Expects 0 to 63; higher bits would
// be cut off by the cast.
uint8_t Widen(uint8_t v) {
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// A mode-13h frame with a few known pixels and DAC entries.
pc::Frame Mode13hFrame(pc::Pc& pc) {
  pc.SetVideoMode(0x13);
  // Red, green and blue differ within each entry, so swapped channels show up in the palette
  // checks.
  pc.SetDacEntry(200, 63, 1, 32);
  pc.SetDacEntry(7, 0, 16, 47);
  uint8_t* px = pc.GraphicsMemory();
  // Offsets are y * 320 + x: both ends of the top row, the start of the bottom row (63680) and one
  // point inside at x 45, y 123. A flipped picture or a wrong row length moves at least one of
  // them.
  px[0] = 200;
  px[319] = 7;
  px[199 * 320] = 255;
  px[123 * 320 + 45] = 129;
  pc::Frame frame;
  pc.Snapshot(frame);
  return frame;
}

TEST(RenderIndexed, Mode13hIsTheFrameBufferWithTheWidenedDac) {
  VirtualHost host;
  pc::Pc pc(host);
  const pc::Frame frame = Mode13hFrame(pc);
  const IndexedImage image = RenderIndexed(frame);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  // Stops here on a wrong size, since the comparison below reads as many frame pixels as the image
  // has.
  ASSERT_EQ(image.pixels.size(), 64000u);
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), frame.pixels.begin()));
  ASSERT_EQ(image.palette.size(), 768u);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(image.palette[i], Widen(frame.dac[i])) << i;
  // 6-bit 63 becomes 255, 32 becomes 130, 1 becomes 4: black stays black, white is full white.
  EXPECT_EQ(image.palette[600], 255);
  // Entry 200 starts at byte 3 * 200 = 600, so 601 is its green and 602 its blue.
  EXPECT_EQ(image.palette[601], 4);
  EXPECT_EQ(image.palette[602], 130);
}

// Text: cell pixels are the DAC entries the attribute table gives foreground and background.
TEST(RenderIndexed, TextCellsShowTheirGlyphsThroughTheAttributeTable) {
  struct Case {
    bool rows50;
    int width, height, glyphHeight;
  };
  // Both layouts fill the same 400 lines, 25 rows of 16 or 50 rows of 8, so only the glyph height
  // tells them apart.
  for (const Case c : {Case{false, 640, 400, 16}, Case{true, 640, 400, 8}}) {
    SCOPED_TRACE(c.rows50 ? "80x50" : "80x25");
    VirtualHost host;
    pc::Pc pc(host);
    pc.SetVideoMode(3);
    if (c.rows50) pc.LoadRomFont8x8();
    uint8_t table[17] = {};
    // Colour i goes to DAC entry 40 + i. A renderer that stored the bare attribute colour, 0 to
    // 15, would match none of the values expected below.
    for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(40 + i);
    pc.SetPaletteRegisters(table);
    uint8_t* cells = pc.TextMemory();
    // Cell n has its character at byte 2n and its attribute at 2n + 1; the last cell is 1999 with
    // 25 rows and 3999 with 50.
    const int last = pc.Columns() * pc.Rows() - 1;
    cells[0] = 219;   // full block: all foreground
    cells[1] = 0x1C;  // colour 12 on 1
    cells[2] = 'A';
    // The low four bits give foreground 3, entry 43, and bits 4 to 6 give background 7, entry 47.
    // Taking the blink bit as part of the background would give colour 15, entry 55.
    cells[3] = 0xF3;       // colour 3 on 7, blink bit set: drawn as plain foreground
    cells[2 * last] = 32;  // blank: all background
    cells[2 * last + 1] = 0x52;
    pc::Frame frame;
    pc.Snapshot(frame);
    const IndexedImage image = RenderIndexed(frame);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    auto at = [&](int x, int y) { return image.pixels[static_cast<size_t>(y) * image.width + x]; };
    for (int y = 0; y < c.glyphHeight; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(at(x, y), 52) << x << "," << y;
    }
    // The font tables hold one byte per glyph line, so 'A' (65) starts at 65 * 16 = 1040 or 65 * 8
    // = 520.
    const uint8_t* glyph = (c.rows50 ? pc::kFont8x8 : pc::kFont8x16) + 'A' * c.glyphHeight;
    int lit = 0;
    for (int y = 0; y < c.glyphHeight; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The highest bit is the leftmost dot.
        const bool on = glyph[y] & (0x80 >> x);
        lit += on;
        ASSERT_EQ(at(8 + x, y), on ? 43 : 47) << x << "," << y;
      }
    }
    // Guards against an empty glyph, with which the loop above would have compared background
    // only.
    EXPECT_GT(lit, 0);
    // Opposite corners of the last cell, whose attribute 0x52 has background 5: entry 45.
    EXPECT_EQ(at(c.width - 1, c.height - 1), 45);
    EXPECT_EQ(at(c.width - 8, c.height - c.glyphHeight), 45);
    // The row under the first: default cells, light grey on black.
    EXPECT_EQ(at(0, c.glyphHeight), 40);
  }
}

TEST(RenderIndexed, FortyColumnTextIs320Wide) {
  VirtualHost host;
  pc::Pc pc(host);
  pc.SetVideoMode(1);
  pc::Frame frame;
  pc.Snapshot(frame);
  const IndexedImage image = RenderIndexed(frame);
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 400);
}

TEST(TextScreen, OneUtf8LinePerRow) {
  VirtualHost host;
  pc::Pc pc(host);
  pc.SetVideoMode(1);
  // Codes 14 and 1 must land in cells as glyphs, not act as control codes. With the nine
  // characters before them they fill 11 of the 40 columns, which leaves the 29 blanks expected
  // below.
  pc.Print("Zentrova \x0E\x01");
  pc.SetCursorPosition(39, 24);
  // Fills the bottom right cell; the first row must still be in place afterwards, so this write
  // may not scroll the screen.
  pc.WriteCharAttr(0x07, 0xDB, 0);
  pc::Frame frame;
  pc.Snapshot(frame);
  const std::string text = TextScreen(frame);
  std::istringstream lines(text);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 25u);
  // std::getline yields the same 25 rows with or without a final line break, so that break needs
  // its own check.
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(rows[0], "Zentrova \u266B\u263A" + std::string(29, ' '));
  EXPECT_EQ(rows[1], std::string(40, ' '));
  EXPECT_EQ(rows[24], std::string(39, ' ') + "\u2588");
}

TEST(WriteScreenshot, TxtOnlyInATextModeAndOnlyKnownExtensions) {
  TempDir dir;
  VirtualHost host;
  pc::Pc pc(host);
  pc.Print("hello");
  pc::Frame frame;
  pc.Snapshot(frame);
  std::string error;
  ASSERT_TRUE(WriteScreenshot(frame, dir.File("screen.txt"), error)) << error;
  std::ifstream in(dir.File("screen.txt"), std::ios::binary);
  std::stringstream body;
  body << in.rdbuf();
  EXPECT_EQ(body.str(), TextScreen(frame));

  pc.SetVideoMode(0x13);
  pc.Snapshot(frame);
  // Emptied before each call, so that a message left by an earlier one cannot satisfy the checks.
  error.clear();
  EXPECT_FALSE(WriteScreenshot(frame, dir.File("graphics.txt"), error));
  EXPECT_NE(error.find("text mode"), std::string::npos) << error;
  // A refused picture must not leave even an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("graphics.txt")));
  error.clear();
  EXPECT_FALSE(WriteScreenshot(frame, dir.File("screen.bmp"), error));
  EXPECT_FALSE(error.empty());
  error.clear();
  // The extension is a known one here, so it is the missing directory that has to be reported.
  EXPECT_FALSE(WriteScreenshot(frame, dir.File("no/such/dir/x.png"), error));
  EXPECT_FALSE(error.empty());
}

#ifdef ZENTROVA_HAVE_PNG

// What libpng found in a file. A failed read returns it with its defaults, so the callers' width
// check of 0 against the real width catches the failure.
struct ReadBack {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

// Reads an open file; the caller closes it (so no close sits on the longjmp path).
ReadBack ReadPngFrom(std::FILE* file) {
  ReadBack out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a fatal error by jumping back here. The result is then a fresh ReadBack,
  // because `out` may have been changed since setjmp and its value can't be relied on.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return ReadBack{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  out.colorType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int count = 0;
  // The palette pointer refers to libpng's own storage, so the entries are copied before the read
  // structures are destroyed.
  if (png_get_PLTE(png, info, &palette, &count)) out.palette.assign(palette, palette + count);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (png_uint_32 y = 0; y < out.height; ++y)
    png_read_row(png, &out.pixels[y * out.width], nullptr);
  // Reads on through the end chunk, so a file cut off after its pixels ends in the error branch
  // too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

ReadBack ReadPng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return ReadBack{};
  ReadBack out = ReadPngFrom(file);
  std::fclose(file);
  return out;
}

TEST(WritePng, Mode13hReadsBackAsAnIndexedPictureOfTheFrame) {
  TempDir dir;
  VirtualHost host;
  pc::Pc pc(host);
  const pc::Frame frame = Mode13hFrame(pc);
  std::string error;
  // The upper-case extension must select PNG just as the lower-case one does.
  ASSERT_TRUE(WriteScreenshot(frame, dir.File("shot.PNG"), error)) << error;
  const ReadBack png = ReadPng(dir.File("shot.PNG"));
  ASSERT_EQ(png.width, 320u);
  ASSERT_EQ(png.height, 200u);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(png.palette[i].red, Widen(frame.dac[3 * i])) << i;
    ASSERT_EQ(png.palette[i].green, Widen(frame.dac[3 * i + 1])) << i;
    ASSERT_EQ(png.palette[i].blue, Widen(frame.dac[3 * i + 2])) << i;
  }
  EXPECT_EQ(png.palette[200].red, 255);
  EXPECT_EQ(png.palette[7].blue, Widen(47));
  ASSERT_EQ(png.pixels.size(), 64000u);
  EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), frame.pixels.begin()));
  EXPECT_EQ(png.pixels[0], 200);
  EXPECT_EQ(png.pixels[319], 7);
  EXPECT_EQ(png.pixels[199 * 320], 255);
  EXPECT_EQ(png.pixels[123 * 320 + 45], 129);
}

TEST(WritePng, TextScreenReadsBackAsTheRenderedCells) {
  TempDir dir;
  VirtualHost host;
  pc::Pc pc(host);
  pc.SetTextColor(14);
  pc.SetBackgroundColor(1);
  // The blank after the block ends the hex escape and also supplies the background cell checked at
  // pixel 8.
  pc.Print("\xDB Zentrova");
  pc::Frame frame;
  pc.Snapshot(frame);
  std::string error;
  ASSERT_TRUE(WriteScreenshot(frame, dir.File("text.png"), error)) << error;
  const ReadBack png = ReadPng(dir.File("text.png"));
  const IndexedImage expected = RenderIndexed(frame);
  ASSERT_EQ(png.width, 640u);
  ASSERT_EQ(png.height, 400u);
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.pixels, expected.pixels);
  EXPECT_EQ(png.pixels[0], 0x3E);  // yellow, through the default attribute table
  EXPECT_EQ(png.pixels[8], 1);     // the blank after the block: blue background
  EXPECT_EQ(png.palette[0x3E].red, 255);
  EXPECT_EQ(png.palette[0x3E].blue, Widen(21));
}

// The encoder of builds without libpng: libpng reads back the same picture, for a mode-13h
// frame (one stored block is not enough for 64200 bytes) and a text screen (four blocks).
TEST(EncodeStoredPng, LibpngReadsBackThePicture) {
  VirtualHost host;
  pc::Pc pc(host);
  // Taken before the switch to mode 3, since both frames come from the same machine.
  pc::Frame graphics = Mode13hFrame(pc);
  pc.SetVideoMode(3);
  pc.SetTextColor(14);
  pc.Print("\xDB stored");
  pc::Frame text;
  pc.Snapshot(text);
  for (const pc::Frame* frame : {&graphics, &text}) {
    const IndexedImage image = RenderIndexed(*frame);
    // The text picture has 400 rows of 640 pixels plus a filter byte, 256400 bytes; a stored block
    // holds at most 65535, hence four. The stream opened below reads straight from this buffer,
    // which must outlive it.
    std::vector<uint8_t> bytes = EncodeStoredPng(image);
    ASSERT_FALSE(bytes.empty());
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    const ReadBack png = ReadPngFrom(file);
    // Closed before the first assertion, because a failing ASSERT returns from the test at once.
    std::fclose(file);
    ASSERT_EQ(png.width, static_cast<png_uint_32>(image.width));
    ASSERT_EQ(png.height, static_cast<png_uint_32>(image.height));
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.pixels, image.pixels);
    ASSERT_EQ(png.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(png.palette[i].red, image.palette[3 * i]) << i;
      ASSERT_EQ(png.palette[i].blue, image.palette[3 * i + 2]) << i;
    }
  }
}

#endif

TEST(EncodeStoredPng, RefusesAnImageThatDoesNotAddUp) {
  IndexedImage image;
  EXPECT_TRUE(EncodeStoredPng(image).empty());
  image.width = 2;
  image.height = 2;
  image.pixels.assign(3, 0);
  image.palette.assign(768, 0);
  EXPECT_TRUE(EncodeStoredPng(image).empty());
  // Only the pixel count changes, from 3 to the 4 that 2 x 2 needs, which shows that the count
  // alone caused the refusal.
  image.pixels.assign(4, 0);
  EXPECT_FALSE(EncodeStoredPng(image).empty());
}

}  // namespace
}  // namespace zentrova::hosts
