// The file formats of a recording: GIF (giflib), animated lossless WebP (libwebp) and a raw
// stream of indexed frames for video tools.

#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hosts/shared/recording.h"
#include "pc/files.h"

#ifdef ZENTROVA_HAVE_GIF
#include <gif_lib.h>
#endif
#ifdef ZENTROVA_HAVE_WEBP
#include <webp/encode.h>
#include <webp/mux.h>
#endif

namespace zentrova::hosts {

namespace {

// The helpers below serve the file formats this build has.

// Pixels differ when their index or the colour of that index does.
[[maybe_unused]] bool PixelsDiffer(const IndexedImage& a, const IndexedImage& b, size_t i,
                                   const std::array<bool, 256>& entryDiffers) {
  return a.pixels[i] != b.pixels[i] || entryDiffers[a.pixels[i]];
}

[[maybe_unused]] std::array<bool, 256> EntriesDiffer(const IndexedImage& a, const IndexedImage& b) {
  std::array<bool, 256> differs{};
  for (int i = 0; i < 256; ++i) {
    differs[i] = std::memcmp(&a.palette[3 * i], &b.palette[3 * i], 3) != 0;
  }
  return differs;
}

// A DAC change shows in a new picture even where no pixel uses the entry: each picture carries
// the DAC of its moment.
[[maybe_unused]] bool Same(const IndexedImage& a, const IndexedImage& b) {
  return a.width == b.width && a.height == b.height && a.palette == b.palette &&
         a.pixels == b.pixels;
}

// The box of pixels that differ between two pictures of one size; empty (left >= right) when
// none does.
[[maybe_unused]] void ChangedBox(const IndexedImage& image, const IndexedImage& last, int& left,
                                 int& top, int& right, int& bottom) {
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

// The message of a failure of the recording's file, named as the user gave it.
[[maybe_unused]] std::string FileError(const std::string& path, const pc::AtomicFile& file) {
  return path + ": " + std::strerror(file.error() != 0 ? file.error() : EIO);
}

// The recording is written as the run goes into "FILE.part" and takes the final name only when
// complete, so that a failed recording never leaves a broken file nor costs an earlier one.
[[maybe_unused]] bool OpenRecording(pc::AtomicFile& file, const std::string& path,
                                    std::string& error) {
  if (file.Open(path, ".part")) return true;
  error = FileError(path, file);
  return false;
}

// Whole centiseconds and milliseconds of a moment, rounded to the nearest.
[[maybe_unused]] int64_t Centis(int64_t micros) {
  return (micros + 5000) / 10000;
}
[[maybe_unused]] int64_t Millis(int64_t micros) {
  return (micros + 500) / 1000;
}

#ifdef ZENTROVA_HAVE_GIF

int WriteToFile(GifFileType* gif, const GifByteType* data, int size) {
  auto* file = static_cast<pc::AtomicFile*>(gif->UserData);
  return file->Write(data, static_cast<size_t>(size)) ? size : 0;
}

class GifEncoder : public Encoder {
 public:
  explicit GifEncoder(const RecordOptions& options) : options_(options) {}
  ~GifEncoder() override { Abandon(); }

  bool Open(std::string& error) { return OpenRecording(file_, options_.path, error); }

  bool Tick(const IndexedImage& image, bool changed, int64_t micros) override {
    if (!changed && pending_) return true;
    if (pending_ && Same(image, pending_->image)) return true;
    if (pending_) {
      const int64_t delay = Centis(micros) - Centis(pending_->micros);
      if (delay < kShortestDelay) {
        // Too short to show: the new picture takes its time.
        pending_->image = image;
        return true;
      }
      if (held_ && !Write(*held_)) return false;
      held_ = std::move(pending_);
      held_->delay = delay;
    }
    pending_ = Held{image, micros, 0};
    return true;
  }

  bool Finish(int64_t micros) override {
    if (!pending_) {
      error_ = options_.path + ": no picture to write";
      return false;
    }
    const int64_t delay = Centis(micros) - Centis(pending_->micros);
    if (delay < kShortestDelay && held_) {
      // The last picture came too late to be shown: the one before keeps the screen.
      held_->delay += delay;
      pending_.reset();
    } else {
      pending_->delay = std::max<int64_t>(delay, kShortestDelay);
    }
    if (held_ && !Write(*held_)) return false;
    if (pending_ && !Write(*pending_)) return false;
    int code = 0;
    GifFileType* gif = gif_;
    gif_ = nullptr;
    if (EGifCloseFile(gif, &code) != GIF_OK) {
      Failed(code);
      file_.Abandon();
      return false;
    }
    return Commit();
  }

  void Abandon() override {
    if (gif_ != nullptr) {
      int code = 0;
      EGifCloseFile(gif_, &code);
      gif_ = nullptr;
    }
    file_.Abandon();
  }

 private:
  // Browsers show shorter delays as a tenth of a second.
  static constexpr int kShortestDelay = 2;
  static constexpr int64_t kLongestDelay = 65535;

  struct Held {
    IndexedImage image;
    int64_t micros = 0;
    int64_t delay = 0;  // centiseconds
  };

  static ColorMapObject* MakeMap(const std::vector<uint8_t>& palette) {
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i) {
      colors[i].Red = palette[3 * i];
      colors[i].Green = palette[3 * i + 1];
      colors[i].Blue = palette[3 * i + 2];
    }
    return GifMakeMapObject(256, colors);
  }

  bool Failed(int code) {
    if (code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL) {
      error_ = FileError(options_.path, file_);
    } else {
      const char* cause = GifErrorString(code);
      error_ = options_.path + ": " + (cause ? cause : "cannot write");
    }
    return false;
  }

  bool Start(const IndexedImage& image) {
    int code = 0;
    gif_ = EGifOpen(&file_, WriteToFile, &code);
    if (gif_ == nullptr) return Failed(code);
    EGifSetGifVersion(gif_, true);
    gif_->AspectByte =
        GifAspectByte(options_, image.width / options_.scale, image.height / options_.scale);
    ColorMapObject* map = MakeMap(image.palette);
    const int put = EGifPutScreenDesc(gif_, image.width, image.height, 8, 0, map);
    GifFreeMapObject(map);
    if (put != GIF_OK) return Failed(gif_->Error);
    // Loop for ever.
    static const char kApplication[] = "NETSCAPE2.0";
    const uint8_t loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, kApplication) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
      return Failed(gif_->Error);
    }
    global_ = image.palette;
    return true;
  }

  bool Write(Held& frame) {
    IndexedImage& image = frame.image;
    int left = 0;
    int top = 0;
    int right = image.width;
    int bottom = image.height;
    if (!gif_) {
      if (!Start(image)) return false;
    } else {
      // Only the box of what changed since the last written picture.
      ChangedBox(image, last_, left, top, right, bottom);
      if (left >= right) {
        // Nothing shows a change: one pixel as it was carries the delay.
        left = top = 0;
        right = bottom = 1;
      }
    }
    // A delay holds at most 655.35 s: a longer still (a pause) goes on in one-pixel pictures.
    int64_t rest = frame.delay;
    for (;;) {
      const int64_t delay = rest > kLongestDelay ? kLongestDelay - kShortestDelay : rest;
      if (!Put(image, left, top, right, bottom, static_cast<int>(delay))) return false;
      rest -= delay;
      if (rest == 0) break;
      left = top = 0;
      right = bottom = 1;
    }
    last_ = std::move(image);
    return true;
  }

  bool Put(IndexedImage& image, int left, int top, int right, int bottom, int delay) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
        GIF_OK) {
      return Failed(gif_->Error);
    }
    // A colour table of its own only where the DAC differs from the first picture's.
    ColorMapObject* local = image.palette != global_ ? MakeMap(image.palette) : nullptr;
    const int put = EGifPutImageDesc(gif_, left, top, right - left, bottom - top, false, local);
    if (local) GifFreeMapObject(local);
    if (put != GIF_OK) return Failed(gif_->Error);
    for (int y = top; y < bottom; ++y) {
      GifPixelType* line = image.pixels.data() + static_cast<size_t>(y) * image.width + left;
      if (EGifPutLine(gif_, line, right - left) != GIF_OK) return Failed(gif_->Error);
    }
    return true;
  }

  bool Commit() {
    if (file_.Commit()) return true;
    error_ = FileError(options_.path, file_);
    return false;
  }

  RecordOptions options_;
  pc::AtomicFile file_;
  GifFileType* gif_ = nullptr;
  std::vector<uint8_t> global_;
  IndexedImage last_;
  std::optional<Held> held_;     // delay known, not yet written
  std::optional<Held> pending_;  // the latest picture, its delay still open
};

#endif  // ZENTROVA_HAVE_GIF

#ifdef ZENTROVA_HAVE_WEBP

class WebpEncoder : public Encoder {
 public:
  explicit WebpEncoder(const RecordOptions& options) : options_(options) {}
  ~WebpEncoder() override { Abandon(); }

  bool Open(std::string& error) {
    if (!WebPConfigInit(&config_)) {
      error = options_.path + ": libwebp does not match its headers";
      return false;
    }
    config_.lossless = 1;
    config_.exact = 1;
    // Fast settings: a recording is written as the run goes, and its pictures are simple.
    config_.method = 0;
    config_.quality = 10;
    return OpenRecording(file_, options_.path, error);
  }

  bool Tick(const IndexedImage& image, bool changed, int64_t micros) override {
    if (!changed && pending_) return true;
    if (pending_ && Same(image, *pending_)) return true;
    if (!origin_) origin_ = Millis(micros);
    const int64_t at = Millis(micros) - *origin_;
    // Pictures within the same millisecond: the later one stands.
    if (pending_ && at > pendingAt_ && !Add(*pending_, pendingAt_)) return false;
    pending_ = image;
    pendingAt_ = at;
    return true;
  }

  bool Finish(int64_t micros) override {
    if (!pending_ || !origin_) {
      error_ = options_.path + ": no picture to write";
      return false;
    }
    const int64_t end = std::max(Millis(micros) - *origin_, pendingAt_ + 1);
    if (!Add(*pending_, pendingAt_)) return false;
    if (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(end), nullptr)) {
      return Failed();
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder_, &data)) return Failed();
    const bool written = file_.Write(data.bytes, data.size) && file_.Commit();
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder_);
    encoder_ = nullptr;
    if (!written) {
      error_ = FileError(options_.path, file_);
      file_.Abandon();
      return false;
    }
    return true;
  }

  void Abandon() override {
    if (encoder_) WebPAnimEncoderDelete(encoder_);
    encoder_ = nullptr;
    file_.Abandon();
  }

 private:
  bool Failed() {
    error_ = options_.path + ": " +
             (encoder_ ? WebPAnimEncoderGetError(encoder_) : std::string("out of memory"));
    return false;
  }

  bool Add(const IndexedImage& image, int64_t at) {
    if (!encoder_) {
      WebPAnimEncoderOptions options;
      if (!WebPAnimEncoderOptionsInit(&options)) return Failed();
      options.anim_params.loop_count = 0;
      options.allow_mixed = 0;
      encoder_ = WebPAnimEncoderNew(image.width, image.height, &options);
      if (!encoder_) return Failed();
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return Failed();
    picture.use_argb = 1;
    picture.width = image.width;
    picture.height = image.height;
    if (!WebPPictureAlloc(&picture)) return Failed();
    std::array<uint32_t, 256> colors{};
    for (int i = 0; i < 256; ++i) {
      colors[i] = 0xFF000000u | uint32_t{image.palette[3 * i]} << 16 |
                  uint32_t{image.palette[3 * i + 1]} << 8 | image.palette[3 * i + 2];
    }
    for (int y = 0; y < image.height; ++y) {
      const uint8_t* in = image.pixels.data() + static_cast<size_t>(y) * image.width;
      uint32_t* out = picture.argb + static_cast<size_t>(y) * picture.argb_stride;
      for (int x = 0; x < image.width; ++x) out[x] = colors[in[x]];
    }
    const bool added = WebPAnimEncoderAdd(encoder_, &picture, static_cast<int>(at), &config_);
    WebPPictureFree(&picture);
    return added ? true : Failed();
  }

  RecordOptions options_;
  pc::AtomicFile file_;
  WebPConfig config_{};
  WebPAnimEncoder* encoder_ = nullptr;
  std::optional<int64_t> origin_;  // milliseconds of the first picture
  std::optional<IndexedImage> pending_;
  int64_t pendingAt_ = 0;
};

#endif  // ZENTROVA_HAVE_WEBP

// Every tick as W x H indices then the palette as 256 little-endian 0xAARRGGBB words: the
// frame layout of ffmpeg's "rawvideo" with pixel format pal8.
class RawEncoder : public Encoder {
 public:
  bool Open() {
    // A reader that goes away must end the recording, not the program.
    ::signal(SIGPIPE, SIG_IGN);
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
      auto encoder = std::make_unique<GifEncoder>(options);
      if (encoder->Open(error)) return encoder;
#else
      error = options.path + ": this build has no GIF support";
#endif
      return nullptr;
    }
    case RecordFormat::kWebp: {
#ifdef ZENTROVA_HAVE_WEBP
      auto encoder = std::make_unique<WebpEncoder>(options);
      if (encoder->Open(error)) return encoder;
#else
      error = options.path + ": this build has no WebP support";
#endif
      return nullptr;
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
