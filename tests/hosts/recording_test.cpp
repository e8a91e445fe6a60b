// Recordings: the written files decoded with the same libraries and compared, tick by tick,
// with the screens of the same seeded run, and the ways a recording can end.

#include "hosts/shared/recording.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/options.h"
#include "app/run_system.h"
#include "hosts/headless/headless_host.h"
#include "support/test_support.h"

#ifdef ZENTROVA_HAVE_GIF
#include <gif_lib.h>
#endif
#ifdef ZENTROVA_HAVE_WEBP
#include <webp/demux.h>
#endif

namespace zentrova::hosts {
namespace {

using zentrova::testing::FreshFolder;
using zentrova::testing::ParsedOptions;

int64_t CeilDiv(int64_t a, int64_t b) {
  return (a + b - 1) / b;
}
// Tick k of a rate, as the retraces: rounded up to the microsecond.
int64_t TickAt(int64_t k, int64_t hertz) {
  return CeilDiv(k * 1'000'000, hertz);
}
int64_t Centis(int64_t micros) {
  return (micros + 5000) / 10000;
}
int64_t Millis(int64_t micros) {
  return (micros + 500) / 1000;
}

// Passes every call on to a headless host and keeps the screen of every refresh as it stands
// at the end of its retrace, from the program's first mode set on.
class RefreshTrace : public pc::Host {
 public:
  explicit RefreshTrace(HeadlessHost& inner) : inner_(inner) {}
  int64_t Micros() override { return inner_.Micros(); }
  uint32_t CalendarSeconds() override { return inner_.CalendarSeconds(); }
  bool WaitUntil(pc::Pc& pc, int64_t micros) override {
    Take(pc);
    const bool goOn = inner_.WaitUntil(pc, micros);
    Take(pc);
    return goOn;
  }
  bool Look(pc::Pc& pc) override {
    Take(pc);
    const bool goOn = inner_.Look(pc);
    Take(pc);
    return goOn;
  }
  bool WaitForKey(pc::Pc& pc) override {
    Take(pc);
    const bool goOn = inner_.WaitForKey(pc);
    Take(pc);
    return goOn;
  }

  std::map<int64_t, IndexedImage> refreshes;

 private:
  void Take(pc::Pc& pc) {
    const int64_t now = inner_.Micros();
    if (pc.Ending()) return;
    while (TickAt(next_, pc::kRetraceHz) + pc::kRetraceMicros - 1 < now) {
      if (pc.ModeSets() >= 2) {
        pc::Frame frame;
        pc.Snapshot(frame);
        refreshes[next_] = RenderIndexed(frame);
      }
      ++next_;
    }
  }
  HeadlessHost& inner_;
  int64_t next_ = 0;
};

struct Reference {
  std::map<int64_t, IndexedImage> refreshes;
  int64_t micros = 0;  // the run's length

  // The screen at a moment: the refresh whose retrace began last; the first frame of the
  // program's display stands from the start.
  const IndexedImage& At(int64_t micros) const {
    const int64_t refresh = micros * pc::kRetraceHz / 1'000'000;
    auto it = refreshes.upper_bound(refresh);
    if (it != refreshes.begin()) --it;
    return it->second;
  }
};

Reference RunReference(RunOptions options) {
  options.record = {};
  options.dataDir = FreshFolder("reference");
  HeadlessHost host(options.keys, options.runFor);
  RefreshTrace trace(host);
  app::Session session = app::MakeSession(trace, options);
  RunStats stats;
  app::RunSession(session, trace, options, stats);
  Reference reference;
  reference.refreshes = std::move(trace.refreshes);
  reference.micros = stats.micros;
  return reference;
}

// The picture a recording of that size shows for a screen: every mode fills the same screen.
IndexedImage Fitted(const IndexedImage& image, int width, int height) {
  IndexedImage out;
  out.width = width;
  out.height = height;
  out.palette = image.palette;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out.pixels.push_back(
          image.pixels[static_cast<size_t>(y * image.height / height) * image.width +
                       x * image.width / width]);
    }
  }
  return out;
}

// One picture of a decoded animation, as the viewer shows it.
struct Shown {
  std::vector<uint8_t> indices;  // GIF only
  std::vector<uint8_t> rgb;      // 3 bytes a pixel
  std::vector<uint8_t> table;    // GIF: the colour table of this picture
  bool localTable = false;
  int64_t area = 0;            // GIF: pixels of the picture's own box
  int64_t start = 0, end = 0;  // centiseconds (GIF) or milliseconds (WebP)
};
struct Movie {
  bool ok = false;
  int width = 0, height = 0;
  uint8_t aspectByte = 0;
  std::vector<Shown> frames;

  const Shown* At(int64_t t) const {
    for (const Shown& f : frames) {
      if (t >= f.start && t < f.end) return &f;
    }
    return nullptr;
  }
};

#ifdef ZENTROVA_HAVE_GIF
Movie DecodeGif(const std::string& path) {
  Movie movie;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return movie;
  if (DGifSlurp(gif) != GIF_OK || gif->SColorMap == nullptr) {
    DGifCloseFile(gif, &error);
    return movie;
  }
  movie.width = gif->SWidth;
  movie.height = gif->SHeight;
  movie.aspectByte = gif->AspectByte;
  std::vector<uint8_t> indices(static_cast<size_t>(movie.width) * movie.height, 0);
  std::vector<uint8_t> rgb(indices.size() * 3, 0);
  int64_t at = 0;
  movie.ok = true;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    if (d.Left + d.Width > movie.width || d.Top + d.Height > movie.height || d.Interlace ||
        map->ColorCount != 256 || control.DisposalMode > DISPOSE_DO_NOT) {
      movie.ok = false;
      break;
    }
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const uint8_t v = image.RasterBits[y * d.Width + x];
        const size_t p = static_cast<size_t>(d.Top + y) * movie.width + d.Left + x;
        indices[p] = v;
        rgb[3 * p] = map->Colors[v].Red;
        rgb[3 * p + 1] = map->Colors[v].Green;
        rgb[3 * p + 2] = map->Colors[v].Blue;
      }
    }
    Shown shown;
    shown.indices = indices;
    shown.rgb = rgb;
    for (int c = 0; c < 256; ++c) {
      shown.table.insert(shown.table.end(),
                         {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
    }
    shown.localTable = d.ColorMap != nullptr;
    shown.area = int64_t{d.Width} * d.Height;
    shown.start = at;
    at += control.DelayTime;
    shown.end = at;
    movie.frames.push_back(std::move(shown));
  }
  DGifCloseFile(gif, &error);
  return movie;
}
#endif

#ifdef ZENTROVA_HAVE_WEBP
Movie DecodeWebp(const std::string& path) {
  Movie movie;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return movie;
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) return movie;
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  movie.width = static_cast<int>(info.canvas_width);
  movie.height = static_cast<int>(info.canvas_height);
  movie.ok = true;
  int64_t at = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder, &canvas, &timestamp)) {
      movie.ok = false;
      break;
    }
    Shown shown;
    const size_t pixels = static_cast<size_t>(movie.width) * movie.height;
    for (size_t p = 0; p < pixels; ++p) {
      shown.rgb.insert(shown.rgb.end(), {canvas[4 * p], canvas[4 * p + 1], canvas[4 * p + 2]});
      if (canvas[4 * p + 3] != 0xFF) movie.ok = false;
    }
    shown.start = at;
    shown.end = at = timestamp;
    movie.frames.push_back(std::move(shown));
  }
  WebPAnimDecoderDelete(decoder);
  return movie;
}
#endif

std::vector<uint8_t> Rgb(const IndexedImage& image) {
  std::vector<uint8_t> rgb;
  for (const uint8_t v : image.pixels) {
    rgb.insert(rgb.end(),
               {image.palette[3 * v], image.palette[3 * v + 1], image.palette[3 * v + 2]});
  }
  return rgb;
}

struct Case {
  const char* name;
  const char* file;
  std::vector<std::string> settings;  // --record-* and system options
  int width, height;                  // the recording's size
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// A seeded run through a colour change, snow and two mode switches.
const char* kScript = "+0.6 alt+x +0.4 alt+p 1 +0.5 d +0.5 g +0.4";

class RecordingFile : public ::testing::TestWithParam<Case> {};

TEST_P(RecordingFile, EveryTickShowsTheScreenOfTheRunAndTheDelaysAddUpToItsLength) {
  const Case& c = GetParam();
  const std::string file = FreshFolder("out") + "/" + c.file;
  std::vector<std::string> args = {"--headless", "--seed", "7",        "--run-for", "3",
                                   "--keys",     kScript,  "--record", file};
  args.insert(args.end(), c.settings.begin(), c.settings.end());
  RunOptions options = ParsedOptions(args);
  options.dataDir = FreshFolder("data");
  RunStats stats;
  ASSERT_EQ(RunHeadless(options, stats, app::RunSystem), 0);
  const Reference reference = RunReference(options);
  ASSERT_EQ(stats.micros, reference.micros);  // recording leaves the run as it was
  ASSERT_EQ(reference.micros, 3'000'000);
  ASSERT_FALSE(std::filesystem::exists(file + ".part"));

  const bool gif = options.record.path.ends_with(".gif");
  Movie movie;
#ifdef ZENTROVA_HAVE_GIF
  if (gif) movie = DecodeGif(file);
#endif
#ifdef ZENTROVA_HAVE_WEBP
  if (!gif) movie = DecodeWebp(file);
#endif
  ASSERT_TRUE(movie.ok);
  ASSERT_EQ(movie.width, c.width);
  ASSERT_EQ(movie.height, c.height);
  ASSERT_FALSE(movie.frames.empty());
  // GIF to the centisecond, WebP to the millisecond.
  EXPECT_EQ(movie.frames.back().end, gif ? Centis(reference.micros) : Millis(reference.micros));

  const int64_t hertz = options.record.fps.value_or(gif ? 50 : pc::kRetraceHz);
  int mismatches = 0;
  int64_t ticks = 0;
  for (int64_t k = 0; TickAt(k, hertz) < reference.micros; ++k, ++ticks) {
    const int64_t micros = TickAt(k, hertz);
    const IndexedImage expected = Fitted(reference.At(micros), c.width, c.height);
    const Shown* shown = movie.At(gif ? Centis(micros) : Millis(micros));
    ASSERT_NE(shown, nullptr) << "tick " << k;
    const bool same =
        shown->rgb == Rgb(expected) &&
        (!gif || (shown->indices == expected.pixels && shown->table == expected.palette));
    if (!same && ++mismatches <= 3) ADD_FAILURE() << "tick " << k << " at " << micros << " us";
  }
  EXPECT_EQ(mismatches, 0) << "of " << ticks << " ticks";
  if (gif) {
    int local = 0;
    int boxes = 0;
    for (const Shown& f : movie.frames) {
      EXPECT_GE(f.end - f.start, 2);
      local += f.localTable;
      boxes += f.area < int64_t{c.width} * c.height;
    }
    // The script changes the DAC (random colours, snow) and most pictures change a little.
    EXPECT_GT(local, 0);
    EXPECT_LT(local, static_cast<int>(movie.frames.size()));
    EXPECT_GT(boxes, static_cast<int>(movie.frames.size()) / 2);
  }
}

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"Gif50", "a.gif", {}, 320, 200},
      {"Gif35ScaledTo4By3",
       "a.gif",
       {"--record-fps", "35", "--record-scale", "2", "--record-aspect"},
       640,
       480},
      {"GifFromText80x50", "a.gif", {"vsQ"}, 640, 400},
      {"Webp", "a.webp", {}, 320, 200},
      {"WebpScaled", "a.webp", {"--record-scale", "2"}, 640, 400},
      {"Webp25", "a.webp", {"--record-fps", "25"}, 320, 200},
  };
  std::vector<Case> built;
  for (const Case& c : cases) {
    [[maybe_unused]] const bool gif = std::string(c.file).ends_with(".gif");
#ifdef ZENTROVA_HAVE_GIF
    if (gif) built.push_back(c);
#endif
#ifdef ZENTROVA_HAVE_WEBP
    if (!gif) built.push_back(c);
#endif
  }
  return built;
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordingFile, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RecordingFile);

#ifdef ZENTROVA_HAVE_WEBP
// Esc at the top level: the recording ends where shutdown begins, on the scene's last refresh,
// not on the text screen that shutdown gives back.
TEST(RecordingEnds, EscEndsTheRecordingOnTheScene) {
  const std::string file = FreshFolder("out") + "/esc.webp";
  RunOptions options =
      ParsedOptions({"--headless", "--seed", "7", "--keys", "+1.5 esc", "--record", file});
  options.dataDir = FreshFolder("data");
  RunStats stats;
  ASSERT_EQ(RunHeadless(options, stats, app::RunSystem), 0);
  const Reference reference = RunReference(options);
  const Movie movie = DecodeWebp(file);
  ASSERT_TRUE(movie.ok);
  ASSERT_FALSE(movie.frames.empty());
  // The recording ends within a refresh of the last one the scene showed; shutdown's retrace
  // waits after it are not recorded.
  const int64_t lastRefresh = TickAt(reference.refreshes.rbegin()->first, pc::kRetraceHz);
  EXPECT_GE(movie.frames.back().end, Millis(lastRefresh));
  EXPECT_LE(movie.frames.back().end, Millis(lastRefresh + 1'000'000 / pc::kRetraceHz + 64));
  EXPECT_GT(stats.micros, movie.frames.back().end * 1000 + 10'000);
  EXPECT_EQ(movie.frames.back().rgb, Rgb(reference.refreshes.rbegin()->second));
}
#endif

#ifdef ZENTROVA_HAVE_GIF
// A GIF delay holds 655.35 s at most: a longer pause (Space) goes on in pictures that change
// nothing, and the delays still add up to the run.
TEST(RecordingFile, APauseLongerThanAGifDelayHolds) {
  const std::string file = FreshFolder("out") + "/pause.gif";
  RunOptions options = ParsedOptions(
      {"--headless", "--seed", "7", "--run-for", "1500", "--keys", "space", "--record", file});
  options.dataDir = FreshFolder("data");
  RunStats stats;
  ASSERT_EQ(RunHeadless(options, stats, app::RunSystem), 0);
  const Movie movie = DecodeGif(file);
  ASSERT_TRUE(movie.ok);
  ASSERT_GE(movie.frames.size(), 3u);
  EXPECT_EQ(movie.frames.back().end, 150'000);
  int64_t longest = 0;
  for (const Shown& f : movie.frames) longest = std::max(longest, f.end - f.start);
  EXPECT_LE(longest, 65535);
  EXPECT_GT(longest, 60'000);
  // The pause's pictures change nothing.
  const Shown& last = movie.frames.back();
  const Shown& paused = movie.frames[movie.frames.size() - 3];
  EXPECT_EQ(last.area, 1);
  EXPECT_EQ(last.rgb, paused.rgb);
  EXPECT_EQ(last.indices, paused.indices);
}
#endif

TEST(RecordingSize, FourByThreeAndScale) {
  struct Row {
    int scale;
    bool aspect;
    int width, height;  // of the first picture
    int outWidth, outHeight;
    uint8_t aspectByte;
  };
  const Row rows[] = {
      {1, false, 320, 200, 320, 200, 38},  // (38 + 15) / 64: a pixel 0.83 as wide as tall
      {3, false, 320, 200, 960, 600, 38},
      {1, true, 320, 200, 320, 240, 0},
      {2, true, 640, 400, 1280, 960, 0},
      {1, false, 320, 400, 320, 400, 92},  // 40x25 text: pixels 1.67 as wide as tall
  };
  for (const Row& r : rows) {
    RecordOptions options;
    options.scale = r.scale;
    options.aspect = r.aspect;
    int w = 0, h = 0;
    RecordSize(options, r.width, r.height, w, h);
    EXPECT_EQ(w, r.outWidth);
    EXPECT_EQ(h, r.outHeight);
    EXPECT_EQ(GifAspectByte(options, r.width, r.height), r.aspectByte);
  }
}

// --- the program as a user runs it ---

struct Result {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a bash command line with $ZENTROVA on the program.
Result Shell(const std::string& command) {
  const char* bin = std::getenv("ZENTROVA_BIN");
  if (bin == nullptr) return {};
  const std::string folder = FreshFolder("shell");
  const std::string line =
      "cd '" + folder + "' && ZENTROVA='" + bin + "' bash -c '" + command + "' >out.txt 2>err.txt";
  Result result;
  const int raw = std::system(line.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = Slurp(folder + "/out.txt");
  result.err = Slurp(folder + "/err.txt");
  return result;
}

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

const char* kRun = "\"$ZENTROVA\" --headless --seed 7 --data-dir data ";

#ifdef ZENTROVA_HAVE_GIF
TEST(RecordingEnds, AFileThatCannotBeWrittenStopsTheRecordingAndTheRunGoesOn) {
  if (!std::getenv("ZENTROVA_BIN")) GTEST_SKIP() << "ZENTROVA_BIN not set";
  // No folder: the recording never starts.
  Result missing = Shell(std::string(kRun) + "--run-for 2 --record nowhere/a.gif");
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.err,
            "zentrova: nowhere/a.gif: No such file or directory; nothing is recorded\n");
  EXPECT_NE(missing.out.find("normal shutdown"), std::string::npos);

  // A full disk (a file size limit) mid-run: one line, and an earlier file stays as it was.
  Result full = Shell(std::string("echo old > a.gif; ulimit -f 64; trap \"\" XFSZ; ") + kRun +
                      "--run-for 10 --record a.gif; echo \"$?\"; cat a.gif; ls a.gif*");
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.err, "zentrova: a.gif: File too large; the recording stopped\n");
  EXPECT_NE(full.out.find("normal shutdown\n0\nold\na.gif\n"), std::string::npos) << full.out;

  // The same limit where nothing takes SIGXFSZ beforehand: the program ignores it itself, so
  // the run ends as above and its shutdown rewrites the short configuration in full.
  Result limit =
      Shell(std::string("mkdir data; printf \"Lngx = 2\\r\\n\" > data/zentrova.uco; "
                        "ulimit -f 64; ") +
            kRun + "--run-for 10 --record a.gif; echo \"$?\"; ls; cat data/zentrova.uco");
  EXPECT_EQ(limit.status, 0);
  EXPECT_EQ(limit.err, "zentrova: a.gif: File too large; the recording stopped\n");
  EXPECT_NE(limit.out.find("normal shutdown\n0\ndata\nerr.txt\nout.txt\n"), std::string::npos)
      << limit.out;
  EXPECT_NE(limit.out.find("Lngx = 2\r\n"), std::string::npos) << limit.out;
  EXPECT_NE(limit.out.find("moddel = "), std::string::npos) << limit.out;
}

TEST(RecordingEnds, ASignalEndsTheRunWithAPlayableFile) {
  if (!std::getenv("ZENTROVA_BIN")) GTEST_SKIP() << "ZENTROVA_BIN not set";
  for (const char* signal : {"INT", "TERM"}) {
    const std::string folder = FreshFolder("signal");
    const std::string file = folder + "/long.gif";
    Result run = Shell(std::string(kRun) + "--run-for 100000 --record " + file +
                       " & sleep 0.5; kill -" + signal + " $!; wait $!");
    EXPECT_EQ(run.status, 0) << signal;
    EXPECT_NE(run.out.find("normal shutdown"), std::string::npos) << signal;
    EXPECT_EQ(run.err, "") << signal;
    const Movie movie = DecodeGif(file);
    EXPECT_TRUE(movie.ok) << signal;
    EXPECT_GT(movie.frames.size(), 10u) << signal;
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    std::filesystem::remove(file);  // megabytes
  }
}
#endif

TEST(RecordingEnds, RawFramesOnStandardOutput) {
  if (!std::getenv("ZENTROVA_BIN")) GTEST_SKIP() << "ZENTROVA_BIN not set";
  // Every refresh of a second: 320x200 indices and a palette of 256 words.
  Result raw = Shell(std::string(kRun) + "--run-for 1 --record - | wc -c");
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(raw.out, "4551680\n");
  EXPECT_NE(raw.err.find("normal shutdown"), std::string::npos);  // the console moves aside
  RunOptions options = ParsedOptions({"--headless", "--seed", "7", "--run-for", "1"});
  const Reference reference = RunReference(options);
  Result frame = Shell(std::string(kRun) + "--run-for 1 --record - | tail -c +" +
                       std::to_string(40 * 65024 + 1) + " | head -c 65024 > f; cat f");
  const IndexedImage& expected = reference.At(TickAt(40, pc::kRetraceHz));
  ASSERT_EQ(frame.out.size(), 65024u);
  EXPECT_EQ(frame.out.substr(0, 64000),
            std::string(expected.pixels.begin(), expected.pixels.end()));
  for (int i = 0; i < 256; ++i) {
    const std::string word = frame.out.substr(64000 + 4 * i, 4);
    const std::string bgra = {static_cast<char>(expected.palette[3 * i + 2]),
                              static_cast<char>(expected.palette[3 * i + 1]),
                              static_cast<char>(expected.palette[3 * i]), '\xFF'};
    EXPECT_EQ(word, bgra) << "entry " << i;
  }
  // A reader that goes away ends the recording, not the run.
  Result gone = Shell(std::string(kRun) +
                      "--run-for 5 --record - | head -c 1000 >/dev/null; "
                      "echo \"${PIPESTATUS[0]}\"");
  EXPECT_EQ(gone.out, "0\n");
  EXPECT_NE(gone.err.find("zentrova: standard output: Broken pipe; the recording stopped\n"),
            std::string::npos)
      << gone.err;
  EXPECT_NE(gone.err.find("normal shutdown"), std::string::npos);
  EXPECT_EQ(Lines(gone.err), 3);  // the message, and the farewell's blank line and line
}

}  // namespace
}  // namespace zentrova::hosts
