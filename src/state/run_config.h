#pragma once
// What a run asks of the system from outside the original program: the modern options turned
// into the system's terms by the app, handed to StartUp and kept apart from the program's data.

#include <filesystem>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace zentrova {

struct RunConfig {
  // The PC's adapter and the random source's seed: the Pc is built from them before StartUp.
  pc::PcConfig machine;
  // argv[0] and the system's own options, in order.
  std::vector<std::string> args;
  // The data folder (the drive "c:\\" of the original); empty: DefaultDataFolder().
  std::filesystem::path dataFolder;
  // The screensaver role: the configuration is read as usual but never written, so a saver that
  // runs for hours leaves the user's own settings as they were.
  bool configurationReadOnly = false;
};

}  // namespace zentrova
