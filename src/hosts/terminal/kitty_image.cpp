#include "hosts/terminal/kitty_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hosts/shared/screenshot.h"

namespace zentrova::hosts {

namespace {

// The protocol's limit for one piece of a picture.
constexpr size_t kChunk = 4096;
// Fast deflate: a frame a refresh must not cost more than the cells it replaces.
constexpr int kPngLevel = 1;

}  // namespace

std::string Base64(const uint8_t* data, size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < size; i += 3) {
    const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < size) {
    const uint32_t v = (uint32_t{data[i]} << 16) | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

void KittyImage::Show(const pc::Frame& frame, const CellRect& place, std::string& out) {
  if (place.width <= 0 || place.height <= 0) return;
  if (shown_ && place == place_ && std::memcmp(frame.pixels.data(), pixels_.data(), 64000) == 0 &&
      frame.dac == dac_) {
    return;
  }
  const std::vector<uint8_t> png = EncodePng(RenderIndexed(frame), kPngLevel);
  if (png.empty()) return;
  std::memcpy(pixels_.data(), frame.pixels.data(), 64000);
  dac_ = frame.dac;
  place_ = place;
  shown_ = true;
  const std::string data = Base64(png.data(), png.size());
  // The cursor to the picture's top left; C=1 leaves it there; q=2 asks for no answers. The
  // same image number replaces the picture shown.
  out += "\x1b[" + std::to_string(place.row + 1) + ";" + std::to_string(place.column + 1) + "H";
  for (size_t at = 0; at < data.size(); at += kChunk) {
    const bool last = at + kChunk >= data.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=100,i=1,p=1,q=2,C=1,c=" + std::to_string(place.width) +
             ",r=" + std::to_string(place.height) + ",";
    }
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, std::min(kChunk, data.size() - at));
    out += "\x1b\\";
  }
}

void KittyImage::Remove(std::string& out) {
  if (!shown_) return;
  out += "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
  shown_ = false;
}

}  // namespace zentrova::hosts
