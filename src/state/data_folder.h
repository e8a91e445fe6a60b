#pragma once
// Where the system keeps its files: the drive "c:\" of the original is the user's data folder.

#include <filesystem>
#include <string>

#include "pc/files.h"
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
// A slot file opened for a save that rewrites it ("r+b"), made empty where there is none (never
// cut to nothing where one appeared since). Null after reporting why (ReportFailedSave).
pc::UniqueFile OpenSlotFileForSave(const std::filesystem::path& path);

}  // namespace zentrova
