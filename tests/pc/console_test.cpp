// Console text output: printing, wrapping, scrolling, colours, clearing, the echo, and the
// text-mode initialisation.

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace zentrova::pc {
namespace {

using zentrova::testing::VirtualHost;

// The characters of one text row, trailing blanks dropped.
std::string Row(const Pc& pc, int row) {
  std::string out;
  for (int c = 0; c < pc.Columns(); ++c) {
    out += static_cast<char>(pc.TextMemory()[2 * (row * pc.Columns() + c)]);
  }
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

uint8_t AttributeAt(const Pc& pc, int column, int row) {
  return pc.TextMemory()[2 * (row * pc.Columns() + column) + 1];
}

TEST(Console, PrintsAtTheCursorInTheConsoleColoursAndBreaksLines) {
  VirtualHost host;
  Pc pc(host);
  pc.SetTextColor(14);
  pc.SetBackgroundColor(1);
  pc.SetCursorPosition(5, 2);
  pc.Print("Help\nkeys");
  EXPECT_EQ(Row(pc, 2), "     Help");
  EXPECT_EQ(Row(pc, 3), "keys");
  EXPECT_EQ(AttributeAt(pc, 5, 2), 0x1E);  // background times 16 plus text colour
  EXPECT_EQ(pc.CursorColumn(), 4);
  EXPECT_EQ(pc.CursorRow(), 3);
  pc.SetTextColor(10);
  pc.Print("!");
  EXPECT_EQ(AttributeAt(pc, 4, 3), 0x1A);  // the background stays
}

TEST(Console, WrapsAtTheLastColumnAndScrollsAtTheBottom) {
  VirtualHost host;
  Pc pc(host);
  pc.SetVideoMode(1);  // 40 x 25
  pc.SetBackgroundColor(4);
  pc.ClearConsole();
  pc.Print(std::string(45, 'w'));
  EXPECT_EQ(Row(pc, 0), std::string(40, 'w'));
  EXPECT_EQ(Row(pc, 1), std::string(5, 'w'));

  for (int i = 0; i < 24; ++i) pc.Print("\n");  // one break past the last row scrolls once
  EXPECT_EQ(Row(pc, 0), std::string(5, 'w'));
  EXPECT_EQ(Row(pc, 24), "");
  EXPECT_EQ(AttributeAt(pc, 0, 24), 0x47);  // the new row is blank in the console colours
  EXPECT_EQ(pc.CursorRow(), 24);
  EXPECT_EQ(pc.CursorColumn(), 0);

  pc.Print(std::string(40, 'z'));  // filling the last row scrolls too
  EXPECT_EQ(Row(pc, 23), std::string(40, 'z'));
  EXPECT_EQ(pc.CursorRow(), 24);
}

TEST(Console, ClearFillsTheVisibleScreenInTheConsoleColoursAndHomesTheCursor) {
  VirtualHost host;
  Pc pc(host);
  pc.LoadRomFont8x8();  // 80 x 50
  pc.SetTextColor(7);
  pc.SetBackgroundColor(2);
  pc.SetCursorPosition(30, 40);
  pc.ClearConsole();
  EXPECT_EQ(pc.CursorColumn(), 0);
  EXPECT_EQ(pc.CursorRow(), 0);
  for (int cell = 0; cell < 80 * 50; ++cell) {
    ASSERT_EQ(pc.TextMemory()[2 * cell], ' ') << cell;
    ASSERT_EQ(pc.TextMemory()[2 * cell + 1], 0x27) << cell;
  }
  EXPECT_EQ(pc.TextMemory()[2 * 4000 + 1], 0x07);  // beyond the screen: untouched
}

TEST(Console, EchoTranscribesThePcCharacterSetAsUtf8) {
  VirtualHost host;
  Pc pc(host);
  std::string sunk;
  pc.SetConsoleSink([&](const std::string& s) { sunk += s; });
  pc.Print("before ");
  pc.SetConsoleEcho(true);
  pc.Print("\nZentrova \x0E\x01\x01\x0E - normal shutdown\r\n");
  const std::string expected = "\nZentrova \u266B\u263A\u263A\u266B - normal shutdown\n";
  EXPECT_EQ(pc.ConsoleTranscript(), expected);
  EXPECT_EQ(sunk, expected);
  // On the screen the bytes are the glyphs themselves.
  EXPECT_EQ(pc.TextMemory()[2 * (1 * 80 + 9)], 0x0E);
}

TEST(Console, CursorShape) {
  VirtualHost host;
  Pc pc(host);
  pc.HideCursor();
  EXPECT_FALSE(pc.CursorVisible());
  pc.NormalCursor();
  EXPECT_TRUE(pc.CursorVisible());
}

}  // namespace
}  // namespace zentrova::pc
