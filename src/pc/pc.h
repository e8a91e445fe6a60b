#pragma once
// The emulated PC: a VGA adapter with its BIOS video services, the BIOS keyboard, the console,
// the speaker, the clock and the random source. The system calls nothing else for screen, keys,
// time, sound or randomness. Time comes from the Host; so do keys.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/frame.h"
#include "pc/host.h"
#include "pc/keyboard.h"

namespace zentrova::pc {

enum class Adapter { kVga, kEga };

struct PcConfig {
  Adapter adapter = Adapter::kVga;
  // When set, SeedRandom always seeds with this value: a run is reproducible.
  std::optional<uint32_t> seed;
};

// The retrace timeline: 70 frames a second on the host's clock.
inline constexpr int64_t kRetraceHz = 70;
// Vertical sync lasts 2 of the 449 scan lines of a frame.
inline constexpr int64_t kRetraceMicros = 64;

// The methods are grouped by who calls them. The sections of the implementation: video.cpp
// (BIOS video, the retrace, the DAC), keyboard.cpp, console.cpp, pc.cpp (speaker, clock,
// random, snapshots), mode_tables.cpp.
class Pc {
 public:
  Pc(Host& host, PcConfig config = {});
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // ===== The system =====

  // --- BIOS video and the VGA registers ---
  bool IsVga();
  void EnableDefaultPaletteLoading();
  void SetVideoMode(int mode);  // low 8 bits; bit 7 keeps video memory
  int GetVideoMode();
  void GetVideoState(uint8_t record[64]);
  bool InGraphicsMode();
  void LoadRomFont8x8();
  void LoadUserGraphicsFont(const uint8_t* glyphs);  // 256 glyphs of 16 bytes
  void GetPaletteRegisters(uint8_t table[17]);
  void SetPaletteRegisters(const uint8_t table[17]);
  void SetCursorPosition(int column, int row);
  void WriteCharAttr(uint8_t attribute, uint8_t character, int page);
  void WaitRetrace();       // returns at once inside a retrace
  void WaitRetraceStart();  // returns at the start of the next retrace
  void ReadDac(uint8_t buffer[768]);
  void WriteDac(const uint8_t buffer[768]);
  void SetDacEntry(int index, uint8_t red, uint8_t green, uint8_t blue);

  // The two frame buffers: A000:0000 (64 KiB) and B800:0000 (32 KiB).
  uint8_t* GraphicsMemory() { return graphics_.data(); }
  uint8_t* TextMemory() { return text_.data(); }
  const uint8_t* GraphicsMemory() const { return graphics_.data(); }
  const uint8_t* TextMemory() const { return text_.data(); }

  // --- keyboard ---
  bool KeyPressed();
  int ReadKey();            // extended keys read as 0, then the scan code
  void DiscardKeys();       // empties the buffer and a pending scan code; never a look
  void SetFastTypematic();  // 250 ms delay, 30 repeats a second

  // --- speaker, clock, random ---
  void Tone(int hertz);
  void NoTone();
  void Sleep(int milliseconds);
  uint32_t Now();
  int Random();  // 0 .. 32767
  void SeedRandom(uint32_t seed);

  // --- console text output ---
  void ClearConsole();  // blanks in the console attribute, cursor to the top left
  void SetTextColor(int color);
  void SetBackgroundColor(int color);
  // Prints PC character set bytes at the cursor; '\n' breaks the line, the screen scrolls.
  void Print(std::string_view text);
  void HideCursor();
  void NormalCursor();
  // Keeps what the console prints from now on as UTF-8 (the messages a user sees on a terminal:
  // the refusal, the option help, the farewell line) and hands it to the console sink.
  void SetConsoleEcho(bool on) { echo_ = on; }

  // After this the PC never ends the run: key reads answer from the buffer (Esc when empty),
  // so that shutdown runs to its end.
  void SetEnding(bool ending) { ending_ = ending; }

  // ===== The hosts =====

  // Puts a key into the buffer. False when the buffer is full (the key is lost).
  bool TypeKey(KeyPair key);
  int KeysWaiting() const { return keyCount_; }
  // No key in the buffer and no scan code pending from an extended key.
  bool KeyboardEmpty() const { return keyCount_ == 0 && pendingScan_ < 0; }
  int TypematicDelayMs() const { return typematicDelayMs_; }
  int TypematicRate() const { return typematicRate_; }
  int ToneHertz() const { return toneHertz_; }
  // What a monitor would show now.
  void Snapshot(Frame& frame) const;
  // Shutdown has begun (a recording ends there).
  bool Ending() const { return ending_; }
  // Mode sets the BIOS has run, the machine's own at boot included (a recording skips the
  // boot screen).
  int ModeSets() const { return modeSets_; }

  // ===== The app =====

  // Receives each piece of echoed text as it is printed (the app writes it to stdout at once).
  void SetConsoleSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

  // ===== The tests =====

  // Everything the console echoed, as UTF-8.
  const std::string& ConsoleTranscript() const { return transcript_; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  // Text geometry of the mode in force (columns, rows); graphics modes report their character grid.
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

 private:
  void LoadModeDefaults();
  void ScrollUp();
  void Check(bool hostAnswer);
  int64_t RetraceStart(int64_t frameIndex) const;
  int64_t FrameIndex(int64_t micros) const;

  Host& host_;
  PcConfig config_;
  // Video.
  int mode_ = 3;
  int columns_ = 80;
  int rows_ = 25;
  bool graphicsMode_ = false;
  bool defaultPaletteLoading_ = true;
  const uint8_t* textFont_;  // 8x16 or 8x8 glyphs of the text mode in force
  int glyphHeight_ = 16;
  std::array<uint8_t, 65536> graphics_{};
  std::array<uint8_t, 32768> text_{};
  std::array<uint8_t, 768> dac_{};
  std::array<uint8_t, 17> attributes_{};
  std::array<uint8_t, 256 * 16> userFont_{};
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  bool cursorVisible_ = true;
  // Keyboard.
  std::array<KeyPair, kKeyBufferSize> keys_{};
  int keyHead_ = 0;
  int keyCount_ = 0;
  int pendingScan_ = -1;
  int typematicDelayMs_ = 500;
  int typematicRate_ = 10;
  // Speaker, random source.
  int toneHertz_ = 0;
  uint32_t random_ = 1;
  // Console.
  uint8_t consoleAttribute_ = 0x07;
  bool echo_ = false;
  std::string transcript_;
  std::function<void(const std::string&)> sink_;
  bool ending_ = false;
  int modeSets_ = 0;
};

}  // namespace zentrova::pc
