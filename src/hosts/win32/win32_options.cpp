/*
 * Adds the preview's parent window to the shared option table: the row's parser stores a checked
 * decimal handle, whose presence WantsParentWindow reports.
 */
#include "hosts/win32/win32_options.h"

#include <cstdlib>

namespace zentrova::hosts {

namespace {

bool TakeParentWindow(RunOptions& o, std::string_view, const std::string& value,
                      std::string& error) {
  // Twenty digits hold the largest 64-bit value. Anything above it, such as 99999999999999999999,
  // makes strtoull return ~0ull, which the test below rejects along with zero.
  bool digits = !value.empty() && value.size() <= 20;
  for (const char c : value) digits = digits && c >= '0' && c <= '9';
  const unsigned long long handle = digits ? std::strtoull(value.c_str(), nullptr, 10) : 0;
  if (handle == 0 || handle == ~0ull) {
    error = "--parent-window: bad window handle '" + value + "'";
    return false;
  }
  o.parentWindow = handle;
  return true;
}

constexpr OptionRow kRows[] = {
    {"parent-window", "HWND",
     "screensaver preview: draw as a child of the Windows window HWND, fitted to it, until it "
     "goes (what the screensaver's /p HWND asks)",
     "1180", TakeParentWindow},
};

}  // namespace

std::span<const OptionRow> Win32OptionRows() {
  return kRows;
}

bool WantsParentWindow(const RunOptions& options) {
  return options.parentWindow.has_value();
}

}  // namespace zentrova::hosts
