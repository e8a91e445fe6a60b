#pragma once
// The front-ends: one row each. A new front-end is its folder under src/hosts/ (its CMakeLists.txt
// declaring a FRONT_END library) and one row in front_ends.cpp.

#include <span>
#include <string>
#include <string_view>

#include "hosts/shared/run_options.h"
#include "hosts/shared/system_entry.h"

namespace zentrova::app {

struct FrontEnd {
  std::string_view name;  // its flag: --NAME
  std::string_view help;  // for --help: what it is, and when the program takes it by itself
  // Whether it can show the program here; the program's own choice takes the first available
  // one that is `automatic`. nullptr: never (this build has none).
  bool (*available)() = nullptr;
  bool automatic = true;
  // Runs the program on it; nullptr: this build has none, `missing` says why.
  int (*run)(const hosts::RunOptions& options, hosts::RunStats& stats,
             const hosts::SystemEntry& system) = nullptr;
  std::string_view missing = {};
  // Its screen is standard output: raw frames (--record -) cannot go there.
  bool drawsOnStandardOutput = false;
  // Options only it carries out (`needs` says what they do): given one, the program takes this
  // front-end, and another one named is refused.
  bool (*required)(const hosts::RunOptions& options) = nullptr;
  std::string_view needs = {};
  // What the environment asks of it while it may be the one (false with a one-line message).
  bool (*fromEnvironment)(hosts::RunOptions& options, std::string& error) = nullptr;
};

// The program's front-ends, in the order of the program's own choice.
std::span<const FrontEnd> FrontEnds();

// The front-end the options name, or the environment and the options ask for, or else the first
// automatic one available among `frontEnds`; nullptr with a one-line message when there is none
// or the options contradict each other. Applies what the environment asks to `options`.
const FrontEnd* ChooseFrontEnd(hosts::RunOptions& options, std::string& error,
                               std::span<const FrontEnd> frontEnds = FrontEnds());

}  // namespace zentrova::app
