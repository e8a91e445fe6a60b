#include "pc/pc.h"

#include <algorithm>
#include <cstring>

#include "pc/fonts.h"
#include "pc/mode_tables.h"

namespace zentrova::pc {

Pc::Pc(Host& host, PcConfig config) : host_(host), config_(config), textFont_(kFont8x16) {
  // A configured seed holds from the first draw, before anyone seeds.
  if (config_.seed) random_ = *config_.seed;
  // Until the system loads glyphs of its own, characters in mode 13h show the standard ones.
  std::memcpy(userFont_.data(), kFont8x16, userFont_.size());
  // The machine boots into 80x25 colour text with the BIOS defaults loaded.
  SetVideoMode(3);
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

}  // namespace zentrova::pc
