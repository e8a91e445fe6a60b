// The picture editor as a user sees it: whole runs on the headless host, in a working folder of
// their own where the pictures live.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "render/editor.h"
#include "render/mixing.h"
#include "render/pictures.h"
#include "render/plot_queue.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::RunProgram;

class EditorProgram : public testing::InFreshFolder {
 protected:
  static std::vector<uint8_t> Bytes(const char* name) { return testing::FileBytes(name); }
};

// Colour of text cell (x, y) or of pixel (x, y), counted from 0.
int TextCell(const pc::Frame& f, int x, int y) {
  return f.text[2 * (y * f.width + x) + 1];
}
int Pixel(const pc::Frame& f, int x, int y) {
  return f.pixels[y * 320 + x];
}

// Every cell of the screen: the listed cells in their colours, all others in `rest`.
void ExpectScreen(const pc::Frame& f, const std::map<std::pair<int, int>, int>& cells, int rest) {
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const auto it = cells.find({x, y});
      const int want = it == cells.end() ? rest : it->second;
      const int got = f.graphics ? Pixel(f, x, y) : TextCell(f, x, y);
      ASSERT_EQ(got, want) << "cell (" << x << ", " << y << ")";
    }
  }
}

std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key + " ";
  return keys;
}

TEST_F(EditorProgram, TextEditorPaintsErasesAndChoosesColours) {
  auto run = RunProgram({"--seed", "1", "vsD", "--keys",
                         "f3 snap:a enter right snap:b space snap:c space snap:d right snap:e "
                         "o 3 enter right snap:f x snap:g o alt+a enter snap:h c snap:i esc esc"});
  const auto& snaps = run->snaps;
  ASSERT_FALSE(snaps.at("a").graphics);
  ASSERT_EQ(snaps.at("a").width, 80);
  EXPECT_FALSE(snaps.at("a").cursorVisible);
  ExpectScreen(snaps.at("a"), {{{40, 12}, 1}}, 0);
  ExpectScreen(snaps.at("b"), {{{40, 12}, 4}, {{41, 12}, 1}}, 0);
  ExpectScreen(snaps.at("c"), {{{40, 12}, 4}, {{41, 12}, 7}}, 0);  // the set {4}, highlighted
  ExpectScreen(snaps.at("d"), {{{40, 12}, 4}, {{41, 12}, 1}}, 0);
  ExpectScreen(snaps.at("e"), {{{40, 12}, 4}, {{42, 12}, 1}}, 0);
  ExpectScreen(snaps.at("f"), {{{40, 12}, 4}, {{42, 12}, 10}, {{43, 12}, 1}}, 0);
  EXPECT_EQ(snaps.at("g"), snaps.at("f")) << "x does nothing in the text editor";
  // An extended key after o leaves the colour: Enter paints {3,4} under the cursor.
  ExpectScreen(snaps.at("h"), {{{40, 12}, 4}, {{42, 12}, 10}, {{43, 12}, 13}}, 0);
  ExpectScreen(snaps.at("i"), {{{43, 12}, 1}}, 0);
}

TEST_F(EditorProgram, GraphicsEditorPaintsTheChosenSets) {
  auto run = RunProgram({"--seed", "2", "--keys",
                         "f3 snap:a o 6 3 enter right snap:b o 7 0 1 6 enter down snap:c "
                         "space snap:d space snap:e up snap:f esc esc"});
  const auto& snaps = run->snaps;
  ASSERT_TRUE(snaps.at("a").graphics);
  const int three = GraphicsColorOfSet(0b100);
  ExpectScreen(snaps.at("a"), {{{160, 100}, 255}}, 128);
  ExpectScreen(snaps.at("b"), {{{160, 100}, 126}, {{161, 100}, 255}}, 128);
  // 70 is refused and the entry starts again: 16 gives the set {3}.
  ExpectScreen(snaps.at("c"), {{{160, 100}, 126}, {{161, 100}, three}, {{161, 101}, 255}}, 128);
  ExpectScreen(snaps.at("d"), {{{160, 100}, 126}, {{161, 100}, three}, {{161, 101}, three + 127}},
               128);
  ExpectScreen(snaps.at("e"), {{{160, 100}, 126}, {{161, 100}, three}, {{161, 101}, 255}}, 128);
  ExpectScreen(snaps.at("f"), {{{160, 100}, 126}, {{161, 100}, three + 127}}, 128);
}

TEST_F(EditorProgram, TheFourEdgesStopTheCursor) {
  struct Case {
    std::string mode;
    std::string key;
    int presses;  // more than enough to reach the edge
    int x, y;     // the edge cell
  };
  const Case cases[] = {
      {"vsD", "left", 45, 0, 12},  {"vsD", "right", 45, 79, 12},   {"vsD", "up", 15, 40, 0},
      {"vsD", "down", 15, 40, 24}, {"vsG", "left", 165, 0, 100},   {"vsG", "right", 165, 319, 100},
      {"vsG", "up", 105, 160, 0},  {"vsG", "down", 105, 160, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.key);
    // Enter at the edge paints the edge cell; one step back shows it in its real colour.
    const std::string back = c.key == "left"    ? "right"
                             : c.key == "right" ? "left"
                             : c.key == "up"    ? "down"
                                                : "up";
    auto run =
        RunProgram({"--seed", "3", c.mode, "--keys",
                    "f3 " + Repeat(c.key, c.presses) + "snap:a enter " + back + " snap:b esc esc"});
    const bool text = c.mode == "vsD";
    const int cursor = text ? 1 : 255;
    const int painted = text ? 4 : 7;
    const int rest = text ? 0 : 128;
    const int bx = c.x + (back == "right") - (back == "left");
    const int by = c.y + (back == "down") - (back == "up");
    ExpectScreen(run->snaps.at("a"), {{{c.x, c.y}, cursor}}, rest);
    ExpectScreen(run->snaps.at("b"), {{{c.x, c.y}, painted}, {{bx, by}, cursor}}, rest);
  }
}

TEST_F(EditorProgram, SaveWritesThePictureWithoutTheCursor) {
  struct Case {
    bool text;
    std::string choice;
    int painted;  // the real colour of the choice
  };
  const Case cases[] = {{true, "5", 8},
                        {false, "0 5", GraphicsColorOfSet(0b110000)}};  // {2,3}, {5,6}
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? "text" : "graphics");
    std::filesystem::current_path(testing::FreshFolder("run"));
    auto run = RunProgram({"--seed", "4", c.text ? "vsD" : "vsG", "--keys",
                           "f3 o " + c.choice + " enter right s snap:a esc esc"});
    const char* name = c.text ? "zent16.kgf" : "zent256.kgf";
    const std::vector<uint8_t> saved = Bytes(name);
    const pc::Frame& a = run->snaps.at("a");
    const int x = c.text ? 40 : 160, y = c.text ? 12 : 100;
    ExpectScreen(a, {{{x, y}, c.painted}, {{x + 1, y}, c.text ? 1 : 255}}, c.text ? 0 : 128);

    // The same picture saved by hand: the painted cell alone, in the colours the adapter showed.
    testing::Machine m;
    testing::UseDisplay(m, c.text);
    m.pc.WriteDac(a.dac.data());
    for (int i = 0; i < 17; ++i) m.state.attributeTable[i] = static_cast<uint8_t>(i);
    ClearScreen(m.state);
    WriteCell(m.state, static_cast<uint16_t>(y * (c.text ? 80 : 320) + x),
              static_cast<uint8_t>(c.painted));
    std::filesystem::current_path(testing::FreshFolder("expected"));
    if (c.text) {
      SaveTextPicture(m.state);
    } else {
      SaveGraphicsPicture(m.state);
    }
    EXPECT_EQ(saved, Bytes(name));
  }
}

// The lettering cells: glyph pixels in the glyph colour, the others in the background.
void ExpectLettering(const pc::Frame& f, const State& s, int background) {
  struct Glyph {
    char character;
    int column, row, colour;
  };
  std::vector<Glyph> glyphs;
  const std::string line = kLetteringLine;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ' ') glyphs.push_back({line[i], 14 + static_cast<int>(i), 4, 6});
  }
  const std::string name = "Zentrova";
  for (size_t i = 0; i < name.size(); ++i)
    glyphs.push_back({name[i], 16 + static_cast<int>(i), 6, 7});
  ASSERT_EQ(glyphs.size(), 11u + 8u);
  EXPECT_EQ(glyphs[4].column, 18);
  EXPECT_EQ(glyphs[5].column, 20);
  EXPECT_EQ(glyphs[10].column, 25);
  for (const Glyph& g : glyphs) {
    for (int r = 0; r < 16; ++r) {
      const uint8_t bits = s.userFont[static_cast<uint8_t>(g.character) * 16 + r];
      for (int c = 0; c < 8; ++c) {
        const int x = 8 * g.column + c, y = 16 * g.row + r;
        if (x == 160 && y == 100) continue;  // under the cursor
        ASSERT_EQ(Pixel(f, x, y), (bits & (0x80 >> c)) ? g.colour : background)
            << g.character << " at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(EditorProgram, LetteringStandsOnTheBackgroundOrTheSnow) {
  for (const bool winter : {false, true}) {
    SCOPED_TRACE(winter ? "winter" : "no winter");
    auto run = RunProgram({"--seed", "5", winter ? "wi1" : "wi0", "--keys", "f3 x snap:a esc esc"});
    const pc::Frame& a = run->snaps.at("a");
    const int background = winter ? 129 : 128;
    ExpectLettering(a, run->state(), background);
    // The cursor stands in the name: its pixel is the highlighted form of what the name left.
    const int under = GraphicsHighlight(static_cast<uint8_t>(Pixel(a, 160, 100)));
    EXPECT_TRUE(under == 7 || under == background) << under;
    EXPECT_EQ(Pixel(a, 8 * 19 + 3, 16 * 4 + 8), background) << "the gap between the words";
    EXPECT_EQ(Pixel(a, 0, 0), background);
  }
}

TEST_F(EditorProgram, LoadDiscardsUnsavedChangesAndWithoutAFileClears) {
  // Paint (40, 12), save, erase it, then load: the saved cell is back.
  auto run = RunProgram({"--seed", "6", "vsD", "--keys",
                         "f3 enter right s left space right snap:a l snap:b esc esc"});
  ExpectScreen(run->snaps.at("a"), {{{41, 12}, 1}}, 0);
  ExpectScreen(run->snaps.at("b"), {{{40, 12}, 4}, {{41, 12}, 1}}, 0);

  std::filesystem::current_path(testing::FreshFolder("empty"));
  run = RunProgram({"--seed", "6", "vsD", "--keys", "f3 enter right snap:a l snap:b esc esc"});
  ExpectScreen(run->snaps.at("a"), {{{40, 12}, 4}, {{41, 12}, 1}}, 0);
  ExpectScreen(run->snaps.at("b"), {{{41, 12}, 1}}, 0);
}

TEST_F(EditorProgram, F3OpensTheEditorOnlyWithTheBackdropOn) {
  // In the editor d is ignored; in the dispatcher it switches to 80 x 25 text.
  auto on = RunProgram({"--seed", "7", "--keys", "f3 d snap:a esc esc"});
  EXPECT_TRUE(on->snaps.at("a").graphics);
  auto off = RunProgram({"--seed", "7", "--keys", "alt+l f3 d +0.2 snap:a esc"});
  EXPECT_FALSE(off->snaps.at("a").graphics);
}

// A saved picture comes back under the squares, and squares passing over it mix with it: every
// cell shows the picture's set plus the squares over it (squares 1..3 here).
TEST_F(EditorProgram, SavedPictureIsTheBackdropUnderTheSquares) {
  struct Case {
    bool text;
    std::string painting;
  };
  const Case cases[] = {
      // Ten rows of twelve cells of {4}, from (34, 7).
      {true, "o 1 " + Repeat("up", 5) + Repeat("left", 6) +
                 Repeat(Repeat("enter right", 11) + "enter down " + Repeat("enter left", 11) +
                            "enter down ",
                        5)},
      {false, "x"},  // the lettering: {6} and {7}
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? "text" : "graphics");
    std::filesystem::current_path(testing::FreshFolder("run"));
    const std::string data = testing::FreshFolder("data");
    std::ofstream(std::filesystem::path(data) / "zentrova.uco") << "NumberOfVisibleSquares = 3\r\n";
    std::string keys = "f3 " + c.painting + " s esc";
    for (int i = 0; i < 20; ++i) keys += " +0.25 snap:" + std::to_string(i);
    auto run = RunProgram(
        {"--seed", "8", "--data-dir", data, c.text ? "vsD" : "vsG", "--keys", keys + " esc"});

    testing::Machine m;
    testing::UseDisplay(m, c.text);
    if (c.text) {
      LoadTextPicture(m.state);
    } else {
      LoadGraphicsPicture(m.state);
    }
    const std::vector<uint8_t> picture = testing::Surface(m);
    const int cells = c.text ? 2000 : 64000;
    auto setOf = [&](uint8_t colour) {
      return c.text ? TextSetOfColor(colour) : GraphicsSetOfColor(colour);
    };
    int painted = 0, mixed = 0, squares = 0;
    for (int i = 0; i < cells; ++i)
      painted += picture[c.text ? 2 * i + 1 : i] != (c.text ? 0 : 128);
    ASSERT_GT(painted, 100);
    for (const auto& [name, f] : run->snaps) {
      for (int i = 0; i < cells; ++i) {
        const uint8_t back = picture[c.text ? 2 * i + 1 : i];
        const uint8_t shown = c.text ? f.text[2 * i + 1] : f.pixels[i];
        const unsigned over = setOf(shown) & ~setOf(back);
        ASSERT_EQ(setOf(shown) & ~0b111u, setOf(back)) << "snap " << name << " cell " << i;
        squares += over != 0;
        mixed += over != 0 && setOf(back) != 0;
      }
    }
    EXPECT_GT(squares, 0);
    EXPECT_GT(mixed, 0) << "no square passed over the picture";
  }
}

// The current folder deleted while the editor is open: the save writes nothing, says so in one
// line, and the editor and the run go on to their end.
TEST_F(EditorProgram, SavingIntoADeletedFolderFailsWithOneLine) {
  const std::filesystem::path folder = testing::FreshFolder("gone");
  std::filesystem::current_path(folder);
  std::filesystem::remove_all(folder);
  ::testing::internal::CaptureStderr();
  auto run =
      RunProgram({"--seed", "4", "vsD", "--data-dir", (folder.parent_path() / "gone-data").string(),
                  "--keys", "f3 right s snap:a esc esc"});
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "zentrova: cannot save zent16.kgf: No such file or directory\n");
  EXPECT_EQ(run->status, 0);
  EXPECT_TRUE(run->snaps.contains("a"));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace zentrova
