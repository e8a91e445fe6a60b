#pragma once
// The --keys script: keys typed, pauses and screenshots.

#include <string>
#include <vector>

#include "pc/pc.h"

namespace zentrova::hosts {

struct ScriptStep {
  enum class Kind { kKey, kPause, kSnap } kind = Kind::kKey;
  pc::KeyPair key;     // kKey
  double seconds = 0;  // kPause
  std::string file;    // kSnap
};

// Parses a script; on an unknown token returns false with a message naming it.
bool ParseKeyScript(const std::string& script, std::vector<ScriptStep>& steps, std::string& error);

}  // namespace zentrova::hosts
