#include "state/data_folder.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace zentrova {

namespace {
// The file a chain of symbolic links ends at (the path itself when it is no link).
std::filesystem::path FollowLinks(std::filesystem::path path) {
  std::error_code e;
  for (int hop = 0; hop < 40 && std::filesystem::is_symlink(path, e); ++hop) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, e);
    if (e) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

const char* NonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}
}  // namespace

std::filesystem::path DefaultDataFolder() {
  if (const char* home = NonEmptyEnv("ZENTROVA_HOME")) return home;
  if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME"))
    return std::filesystem::path(xdg) / "zentrova";
  if (const char* home = NonEmptyEnv("HOME")) {
    return std::filesystem::path(home) / ".config" / "zentrova";
  }
  return "zentrova-data";
}

std::filesystem::path DataFile(const State& s, const std::string& name, bool createFolder) {
  const std::filesystem::path folder =
      s.run.dataFolder.empty() ? DefaultDataFolder() : s.run.dataFolder;
  if (createFolder) {
    std::error_code ignored;  // a folder that cannot be made shows up as a file that cannot open
    std::filesystem::create_directories(folder, ignored);
  }
  return folder / name;
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path target = FollowLinks(path);
  std::error_code e;
  const auto status = std::filesystem::status(target, e);
  const bool existed = std::filesystem::exists(status);
  if (existed) {
    std::FILE* probe = std::fopen(target.c_str(), "r+b");
    if (!probe) return false;
    std::fclose(probe);
  }
  std::filesystem::path partial = target;
  partial += ".new";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::remove(partial.c_str());
    return false;
  }
  if (existed) std::filesystem::permissions(partial, status.permissions(), e);
  std::filesystem::rename(partial, target, e);
  if (e) {
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace zentrova
