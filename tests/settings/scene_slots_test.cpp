// The scene slot file through Alt+F W and Alt+F R: whole runs on the headless host, reading the
// file in the data folder and the screens.
#include "settings/scene_slots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/mixing.h"
#include "scene/layout.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::RunProgram;

std::filesystem::path SlotFile(const std::string& folder) {
  return std::filesystem::path(folder) / kSceneSlotFile;
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Bytes Repeat(const Bytes& record, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), record.begin(), record.end());
  return out;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The mirror count the screen's symmetry shows across (down): the largest even n up to 64 for
// which every copy of the first cell's columns (rows) repeats them, else 1.
int MirrorsShown(const pc::Frame& f, bool across) {
  auto members = [&](int x, int y) {
    const int cell = y * f.width + x;
    return f.graphics ? GraphicsSetOfColor(f.pixels[cell]) : TextSetOfColor(f.text[2 * cell + 1]);
  };
  for (int n = 64; n >= 2; n -= 2) {
    const int size = across ? f.width : f.height, cell = size / n;
    bool mirrored = cell > 0;
    for (int p = 1; mirrored && p <= cell; ++p) {
      for (int i = 2; mirrored && i <= n; ++i) {
        const int copy = (i >> 1) * 2 * cell + ((i & 1) ? p : 1 - p);
        for (int q = 0; mirrored && q < (across ? f.height : f.width); ++q) {
          mirrored = across ? members(p - 1, q) == members(copy - 1, q)
                            : members(q, p - 1) == members(q, copy - 1);
        }
      }
    }
    if (mirrored) return n;
  }
  return 1;
}

const Bytes kOther = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};

// Diamonds of width 11: smaller than the mirror cells below, so that no cell's picture is
// symmetric in itself and the screen's symmetry shows the mirror counts alone.
const std::vector<std::string> kSmallSquares = {"x111", "x211", "x311", "x411",
                                                "x511", "x611", "x711"};

// Whether some visible square fills its courtyard across or down (then its cell's picture may be
// symmetric in itself).
bool SomeSquareFillsItsCourtyard(const State& s) {
  for (int i = 0; i < s.scene.visibleSquares; ++i) {
    const Square& q = s.squares[i];
    const int across = q.kind == '1' ? q.width : q.span;
    const int down = q.kind == '1' ? q.height : q.span;
    if (across >= q.yardWidth || down >= q.yardHeight) return true;
  }
  return false;
}

TEST(SaveSceneSlot, WritesTheRecordWhereTheCappedNumberSays) {
  // Mirrors 4 x 2, no random colours, seven squares: the bytes 4, 0, 2, 0, 0, 7.
  const Bytes record = {4, 0, 2, 0, 0, 7};
  struct Case {
    const char* what;
    bool exists;
    Bytes before;
    std::string number;
    Bytes after;
  };
  const Case cases[] = {
      {"no file: record 0 whatever the number", false, {}, "04242", record},
      {"no file, 00000", false, {}, "00000", record},
      {"two records, 00001 overwrites the second", true, Repeat(kOther, 2), "00001",
       Concat(kOther, record)},
      {"two records, 00005 appends a third", true, Repeat(kOther, 2), "00005",
       Concat(Repeat(kOther, 2), record)},
      {"four records, 00003", true, Repeat(kOther, 4), "00003", Concat(Repeat(kOther, 3), record)},
      {"an empty file, 65535", true, {}, "65535", record},
      {"99999 is 34463 (five digits modulo 65536): appended", true, kOther, "99999",
       Concat(kOther, record)},
      {"13 bytes: refused, untouched", true, Bytes(13, 0x55), "00000", Bytes(13, 0x55)},
      {"5 bytes: refused, untouched", true, Bytes(5, 0x55), "00001", Bytes(5, 0x55)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data = testing::FreshFolder("data");
    if (c.exists) WriteBytes(SlotFile(data), c.before);
    std::string keys = "alt+f w";
    for (const char d : c.number) keys += std::string(" ") + d;
    auto run = RunProgram({"xm4", "ym2", "--seed", "1", "--data-dir", data, "--keys",
                           "space snap:a x " + keys + " snap:b esc"});
    EXPECT_EQ(run->state().scene.running, 0);
    EXPECT_EQ(ReadBytes(SlotFile(data)), c.after);
    EXPECT_TRUE(run->snaps.at("a") == run->snaps.at("b")) << "nothing is redrawn";
  }
}

TEST(SaveSceneSlot, AFolderThatCannotBeWrittenEndsSilently) {
  const std::string data = testing::FreshFolder("data");
  WriteBytes(std::filesystem::path(data) / "plain", {1});
  const std::string below = data + "/plain/zentrova";  // a folder that cannot be made
  auto run =
      RunProgram({"--seed", "1", "--data-dir", below, "--keys", "alt+f w 0 0 0 0 0 snap:b esc"});
  EXPECT_EQ(run->status, 0);
  EXPECT_EQ(run->state().scene.running, 0);
  EXPECT_TRUE(run->snaps.count("b"));
  EXPECT_EQ(ReadBytes(std::filesystem::path(data) / "plain"), Bytes{1});
}

// A write-protected file cannot be opened for reading and writing: the save ends and the file
// stays as it was.
TEST(SaveSceneSlot, AWriteProtectedFileStaysAsItWas) {
  testing::Machine m;
  testing::UseDisplay(m, false);
  const std::string data = testing::FreshFolder("data");
  m.state.run.dataFolder = data;
  const std::filesystem::path file = SlotFile(data);
  const Bytes before = Repeat(kOther, 2);
  WriteBytes(file, before);
  const bool root = geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chmod(file.c_str(), S_IRUSR | S_IRGRP | S_IROTH), 0);
  m.host.SetKeys(testing::Typed("00001"));
  if (root) {
    // Permissions bind root in nothing: the save runs as a user they bind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool dropped = setgid(kNobody) == 0 && setuid(kNobody) == 0;
      if (dropped) SaveSceneSlot(m.state);
      _exit(dropped ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    SaveSceneSlot(m.state);
  }
  chmod(file.c_str(), S_IRUSR | S_IWUSR);
  EXPECT_EQ(ReadBytes(file), before);
}

TEST(RestoreSceneSlot, TakesTheFirstRecordAndRedraws) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool exists;
    Bytes file;
    int mirrorsX, mirrorsY, visible;
  };
  const Case cases[] = {
      {"2, 0, 4, 0", {}, true, {2, 0, 4, 0, 0, 7}, 2, 4, 7},
      {"record 0 of four, after a save to record 3",
       {},
       true,
       Concat(Bytes{2, 0, 2, 0, 0, 3}, Repeat({4, 0, 4, 0, 0, 5}, 3)),
       2,
       2,
       3},
      {"no file: nothing changes", {"xm2"}, false, {}, 2, 1, 7},
      {"text mode", {"vsQ"}, true, {4, 0, 2, 0, 0, 2}, 4, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data = testing::FreshFolder("data");
    if (c.exists) WriteBytes(SlotFile(data), c.file);
    auto args = c.args;
    args.insert(args.end(), kSmallSquares.begin(), kSmallSquares.end());
    args.insert(args.end(),
                {"--seed", "2", "--data-dir", data, "--keys", "space snap:a x alt+f r snap:b esc"});
    auto run = RunProgram(args);
    const Scene& sc = run->state().scene;
    EXPECT_EQ(sc.mirrorsX, c.mirrorsX);
    EXPECT_EQ(sc.mirrorsY, c.mirrorsY);
    EXPECT_EQ(sc.visibleSquares, c.visible);
    const pc::Frame& b = run->snaps.at("b");
    EXPECT_EQ(MirrorsShown(b, true), c.mirrorsX);
    EXPECT_EQ(MirrorsShown(b, false), c.mirrorsY);
    EXPECT_FALSE(run->snaps.at("a") == b) << "the scene starts afresh";
    if (c.exists) {
      EXPECT_EQ(ReadBytes(SlotFile(data)), c.file) << "the restore only reads";
    }
  }
}

// Whatever the file holds, the restore ends in a scene within the limits: mirror counts of 1 or
// even and no larger than the screen, 1 to maxSquares squares, no square breaking a limit.
TEST(RestoreSceneSlot, BadFilesGiveAValidScene) {
  struct Case {
    const char* what;
    Bytes file;
    int mirrorsX, mirrorsY, visible;  // in mode 13h; a text mode shows at most 4 squares
    int textMirrorsX, textMirrorsY;   // in 80 x 25
  };
  const Case cases[] = {
      {"empty", {}, 1, 1, 7, 1, 1},
      {"5 bytes: no record", {2, 0, 2, 0, 3}, 1, 1, 7, 1, 1},
      {"zeros", Bytes(6, 0), 1, 1, 7, 1, 1},
      {"odd counts, 255 squares", {3, 0, 5, 0, 0, 255}, 1, 1, 7, 1, 1},
      {"negative counts", {0xFE, 0xFF, 0xFE, 0xFF, 1, 0}, 1, 1, 7, 1, 1},
      {"32767", {0xFF, 0x7F, 0xFF, 0x7F, 9, 7}, 1, 1, 7, 1, 1},
      {"one cell a mirror cell", {0x40, 0x01, 0xC8, 0, 0, 7}, 1, 200, 7, 1, 1},
      {"8 x 8", {8, 0, 8, 0, 0, 6}, 8, 8, 6, 8, 8},
      {"huge", Repeat({6, 0, 2, 0, 0, 5}, 1 << 20), 6, 2, 5, 6, 2},
  };
  struct Setup {
    bool text, small;
  };
  for (const Setup setup : {Setup{false, true}, Setup{false, false}, Setup{true, true}}) {
    const bool text = setup.text;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (text ? " in 80 x 25" : " in 13h")
                                        << (setup.small ? "" : ", squares of the table"));
      const std::string data = testing::FreshFolder("data");
      WriteBytes(SlotFile(data), c.file);
      std::vector<std::string> args;
      if (setup.small) args = kSmallSquares;
      args.insert(args.end(),
                  {"--seed", "3", "--data-dir", data, "--keys", "alt+f r snap:b +1 snap:c esc"});
      if (text) args.push_back("vsD");
      auto run = RunProgram(args);
      ASSERT_EQ(run->status, 0);
      const State& s = run->state();
      const Scene& sc = s.scene;
      EXPECT_EQ(sc.mirrorsX, text ? c.textMirrorsX : c.mirrorsX);
      EXPECT_EQ(sc.mirrorsY, text ? c.textMirrorsY : c.mirrorsY);
      EXPECT_EQ(sc.visibleSquares, text ? std::min(c.visible, 4) : c.visible);
      EXPECT_FALSE(LayoutExceedsLimits(s));
      for (const Square& q : s.squares) ASSERT_TRUE(SquareFits(s, q));
      const pc::Frame& b = run->snaps.at("b");
      if (sc.mirrorsX <= 64 && sc.mirrorsY <= 64 && !SomeSquareFillsItsCourtyard(s)) {
        EXPECT_EQ(MirrorsShown(b, true), sc.mirrorsX);
        EXPECT_EQ(MirrorsShown(b, false), sc.mirrorsY);
      }
      // Only the visible squares show, in colours of this mode, and the squares go on moving.
      const int cells = b.width * b.height;
      for (int i = 0; i < cells; ++i) {
        const int colour = b.graphics ? b.pixels[i] : b.text[2 * i + 1];
        ASSERT_LE(colour, b.graphics ? 128 : 16) << i;
        const unsigned members =
            b.graphics ? GraphicsSetOfColor(b.pixels[i]) : TextSetOfColor(b.text[2 * i + 1]);
        ASSERT_EQ(members >> sc.visibleSquares, 0u) << i;
      }
      EXPECT_FALSE(run->snaps.at("b") == run->snaps.at("c"));
      EXPECT_GT(run->stats.steps, 0u);
    }
  }
}

}  // namespace
}  // namespace zentrova
