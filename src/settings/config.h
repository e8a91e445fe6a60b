#pragma once
// The configuration file "c:\zentrova.uco" (in the data folder): eight settings written, four
// read back.

#include <string>

#include "state/state.h"

namespace zentrova {

// The text SaveConfiguration writes for the settings in force.
std::string ConfigurationText(const State& s);
void SaveConfiguration(State& s);
void LoadConfiguration(State& s);
// Applies one line of the file (a key = value pair, or a comment) to the settings.
void ApplyConfigurationLine(State& s, const std::string& line);

}  // namespace zentrova
