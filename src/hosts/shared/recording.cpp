#include "hosts/shared/recording.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zentrova::hosts {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int64_t RetraceStartMicros(int64_t refresh) {
  return TickMicros(refresh, pc::kRetraceHz);
}

// The last refresh whose retrace began at or before `micros`.
int64_t RefreshAt(int64_t micros) {
  return FloorDiv(micros * pc::kRetraceHz, 1'000'000);
}

}  // namespace

int64_t TickMicros(int64_t k, int64_t hertz) {
  const int64_t scaled = k * 1'000'000;
  return FloorDiv(scaled, hertz) + (scaled % hertz != 0 && scaled > 0 ? 1 : 0);
}

bool RecordFormatOf(const std::string& path, RecordFormat& format, std::string& error) {
  if (path == "-") {
    format = RecordFormat::kRaw;
    return true;
  }
  const std::string ext = LowerExtension(path);
  if (ext == ".gif") {
#ifdef ZENTROVA_HAVE_GIF
    format = RecordFormat::kGif;
    return true;
#else
    error = "--record " + path + ": this build has no GIF support (giflib was not found)";
    return false;
#endif
  }
  if (ext == ".webp") {
#ifdef ZENTROVA_HAVE_WEBP
    format = RecordFormat::kWebp;
    return true;
#else
    error = "--record " + path + ": this build has no WebP support (libwebp was not found)";
    return false;
#endif
  }
  error = "--record " + path + ": a recording is a .gif or .webp file, or - for raw frames";
  return false;
}

void RecordSize(const RecordOptions& options, int width, int height, int& outWidth,
                int& outHeight) {
  outWidth = width;
  outHeight = options.aspect ? width * 3 / 4 : height;
  outWidth *= options.scale;
  outHeight *= options.scale;
}

uint8_t GifAspectByte(const RecordOptions& options, int width, int height) {
  if (options.aspect || width <= 0 || height <= 0) return 0;
  // The picture fills a 4:3 screen: a pixel is (4 / 3) / (width / height) as wide as it is tall.
  const double ratio = 4.0 * height / (3.0 * width);
  const long byte = std::lround(ratio * 64 - 15);
  if (byte == 49) return 0;  // square
  return static_cast<uint8_t>(std::clamp(byte, 1L, 255L));
}

void FitImage(const IndexedImage& source, int width, int height, IndexedImage& out) {
  out.width = width;
  out.height = height;
  out.palette = source.palette;
  out.pixels.resize(static_cast<size_t>(width) * height);
  if (source.width <= 0 || source.height <= 0) {
    std::fill(out.pixels.begin(), out.pixels.end(), 0);
    return;
  }
  std::vector<int> columns(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    columns[x] = static_cast<int>(int64_t{x} * source.width / width);
  }
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(int64_t{y} * source.height / height);
    const uint8_t* in = source.pixels.data() + static_cast<size_t>(sy) * source.width;
    uint8_t* row = out.pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) row[x] = in[columns[x]];
  }
}

Recorder::Recorder(std::unique_ptr<Encoder> encoder, const RecordOptions& options,
                   int ticksPerSecond)
    : encoder_(std::move(encoder)),
      options_(options),
      ticksPerSecond_(ticksPerSecond),
      frame_(std::make_unique<pc::Frame>()),
      previous_(std::make_unique<pc::Frame>()) {}

void Recorder::Observe(const pc::Pc& pc, int64_t now) {
  if (!encoder_) return;
  if (!origin_) {
    origin_ = now;
    // The screen is taken at the last microsecond of a retrace: a batch written inside the
    // retrace shows in the refresh that follows it.
    nextRefresh_ = RefreshAt(now - pc::kRetraceMicros) + 1;
    nextTick_ = FloorDiv((now - 1) * ticksPerSecond_, 1'000'000) + 1;
  }
  if (pc.Ending()) {
    Finish(pc, now);
    return;
  }
  // Refreshes whose end of retrace the clock has passed show the screen as it is now.
  const int64_t last = RefreshAt(now - pc::kRetraceMicros);
  if (last >= nextRefresh_) Capture(pc, last + 1, INT64_MAX);
}

void Recorder::Finish(const pc::Pc& pc, int64_t now) {
  if (!encoder_) return;
  if (!origin_) Observe(pc, now);
  if (!encoder_ || finishing_) return;
  finishing_ = true;
  // Nothing but the boot screen (the option help, the refusal): that is what the run showed.
  started_ = true;
  // The refreshes begun before the end show the screen as it is at the end.
  const int64_t last = RefreshAt(now - 1);
  if (last >= nextRefresh_ || first_) Capture(pc, std::max(last + 1, nextRefresh_), now);
  if (!encoder_) return;
  if (!encoder_->Finish(now)) {
    Fail();
    return;
  }
  encoder_.reset();
}

void Recorder::Capture(const pc::Pc& pc, int64_t untilRefresh, int64_t untilMicros) {
  nextRefresh_ = untilRefresh;
  if (!started_) {
    // The machine's own mode set at boot is the first; the program's display comes after it.
    if (pc.ModeSets() < 2) return;
    started_ = true;
  }
  pc.Snapshot(*previous_);
  std::swap(previous_, frame_);
  // Drawn only when a tick shows it: at 50 ticks a second some refreshes are never seen.
  if (first_ || !(*frame_ == *previous_)) changed_ = true;
  Emit(std::min(RetraceStartMicros(untilRefresh), untilMicros));
}

void Recorder::Draw() {
  const IndexedImage image = RenderIndexed(*frame_);
  if (first_) RecordSize(options_, image.width, image.height, width_, height_);
  if (image.width == width_ && image.height == height_) {
    fitted_ = image;
  } else {
    FitImage(image, width_, height_, fitted_);
  }
}

void Recorder::Emit(int64_t untilMicros) {
  for (;;) {
    const int64_t at = TickMicros(nextTick_, ticksPerSecond_);
    const bool due = at < untilMicros;
    if (!first_ && !due) break;
    if (changed_) Draw();
    // The first frame stands from the start of the recording.
    if (!encoder_->Tick(fitted_, changed_, first_ ? *origin_ : at)) {
      Fail();
      return;
    }
    first_ = false;
    changed_ = false;
    if (due) ++nextTick_;
  }
}

void Recorder::Fail() {
  const std::string message = encoder_->Error() + "; the recording stopped";
  encoder_->Abandon();
  encoder_.reset();
  if (onError_) onError_(message);
}

bool RecordingHost::WaitUntil(pc::Pc& pc, int64_t micros) {
  recorder_.Observe(pc, inner_.Micros());
  const bool goOn = inner_.WaitUntil(pc, micros);
  recorder_.Observe(pc, inner_.Micros());
  return goOn;
}

bool RecordingHost::Look(pc::Pc& pc) {
  recorder_.Observe(pc, inner_.Micros());
  const bool goOn = inner_.Look(pc);
  recorder_.Observe(pc, inner_.Micros());
  return goOn;
}

bool RecordingHost::WaitForKey(pc::Pc& pc) {
  recorder_.Observe(pc, inner_.Micros());
  const bool goOn = inner_.WaitForKey(pc);
  recorder_.Observe(pc, inner_.Micros());
  return goOn;
}

std::unique_ptr<Recorder> MakeRecorder(const RecordOptions& options) {
  if (options.path.empty()) return nullptr;
  RecordFormat format = RecordFormat::kGif;
  std::string error;
  std::unique_ptr<Encoder> encoder;
  if (RecordFormatOf(options.path, format, error)) encoder = OpenEncoder(options, format, error);
  if (!encoder) {
    std::fprintf(stderr, "zentrova: %s; nothing is recorded\n", error.c_str());
    return nullptr;
  }
  const int ticks = options.fps                    ? *options.fps
                    : format == RecordFormat::kGif ? kMaxGifFps
                                                   : static_cast<int>(pc::kRetraceHz);
  auto recorder = std::make_unique<Recorder>(std::move(encoder), options, ticks);
  recorder->SetErrorSink(
      [](const std::string& message) { std::fprintf(stderr, "zentrova: %s\n", message.c_str()); });
  return recorder;
}

}  // namespace zentrova::hosts
