#pragma once
// What Windows asks of a screensaver on its command line, and the program's own options for it:
// pure, no Win32, so that every build parses and tests it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::hosts {

// One screensaver request: /s (run full screen), /p HWND (draw in the preview window),
// /c[:HWND] (the settings). Windows writes them as /x or -x in either case, the number after ':'
// or in the next argument.
struct SaverRequest {
  enum class Role { kRun, kPreview, kConfigure };
  Role role = Role::kRun;
  std::optional<uint64_t> window;  // /p's preview window; /c's dialog owner, unused
  bool operator==(const SaverRequest&) const = default;
};

// A program file whose name ends in .scr (either separator, any case): the system starts it as a
// screensaver.
bool IsSaverProgram(std::string_view path);

// The request at args[first] (and the number after it), or nullopt when that argument is none.
// `consumed` tells how many arguments it took; `error` is set (and nullopt returned) for a
// request with a malformed or missing number.
std::optional<SaverRequest> ParseSaverRequest(const std::vector<std::string>& args, size_t first,
                                              size_t& consumed, std::string& error);

// The modern options that run `request`'s role.
std::vector<std::string> SaverRequestOptions(const SaverRequest& request);

// `args` (argv, program first) as the program takes them: a screensaver's request in the first
// argument rewritten into the modern options of its role, the rest kept after them. A request
// counts where the program is a .scr or where `requestsAnywhere` (a Windows build); a .scr
// started without one shows the settings, as Windows means it. False with a one-line message
// for a malformed request.
bool RewriteSaverCommandLine(std::vector<std::string>& args, bool requestsAnywhere,
                             std::string& error);

}  // namespace zentrova::hosts
