/*
 * Translates the command line Windows gives a screensaver into the program's own options.
 * RewriteSaverCommandLine drives it: it decides whether requests count at all, has
 * ParseSaverRequest read the first argument, and puts the options of the role found in place of
 * the arguments consumed. A parse has three outcomes, a request, no request, or an error text, and
 * the last two both return nullopt, so the caller tells them apart by the text.
 */
#include "hosts/win32/saver_arguments.h"

#include <cctype>

namespace zentrova::hosts {

namespace {

// tolower is undefined for negative values other than EOF, which a plain char above 127 can be;
// hence the cast to unsigned char.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A window handle as Windows writes it: decimal, up to 64 bits.
std::optional<uint64_t> ParseHandle(std::string_view text) {
  // 20 digits is the length of the largest 64-bit value; a longer number is refused even if it
  // only has leading zeros.
  if (!AllDigits(text) || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since the product would wrap unnoticed: 18446744073709551615
    // passes, and the same number ending in 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

bool IsSaverProgram(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A bare ".scr" has no name before the suffix and does not count; "a.scr" does.
  if (name.size() <= 4) return false;
  const std::string_view suffix = name.substr(name.size() - 4);
  return suffix[0] == '.' && Lower(suffix[1]) == 's' && Lower(suffix[2]) == 'c' &&
         Lower(suffix[3]) == 'r';
}

std::optional<SaverRequest> ParseSaverRequest(const std::vector<std::string>& args, size_t first,
                                              size_t& consumed, std::string& error) {
  consumed = 0;
  if (first >= args.size()) return std::nullopt;
  const std::string& arg = args[first];
  // "/s", "-S", "/c:123"; "--s..." is a modern option.
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-') || arg[1] == '-') return std::nullopt;
  SaverRequest request;
  switch (Lower(arg[1])) {
    case 's':
      request.role = SaverRequest::Role::kRun;
      break;
    case 'p':
      request.role = SaverRequest::Role::kPreview;
      break;
    case 'c':
      request.role = SaverRequest::Role::kConfigure;
      break;
    default:
      return std::nullopt;
  }
  const std::string name = arg.substr(0, 2);
  std::optional<std::string_view> number;
  size_t taken = 1;
  if (arg.size() > 2) {
    if (arg[2] != ':') return std::nullopt;  // "/start", "-scale": not a request
    // For "/c:" this is empty, which ParseHandle refuses, so a colon without a number is an error
    // and not a plain "/c".
    number = std::string_view(arg).substr(3);
  } else if (first + 1 < args.size() && AllDigits(args[first + 1])) {
    // Taken only when it is all digits, so an option that follows the request stays in place. This
    // holds for each role: "/s 5" consumes the 5 as well.
    number = args[first + 1];
    taken = 2;
  }
  if (number) {
    request.window = ParseHandle(*number);
    if (!request.window) {
      error = name + ": bad window handle '" + std::string(*number) + "'";
      return std::nullopt;
    }
  }
  // Guarantees that a preview request returned from here has a window, which SaverRequestOptions
  // dereferences without a check.
  if (request.role == SaverRequest::Role::kPreview && (!request.window || *request.window == 0)) {
    error = name + ": no preview window given (" + name + " HWND)";
    return std::nullopt;
  }
  // Set only on success; it stays 0 on the other returns, so the caller then drops no argument.
  consumed = taken;
  return request;
}

std::vector<std::string> SaverRequestOptions(const SaverRequest& request) {
  switch (request.role) {
    case SaverRequest::Role::kRun:
      return {"--win32", "--screensaver", "--fullscreen"};
    case SaverRequest::Role::kPreview:
      return {"--win32", "--parent-window", std::to_string(*request.window)};
    case SaverRequest::Role::kConfigure:
      // The program's own settings screen; what is changed after it is saved at Esc, in the
      // configuration file the saver reads.
      return {"--win32", "--keys", "f4"};
  }
  return {};
}

bool RewriteSaverCommandLine(std::vector<std::string>& args, bool requestsAnywhere,
                             std::string& error) {
  if (args.empty()) return true;
  const bool saverProgram = IsSaverProgram(args[0]);
  if (!saverProgram && !requestsAnywhere) return true;
  size_t consumed = 0;
  std::optional<SaverRequest> request = ParseSaverRequest(args, 1, consumed, error);
  // Checked before the missing request, or a malformed one would open the settings under a .scr.
  // The parser never clears the text, so it must come in empty.
  if (!error.empty()) return false;
  if (!request) {
    if (!saverProgram) return true;
    request = SaverRequest{SaverRequest::Role::kConfigure, std::nullopt};
  }
  // With "/p 123 --x" after the program's name, consumed is 2 and the result is the name, --win32,
  // --parent-window, 123, --x. The caller's list is replaced only at the end, so a failure leaves
  // it as it was.
  std::vector<std::string> rewritten = {args[0]};
  for (std::string& option : SaverRequestOptions(*request)) rewritten.push_back(std::move(option));
  rewritten.insert(rewritten.end(), args.begin() + 1 + static_cast<std::ptrdiff_t>(consumed),
                   args.end());
  args = std::move(rewritten);
  return true;
}

}  // namespace zentrova::hosts
