#pragma once
// Recordings: the screen of a run as an animated picture, sampled on the PC's clock.
//
// A Recorder sees the PC at every host call. Whenever the clock has passed the end of a
// retrace, it takes the screen as that refresh shows it, and hands each output tick (the
// 70 Hz refreshes, or the moments of --record-fps: 50 a second by default for GIF) the refresh in
// progress at that moment. The boot screen is not recorded: the first frame after the program
// sets its first mode stands from the start of the run.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/shared/run_options.h"
#include "hosts/shared/screenshot.h"
#include "pc/frame.h"
#include "pc/host.h"
#include "pc/pc.h"

namespace zentrova::hosts {

enum class RecordFormat { kGif, kWebp, kRaw };

inline constexpr int kMaxGifFps = 50;  // GIF delays stay at 2 cs or more
inline constexpr int kMaxRecordScale = 8;

// The format of a --record path by its extension; false with a message when it has none this
// build can write.
bool RecordFormatOf(const std::string& path, RecordFormat& format, std::string& error);

// Receives the recording: each output tick's picture, already fitted to the recording's size.
class Encoder {
 public:
  virtual ~Encoder() = default;
  // `changed`: the picture differs from the previous tick's. `micros`: the tick's moment on the
  // PC's clock (the first tick: the start of the recording).
  virtual bool Tick(const IndexedImage& image, bool changed, int64_t micros) = 0;
  // The recording ends at `micros`; writes what is held and closes the file.
  virtual bool Finish(int64_t micros) = 0;
  // Gives up: no file is left behind (a user's earlier file stays as it was).
  virtual void Abandon() = 0;
  const std::string& Error() const { return error_; }

 protected:
  std::string error_;
};

// Opens the encoder for a path (the file is written to a temporary name next to it and takes
// its name when finished). Null with a message when the file cannot be made.
std::unique_ptr<Encoder> OpenEncoder(const RecordOptions& options, RecordFormat format,
                                     std::string& error);

// Nearest scaling of a picture to `width` x `height`: every mode fills the same 4:3 screen.
void FitImage(const IndexedImage& source, int width, int height, IndexedImage& out);
// The recording's size for a first picture of `width` x `height`.
void RecordSize(const RecordOptions& options, int width, int height, int& outWidth, int& outHeight);
// The GIF pixel aspect byte ((byte + 15) / 64 is width over height) for a recording whose first
// picture is `width` x `height`; 0 when the pixels are square.
uint8_t GifAspectByte(const RecordOptions& options, int width, int height);

// Moment of tick k at `hertz` ticks a second: rounded up to the microsecond, as the retraces.
int64_t TickMicros(int64_t k, int64_t hertz);

class Recorder {
 public:
  // `ticksPerSecond`: 70 for every refresh, else the GIF rate.
  Recorder(std::unique_ptr<Encoder> encoder, const RecordOptions& options, int ticksPerSecond);

  // The PC at a host call, its clock at `now`. Ends the recording once the PC is ending.
  void Observe(const pc::Pc& pc, int64_t now);
  // Ends the recording at `now` (once).
  void Finish(const pc::Pc& pc, int64_t now);
  bool Active() const { return encoder_ != nullptr; }
  // Receives the one-line message when the recording fails (the run goes on).
  void SetErrorSink(std::function<void(const std::string&)> sink) { onError_ = std::move(sink); }

 private:
  // Takes the screen for the refreshes up to `untilRefresh` and hands it the ticks before
  // `untilMicros` as well.
  void Capture(const pc::Pc& pc, int64_t untilRefresh, int64_t untilMicros);
  void Emit(int64_t untilMicros);
  void Draw();
  void Fail();

  std::unique_ptr<Encoder> encoder_;
  RecordOptions options_;
  int64_t ticksPerSecond_;
  std::optional<int64_t> origin_;  // PC clock at the first call
  int64_t nextRefresh_ = 0;        // the next refresh whose end of retrace is still ahead
  int64_t nextTick_ = 0;
  bool started_ = false;  // a frame after the boot screen has been taken
  bool finishing_ = false;
  bool changed_ = false;  // the screen taken last is not drawn yet
  bool first_ = true;
  std::unique_ptr<pc::Frame> frame_;     // the screen of the latest refresh taken
  std::unique_ptr<pc::Frame> previous_;  // the one before, to see what changed
  IndexedImage fitted_;
  int width_ = 0;
  int height_ = 0;
  std::function<void(const std::string&)> onError_;
};

// The host the PC sees while recording: passes every call on to the real host and shows the
// recorder the PC before and after it, so that every front-end records the same way.
class RecordingHost : public pc::Host {
 public:
  RecordingHost(pc::Host& inner, Recorder& recorder) : inner_(inner), recorder_(recorder) {}

  int64_t Micros() override { return inner_.Micros(); }
  uint32_t CalendarSeconds() override { return inner_.CalendarSeconds(); }
  bool WaitUntil(pc::Pc& pc, int64_t micros) override;
  bool Look(pc::Pc& pc) override;
  bool WaitForKey(pc::Pc& pc) override;
  void ToneChanged(int hertz) override { inner_.ToneChanged(hertz); }

 private:
  pc::Host& inner_;
  Recorder& recorder_;
};

// The recorder for the options, or null without --record. A path that cannot be written gives a
// message on standard error and no recorder: the run goes on.
std::unique_ptr<Recorder> MakeRecorder(const RecordOptions& options);

}  // namespace zentrova::hosts
