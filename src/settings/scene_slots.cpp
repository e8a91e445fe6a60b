#include "settings/scene_slots.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "keys/number_entry.h"
#include "settings/commands.h"
#include "state/data_folder.h"

namespace zentrova {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

SceneRecord EncodeSceneRecord(const Scene& sc) {
  const auto x = static_cast<uint16_t>(sc.mirrorsX), y = static_cast<uint16_t>(sc.mirrorsY);
  return {static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(x >> 8),
          static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>(y >> 8),
          sc.startupRandomColors,         sc.visibleSquares};
}

void ApplySceneRecord(Scene& sc, const SceneRecord& r) {
  sc.mirrorsX = static_cast<int16_t>(r[0] | r[1] << 8);
  sc.mirrorsY = static_cast<int16_t>(r[2] | r[3] << 8);
  sc.startupRandomColors = r[4];
  sc.visibleSquares = r[5];
}

void SaveSceneSlot(State& s) {
  const long wanted = ReadNumber(s, 10, 5, 65535);
  const std::filesystem::path path = DataFile(s, kSceneSlotFile, true);
  File f(std::fopen(path.c_str(), "r+b"));
  // Created only when it does not exist, so that a file that appeared since the first open is
  // never cut to nothing.
  if (!f) f.reset(std::fopen(path.c_str(), "w+bx"));
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return;
  const long length = std::ftell(f.get());
  if (length < 0 || length % kSceneRecordBytes != 0) return;
  const long record = std::min(wanted, length / kSceneRecordBytes);
  const SceneRecord bytes = EncodeSceneRecord(s.scene);
  bool written = std::fseek(f.get(), record * kSceneRecordBytes, SEEK_SET) == 0 &&
                 std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  written = std::fclose(f.release()) == 0 && written;
  if (!written) {
    // A record cut short would make the length no multiple of six and lock out every later
    // save: the file goes back to its old length.
    std::error_code ignored;
    if (std::filesystem::file_size(path, ignored) > static_cast<uintmax_t>(length)) {
      std::filesystem::resize_file(path, static_cast<uintmax_t>(length), ignored);
    }
  }
}

void RestoreSceneSlot(State& s) {
  // Only read: opening for writing as well would refuse a write-protected file for nothing.
  File f(std::fopen(DataFile(s, kSceneSlotFile, false).c_str(), "rb"));
  SceneRecord record{};
  // A file shorter than one record gives no values; the scene is still redrawn.
  if (f && std::fread(record.data(), 1, record.size(), f.get()) == record.size()) {
    ApplySceneRecord(s.scene, record);
  }
  f.reset();
  // Values the record holds outside the limits are corrected there, as start-up corrects those
  // of the configuration file.
  MirrorRedraw(s);
}

}  // namespace zentrova
