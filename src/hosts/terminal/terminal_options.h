#pragma once
// The terminal's side of the command line: its rows of the option table.

#include <optional>
#include <span>

#include "hosts/shared/run_options.h"
#include "hosts/terminal/colors.h"

namespace zentrova::hosts {

// --colors, --terminal-fps.
std::span<const OptionRow> TerminalOptionRows();

// The colours --colors asks for; none: the terminal's own.
std::optional<ColorDepth> ColorsAskedFor(const RunOptions& options);

}  // namespace zentrova::hosts
