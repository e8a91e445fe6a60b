// The terminal's key decoder: any bytes a terminal could send, read in pieces of any length (the
// first byte seeds where the reads end), with the wait for more running out now and then.
// Where a read ends never changes what the keys are; after a timeout nothing is held; an answer
// picked out is bytes of the input; without ESC there are only presses of what was typed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/terminal/key_decoder.h"

using namespace zentrova;

namespace {

// The read lengths: 1 to 16 bytes, from a small generator the first byte seeds.
class Reads {
 public:
  explicit Reads(uint8_t seed) : state_(seed * 2654435761u + 1) {}
  size_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return 1 + (state_ >> 16) % 16;
  }
  bool TimesOut() { return Next() == 1; }

 private:
  uint32_t state_;
};

bool Same(const hosts::Decoded& a, const hosts::Decoded& b) {
  return a.keys == b.keys && a.replies == b.replies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  // All at once, then the timeout.
  hosts::KeyDecoder whole;
  hosts::Decoded once;
  whole.Feed(input, once);
  whole.Expire(once);
  if (whole.Waiting()) std::abort();

  // In pieces, the timeout only at the end: the same keys and answers.
  Reads reads(data[0]);
  hosts::KeyDecoder pieces;
  hosts::Decoded split;
  for (size_t at = 0; at < input.size();) {
    const size_t n = reads.Next();
    pieces.Feed(input.substr(at, n), split);
    at += n;
  }
  pieces.Expire(split);
  if (pieces.Waiting() || !Same(once, split)) std::abort();

  // In pieces with timeouts between some of them: whatever is held is taken at each.
  hosts::KeyDecoder timed;
  hosts::Decoded late;
  for (size_t at = 0; at < input.size();) {
    const size_t n = reads.Next();
    timed.Feed(input.substr(at, n), late);
    at += n;
    if (reads.TimesOut()) {
      timed.Expire(late);
      if (timed.Waiting()) std::abort();
    }
  }
  timed.Expire(late);
  if (timed.Waiting()) std::abort();

  for (const hosts::Decoded* out : {&once, &late}) {
    // A key takes a byte at least.
    if (out->keys.size() > input.size()) std::abort();
    for (const std::string& reply : out->replies) {
      if (input.find(reply) == std::string_view::npos) std::abort();
    }
  }
  if (input.find('\x1b') == std::string_view::npos) {
    // No sequence: no answers, no repeats or releases, and every ASCII character a key types
    // was typed.
    if (!once.replies.empty()) std::abort();
    for (const hosts::TermKey& key : once.keys) {
      if (key.event != hosts::TermKey::Event::kPress) std::abort();
      const uint8_t c = key.pair.character;
      if (c >= 0x20 && c < 0x7F && input.find(static_cast<char>(c)) == std::string_view::npos) {
        std::abort();
      }
    }
  }
  return 0;
}
