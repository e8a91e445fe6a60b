// The file formats of a recording: each in a file of its own (gif_encoder.cpp,
// webp_encoder.cpp), the raw stream of indexed frames for video tools here, and what they share.

#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hosts/shared/encoder_parts.h"
#include "hosts/shared/recording.h"
#include "pc/files.h"

namespace zentrova::hosts {

namespace encoding {

bool PixelsDiffer(const IndexedImage& a, const IndexedImage& b, size_t i,
                  const std::array<bool, 256>& entryDiffers) {
  return a.pixels[i] != b.pixels[i] || entryDiffers[a.pixels[i]];
}

std::array<bool, 256> EntriesDiffer(const IndexedImage& a, const IndexedImage& b) {
  std::array<bool, 256> differs{};
  for (int i = 0; i < 256; ++i) {
    differs[i] = std::memcmp(&a.palette[3 * i], &b.palette[3 * i], 3) != 0;
  }
  return differs;
}

bool Same(const IndexedImage& a, const IndexedImage& b) {
  return a.width == b.width && a.height == b.height && a.palette == b.palette &&
         a.pixels == b.pixels;
}

void ChangedBox(const IndexedImage& image, const IndexedImage& last, int& left, int& top,
                int& right, int& bottom) {
  const int width = image.width;
  const std::array<bool, 256> differs = EntriesDiffer(image, last);
  const bool samePalette = image.palette == last.palette;
  left = width;
  top = image.height;
  right = 0;
  bottom = 0;
  for (int y = 0; y < image.height; ++y) {
    const size_t row = static_cast<size_t>(y) * width;
    const uint8_t* a = image.pixels.data() + row;
    const uint8_t* b = last.pixels.data() + row;
    if (samePalette && std::memcmp(a, b, static_cast<size_t>(width)) == 0) continue;
    // Only the columns outside the box so far can widen it; with equal palettes the row is
    // known to differ, else it has to be searched whole.
    const int limit = samePalette ? left : width;
    int x = 0;
    while (x < limit && !PixelsDiffer(image, last, row + x, differs)) ++x;
    if (x == width) continue;
    top = std::min(top, y);
    bottom = y + 1;
    left = std::min(left, x);
    int end = width;
    while (end > std::max(right, x + 1) && !PixelsDiffer(image, last, row + end - 1, differs)) {
      --end;
    }
    right = std::max(right, end);
  }
}

std::string FileError(const std::string& path, const pc::AtomicFile& file) {
  return path + ": " + std::strerror(file.error() != 0 ? file.error() : EIO);
}

bool OpenRecording(pc::AtomicFile& file, const std::string& path, std::string& error) {
  if (file.Open(path, ".part")) return true;
  error = FileError(path, file);
  return false;
}

int64_t Centis(int64_t micros) {
  return (micros + 5000) / 10000;
}
int64_t Millis(int64_t micros) {
  return (micros + 500) / 1000;
}

}  // namespace encoding

namespace {

// Every tick as W x H indices then the palette as 256 little-endian 0xAARRGGBB words: the
// frame layout of ffmpeg's "rawvideo" with pixel format pal8.
class RawEncoder : public Encoder {
 public:
  bool Open() {
#ifdef SIGPIPE
    // A reader that goes away must end the recording, not the program.
    ::signal(SIGPIPE, SIG_IGN);
#endif
    return true;
  }

  bool Tick(const IndexedImage& image, bool, int64_t) override {
    if (std::fwrite(image.pixels.data(), 1, image.pixels.size(), stdout) != image.pixels.size()) {
      return Failed();
    }
    std::array<uint8_t, 1024> palette{};
    for (int i = 0; i < 256; ++i) {
      palette[4 * i] = image.palette[3 * i + 2];
      palette[4 * i + 1] = image.palette[3 * i + 1];
      palette[4 * i + 2] = image.palette[3 * i];
      palette[4 * i + 3] = 0xFF;
    }
    if (std::fwrite(palette.data(), 1, palette.size(), stdout) != palette.size()) return Failed();
    return true;
  }

  bool Finish(int64_t) override { return std::fflush(stdout) == 0 || Failed(); }
  void Abandon() override {}

 private:
  bool Failed() {
    error_ = std::string("standard output: ") + std::strerror(errno);
    return false;
  }
};

}  // namespace

std::unique_ptr<Encoder> OpenEncoder(const RecordOptions& options, RecordFormat format,
                                     std::string& error) {
  switch (format) {
    case RecordFormat::kGif: {
#ifdef ZENTROVA_HAVE_GIF
      return encoding::OpenGif(options, error);
#else
      error = options.path + ": this build has no GIF support";
      return nullptr;
#endif
    }
    case RecordFormat::kWebp: {
#ifdef ZENTROVA_HAVE_WEBP
      return encoding::OpenWebp(options, error);
#else
      error = options.path + ": this build has no WebP support";
      return nullptr;
#endif
    }
    case RecordFormat::kRaw: {
      auto encoder = std::make_unique<RawEncoder>();
      encoder->Open();
      return encoder;
    }
  }
  return nullptr;
}

}  // namespace zentrova::hosts