/*
 * Key reads drain a ring buffer that the host fills through TypeKey; when it is empty the host is
 * asked, and its refusal becomes a RunEnded exception.
 */
#include "pc/pc.h"

namespace zentrova::pc {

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
    // During shutdown the host is not asked, so an empty buffer reads as Esc.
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
  // Wraps round the ring: head 13 with 4 keys waiting gives slot 17 % 15 = 2.
  keys_[(keyHead_ + keyCount_) % kKeyBufferSize] = key;
  ++keyCount_;
  return true;
}

}  // namespace zentrova::pc
