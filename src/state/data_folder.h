#pragma once
// Where the system keeps its files: the drive "c:\" of the original is the user's data folder.

#include <filesystem>
#include <string>

#include "state/state.h"

namespace zentrova {

// The data folder when none is given: $ZENTROVA_HOME, else $XDG_CONFIG_HOME/zentrova, else
// ~/.config/zentrova (else ./zentrova-data when there is no home).
std::filesystem::path DefaultDataFolder();
// Path of a file of the run's data folder (RunConfig::dataFolder), e.g. DataFile(s, "zentrova.vga",
// true); createFolder makes the folder first (for writing).
std::filesystem::path DataFile(const State& s, const std::string& name, bool createFolder);
// A save that wrote nothing (the folder gone, made read-only, become a file): one line on
// standard error naming the file and the `error` (an errno). The run goes on.
void ReportFailedSave(const std::filesystem::path& path, int error);

}  // namespace zentrova
