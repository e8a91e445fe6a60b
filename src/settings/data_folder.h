#pragma once
// Where the system keeps its files: the drive "c:\" of the original is the user's data folder.

#include <filesystem>
#include <string>

namespace zentrova {

// The data folder: --data-dir, else $ZENTROVA_HOME, else $XDG_CONFIG_HOME/zentrova, else
// ~/.config/zentrova. Set once by main() before the run.
void SetDataFolder(std::filesystem::path folder);
const std::filesystem::path& DataFolder();
std::filesystem::path DefaultDataFolder();
// Path of a file of the data folder ("zentrova.vga"), creating the folder when asked.
std::filesystem::path DataFile(const std::string& name, bool createFolder);

}  // namespace zentrova
