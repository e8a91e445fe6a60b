// The monkey: random keystrokes into the whole program on the headless host's virtual clock,
// weighted towards the command keys and the keys their prompts wait for, with random waits. After
// every command it checks, from outside the code under test, what must always hold: the screen is a
// fresh draw of the squares where they stand, every square lies in its courtyard and every
// courtyard on the screen, the plot queue within its capacity, nothing written past the surface,
// and the files of the data folder whole. When a run ends (Esc, or the keys used up as a signal
// would end it) the display must be the one the program found, and a new run starts on the
// files the last one left.
//
// Usage: zentrova_monkey [--keys N] [--seed S] [--dir FOLDER]
// A failure prints the seed and the index of the key after which it showed, and exits 1; the
// same seed gives the same keys, so --keys INDEX+1 reproduces it.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_system.h"
#include "display/color_slots.h"
#include "hosts/shared/run_options.h"
#include "hosts/headless/headless_host.h"
#include "pc/host.h"
#include "pc/pc.h"
#include "pc/scan_codes.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "settings/scene_slots.h"
#include "state/state.h"

namespace fs = std::filesystem;
using namespace zentrova;

namespace {

struct Key {
  pc::KeyPair pair;
  const char* name;
};

Key Char(char c) {
  static char names[256][2];
  names[static_cast<uint8_t>(c)][0] = c;
  return {{static_cast<uint8_t>(c), pc::scan::OfCharacter(c)}, names[static_cast<uint8_t>(c)]};
}
Key Extended(uint8_t scan, const char* name) {
  return {{0, scan}, name};
}
Key Alt(char letter) {
  static const char* const kNames[26] = {
      "alt+a", "alt+b", "alt+c", "alt+d", "alt+e", "alt+f", "alt+g", "alt+h", "alt+i",
      "alt+j", "alt+k", "alt+l", "alt+m", "alt+n", "alt+o", "alt+p", "alt+q", "alt+r",
      "alt+s", "alt+t", "alt+u", "alt+v", "alt+w", "alt+x", "alt+y", "alt+z"};
  return Extended(pc::scan::Letter(letter), kNames[letter - 'a']);
}
const Key kEnter{{13, pc::scan::kEnter}, "enter"};
const Key kEsc{{27, pc::scan::kEsc}, "esc"};
const Key kSpace{{' ', pc::scan::kSpace}, "space"};

// Draws the keys: a command key, then a few of the keys the commands' prompts read.
class KeySource {
 public:
  explicit KeySource(uint32_t seed) : rng_(seed) {}

  Key Next() {
    if (pending_.empty()) Gesture();
    const Key k = pending_.front();
    pending_.pop_front();
    return k;
  }
  // Virtual microseconds before the next key: mostly none, sometimes a moment of animation.
  int64_t Wait() {
    const int r = Pick(0, 99);
    if (r < 60) return 0;
    if (r < 90) return Pick(1, 30'000);
    if (r < 99) return Pick(30'000, 700'000);
    return Pick(700'000, 20'000'000);
  }
  void Push(Key k) { pending_.push_front(k); }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::mt19937& rng() { return rng_; }

 private:
  void Gesture() {
    pending_.push_back(Command());
    const int followers = Pick(0, 9);
    for (int i = 0; i < followers; ++i) pending_.push_back(Follower());
  }

  Key Command() {
    static const char kAlts[] = "aerznjcdvofpxls";
    const int r = Pick(0, 999);
    if (r < 520) return Alt(kAlts[Pick(0, 14)]);
    if (r < 640) {
      static const int kF[] = {1, 3, 4, 9};
      static const char* const kNames[] = {"f1", "f3", "f4", "f9"};
      const int i = Pick(0, 3);
      return Extended(pc::scan::FunctionKey(kF[i]), kNames[i]);
    }
    if (r < 960) {
      static const char kPlain[] = "+-GDQSUgdqsu";
      return Char(kPlain[Pick(0, 11)]);
    }
    if (r < 985) return kSpace;
    if (r < 997) return Follower();
    return kEsc;  // at the top level the run ends, and the next starts on its files
  }

  Key Follower() {
    const int r = Pick(0, 99);
    if (r < 34) return Char(Pick(0, 2) == 0 ? '0' : static_cast<char>('0' + Pick(0, 9)));
    if (r < 52) {
      static const Key kArrows[] = {
          Extended(pc::scan::kLeft, "left"), Extended(pc::scan::kRight, "right"),
          Extended(pc::scan::kUp, "up"), Extended(pc::scan::kDown, "down")};
      return kArrows[Pick(0, 3)];
    }
    if (r < 62) return kEnter;
    if (r < 70) return kEsc;
    if (r < 78) return Char("ABCabc"[Pick(0, 5)]);
    if (r < 92) return Char("OSLDWRXZCBosldwrxz"[Pick(0, 17)]);
    if (r < 94) return kSpace;
    if (r < 97) return Char(static_cast<char>(Pick(33, 126)));
    return Alt(static_cast<char>('a' + Pick(0, 25)));
  }

  std::mt19937 rng_;
  std::deque<Key> pending_;
};

[[noreturn]] void Fail(const std::string& what);

// A hang shows as no key taken for a long time: the watchdog (SIGALRM, rearmed at every key)
// names the seed and the key, with nothing but what a signal handler may call.
volatile sig_atomic_t watchedSeed = 0;
volatile sig_atomic_t watchedKey = 0;
constexpr unsigned kHangSeconds = 60;

void PutNumber(long long n) {
  char digits[24];
  int i = sizeof digits;
  do {
    digits[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && i > 0);
  (void)!write(2, digits + i, sizeof digits - i);
}

void OnHang(int) {
  const char a[] = "monkey: seed ", b[] = ", key ", c[] = ": no key taken for 60 s (a hang)\n";
  (void)!write(2, a, sizeof a - 1);
  PutNumber(watchedSeed);
  (void)!write(2, b, sizeof b - 1);
  PutNumber(watchedKey);
  (void)!write(2, c, sizeof c - 1);
  _exit(1);
}

// Whole files: the configuration parses, the slot files are whole records, a picture's runs
// fill its screen; no partial file is left beside them.
class FileWatch {
 public:
  explicit FileWatch(fs::path folder) : folder_(std::move(folder)) {}

  // Only what changed since the last look is read again.
  void Check(bool sessionEnded) {
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const fs::path& p = entry.path();
      const std::string name = p.filename().string();
      if (!entry.is_regular_file()) Fail("not a plain file in the data folder: " + name);
      std::error_code e;
      const auto stamp = std::make_pair(fs::file_size(p, e), fs::last_write_time(p, e));
      auto& seen = seen_[name];
      if (seen == stamp && !sessionEnded) continue;
      seen = stamp;
      const std::string bytes = Read(p);
      if (name == kColorSlotFile) {
        CheckColorSlots(bytes);
      } else if (name == kSceneSlotFile) {
        if (bytes.size() % kSceneRecordBytes != 0) Fail("scene slot file cut off");
      } else if (name == "zentrova.uco") {
        if (sessionEnded) CheckConfiguration(bytes);
      } else if (name == "zent16.kgf" || name == "zent256.kgf") {
        CheckPicture(bytes, name == "zent16.kgf");
      } else {
        Fail("stray file in the data folder: " + name);
      }
    }
  }

 private:
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  static void CheckColorSlots(const std::string& bytes) {
    if (bytes.size() % kColorSlotBytes != 0) Fail("colour slot file cut off");
    for (size_t at = 0; at < bytes.size(); at += 16) {
      const std::string line = bytes.substr(at, 16);
      int k, r, g, b;
      char tail[4] = {};
      if (std::sscanf(line.c_str(), "%3d.  %2d %2d %2d%2c", &k, &r, &g, &b, tail) != 5 ||
          k != static_cast<int>(at / 16 % 130) || std::strcmp(tail, "\r\n") != 0) {
        Fail("colour slot line " + std::to_string(at / 16) + " damaged: " + line);
      }
    }
  }

  static void CheckConfiguration(const std::string& bytes) {
    static const char* const kKeys[] = {
        "Lngx",   "Lngy",  "StartupRandomColors", "NumberOfVisibleSquares", "chesmt", "SqRo",
        "raidel", "moddel"};
    const std::string head = "\r\nZentrova configuration file\r\n\r\n";
    if (bytes.compare(0, head.size(), head) != 0) Fail("configuration file without its title");
    size_t at = head.size();
    for (const char* key : kKeys) {
      const size_t end = bytes.find("\r\n", at);
      const std::string line = bytes.substr(at, end - at);
      if (end == std::string::npos || line.rfind(std::string(key) + " = ", 0) != 0) {
        Fail("configuration line for " + std::string(key) + " missing: " + line);
      }
      at = end + 2;
    }
    if (at != bytes.size()) Fail("configuration file goes on past its last line");
  }

  static void CheckPicture(const std::string& bytes, bool text) {
    auto big = [&](size_t at) {
      uint32_t v = 0;
      for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
      return v;
    };
    if (bytes.size() < 112 || bytes.compare(0, 3, "KGF") != 0) Fail("picture without header");
    const uint32_t dataLength = big(70), dataOffset = big(74);
    if (static_cast<uint64_t>(dataOffset) + dataLength != bytes.size()) Fail("picture cut off");
    const size_t run = text ? 3 : 5;
    if (dataLength % run != 0) Fail("picture ends inside a run");
    uint64_t cells = 0;
    for (size_t at = dataOffset; at < bytes.size(); at += run) {
      uint32_t n = 0;
      for (size_t i = 1; i < run; ++i) n = n << 8 | static_cast<uint8_t>(bytes[at + i]);
      cells += n;
    }
    const uint64_t width = static_cast<uint8_t>(bytes[36]) << 8 | static_cast<uint8_t>(bytes[37]);
    const uint64_t height = static_cast<uint8_t>(bytes[38]) << 8 | static_cast<uint8_t>(bytes[39]);
    if (cells != (text ? width * height : 64000)) Fail("picture runs do not fill its screen");
  }

  fs::path folder_;
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> seen_;
};

// The surface bytes: 64000 pixels, or a character and an attribute a text cell.
size_t SurfaceBytes(const State& s) {
  return s.TextMode() ? 2 * static_cast<size_t>(SurfaceCells(s)) : 64000;
}
const uint8_t* Memory(const State& s) {
  return s.TextMode() ? s.pc.TextMemory() : s.pc.GraphicsMemory();
}
size_t MemoryBytes(const State& s) {
  return s.TextMode() ? 32768 : 65536;
}

// The headless host with no script: its virtual clock and calendar; the monkey types the keys.
class Monkey : public hosts::HeadlessHost {
 public:
  Monkey(uint32_t seed, uint64_t keys, fs::path folder)
      : seed_(seed), total_(keys), source_(seed), folder_(folder), files_(folder) {}

  void Run() {
    SeedFiles();
    const auto start = std::chrono::steady_clock::now();
    while (typed_ < total_) RunOnce();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "monkey: seed %u, %llu keys, %llu commands checked (%llu against a fresh draw), %d runs, "
        "%.1f virtual s, %.3f s, %.0f keys/s\n",
        seed_, static_cast<unsigned long long>(typed_), static_cast<unsigned long long>(checks_),
        static_cast<unsigned long long>(freshChecks_), runs_, static_cast<double>(Micros()) / 1e6,
        seconds, static_cast<double>(typed_) / seconds);
  }

  bool WaitUntil(pc::Pc& pc, int64_t micros) override {
    HeadlessHost::WaitUntil(pc, micros);
    CheckQueue();
    return true;
  }
  bool Look(pc::Pc& pc) override {
    HeadlessHost::Look(pc);  // the cost of a look on the virtual clock
    CheckQueue();
    if (checking_) return true;
    Hook();
    if (pc.KeyboardEmpty() && typed_ < total_) {
      // A wait is a stretch of virtual time, but never more than so many looks: with no delay
      // the main loop looks once a step.
      if (Micros() >= dueAt_ || ++looks_ > 20'000) Type(pc);
    }
    return typed_ < total_ || !pc.KeyboardEmpty();
  }
  bool WaitForKey(pc::Pc& pc) override {
    if (typed_ >= total_) return false;
    SetMicros(std::max(Micros(), dueAt_));
    Type(pc);
    return true;
  }

  void Report(const std::string& what) const {
    std::fprintf(stderr, "monkey: seed %u, key %llu (run %d): %s\n", seed_,
                 static_cast<unsigned long long>(typed_), runs_, what.c_str());
    if (const State* s = session_.state.get()) {
      const Scene& sc = s->scene;
      std::fprintf(stderr,
                   "scene: mode %d (%c), %d squares, mirrors %dx%d, backdrop %d, winter %c, move "
                   "mode %c, delay %d\n",
                   sc.videoMode, sc.modeLetter, sc.visibleSquares, sc.mirrorsX, sc.mirrorsY,
                   sc.backdrop, sc.winter, sc.moveMode, sc.stepDelay);
    }
    std::fprintf(stderr, "run options:");
    for (const std::string& a : args_) std::fprintf(stderr, " %s", a.c_str());
    std::fprintf(stderr, "\nlast keys:");
    for (const char* name : recent_) std::fprintf(stderr, " %s", name);
    std::fprintf(stderr, "\nthis run's keys:");
    for (const char* name : runKeys_) std::fprintf(stderr, " %s", name);
    std::fprintf(stderr, "\nreproduce: zentrova_monkey --seed %u --keys %llu\n", seed_,
                 static_cast<unsigned long long>(typed_));
  }

 private:
  // A few slots to load from the start, some with values past the limits.
  void SeedFiles() {
    std::string colors;
    for (int slot = 0; slot < 3; ++slot) {
      for (int k = 0; k < 130; ++k) {
        char line[17];
        std::snprintf(line, sizeof line, "%3d.  %2d %2d %2d\r\n", k, source_.Pick(0, 63),
                      source_.Pick(0, 63), source_.Pick(0, 63));
        colors += line;
      }
    }
    std::ofstream(folder_ / kColorSlotFile, std::ios::binary) << colors;
    std::string scenes;
    for (int r = 0; r < 4; ++r) {
      const uint8_t record[6] = {
          static_cast<uint8_t>(source_.Pick(0, 9)), 0,
          static_cast<uint8_t>(source_.Pick(0, 9)), 0,
          static_cast<uint8_t>(source_.Pick(0, 1)), static_cast<uint8_t>(source_.Pick(0, 9))};
      scenes.append(reinterpret_cast<const char*>(record), 6);
    }
    std::ofstream(folder_ / kSceneSlotFile, std::ios::binary) << scenes;
  }

  void RunOnce() {
    static const char* const kArgs[] = {"vsG", "vsD", "vsQ", "vsS", "md1", "md2", "md3",
                                        "wi1", "dl0", "dl2", "xm3", "ym2", "t12", "c21"};
    hosts::RunOptions options;
    options.seed = static_cast<uint32_t>(source_.rng()());
    options.dataDir = folder_.string();
    options.systemArgs = {"zentrova"};
    for (int n = source_.Pick(0, 2); n > 0; --n) {
      options.systemArgs.push_back(kArgs[source_.Pick(0, std::size(kArgs) - 1)]);
    }
    ++runs_;
    args_ = options.systemArgs;
    runKeys_.clear();
    args_.push_back("--seed " + std::to_string(*options.seed));
    session_ = app::MakeSession(*this, options);
    hooked_ = false;
    inDispatch_ = false;
    // Every run starts with the backdrop on: most runs take it off first, for the fresh draws.
    if (source_.Pick(0, 4) != 0) source_.Push(Alt('l'));
    hosts::RunStats stats;
    const int status = app::RunSession(session_, *this, options, stats);
    if (status != 0) Fail("exit status " + std::to_string(status));
    CheckDisplayGivenBack();
    files_.Check(true);
    session_ = {};
  }

  // The key handler is a slot of the state: the monkey's wraps the system's, so that it checks
  // after every command has run to its end.
  void Hook() {
    State* s = session_.state.get();
    if (hooked_ || !s || !s->keyHandler || s->scene.running != 1) return;
    dispatch_ = s->keyHandler;
    s->keyHandler = [](State& state) { current->Dispatch(state); };
    hooked_ = true;
  }
  void Dispatch(State& s) {
    inDispatch_ = true;
    dispatch_(s);
    inDispatch_ = false;
    if (s.scene.running != 1) return;  // Esc: the shutdown's checks follow
    ++checks_;
    checking_ = true;
    CheckCommand(s);
    checking_ = false;
  }

  void Type(pc::Pc& pc) {
    Key k = source_.Next();
    // Esc at the top level ends the run: only now and then, so that runs get deep.
    while (!inDispatch_ && k.pair.character == 27 && source_.Pick(0, 19) != 0) k = source_.Next();
    pc.TypeKey(k.pair);
    recent_.push_back(k.name);
    runKeys_.push_back(k.name);
    if (recent_.size() > 40) recent_.pop_front();
    ++typed_;
    watchedKey = static_cast<sig_atomic_t>(typed_);
    alarm(kHangSeconds);
    looks_ = 0;
    dueAt_ = Micros() + source_.Wait();
  }

  void CheckQueue() const {
    const State* s = session_.state.get();
    if (!s) return;
    const Scene& sc = s->scene;
    if (sc.plotCount < 0 || sc.plotCount > sc.plotCapacity || sc.plotCount > kPlotQueueSize) {
      Fail("plot queue holds " + std::to_string(sc.plotCount) + " of " +
           std::to_string(sc.plotCapacity));
    }
  }

  void CheckCommand(State& s) {
    CheckQueue();
    CheckLayout(s);
    CheckOutsideSurface(s);
    CheckFreshDraw(s);
    files_.Check(false);
  }

  static void CheckLayout(const State& s) {
    const Scene& sc = s.scene;
    if (sc.visibleSquares < 1 || sc.visibleSquares > sc.maxSquares) {
      Fail("square count " + std::to_string(sc.visibleSquares));
    }
    for (int i = 0; i < sc.visibleSquares; ++i) {
      const Square& q = s.squares[i];
      const std::string who = "square " + std::to_string(i + 1) + " ";
      // A rectangle spans left..right and top..bottom; a diamond's top corner is at (left, top)
      // and it spans width + |slant| cells each way from the column halfWidth + slantPos left
      // of it.
      int x0 = q.left, y0 = q.top, x1 = q.right, y1 = q.bottom;
      if (q.kind == '2') {
        const int span = q.width + std::abs(q.slant);
        x0 = q.left - (q.width >> 1) - q.slantPos;
        x1 = x0 + span - 1;
        y1 = y0 + span - 1;
      }
      if (x0 < 1 || y0 < 1 || x1 > q.yardWidth || y1 > q.yardHeight || x0 > x1 || y0 > y1) {
        Fail(who + "outside its courtyard: " + std::to_string(x0) + "," + std::to_string(y0) +
             ".." + std::to_string(x1) + "," + std::to_string(y1) + " in " +
             std::to_string(q.yardWidth) + "x" + std::to_string(q.yardHeight));
      }
      // Mirrored, the copies come in pairs a step apart, the courtyard in the first half of
      // each pair and its mirror image in the second.
      auto fits = [](int origin, int yard, int mirrors, int step, int screen) {
        const int pairs = mirrors == 1 ? 1 : mirrors / 2;
        const int room = mirrors == 1 ? step : step / 2;
        return origin >= 0 && origin + yard <= room && pairs * step <= screen;
      };
      if (!fits(q.originX, q.yardWidth, sc.mirrorsX, q.stepX, sc.screenWidth) ||
          !fits(q.originY, q.yardHeight, sc.mirrorsY, q.stepY, sc.screenHeight)) {
        const int lastX = q.originX + q.yardWidth, lastY = q.originY + q.yardHeight;
        Fail(who + "courtyard off the screen: origin " + std::to_string(q.originX) + "," +
             std::to_string(q.originY) + " reaching " + std::to_string(lastX) + "," +
             std::to_string(lastY) + " on " + std::to_string(sc.screenWidth) + "x" +
             std::to_string(sc.screenHeight) + "; step " + std::to_string(q.stepX) + "," +
             std::to_string(q.stepY) + " cell " + std::to_string(q.cellWidth) + "x" +
             std::to_string(q.cellHeight) + " yard " + std::to_string(q.yardWidth) + "x" +
             std::to_string(q.yardHeight) + " at " + std::to_string(q.yardLeft) + "," +
             std::to_string(q.yardTop));
      }
    }
  }

  // Past the surface the frame buffer holds what the mode set left there.
  void CheckOutsideSurface(const State& s) {
    reference_.SetVideoMode(s.pc.GetVideoMode());
    const size_t from = SurfaceBytes(s), to = MemoryBytes(s);
    const uint8_t* ours = Memory(s);
    const uint8_t* theirs = s.TextMode() ? reference_.TextMemory() : reference_.GraphicsMemory();
    if (!std::equal(ours + from, ours + to, theirs + from)) Fail("written past the surface");
  }

  // Outside the snow, the screen is what drawing every square afresh where it stands gives.
  // With the backdrop on, what the picture editor painted stays under the squares until the
  // next redraw: no fresh draw can tell it from a fault.
  void CheckFreshDraw(const State& s) {
    if (s.scene.backdrop != 0) return;
    ++freshChecks_;
    State& f = fresh_;
    f.squares = s.squares;
    f.scene = s.scene;
    f.scene.plotCount = 0;
    f.mix = s.mix;
    for (Square& q : f.squares) {
      q.anchorLeft = q.left, q.anchorTop = q.top, q.anchorRight = q.right,
      q.anchorBottom = q.bottom;
    }
    ClearScreen(f);
    DrawAllSquares(f);
    const size_t bytes = SurfaceBytes(s);
    const uint8_t* ours = Memory(s);
    const uint8_t* theirs = Memory(f);
    const bool winter = s.scene.winter == '1';
    const int step = s.TextMode() ? 2 : 1;
    for (size_t at = 0; at < bytes; at += step) {
      const size_t colour = at + (step - 1);
      if (winter && (ours[colour] == (s.TextMode() ? 0x0F : 129) ||
                     theirs[colour] == (s.TextMode() ? 0x0F : 129))) {
        continue;
      }
      if (ours[at] != theirs[at] || ours[colour] != theirs[colour]) {
        const size_t cell = at / step;
        Fail("screen differs from a fresh draw at cell " +
             std::to_string(cell % s.scene.screenWidth + 1) + "," +
             std::to_string(cell / s.scene.screenWidth + 1) + ": " + std::to_string(ours[colour]) +
             " instead of " + std::to_string(theirs[colour]));
      }
    }
  }

  // After the run the adapter is back in the mode it was found in, with its colours.
  void CheckDisplayGivenBack() {
    pc::Pc& pc = *session_.pc;
    if (pc.GetVideoMode() != 3) Fail("display left in mode " + std::to_string(pc.GetVideoMode()));
    reference_.SetVideoMode(3);
    std::array<uint8_t, 768> ours{}, theirs{};
    session_.pc->ReadDac(ours.data());
    reference_.ReadDac(theirs.data());
    if (ours != theirs) Fail("colours not given back");
  }

 public:
  static Monkey* current;

 private:
  uint32_t seed_;
  uint64_t total_;
  uint64_t typed_ = 0;
  uint64_t checks_ = 0;
  uint64_t freshChecks_ = 0;
  int runs_ = 0;
  int64_t dueAt_ = 0;
  int looks_ = 0;
  bool checking_ = false;
  bool hooked_ = false;
  bool inDispatch_ = false;
  KeySource source_;
  fs::path folder_;
  FileWatch files_;
  app::Session session_;
  Handler dispatch_ = nullptr;
  std::deque<const char*> recent_;
  std::vector<std::string> args_;
  std::vector<const char*> runKeys_;
  hosts::HeadlessHost referenceHost_;
  pc::Pc reference_{referenceHost_};
  hosts::HeadlessHost freshHost_;
  pc::Pc freshPc_{freshHost_};
  State fresh_{freshPc_};
};

Monkey* Monkey::current = nullptr;

void Fail(const std::string& what) {
  if (Monkey::current) Monkey::current->Report(what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t keys = 1000;
  uint32_t seed = 1;
  std::string dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--keys") {
      keys = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (option == "--seed") {
      seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    } else if (option == "--dir") {
      dir = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: zentrova_monkey [--keys N] [--seed S] [--dir FOLDER]\n");
      return 2;
    }
  }
  fs::path folder;
  if (dir.empty()) {
    std::string name = (fs::temp_directory_path() / "zentrova-monkey-XXXXXX").string();
    if (!mkdtemp(name.data())) return 2;
    folder = name;
  } else {
    folder = dir;
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // The pictures live in the current directory: the monkey's is its data folder.
  fs::current_path(folder);
  watchedSeed = static_cast<sig_atomic_t>(seed);
  std::signal(SIGALRM, OnHang);
  alarm(kHangSeconds);
  auto monkey = std::make_unique<Monkey>(seed, keys, folder);
  Monkey::current = monkey.get();
  monkey->Run();
  Monkey::current = nullptr;
  if (dir.empty()) fs::remove_all(folder);
  return 0;
}
