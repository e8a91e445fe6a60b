#include "state/data_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zentrova {

namespace {
#ifdef _WIN32
// The variable's value as the system holds it (UTF-16), not in the ANSI code page, where a user
// name outside it would be lost.
std::filesystem::path EnvPath(const wchar_t* name) {
  const wchar_t* v = ::_wgetenv(name);
  return (v && *v) ? std::filesystem::path(v) : std::filesystem::path{};
}
#else
const char* NonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}
#endif
}  // namespace

std::filesystem::path DefaultDataFolder() {
#ifdef _WIN32
  if (auto home = EnvPath(L"ZENTROVA_HOME"); !home.empty()) return home;
  if (auto appData = EnvPath(L"APPDATA"); !appData.empty()) return appData / "zentrova";
  return "zentrova-data";
#else
  if (const char* home = NonEmptyEnv("ZENTROVA_HOME")) return home;
  if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME"))
    return std::filesystem::path(xdg) / "zentrova";
  if (const char* home = NonEmptyEnv("HOME")) {
    return std::filesystem::path(home) / ".config" / "zentrova";
  }
  return "zentrova-data";
#endif
}

std::filesystem::path DataFile(const State& s, const std::string& name, bool createFolder) {
  const std::filesystem::path folder =
      s.run.dataFolder.empty() ? DefaultDataFolder() : s.run.dataFolder;
  // A folder deleted while the program runs is made again, as on first use.
  if (createFolder) {
    std::error_code ignored;  // a folder that cannot be made shows up as a file that cannot open
    std::filesystem::create_directories(folder, ignored);
  }
  return folder / name;
}

void ReportFailedSave(const std::filesystem::path& path, int error) {
  std::fprintf(stderr, "zentrova: cannot save %s: %s\n", pc::PathText(path).c_str(),
               std::strerror(error));
}

pc::UniqueFile OpenSlotFileForSave(const std::filesystem::path& path) {
  pc::UniqueFile f(pc::OpenFile(path, "r+b"));
  // Why the file that is there cannot be written, else why none can be made.
  int error = errno;
  if (!f && error == ENOENT) {
    f.reset(pc::OpenFile(path, "w+bx"));
    error = errno;
  }
  if (!f) ReportFailedSave(path, error);
  return f;
}

}  // namespace zentrova
