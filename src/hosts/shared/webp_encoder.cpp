// Animated lossless WebP recordings (libwebp's animation encoder).
#ifdef ZENTROVA_HAVE_WEBP

#include <webp/encode.h>
#include <webp/mux.h>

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

// Holds one picture back until a later one differs from it, so that a newer picture in the same
// millisecond can still replace it. Open comes first, then Tick for the pictures in time order,
// then Finish, which adds the held picture and writes the whole file.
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
    // In lossless mode this sets the compression effort; the pixels come out the same at any
    // value.
    config_.quality = 10;
    return OpenRecording(file_, options_.path, error);
  }

  bool Tick(const IndexedImage& image, bool changed, int64_t micros) override {
    // An unchanged tick is skipped only once a picture is held, so the first tick always supplies
    // one.
    if (!changed && pending_) return true;
    // A picture equal to the held one is dropped, and the held one keeps its earlier start time.
    if (pending_ && Same(image, *pending_)) return true;
    // The animation starts at zero: pictures at 5000 and 5040 ms get the times 0 and 40.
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
    // The last picture lasts at least a millisecond: held since 40 and finished at 40, it ends at
    // 41.
    const int64_t end = std::max(Millis(micros) - *origin_, pendingAt_ + 1);
    if (!Add(*pending_, pendingAt_)) return false;
    // A null picture closes the animation; its time gives the last picture its duration.
    if (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(end), nullptr)) {
      return Failed();
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder_, &data)) return Failed();
    const bool written = file_.Write(data.bytes, data.size) && file_.Commit();
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder_);
    // Cleared so that Abandon, which the destructor also calls, does not delete the encoder again.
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

  // The encoder is made at the first picture because its canvas takes that picture's size; later
  // pictures must have the same size.
  bool Add(const IndexedImage& image, int64_t at) {
    if (!encoder_) {
      WebPAnimEncoderOptions options;
      if (!WebPAnimEncoderOptionsInit(&options)) return Failed();
      // Zero means the animation loops forever.
      options.anim_params.loop_count = 0;
      options.allow_mixed = 0;
      encoder_ = WebPAnimEncoderNew(image.width, image.height, &options);
      if (!encoder_) return Failed();
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return Failed();
    // Set before the allocation, which then makes the ARGB buffer that the loop below fills.
    picture.use_argb = 1;
    picture.width = image.width;
    picture.height = image.height;
    if (!WebPPictureAlloc(&picture)) return Failed();
    std::array<uint32_t, 256> colors{};
    for (int i = 0; i < 256; ++i) {
      // Packs palette bytes as opaque ARGB: 255, 128, 0 becomes 0xFFFF8000.
      colors[i] = 0xFF000000u | uint32_t{image.palette[3 * i]} << 16 |
                  uint32_t{image.palette[3 * i + 1]} << 8 | image.palette[3 * i + 2];
    }
    for (int y = 0; y < image.height; ++y) {
      const uint8_t* in = image.pixels.data() + static_cast<size_t>(y) * image.width;
      // The stride counts pixels, not bytes, and may be larger than the width.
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

}  // namespace

std::unique_ptr<Encoder> OpenWebp(const RecordOptions& options, std::string& error) {
  auto encoder = std::make_unique<WebpEncoder>(options);
  if (encoder->Open(error)) return encoder;
  return nullptr;
}

}  // namespace zentrova::hosts::encoding

#endif  // ZENTROVA_HAVE_WEBP
