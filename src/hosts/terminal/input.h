#pragma once
// What the terminal sends: read without blocking, decoded into keys and the answers to the
// queries; kitty's key events with the PC's typematic repeating from the press. Keys go to the
// host.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/threaded_host.h"
#include "hosts/shared/typematic.h"
#include "hosts/terminal/key_decoder.h"

namespace zentrova::hosts {

class TerminalInput {
 public:
  // endAtKey: the screensaver role, where any key ends the run.
  TerminalInput(ThreadedHost& host, bool endAtKey) : host_(host), endAtKey_(endAtKey) {}

  // Reads what comes until the answer that ends the queries, for `waitMicros` at most. Keys
  // typed meanwhile wait for HandTypedAhead.
  void AwaitReplies(int64_t waitMicros);
  const std::vector<std::string>& replies() const { return typedAhead_.replies; }
  // The terminal reports presses, repeats and releases (kitty's keyboard); what turns the
  // reports on, and off again.
  void UseKittyKeyboard(bool on) { kitty_ = on; }
  // See KeyDecoder::AcceptEightBitMeta.
  void AcceptEightBitMeta(bool on) { decoder_.AcceptEightBitMeta(on); }
  std::string KeyboardOn() const;
  std::string_view KeyboardOff() const;
  // The keys typed during the queries go to the host.
  void HandTypedAhead() { Hand(typedAhead_); }

  // Reads what is there without waiting. False when the terminal is gone (end of input).
  bool Read();
  // What is due at `now`: a lone ESC that waited long enough is the Esc key; the typematic's
  // repeats.
  void Tick(int64_t now);
  // When Tick has something to do next.
  int64_t NextDue() const;
  // A stop: the keys held are let go.
  void ReleaseAll() { typematic_.ReleaseAll(); }

 private:
  void Hand(Decoded& decoded);

  ThreadedHost& host_;
  const bool endAtKey_;
  bool kitty_ = false;
  KeyDecoder decoder_;
  int64_t escDeadline_ = INT64_MAX;
  Decoded typedAhead_;
  Typematic typematic_;
  int delayMs_ = 0;  // the typematic's, as the PC last set it
  int rate_ = 0;
};

}  // namespace zentrova::hosts
