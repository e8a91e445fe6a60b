#pragma once
// Files written whole or not at all: what every save of the system and every picture or
// recording of a host goes through, so that a kill, a crash or a full disk leaves the old file
// or the new one, never a cut-off one.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zentrova::pc {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
// An open C file closed when it goes out of scope.
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen for a path whatever the platform's path characters; the mode as fopen's, with 'x'
// (create, never open an existing file) on every platform.
[[nodiscard]] std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);
// A path as UTF-8 text, for messages.
std::string PathText(const std::filesystem::path& path);

// A file whose bytes go to a temporary beside its target (the target's name and `suffix`) and
// take the target's place only at Commit: flushed, synced to the disk, then renamed over it.
// A symbolic link is followed to its target, which is replaced beside itself (the link stays a
// link: a user's file may live in a dotfiles repository). An existing file keeps its permission
// bits, a new one gets those of the umask; an existing file that cannot be opened for writing
// (write-protected, a folder) is refused, as a write in place would be. On any failure the
// target is left as it was and the temporary is removed; error() tells why.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() { Abandon(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  [[nodiscard]] bool Open(const std::filesystem::path& path, std::string_view suffix = ".new");
  // False once any write has failed: the bytes after a lost one are never worth keeping.
  [[nodiscard]] bool Write(const void* data, size_t size);
  // True only when every byte is on the disk under the target's name.
  [[nodiscard]] bool Commit();
  // Drops the temporary; the target stays as it was. Nothing when not open.
  void Abandon();

  // The errno of the first failure (0 while there is none).
  int error() const { return error_; }
  // The file that is replaced: the path given, its links followed.
  const std::filesystem::path& target() const { return target_; }

 private:
  bool Fail(int error);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

// Makes `bytes` the whole content of the file at `path` through an AtomicFile. False (and the
// errno in `*error` when given) when nothing was replaced.
[[nodiscard]] bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                               int* error = nullptr);

}  // namespace zentrova::pc
