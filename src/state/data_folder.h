#pragma once
// Where the system keeps its files: the drive "c:\" of the original is the user's data folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "state/state.h"

namespace zentrova {

// The data folder when none is given: $ZENTROVA_HOME, else $XDG_CONFIG_HOME/zentrova, else
// ~/.config/zentrova (else ./zentrova-data when there is no home).
std::filesystem::path DefaultDataFolder();
// Path of a file of the run's data folder (RunConfig::dataFolder), e.g. DataFile(s, "zentrova.vga",
// true); createFolder makes the folder first (for writing).
std::filesystem::path DataFile(const State& s, const std::string& name, bool createFolder);

// Makes `bytes` the whole content of the file at `path`, as every save of the system does: they
// are written to a file beside it ("NAME.new") and renamed over it, so that a kill, a crash or a
// full disk leaves the old file or the new one, never a cut-off one. A symbolic link is followed
// to its target, which is replaced beside itself (the link stays a link). The new file keeps the
// old one's permissions; a file that cannot be opened for writing is left alone, as a write in
// place would leave it. False when nothing was replaced.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zentrova
