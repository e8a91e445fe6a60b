/*
 * Turns one Frame into a picture or into text and stores the result. RenderIndexed expands the
 * frame to one palette index a pixel; that image then goes through libpng, to a file or to memory,
 * or in builds without libpng through a hand-written encoder that stores its data uncompressed.
 * WriteScreenshot chooses the route from the path's extension. The PNG encoders first refuse an
 * image whose sizes disagree, so their row loops can index the pixels without checks.
 */
#include "hosts/shared/screenshot.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "pc/cp437.h"
#include "pc/files.h"
#include "pc/pc.h"

#ifdef ZENTROVA_HAVE_PNG
#include <png.h>
#include <zlib.h>
#endif

namespace zentrova::hosts {

namespace {

bool IsMode13h(const pc::Frame& frame) {
  return frame.graphics && frame.mode == 0x13;
}

}  // namespace

// A dot before the last slash belongs to a directory, not to the name: "shots.d/screen" gives "",
// "a/B.PNG" gives ".png".
std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  // The unsigned char parameter keeps bytes above 0x7F from reaching tolower as negative values,
  // which would be undefined.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

IndexedImage RenderIndexed(const pc::Frame& frame) {
  IndexedImage image;
  image.palette.resize(256 * 3);
  for (size_t i = 0; i < image.palette.size(); ++i) {
    // Repeating the top two bits at the bottom stretches the range to its full width: 63 becomes
    // 252 | 3 = 255, 32 becomes 128 | 2 = 130 and 0 stays 0.
    const uint8_t v = frame.dac[i] & 0x3F;
    image.palette[i] = static_cast<uint8_t>((v << 2) | (v >> 4));
  }
  if (frame.graphics) {
    image.width = frame.width;
    image.height = frame.height;
    if (IsMode13h(frame)) {
      // This takes 64000 bytes whatever the frame's size says, so the PNG encoders accept the
      // image only if width times height comes to the same count.
      image.pixels.assign(frame.pixels.begin(), frame.pixels.begin() + 320 * 200);
    } else {
      // GAP: the planar modes are not emulated: their screen is entry 0, black by default.
      image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    }
    return image;
  }
  // At least one line a glyph keeps the image height from falling to zero while there are rows.
  const int glyphHeight = std::clamp(frame.glyphHeight, 1, 16);
  const int columns = std::clamp(frame.width, 0, 80);
  // Returns before the division by columns below. The image keeps its palette but has no size,
  // which the PNG encoders refuse.
  if (columns == 0) return image;
  // A frame holds at most 80 x 50 cells.
  const int rows = std::min(frame.height, static_cast<int>(frame.text.size() / 2) / columns);
  image.width = columns * 8;
  image.height = rows * glyphHeight;
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Two bytes a cell, the character and then its attribute.
      const size_t cell = 2 * static_cast<size_t>(row * columns + column);
      const uint8_t character = frame.text[cell];
      const uint8_t attribute = frame.text[cell + 1];
      // Bit 7 would blink the foreground; a still picture shows it lit.
      const uint8_t foreground = frame.attributes[attribute & 0x0F];
      // Attribute 0x1F looks up entry 15 for the foreground and entry 1 for the background.
      const uint8_t background = frame.attributes[(attribute >> 4) & 0x07];
      // Glyphs lie packed at glyphHeight bytes each: at 16 lines, character 65 starts at byte
      // 1040.
      const uint8_t* glyph = frame.font.data() + static_cast<size_t>(character) * glyphHeight;
      for (int y = 0; y < glyphHeight; ++y) {
        uint8_t* out = image.pixels.data() +
                       static_cast<size_t>(row * glyphHeight + y) * image.width + column * 8;
        // The high bit is the leftmost pixel: a glyph byte of 0xC0 paints two foreground pixels,
        // then six background ones.
        for (int x = 0; x < 8; ++x) out[x] = (glyph[y] & (0x80 >> x)) ? foreground : background;
      }
    }
  }
  return image;
}

// Clamps columns and rows as RenderIndexed does, so both show the same cells. Blanks at the end of
// a row are not trimmed.
std::string TextScreen(const pc::Frame& frame) {
  std::string out;
  const int columns = std::clamp(frame.width, 0, 80);
  if (frame.graphics || columns == 0) return out;
  const int rows = std::min(frame.height, static_cast<int>(frame.text.size() / 2) / columns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      out += pc::Cp437ToUtf8(frame.text[2 * static_cast<size_t>(row * columns + column)]);
    }
    out += '\n';
  }
  return out;
}

#ifdef ZENTROVA_HAVE_PNG

namespace {

// libpng requires that an error handler does not return. The text is copied into the caller's
// string first, since the jump itself carries no more than a number back to the setjmp.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

// Without a handler libpng would print its warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// The header, the palette and the rows of an indexed picture, wherever the bytes go.
void WriteIndexedImage(png_structp png, png_infop info, const IndexedImage& image) {
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i].red = image.palette[3 * i];
    palette[i].green = image.palette[3 * i + 1];
    palette[i].blue = image.palette[3 * i + 2];
  }
  // All 256 entries are written, so no pixel value can point past the palette.
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + static_cast<size_t>(y) * image.width);
  }
  png_write_end(png, info);
}

// png_error does not return: it goes through OnPngError and lands at the setjmp in WritePngFile.
void WritePngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<pc::AtomicFile*>(png_get_io_ptr(png));
  // The file keeps the cause; the message only ends the picture.
  if (!file->Write(data, length)) png_error(png, "cannot write");
}

void FlushNothing(png_structp) {}

// Kept apart from WritePng so that nothing with a destructor lives across the setjmp.
bool WritePngFile(const IndexedImage& image, pc::AtomicFile* file, std::string& message) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  if (png == nullptr) {
    message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    message = "out of memory";
    return false;
  }
  // A libpng error comes back here with a nonzero value and the message already filled in. png and
  // info were set before the setjmp and not changed since, so they still hold and can be freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, file, WritePngBytes, FlushNothing);
  WriteIndexedImage(png, info, image);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

namespace {

// libpng hands over its output in pieces; appended in order they make up the whole PNG.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// As WritePngFile, into memory; nothing with a destructor lives across the setjmp here either.
bool EncodePngInto(const IndexedImage& image, int level, std::vector<uint8_t>* out,
                   std::string& message) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendPngBytes, nullptr);
  png_set_compression_level(png, std::clamp(level, 1, 9));
  // Runs of one colour are what these pictures are made of.
  png_set_compression_strategy(png, Z_RLE);
  // Indexed pixels gain nothing from the row filters, which cost time.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  WriteIndexedImage(png, info, image);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const IndexedImage& image, int level) {
  std::vector<uint8_t> out;
  // The sign tests are needed besides the product: as size_t, -2 times -2 wraps round to 4 and
  // would match four pixels.
  if (image.width <= 0 || image.height <= 0 || image.palette.size() != 256 * 3 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    return out;
  }
  std::string message;
  // An error halfway leaves the bytes produced so far in out; clearing them makes empty the one
  // sign of failure.
  if (!EncodePngInto(image, level, &out, message)) out.clear();
  return out;
}

bool WritePng(const IndexedImage& image, const std::string& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0 || image.palette.size() != 256 * 3 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    error = path + ": no picture to write";
    return false;
  }
  pc::AtomicFile file;
  std::string message;
  // Each step runs only if the one before succeeded, so a picture that failed halfway is never
  // committed.
  if (file.Open(path) && WritePngFile(image, &file, message) && file.Commit()) return true;
  // A failure of the file itself names its cause; else libpng's message does.
  error = path + ": " + (file.error() != 0 ? std::string(std::strerror(file.error())) : message);
  return false;
}

#else

std::vector<uint8_t> EncodePng(const IndexedImage& image, int /*level*/) {
  return EncodeStoredPng(image);
}

bool WritePng(const IndexedImage& image, const std::string& path, std::string& error) {
  const std::vector<uint8_t> bytes = EncodeStoredPng(image);
  // An accepted image yields at least the PNG signature, so no bytes means the image was refused.
  if (bytes.empty()) {
    error = path + ": no picture to write";
    return false;
  }
  int cause = 0;
  if (pc::ReplaceFile(path,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      &cause)) {
    return true;
  }
  error = path + ": " + std::strerror(cause);
  return false;
}

#endif

namespace {

// The register is inverted on entry and on exit, so passing an earlier result as crc continues it
// over further data. The table is built once, at the first call.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// High byte first, as PNG wants its numbers: 320 goes out as 00 00 01 40.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers type and data, hence start is taken
// after the length. An empty chunk still takes 12 bytes.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> EncodeStoredPng(const IndexedImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.palette.size() != 256 * 3 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    return {};
  }
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(image.width));
  PutBig32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indexed, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "PLTE", image.palette);

  // Each row is filter byte 0 and the row; the zlib stream carries it in stored blocks.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(image.width + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width;
    raw.insert(raw.end(), row, row + image.width);
  }
  // The zlib header. Read as one number, 0x7801 is 30721 = 31 * 991; readers check that it divides
  // by 31.
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size();) {
    // A stored block's length has 16 bits. A 640 x 400 picture has 641 * 400 = 256400 raw bytes:
    // three full blocks and a last one of 59795, which alone gets the final flag 1.
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    // The length, low byte first, then its complement: 64200 (0xFAC8) gives C8 FA 37 05.
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at),
             raw.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  }
  // The Adler-32 checksum that ends a zlib stream, taken over the raw bytes and not the blocks.
  // Raw bytes 0 and 5 leave a = 6 and b = 7, stored as 0x00070006.
  uint32_t a = 1, b = 0;
  for (const uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);
  PutChunk(out, "IDAT", z);
  PutChunk(out, "IEND", {});
  return out;
}

bool WriteScreenshot(const pc::Frame& frame, const std::string& path, std::string& error) {
  const std::string ext = LowerExtension(path);
  if (ext == ".png") return WritePng(RenderIndexed(frame), path, error);
  if (ext != ".txt") {
    error = path + ": a screenshot is a .png or, in a text mode, a .txt file";
    return false;
  }
  // Refused before the write, since TextScreen gives an empty string for graphics and would leave
  // an empty file.
  if (frame.graphics) {
    error = path + ": a .txt screenshot needs a text mode";
    return false;
  }
  if (!pc::ReplaceFile(path, TextScreen(frame))) {
    error = path + ": cannot write the file";
    return false;
  }
  return true;
}

}  // namespace zentrova::hosts
