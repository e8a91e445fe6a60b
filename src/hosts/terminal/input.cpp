#include "hosts/terminal/input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "hosts/terminal/capabilities.h"

namespace zentrova::hosts {

namespace {

// A lone ESC with nothing after it in this time is the Esc key.
constexpr int64_t kEscWaitMicros = 40'000;
// kitty's flags: disambiguate, event types, all keys as escape codes, associated text.
constexpr int kKittyFlags = 1 | 2 | 8 | 16;

}  // namespace

void TerminalInput::AwaitReplies(int64_t waitMicros) {
  const int64_t until = host_.RealMicros() + waitMicros;
  while (true) {
    for (const std::string& reply : typedAhead_.replies)
      if (IsPrimaryAttributes(reply)) return;
    const int64_t left = until - host_.RealMicros();
    if (left <= 0) return;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>((left + 999) / 1000)) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return;
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), typedAhead_);
  }
}

std::string TerminalInput::KeyboardOn() const {
  return kitty_ ? "\x1b[>" + std::to_string(kKittyFlags) + "u" : "";
}

std::string_view TerminalInput::KeyboardOff() const {
  return kitty_ ? "\x1b[<u" : "";
}

void TerminalInput::Hand(Decoded& decoded) {
  const int64_t now = host_.RealMicros();
  for (const TermKey& key : decoded.keys) {
    if (endAtKey_) {
      if (key.event != TermKey::Event::kRelease) host_.RequestEnd();
      continue;
    }
    if (kitty_) {
      // kitty reports Ctrl+C and Ctrl+Z as keys: they stay the signals they are elsewhere.
      if (key.event == TermKey::Event::kPress && key.pair.character == 3 && key.pair.scan == 46) {
        kill(getpid(), SIGINT);
        continue;
      }
      if (key.event == TermKey::Event::kPress && key.pair.character == 26 && key.pair.scan == 44) {
        kill(getpid(), SIGTSTP);
        continue;
      }
      // The terminal's repeats are not the PC's: the typematic repeats from the press.
      if (key.event == TermKey::Event::kRelease) {
        typematic_.Release(static_cast<int>(key.key));
        continue;
      }
      if (key.event == TermKey::Event::kRepeat) continue;
      typematic_.Press(static_cast<int>(key.key), key.pair, now);
    }
    host_.PushKey(key.pair);
  }
  decoded.keys.clear();
  decoded.replies.clear();
}

bool TerminalInput::Read() {
  bool there = true;
  char buffer[4096];
  while (true) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      // End of input or an error: the terminal is gone.
      there = false;
      host_.RequestEnd();
      break;
    }
    Decoded decoded;
    decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), decoded);
    Hand(decoded);
    if (static_cast<size_t>(n) < sizeof buffer) break;
  }
  // Only a lone ESC at the end of what came waits; the deadline runs from its arrival.
  if (!decoder_.Waiting()) {
    escDeadline_ = INT64_MAX;
  } else if (escDeadline_ == INT64_MAX) {
    escDeadline_ = host_.RealMicros() + kEscWaitMicros;
  }
  return there;
}

void TerminalInput::Tick(int64_t now) {
  if (now >= escDeadline_) {
    Decoded decoded;
    decoder_.Expire(decoded);
    Hand(decoded);
    escDeadline_ = INT64_MAX;
  }
  delayMs_ = host_.TypematicDelayMs();
  rate_ = host_.TypematicRate();
  for (int n = typematic_.Due(now, delayMs_, rate_); n > 0; --n) host_.PushKey(typematic_.pair());
}

int64_t TerminalInput::NextDue() const {
  return std::min(escDeadline_, typematic_.NextDue(delayMs_, rate_));
}

}  // namespace zentrova::hosts
