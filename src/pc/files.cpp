#include "pc/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zentrova::pc {

namespace {

// The file a chain of symbolic links ends at (the path itself when it is no link). A loop ends
// after the hops the kernel allows too, and the stat of the target then tells it.
std::filesystem::path FollowLinks(std::filesystem::path path) {
  std::error_code e;
  for (int hop = 0; hop < 40 && std::filesystem::is_symlink(path, e); ++hop) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, e);
    if (e) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

}  // namespace

bool AtomicFile::Open(const std::filesystem::path& path, std::string_view suffix) {
  Abandon();
  error_ = 0;
  target_ = FollowLinks(path);
  temporary_ = target_;
  temporary_ += suffix;

  struct stat old {};
  const bool existed = ::stat(target_.c_str(), &old) == 0;
  if (!existed && errno != ENOENT) return Fail(errno);
  if (existed) {
    if (S_ISDIR(old.st_mode)) return Fail(EISDIR);
    // A device or a pipe is no file to put another in the place of.
    if (!S_ISREG(old.st_mode)) return Fail(EINVAL);
    const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return Fail(errno);
    ::close(probe);
  }
  // Never written through a link at the temporary's name; a temporary a kill left behind is
  // reused. An existing file's bits are asked for at the creation already, so that the bytes of
  // a private file are never readable by others on the way.
  const mode_t mode = existed ? (old.st_mode & 0777) : 0666;
  const int descriptor =
      ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (descriptor < 0) return Fail(errno);
  // The umask narrowed them at the creation: the old file's bits exactly.
  if (existed && ::fchmod(descriptor, old.st_mode & 07777) != 0) {
    const int cause = errno;
    ::close(descriptor);
    ::unlink(temporary_.c_str());
    return Fail(cause);
  }
  file_ = ::fdopen(descriptor, "wb");
  if (file_ == nullptr) {
    const int cause = errno;
    ::close(descriptor);
    ::unlink(temporary_.c_str());
    return Fail(cause);
  }
  return true;
}

bool AtomicFile::Write(const void* data, size_t size) {
  if (file_ == nullptr || error_ != 0) return false;
  errno = 0;
  if (std::fwrite(data, 1, size, file_) == size) return true;
  error_ = errno != 0 ? errno : EIO;
  return false;
}

bool AtomicFile::Commit() {
  if (file_ == nullptr) return Fail(EBADF);
  if (error_ != 0) return Fail(error_);
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) return Fail(errno != 0 ? errno : EIO);
  if (::fsync(::fileno(file_)) != 0) return Fail(errno);
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int cause = errno;
    ::unlink(temporary_.c_str());
    return Fail(cause);
  }
  return true;
}

void AtomicFile::Abandon() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  ::unlink(temporary_.c_str());
}

bool AtomicFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  Abandon();
  return false;
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes, int* error) {
  AtomicFile file;
  const bool replaced = file.Open(path) && file.Write(bytes.data(), bytes.size()) && file.Commit();
  if (!replaced && error != nullptr) *error = file.error();
  return replaced;
}

}  // namespace zentrova::pc
