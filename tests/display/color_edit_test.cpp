/*
 * Tests the colour editor by feeding it typed keys on a virtual machine. AdjustEntry is tried
 * alone on one palette entry; EditColors is run whole, from the choice of an entry to its ending
 * key, and the resulting palette and leftover keys are checked. EditingOn builds a drawn scene in
 * mode 13h or text mode 3, and its host type can be exchanged so that Watcher can copy the screen
 * in the middle of an edit.
 */
#include "display/color_edit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/modes.h"
#include "display/palette.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Dac;
using testing::Entry;
using testing::Machine;
using testing::RGB;
using testing::Typed;

constexpr pc::KeyPair kEnter{13, 0x1C};
constexpr pc::KeyPair kEsc{27, 0x01};

// Reads the adapter and not the working palette, so a test can see whether an edit was really
// uploaded.
RGB DacEntry(pc::Pc& pc, int i) {
  Palette dac{};
  pc.ReadDac(dac.data());
  return Entry(dac, i);
}

TEST(AdjustEntry, KeysStepTheComponentsWithWrapAround) {
  struct Case {
    std::string keys;
    RGB before, after;
  };
  // Keys 1, 2, 3 lower red, green and blue, and 4, 5, 6 raise them; 0 and 8 move all three, and
  // the letters move pairs. Steps wrap between 0 and 63. A stored value above 63 is covered too:
  // 70 goes up to 0 but down to 69.
  const std::vector<Case> cases = {
      {"1", {0, 5, 5}, {63, 5, 5}},     {"4", {63, 5, 5}, {0, 5, 5}},
      {"4", {70, 5, 5}, {0, 5, 5}},     {"1", {70, 5, 5}, {69, 5, 5}},
      {"2", {5, 0, 5}, {5, 63, 5}},     {"5", {5, 62, 5}, {5, 63, 5}},
      {"3", {5, 5, 1}, {5, 5, 0}},      {"6", {5, 5, 63}, {5, 5, 0}},
      {"0", {0, 1, 63}, {63, 0, 62}},   {"8", {0, 62, 63}, {1, 63, 0}},
      {"a", {9, 9, 63}, {9, 10, 0}},    {"Z", {9, 0, 9}, {9, 63, 8}},
      {"s", {63, 9, 9}, {0, 9, 10}},    {"X", {0, 9, 0}, {63, 9, 63}},
      {"d", {9, 9, 9}, {10, 10, 9}},    {"C", {9, 9, 9}, {8, 8, 9}},
      {"444", {60, 0, 0}, {63, 0, 0}},  {"4444", {60, 0, 0}, {0, 0, 0}},
      {"7QB9 -", {9, 9, 9}, {9, 9, 9}},  // keys of no component change nothing
  };
  // Both ending keys must keep the change; Esc does not undo it.
  for (const pc::KeyPair end : {kEnter, kEsc}) {
    for (const Case& c : cases) {
      Machine m;
      State& s = m.state;
      for (int k = 0; k < 3; ++k) s.palette[3 * 77 + k] = static_cast<uint8_t>(c.before[k]);
      UploadPalette(s);
      std::vector<pc::KeyPair> keys = Typed(c.keys);
      keys.push_back(end);
      keys.push_back({'4', 0});  // after the end: not read
      m.host.SetKeys(keys);
      AdjustEntry(s, 77);
      EXPECT_EQ(Entry(s.palette, 77), c.after) << c.keys;
      // The DAC holds six bits a component, so a working value of 69 must read back as 5.
      const RGB shown = {c.after[0] & 63, c.after[1] & 63, c.after[2] & 63};
      EXPECT_EQ(DacEntry(m.pc, 77), shown) << c.keys;
      EXPECT_EQ(m.host.KeysLeft(), 1u);
    }
  }
}

// Joins the parts in order, so typed text and single key pairs can be mixed in one script.
std::vector<pc::KeyPair> Script(std::initializer_list<std::vector<pc::KeyPair>> parts) {
  std::vector<pc::KeyPair> keys;
  for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

// A machine showing a scene in mode 13h or text mode 3, with distinct colours everywhere.
template <class Host = testing::VirtualHost>
struct EditingOn {
  Host host;
  pc::Pc pc{host};
  State state{pc};
  // The mode is chosen before ApplyModeLimits and SetUpDisplay, and the geometry is computed
  // before the squares are placed and drawn.
  explicit EditingOn(bool text) {
    State& s = state;
    s.scene.backdrop = 0;
    s.scene.modeLetter = text ? 'D' : 'G';
    s.scene.videoMode = static_cast<int16_t>(text ? 3 : 0x13);
    ApplyModeLimits(s);
    SetUpDisplay(s);
    ComputeMirrorCells(s);
    ComputeShapeGeometry(s);
    PlaceSquares(s);
    ClearScreen(s);
    DrawAllSquares(s);
    // Bytes run from 0 to 60 and start again, so the at most three upward steps of these tests end
    // at 63 or below and never wrap.
    for (int i = 0; i < 768; ++i) s.palette[i] = static_cast<uint8_t>(i % 61);
    UploadPalette(s);
  }
  // Plays the script, checks that its last key was used, and returns a copy of the palette for
  // comparison.
  Palette Edit(const std::vector<pc::KeyPair>& keys) {
    host.SetKeys(keys);
    EditColors(state);
    EXPECT_TRUE(host.KeysLeft() == 0);
    return state.palette;
  }
};
using Editing = EditingOn<>;

TEST(EditColors, ASetOfSquaresNamesItsEntry) {
  struct Case {
    bool text;
    char winter;
    std::vector<pc::KeyPair> choice;
    int entry;
  };
  // The first key is the number of squares, the next ones name them. "212" picks squares 1 and 2:
  // entry 8 in mode 13h, after seven single squares, but entry 5 in text mode, after four. "3245"
  // gives 48: sets of three start at 29, the 15 that hold square 1 take 29..43, and 234, 235, 236,
  // 237 take 44..47.
  const std::vector<Case> cases = {
      {false, '0', Typed("212"), 8},
      {false, '0', Typed("221"), 8},  // the order does not matter
      {true, '0', Typed("212"), 5},
      {false, '0', Typed("17"), 7},
      {false, '0', Typed("3245"), 48},
      {false, '0', Typed("71234567"), 127},
      {true, '0', Typed("44321"), 15},
      {true, '1', Typed("41234"), 0},  // in winter all four squares share colour 0
      {false, '0', Typed("7"), -1},    // a count above the visible squares is accepted
      // Repeats, digits above maxSquares, '0', letters, Enter and Esc are ignored in the set.
      {false, '0', Script({Typed("2228"), {kEnter, kEsc}, Typed("0x1")}), 8},
      {true, '0', Script({Typed("25"), {{0, 0x3B}}, Typed("43")}), 10},
  };
  for (const Case& c : cases) {
    Editing m(c.text);
    State& s = m.state;
    s.scene.winter = c.winter;
    // The fixture was built with the default winter flag, so the tables are set again after the
    // change.
    SetWinterTables(s);
    std::vector<pc::KeyPair> choice = c.choice;
    int entry = c.entry;
    // A negative entry marks the case with only two visible squares, where a count of 7 must still
    // lead to the set of all seven.
    if (entry < 0) {
      s.scene.visibleSquares = 2;
      choice = Typed("71234567");
      entry = 127;
    }
    SCOPED_TRACE(::testing::Message() << "entry " << entry << (c.text ? " text" : ""));
    const Palette before = s.palette;
    // Red three steps up, green two, then out of both levels.
    const Palette after = m.Edit(Script({choice, Typed("44455"), {kEnter, kEnter}}));
    // All 256 entries are compared, so a write to a wrong entry fails the test as well.
    for (int i = 0; i < 256; ++i) {
      RGB expected = Entry(before, i);
      if (i == entry) expected[0] += 3, expected[1] += 2;
      ASSERT_EQ(Entry(after, i), expected) << "entry " << i;
    }
    EXPECT_EQ(DacEntry(m.pc, entry), Entry(after, entry));
  }
}

TEST(EditColors, LettersNameTheBackgroundMarginAndSnow) {
  struct Case {
    bool text;
    char winter;
    std::string key;
    int entry;  // -1: the letter is ignored
  };
  for (const Case& c :
       {Case{false, '0', "b", 128}, Case{true, '0', "B", 0}, Case{false, '0', "o", 0},
        Case{true, '0', "O", 16}, Case{false, '1', "d", 129}, Case{true, '1', "D", 15},
        Case{false, '0', "D", -1}, Case{true, '0', "d", -1}, Case{false, '0', "Q", -1}}) {
    SCOPED_TRACE(::testing::Message() << c.key << (c.text ? " text " : " ") << c.winter);
    Editing m(c.text);
    m.state.scene.winter = c.winter;
    const Palette before = m.state.palette;
    // 'A' raises green and blue inside the adjustment and is ignored at the choice.
    m.host.SetKeys(Script({Typed(c.key + "A"), {kEsc, kEsc}}));
    EditColors(m.state);
    Palette expected = before;
    if (c.entry >= 0) {
      ++expected[3 * c.entry + 1];
      ++expected[3 * c.entry + 2];
    }
    EXPECT_EQ(m.state.palette, expected);
    // An accepted letter opens the adjustment, so one Esc closes that and the second closes the
    // choice. After an ignored letter the first Esc already ends the choice, and the second is
    // left over.
    EXPECT_EQ(m.host.KeysLeft(), c.entry >= 0 ? 0u : 1u);
  }
}

// Records the screen at the moment the key `at` keys before the end of the script is typed.
struct Watcher : testing::VirtualHost {
  size_t at = 0;
  std::vector<uint8_t> seen;
  bool Look(pc::Pc& pc) override {
    // The copy is made once, when `at` keys are left in the script and none waits in the machine,
    // so the earlier keys have been taken by then.
    if (KeysLeft() == at && seen.empty() && pc.KeysWaiting() == 0) {
      // Mode 13h has 320 x 200 cells of one byte, which makes 64000.
      seen.assign(pc.GraphicsMemory(), pc.GraphicsMemory() + 64000);
    }
    return testing::VirtualHost::Look(pc);
  }
};

TEST(EditColors, PreviewShowsTheChosenSquaresUnlessSwitchedOff) {
  for (const char preview : {'0', '1'}) {
    SCOPED_TRACE(preview);
    EditingOn<Watcher> m(false);
    State& s = m.state;
    // The second square gets width 31 against the default 61 of the first, so that it can lie
    // inside it.
    s.squares[1].width = 31;
    ComputeShapeGeometry(s);
    PlaceSquares(s);
    ClearScreen(s);
    DrawAllSquares(s);
    const std::vector<uint8_t> scene(m.pc.GraphicsMemory(), m.pc.GraphicsMemory() + 64000);
    s.scene.colorPreview = preview;
    // The script ends in two Enter keys, so two keys left means the '4' has been taken.
    m.host.at = 2;  // while the entry is adjusted
    m.Edit(Script({Typed("212"), Typed("4"), {kEnter, kEnter}}));
    ASSERT_EQ(m.host.seen.size(), 64000u);
    if (preview == '1') {
      // '1' switches the preview off, so the screen must still equal the scene drawn before the
      // edit.
      EXPECT_EQ(m.host.seen, scene);
    } else {
      std::set<int> colours(m.host.seen.begin(), m.host.seen.end());
      // Entry 1 is square 1 alone, 8 is both squares and 128 the background. Entry 2 must be
      // missing, since no cell belongs to square 2 alone.
      EXPECT_EQ(colours, (std::set<int>{1, 8, 128})) << "square 1, and square 2 inside it";
      // Offset 159 is column 159 of row 0.
      EXPECT_EQ(m.host.seen[159], 8) << "both top vertices at the middle of the top row";
    }
  }
}

TEST(EditColors, STogglesThePreviewSwitch) {
  Editing m(false);
  // The key acts at the choice, in either case, and no entry is picked. Both edits run on one
  // machine, so the second flip brings the switch back to '0'.
  m.Edit(Script({Typed("s"), {kEsc}}));
  EXPECT_EQ(m.state.scene.colorPreview, '1');
  m.Edit(Script({Typed("S"), {kEnter}}));
  EXPECT_EQ(m.state.scene.colorPreview, '0');
}

}  // namespace
}  // namespace zentrova
