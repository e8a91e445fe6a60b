#include "pc/pc.h"

#include <algorithm>
#include <cstring>

namespace zentrova::pc {

namespace {
constexpr int64_t kMicrosPerSecond = 1'000'000;
}

Pc::Pc(Host& host, PcConfig config) : host_(host), config_(config), textFont_(kFont8x16) {
  // A configured seed holds from the first draw, before anyone seeds.
  if (config_.seed) random_ = *config_.seed;
  // Until the system loads glyphs of its own, characters in mode 13h show the standard ones.
  std::memcpy(userFont_.data(), kFont8x16, userFont_.size());
  // The machine boots into 80x25 colour text with the BIOS defaults loaded.
  SetVideoMode(3);
}

// --- BIOS video ---

bool Pc::IsVga() {
  WaitRetrace();
  return config_.adapter == Adapter::kVga;
}

void Pc::EnableDefaultPaletteLoading() {
  defaultPaletteLoading_ = true;
}

void Pc::SetVideoMode(int mode) {
  const int number = mode & 0x7F;
  const bool keepMemory = (mode & 0x80) != 0;
  const ModeInfo info = DescribeMode(number);
  if (!info.known) return;  // the BIOS ignores modes it does not have
  mode_ = number;
  graphicsMode_ = info.graphics;
  columns_ = info.columns;
  rows_ = info.rows;
  textFont_ = kFont8x16;
  glyphHeight_ = 16;
  if (!keepMemory) {
    graphics_.fill(0);
    for (size_t i = 0; i < text_.size(); i += 2) {
      text_[i] = ' ';
      text_[i + 1] = 0x07;
    }
  }
  if (defaultPaletteLoading_) LoadModeDefaults();
  cursorColumn_ = 0;
  cursorRow_ = 0;
  cursorVisible_ = true;
}

int Pc::GetVideoMode() {
  WaitRetraceStart();
  return mode_;
}

void Pc::GetVideoState(uint8_t record[64]) {
  std::memset(record, 0, 64);
  record[4] = static_cast<uint8_t>(mode_);
  record[5] = static_cast<uint8_t>(columns_);
  record[34] = static_cast<uint8_t>(rows_);
}

bool Pc::InGraphicsMode() {
  WaitRetrace();
  return graphicsMode_;
}

void Pc::LoadRomFont8x8() {
  if (graphicsMode_) return;
  textFont_ = kFont8x8;
  glyphHeight_ = 8;
  rows_ = 400 / 8;  // the text modes have 400 scan lines
}

void Pc::LoadUserGraphicsFont(const uint8_t* glyphs) {
  std::memcpy(userFont_.data(), glyphs, userFont_.size());
}

void Pc::GetPaletteRegisters(uint8_t table[17]) {
  std::memcpy(table, attributes_.data(), attributes_.size());
}

void Pc::SetPaletteRegisters(const uint8_t table[17]) {
  WaitRetrace();
  for (size_t i = 0; i < attributes_.size(); ++i) attributes_[i] = table[i] & 0x3F;
}

void Pc::SetCursorPosition(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
}

void Pc::WriteCharAttr(uint8_t attribute, uint8_t character, int page) {
  if (cursorColumn_ < 0 || cursorRow_ < 0) return;
  if (!graphicsMode_) {
    if (cursorColumn_ >= columns_ || cursorRow_ >= rows_) return;
    const size_t at = 2 * static_cast<size_t>(cursorRow_ * columns_ + cursorColumn_);
    text_[at] = character;
    text_[at + 1] = attribute;
    return;
  }
  if (mode_ != 0x13) return;  // planar graphics is not emulated
  // In the 256-colour mode the BIOS takes the page argument as the background colour.
  const int x0 = cursorColumn_ * 8;
  const int y0 = cursorRow_ * 16;
  for (int r = 0; r < 16; ++r) {
    const int y = y0 + r;
    if (y >= 200) break;
    const uint8_t bits = userFont_[character * 16 + r];
    for (int c = 0; c < 8; ++c) {
      const int x = x0 + c;
      if (x >= 320) break;
      graphics_[y * 320 + x] = (bits & (0x80 >> c)) ? attribute : static_cast<uint8_t>(page & 0xFF);
    }
  }
}

// Floor and ceiling divisions keep the timeline regular on both sides of zero.
int64_t Pc::FrameIndex(int64_t micros) const {
  const int64_t scaled = micros * kRetraceHz;
  return scaled / kMicrosPerSecond - (scaled % kMicrosPerSecond < 0 ? 1 : 0);
}

int64_t Pc::RetraceStart(int64_t frameIndex) const {
  const int64_t scaled = frameIndex * kMicrosPerSecond;
  return scaled / kRetraceHz + (scaled % kRetraceHz > 0 ? 1 : 0);
}

void Pc::WaitRetrace() {
  const int64_t now = host_.Micros();
  const int64_t frame = FrameIndex(now);
  if (now - RetraceStart(frame) < kRetraceMicros) return;
  // A retrace wait is no place to end the run: the next look or sleep does that.
  host_.WaitUntil(*this, RetraceStart(frame + 1));
}

void Pc::WaitRetraceStart() {
  host_.WaitUntil(*this, RetraceStart(FrameIndex(host_.Micros()) + 1));
}

void Pc::ReadDac(uint8_t buffer[768]) {
  WaitRetrace();
  std::memcpy(buffer, dac_.data(), dac_.size());
}

void Pc::WriteDac(const uint8_t buffer[768]) {
  WaitRetrace();
  for (size_t i = 0; i < dac_.size(); ++i) dac_[i] = buffer[i] & 0x3F;
}

void Pc::SetDacEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
  WaitRetrace();
  const size_t at = 3 * static_cast<size_t>(index & 0xFF);
  dac_[at] = red & 0x3F;
  dac_[at + 1] = green & 0x3F;
  dac_[at + 2] = blue & 0x3F;
}

// --- keyboard ---

void Pc::Check(bool hostAnswer) {
  if (!hostAnswer && !ending_) throw RunEnded{};
}

bool Pc::KeyPressed() {
  if (!ending_) Check(host_.Look(*this));
  return pendingScan_ >= 0 || keyCount_ > 0;
}

int Pc::ReadKey() {
  if (pendingScan_ >= 0) {
    const int scan = pendingScan_;
    pendingScan_ = -1;
    return scan;
  }
  if (keyCount_ == 0) {
    if (ending_) return 27;
    Check(host_.Look(*this));
    while (keyCount_ == 0) Check(host_.WaitForKey(*this));
  }
  const KeyPair key = keys_[keyHead_];
  keyHead_ = (keyHead_ + 1) % kKeyBufferSize;
  --keyCount_;
  if (key.character == 0) {
    pendingScan_ = key.scan;
    return 0;
  }
  return key.character;
}

void Pc::DiscardKeys() {
  keyCount_ = 0;
  pendingScan_ = -1;
}

void Pc::SetFastTypematic() {
  typematicDelayMs_ = 250;
  typematicRate_ = 30;
}

bool Pc::TypeKey(KeyPair key) {
  if (keyCount_ == kKeyBufferSize) return false;
  keys_[(keyHead_ + keyCount_) % kKeyBufferSize] = key;
  ++keyCount_;
  return true;
}

// --- speaker, clock, random ---

void Pc::Tone(int hertz) {
  toneHertz_ = hertz;
  host_.ToneChanged(hertz);
}

void Pc::NoTone() {
  toneHertz_ = 0;
  host_.ToneChanged(0);
}

void Pc::Sleep(int milliseconds) {
  // A negative delay would be a wait of over a minute on the original timer; it means none.
  if (milliseconds <= 0) return;
  Check(host_.WaitUntil(*this, host_.Micros() + int64_t{milliseconds} * 1000));
}

uint32_t Pc::Now() {
  return host_.CalendarSeconds();
}

int Pc::Random() {
  random_ = random_ * 1103515245u + 12345u;
  return static_cast<int>((random_ >> 16) & 0x7FFF);
}

void Pc::SeedRandom(uint32_t seed) {
  random_ = config_.seed ? *config_.seed : seed;
}

// --- console ---

void Pc::InitTextMode(int mode) {
  if (mode_ != (mode & 0x7F)) SetVideoMode(mode);
}

void Pc::ClearConsole() {
  if (graphicsMode_) {
    graphics_.fill(0);
  } else {
    for (int i = 0; i < columns_ * rows_; ++i) {
      text_[2 * i] = ' ';
      text_[2 * i + 1] = consoleAttribute_;
    }
  }
  cursorColumn_ = 0;
  cursorRow_ = 0;
}

void Pc::SetTextColor(int color) {
  consoleAttribute_ = static_cast<uint8_t>((consoleAttribute_ & 0xF0) | (color & 0x0F));
}

void Pc::SetBackgroundColor(int color) {
  consoleAttribute_ = static_cast<uint8_t>((consoleAttribute_ & 0x0F) | ((color & 0x07) << 4));
}

void Pc::ScrollUp() {
  const size_t rowBytes = 2 * static_cast<size_t>(columns_);
  std::memmove(text_.data(), text_.data() + rowBytes, rowBytes * (rows_ - 1));
  uint8_t* last = text_.data() + rowBytes * (rows_ - 1);
  for (int c = 0; c < columns_; ++c) {
    last[2 * c] = ' ';
    last[2 * c + 1] = consoleAttribute_;
  }
}

void Pc::Print(std::string_view text) {
  if (echo_) {
    std::string utf8;
    for (const char ch : text) {
      const auto byte = static_cast<uint8_t>(ch);
      if (byte == '\n') {
        utf8 += '\n';
      } else if (byte != '\r') {
        utf8 += Cp437ToUtf8(byte);
      }
    }
    transcript_ += utf8;
    if (sink_) sink_(utf8);
  }
  for (const char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    if (graphicsMode_) continue;
    if (cursorRow_ < 0 || cursorRow_ >= rows_) cursorRow_ = std::clamp(cursorRow_, 0, rows_ - 1);
    if (cursorColumn_ < 0 || cursorColumn_ >= columns_) cursorColumn_ = 0;
    if (byte == '\n' || byte == '\r') {
      cursorColumn_ = 0;
      if (byte == '\n') ++cursorRow_;
    } else {
      const size_t at = 2 * static_cast<size_t>(cursorRow_ * columns_ + cursorColumn_);
      text_[at] = byte;
      text_[at + 1] = consoleAttribute_;
      if (++cursorColumn_ == columns_) {
        cursorColumn_ = 0;
        ++cursorRow_;
      }
    }
    if (cursorRow_ == rows_) {
      ScrollUp();
      cursorRow_ = rows_ - 1;
    }
  }
}

void Pc::HideCursor() {
  cursorVisible_ = false;
}
void Pc::NormalCursor() {
  cursorVisible_ = true;
}

// --- host side ---

void Pc::Snapshot(Frame& frame) const {
  const ModeInfo info = DescribeMode(mode_);
  frame.mode = mode_;
  frame.graphics = graphicsMode_;
  frame.width = graphicsMode_ ? info.width : columns_;
  frame.height = graphicsMode_ ? info.height : rows_;
  frame.glyphHeight = glyphHeight_;
  if (mode_ == 0x13) {
    std::memcpy(frame.pixels.data(), graphics_.data(), frame.pixels.size());
  } else {
    frame.pixels.fill(0);
  }
  const size_t cells = graphicsMode_ ? 0 : static_cast<size_t>(columns_ * rows_);
  // Clear what the screen does not show, so that equal screens give equal frames.
  frame.text.fill(0);
  std::memcpy(frame.text.data(), text_.data(), std::min(frame.text.size(), 2 * cells));
  std::copy(dac_.begin(), dac_.end(), frame.dac.begin());
  std::copy(attributes_.begin(), attributes_.end(), frame.attributes.begin());
  frame.font.fill(0);
  std::memcpy(frame.font.data(), textFont_, 256 * static_cast<size_t>(glyphHeight_));
  frame.cursorColumn = cursorColumn_;
  frame.cursorRow = cursorRow_;
  frame.cursorVisible = cursorVisible_;
  frame.blink = true;
}

void Pc::LoadModeDefaults() {
  DefaultDac(mode_, dac_.data());
  DefaultAttributes(mode_, attributes_.data());
}

// --- mode tables ---

ModeInfo DescribeMode(int mode) {
  switch (mode) {
    case 0x00:
    case 0x01:
      return {true, false, 40, 25, 40, 25};
    case 0x02:
    case 0x03:
    case 0x07:
      return {true, false, 80, 25, 80, 25};
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13:
      return {true, true, 320, 200, 40, 25};
    case 0x06:
    case 0x0E:
      return {true, true, 640, 200, 80, 25};
    case 0x0F:
    case 0x10:
      return {true, true, 640, 350, 80, 25};
    case 0x11:
    case 0x12:
      return {true, true, 640, 480, 80, 30};
    default:
      return {};
  }
}

void DefaultDac(int mode, uint8_t dac[768]) {
  std::memset(dac, 0, 768);
  auto set = [&](int i, int r, int g, int b) {
    dac[3 * i] = static_cast<uint8_t>(r);
    dac[3 * i + 1] = static_cast<uint8_t>(g);
    dac[3 * i + 2] = static_cast<uint8_t>(b);
  };
  if (mode != 0x13) {
    // The 64 colours of the rgbRGB scheme; the attribute table picks 16 of them.
    for (int i = 0; i < 64; ++i) {
      set(i, ((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21, ((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21,
          (i & 1) * 42 + ((i >> 3) & 1) * 21);
    }
    return;
  }
  // The 256-colour default: 16 standard colours, 16 greys, then 24 hues in 9 intensity and
  // saturation groups.
  for (int i = 0; i < 16; ++i) {
    const int bright = ((i >> 3) & 1) * 21;
    int g = ((i >> 1) & 1) * 42 + bright;
    if (i == 6) g = 21;  // brown, not dark yellow
    set(i, ((i >> 2) & 1) * 42 + bright, g, (i & 1) * 42 + bright);
  }
  static constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, kGreys[i], kGreys[i], kGreys[i]);
  static constexpr int kLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // The hue circle as level indices of red, green and blue.
  static constexpr int kHues[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  for (int group = 0; group < 9; ++group) {
    for (int h = 0; h < 24; ++h) {
      const int* level = kLevels[group];
      set(32 + group * 24 + h, level[kHues[h][0]], level[kHues[h][1]], level[kHues[h][2]]);
    }
  }
}

void DefaultAttributes(int mode, uint8_t table[17]) {
  for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(i);
  table[16] = 0;
  if (mode == 0x13) return;
  table[6] = 0x14;
  for (int i = 8; i < 16; ++i) table[i] = static_cast<uint8_t>(0x38 + (i - 8));
}

}  // namespace zentrova::pc
