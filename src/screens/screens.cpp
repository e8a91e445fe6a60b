/*
 * Interrupts the picture with text pages and then rebuilds it. The settings, help and intro
 * screens follow one path: EnterScreen fades out and switches to mode 3, the body prints and waits
 * for keys, and LeaveScreen sets the display up again and redraws the squares at fresh places. The
 * help pages have a body of their own because the intro also shows them when a key ends its timed
 * wait. All of them work on the shared State, including its selected square and the current text
 * colours of the console.
 */
#include "screens/screens.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display/modes.h"
#include "display/palette.h"
#include "keys/keys.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"
#include "state/program.h"

namespace zentrova {

namespace {

// The standard text colours the screens use.
constexpr int kBlack = 0, kBlue = 1, kLightGrey = 7, kLightGreen = 10, kYellow = 14;

// PC characters of the help pages: the arrows up, down, right and left, the small square, the
// diamond.
const std::string kArrows = "\x18\x19\x1A\x1B";
const std::string kSmallSquare = "\xFE";
const std::string kDiamond = "\x04";

// Each poll of the timed wait gives the host this long, so that an 8-second wait does not spin.
constexpr int kPollMillis = 10;

// vsnprintf returns the length the full text would have had, not what fitted. The min keeps the
// view inside the buffer: a text of 200 characters prints its first 127. A negative result, an
// encoding error, prints nothing.
[[gnu::format(printf, 2, 3)]] void PrintF(State& s, const char* format, ...) {
  char line[128];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n > 0) s.pc.Print(std::string_view(line, std::min<size_t>(n, sizeof line - 1)));
}

// The fade has to come first, while the old mode and its picture are still up; setting mode 3
// replaces both.
void EnterScreen(State& s) {
  FadeOut(s);
  s.pc.SetVideoMode(3);
}

// The rebuild every screen ends with; the intro leaves out the black-out, its DAC is black or
// about to be from SetUpDisplay.
void LeaveScreen(State& s, bool blackOut) {
  if (blackOut) BlackOut(s);
  // The order matters: the mode has to stand before anything is cleared or drawn, the palette is
  // loaded before the squares appear, and they need their new places before they are drawn.
  SetUpDisplay(s);
  ClearScreen(s);
  if (s.TextMode()) ApplyAttributePalette(s);
  UploadPalette(s);
  PlaceSquares(s);
  DrawAllSquares(s);
}

// A key in light green, its description in light grey.
void KeyLine(State& s, std::string_view key, std::string_view description) {
  // The text colour stays light grey afterwards. The plain Print lines between key lines, such as
  // the hint and the continuation of Alt+O, rely on that.
  s.pc.SetTextColor(kLightGreen);
  s.pc.Print(key);
  s.pc.SetTextColor(kLightGrey);
  s.pc.Print(description);
  s.pc.Print("\n");
}

// The attribute holds the background in its high four bits and the text colour in the low four:
// 0x1A is light green (10) on blue (1). The columns centre each text on 80 columns, so the 8
// letters of "presents" start at (80 - 8) / 2 = 36.
struct IntroLine {
  int row;
  int column;
  uint8_t attribute;
  const char* text;
};

// The rows left free above and below the name stay blue.
constexpr IntroLine kIntroLines[] = {
    {10, 36, 0x17, "presents"},
    {12, 32, 0x1A, "Z e n t r o v a"},
    {22, 14, 0x1F, "<Alt+X> - randomly change colors   <F1> - more help"},
};

}  // namespace

void ShowSettingsScreen(State& s) {
  pc::Pc& pc = s.pc;
  const Scene& sc = s.scene;
  EnterScreen(s);
  // No colours of its own: the console's colours are those the last screen left.
  pc.ClearConsole();
  pc.HideCursor();
  PrintF(s, "%s current configuration settings\n\n\n", kProgramName);
  PrintF(s, "Screen resolution - %4d x %4d\n\n", sc.screenWidth, sc.screenHeight);
  // moveMode and winter are printed with %c because they hold digit characters, '3' and not 3.
  PrintF(s, "Delay, ModDel, Winter - %5d ms %1c %1c\n\n", sc.stepDelay, sc.moveMode, sc.winter);
  PrintF(s, "Mirrorring - %3d x %3d\n\n", sc.mirrorsX, sc.mirrorsY);
  PromptEnter(s);
  // Squares are numbered from 1 on screen but selected from 0. The second bound keeps the
  // selection inside the array when visibleSquares is larger than kSquareCount. The last square
  // listed stays selected afterwards.
  for (int i = 1; i <= sc.visibleSquares && i <= kSquareCount; ++i) {
    SelectSquare(s, i - 1);
    const Square& q = s.square();
    PrintF(s, "Settings for rectangle %1d:\n\n", i);
    if (q.kind == '1') {
      PrintF(s, "Type 1,  WxH %3d x %3d\n\n", q.width, q.height);
    } else {
      // A diamond's height follows from its width and slant, whose sign gives only the direction:
      // width 20 and slant -6 print as 20 x 26.
      PrintF(s, "Type 2,  WxH %3d x %3d\n\n", q.width, std::abs(q.slant) + q.width);
    }
    PrintF(s, "Chess mode     - %1c      \n\n", q.chess);
    PrintF(s, "Rctngl area    - %3d x %3d\n", q.yardWidth, q.yardHeight);
    PrintF(s, "Rctngl LT co.  - %3d , %3d\n\n", q.originX, q.originY);
    PromptEnter(s);
  }
  LeaveScreen(s, true);
}

void ShowHelpScreen(State& s) {
  EnterScreen(s);
  ShowHelpPages(s);
  LeaveScreen(s, true);
}

void ShowHelpPages(State& s) {
  pc::Pc& pc = s.pc;
  pc.HideCursor();
  pc.SetTextColor(kLightGrey);
  pc.SetBackgroundColor(kBlack);
  pc.ClearConsole();
  pc.SetTextColor(kYellow);
  PrintF(s, "%s Help\n\n", kProgramName);
  KeyLine(s, "G|D|Q|S", " - set display mode 320x200px | 80x25ch | 80x50ch | 40x25ch ");
  KeyLine(s, "+ -", " - adjust delay");
  KeyLine(s, "Alt+C,[1..7|A]", " - queen/rook chess mode (A=all squaers) (5=square no.5)");
  KeyLine(s, "Alt+D,[1|2|3]", " - change move mode ( 1=simultaneous ) ( 2=alternate ) ( 3=chess )");
  KeyLine(s, "Alt+F,[S|L|D],000..999", " - color config (S=save to pos.xxx)(L=Load)(D=default)");
  pc.Print("Hint: Alt+F,S,999 - saves current colors at current end of color config file\n");
  KeyLine(s, "Alt+J,[1..7|A|B|C]",
          " - " + kSmallSquare + " <=> " + kDiamond + " (A=invert all)(B=all " + kSmallSquare +
              ")(C=all " + kDiamond + ")");
  KeyLine(s, "Alt+N,[1..7]", " - change number of squares (3=3 squares visible)");
  KeyLine(s, "Alt+P,[1,0]", " - snow mode (1=on/again)(0=off)");
  KeyLine(s, "Alt+R,[1..7|A]," + kArrows, " - change measures of suares");
  KeyLine(s, "Alt+S", " - toggle waiting for vertical retrace in mode 13h");
  KeyLine(s, "Alt+V,[1..7|A]", " - move/nomove (A=toggle all)(4=toggle square no.4)");
  KeyLine(s, "Alt+X", " - randomly changes all colors");
  KeyLine(s, "Alt+Z," + kArrows, " - change number of mirrors");
  KeyLine(s, "Alt+O,[B|O|D|xabc],[1|4|2|5|3|6|0|8|A|Z|S|X|D|C]", "");
  pc.Print(" - change colors (B=bkgrnd,O=margin,D=snow,xabc-squares)\n");
  pc.Print(" x count of squares in intersection , abc - squares in intersection\n");
  pc.Print("-R+:(1/4) -G+:(2/5) -B+:(3/6) -RGB+:(0/8) -GB+:(A/Z) -RB+:(S/X) -RG=:(D/C)\n\n");
  KeyLine(s, "Example : Alt+O,2,1,2", " - changes color of an intersection of squares 1 and 2");
  KeyLine(s, "Example : Alt+O,3,2,4,5", "- chgs color of an intersect. of sqs 2,4 and 5");
  PromptEnter(s);

  pc.SetTextColor(kLightGrey);
  pc.SetBackgroundColor(kBlack);
  pc.Print("Alt+A - change courtyards measures\n\n");
  pc.Print("        1..7,A - 1..7 or all sq.\n");
  pc.Print("            " + kArrows + " - adjust measures\n\n");
  pc.Print("Alt+E - change placements of courtyards\n\n");
  pc.Print("        1..7,A - 1..7 or all sq.\n");
  pc.Print("            " + kArrows + " - adjust placements\n\n");
  PrintF(s, "...run %s ? to get command line parameters info...\n\n", kProgramName);
  PromptEnter(s);
}

void ShowIntroScreen(State& s) {
  pc::Pc& pc = s.pc;
  EnterScreen(s);
  pc.HideCursor();
  pc.SetTextColor(kLightGrey);
  pc.SetBackgroundColor(kBlue);
  pc.ClearConsole();
  DrawIntroText(s);
  // The two branches differ in what is still on screen. A timeout leaves the intro text up, so it
  // is faded out here; a key leads through both help pages, whose last prompt has already cleared
  // the console.
  if (WaitForKeyTimed(s, 8)) {
    ShowHelpPages(s);  // its first prompt discards the key that ended the wait
  } else {
    FadeOut(s);
  }
  LeaveScreen(s, false);
}

void DrawIntroText(State& s) {
  for (const IntroLine& line : kIntroLines) {
    // Each line starts with its own cursor, which PutCell moves on, so the loop only has to feed
    // characters up to the terminating zero.
    IntroCursor cursor{line.row, line.column, line.attribute};
    for (const char* c = line.text; *c != '\0'; ++c) {
      PutCell(s, cursor, static_cast<uint8_t>(*c));
    }
  }
}

void PutCell(State& s, IntroCursor& cursor, uint8_t character) {
  // The console is positioned anew for every character from the cursor passed in, whose column is
  // the only one advanced. Nothing wraps at the right edge, so a text must fit in its row.
  s.pc.SetCursorPosition(cursor.column, cursor.row);
  ++cursor.column;
  s.pc.WriteCharAttr(cursor.attribute, character, 0);
}

bool WaitForKeyTimed(State& s, int seconds) {
  pc::Pc& pc = s.pc;
  FlushKeys(s);
  // With 8 seconds and a start of 100, a reading of 108 still waits and 109 returns false. A
  // reading of 99 wraps to 4294967295 and ends the wait at once.
  const uint32_t start = pc.Now();
  while (!pc.KeyPressed()) {
    // Unsigned, as the main loop's intro timer: a clock set back ends the wait.
    if (pc.Now() - start > static_cast<uint32_t>(seconds)) return false;
    pc.Sleep(kPollMillis);
  }
  return true;
}

void PromptEnterOrEsc(State& s) {
  s.pc.Print("...press Enter or Esc...");
  int key = 0;
  do {
    FlushKeys(s);
    key = s.pc.ReadKey();
    // A 0 announces an extended key, whose scan code follows as a second read. It is dropped
    // without being stored in key, so a scan code of 13 or 27 cannot pass for Enter or Esc.
    if (key == 0) s.pc.ReadKey();
  } while (key != 13 && key != 27);
  s.pc.Print("\n");
}

void PromptEnter(State& s) {
  s.pc.Print("\n...press Enter...");
  FlushKeys(s);
  // Any key will do, whatever the prompt says. An extended key such as an arrow takes two reads;
  // without the second, its scan code would be left for the next reader.
  if (s.pc.ReadKey() == 0) s.pc.ReadKey();
  s.pc.ClearConsole();
}

}  // namespace zentrova
