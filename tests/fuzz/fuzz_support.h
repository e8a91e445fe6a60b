#pragma once
// What the fuzz targets share: a PC and a state object on the virtual clock, with a folder of
// their own as the data folder.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "pc/pc.h"
#include "state/state.h"

namespace zentrova::fuzz {

// Made once per process: the folder every input is written into.
inline const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path folder = [] {
    // In memory where it can be: every input is a file write and a read or two.
    char name[] = "/dev/shm/zentrova-fuzz-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm")) std::strcpy(name, "/tmp/zentrova-fuzz-XXXXXX");
    if (!mkdtemp(name)) std::abort();
    return std::filesystem::path(name);
  }();
  return folder;
}

inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// The pictures live in the current directory: inside one input the work folder is it. Only for
// that input, since libFuzzer reads and writes its corpus by the paths it was given.
class InWorkFolder {
 public:
  InWorkFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(WorkFolder());
  }
  ~InWorkFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// A command line from fuzz bytes: argument 0 as given, then one argument per NUL-separated piece.
struct CommandLine {
  std::vector<std::string> args;
  std::vector<const char*> argv;
  CommandLine(std::string program, const uint8_t* data, size_t size)
      : args{std::move(program), ""} {
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == 0) {
        args.emplace_back();
      } else {
        args.back() += static_cast<char>(data[i]);
      }
    }
    for (const std::string& a : args) argv.push_back(a.c_str());
  }
  // argv points into args: never copied or moved.
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;
  int argc() const { return static_cast<int>(argv.size()); }
};

struct Machine {
  hosts::HeadlessHost host;
  pc::Pc pc{host};
  State state{pc};
  Machine() { state.run.dataFolder = WorkFolder(); }
};

}  // namespace zentrova::fuzz
