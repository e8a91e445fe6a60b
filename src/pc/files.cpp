#include "pc/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef ReplaceFile  // windows.h's macro for ReplaceFileA would rename ours
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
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

#ifdef _WIN32
// Windows has no permission bits to carry over (the folder's access list applies to a new file)
// and no links at a temporary's name to refuse; a rename does not replace, MoveFileEx does.
using Stat = struct _stat64;
int StatOf(const std::filesystem::path& p, Stat* st) {
  return ::_wstat64(p.c_str(), st);
}
int OpenForWriting(const std::filesystem::path& p) {
  return ::_wopen(p.c_str(), _O_WRONLY | _O_BINARY);
}
int CreateTemporary(const std::filesystem::path& p, int) {
  return ::_wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
int KeepBits(int, int) {
  return 0;
}
int SyncFile(int descriptor) {
  return ::_commit(descriptor);
}
void RemoveFile(const std::filesystem::path& p) {
  ::_wunlink(p.c_str());
}
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    default:
      return EIO;
  }
}
int MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  errno = ErrnoOf(::GetLastError());
  return -1;
}
constexpr bool IsFolder(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFDIR;
}
constexpr bool IsRegular(unsigned mode) {
  return (mode & _S_IFMT) == _S_IFREG;
}
#else
using Stat = struct stat;
int StatOf(const std::filesystem::path& p, Stat* st) {
  return ::stat(p.c_str(), st);
}
int OpenForWriting(const std::filesystem::path& p) {
  return ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
}
// Never written through a link at the temporary's name; a temporary a kill left behind is reused.
int CreateTemporary(const std::filesystem::path& p, int mode) {
  return ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
}
int KeepBits(int descriptor, int mode) {
  return ::fchmod(descriptor, mode);
}
int SyncFile(int descriptor) {
  return ::fsync(descriptor);
}
void RemoveFile(const std::filesystem::path& p) {
  ::unlink(p.c_str());
}
int MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str());
}
constexpr bool IsFolder(unsigned mode) {
  return S_ISDIR(mode);
}
constexpr bool IsRegular(unsigned mode) {
  return S_ISREG(mode);
}
#endif

}  // namespace

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  std::wstring wide;
  bool createOnly = false;
  for (const char* c = mode; *c != '\0'; ++c) {
    if (*c == 'x') {
      createOnly = true;
    } else {
      wide += static_cast<wchar_t>(*c);
    }
  }
  if (!createOnly) return ::_wfopen(path.c_str(), wide.c_str());
  // The C runtime's fopen takes no 'x': the same exclusive creation by hand.
  int flags = _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT;
  flags |= wide.find('+') != std::wstring::npos ? _O_RDWR : _O_WRONLY;
  const int descriptor = ::_wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return nullptr;
  std::FILE* file = ::_wfdopen(descriptor, wide.c_str());
  if (file == nullptr) ::_close(descriptor);
  return file;
#else
  return std::fopen(path.c_str(), mode);
#endif
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool AtomicFile::Open(const std::filesystem::path& path, std::string_view suffix) {
  Abandon();
  error_ = 0;
  target_ = FollowLinks(path);
  temporary_ = target_;
  temporary_ += suffix;

  Stat old{};
  const bool existed = StatOf(target_, &old) == 0;
  if (!existed && errno != ENOENT) return Fail(errno);
  if (existed) {
    if (IsFolder(old.st_mode)) return Fail(EISDIR);
    // A device or a pipe is no file to put another in the place of.
    if (!IsRegular(old.st_mode)) return Fail(EINVAL);
    const int probe = OpenForWriting(target_);
    if (probe < 0) return Fail(errno);
    ::close(probe);
  }
  // An existing file's bits are asked for at the creation already, so that the bytes of a
  // private file are never readable by others on the way.
  const int mode = existed ? (old.st_mode & 0777) : 0666;
  const int descriptor = CreateTemporary(temporary_, mode);
  if (descriptor < 0) return Fail(errno);
  // The umask narrowed them at the creation: the old file's bits exactly.
  if (existed && KeepBits(descriptor, old.st_mode & 07777) != 0) {
    const int cause = errno;
    ::close(descriptor);
    RemoveFile(temporary_);
    return Fail(cause);
  }
  file_ = ::fdopen(descriptor, "wb");
  if (file_ == nullptr) {
    const int cause = errno;
    ::close(descriptor);
    RemoveFile(temporary_);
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
  if (SyncFile(::fileno(file_)) != 0) return Fail(errno);
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0 || MoveOver(temporary_, target_) != 0) {
    const int cause = errno;
    RemoveFile(temporary_);
    return Fail(cause);
  }
  return true;
}

void AtomicFile::Abandon() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  RemoveFile(temporary_);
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
