// GIF recordings (giflib): each picture the box that changed since the last, its delay in
// centiseconds.
#ifdef ZENTROVA_HAVE_GIF

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hosts/shared/encoder_parts.h"
#include "hosts/shared/recording.h"
#include "pc/files.h"

namespace zentrova::hosts::encoding {

namespace {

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
    // giflib keeps its own copy of a picture's colour table until the next picture with one,
    // and its close does not free the last: free it here, once the picture is written.
    if (gif_->Image.ColorMap) {
      GifFreeMapObject(gif_->Image.ColorMap);
      gif_->Image.ColorMap = nullptr;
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

}  // namespace

std::unique_ptr<Encoder> OpenGif(const RecordOptions& options, std::string& error) {
  auto encoder = std::make_unique<GifEncoder>(options);
  if (encoder->Open(error)) return encoder;
  return nullptr;
}

}  // namespace zentrova::hosts::encoding

#endif  // ZENTROVA_HAVE_GIF
