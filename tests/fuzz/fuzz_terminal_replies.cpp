// What a terminal answers to the capability queries, as the session reads it: TERM and COLORTERM
// (the first two NUL-separated pieces), then the answer bytes through the key decoder, whose
// replies decide the traits. The console has 16 colours whatever it answers; COLORTERM's
// truecolour always holds; a version is one the terminal sent.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/key_decoder.h"

using namespace zentrova;

namespace {

std::string_view Piece(std::string_view& rest) {
  const size_t end = rest.find('\0');
  const std::string_view piece = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view term = Piece(rest);
  const std::string_view colorterm = Piece(rest);
  const std::string_view answers = rest;

  hosts::KeyDecoder decoder;
  hosts::Decoded decoded;
  decoder.Feed(answers, decoded);
  decoder.Expire(decoded);
  for (const std::string& reply : decoded.replies) (void)hosts::IsPrimaryAttributes(reply);

  hosts::TerminalEnvironment environment;
  environment.term = term;
  environment.colorterm = colorterm;
  const hosts::TerminalTraits traits = hosts::DecideTraits(environment, decoded.replies);
  // The console draws 16 colours whatever else it seems to answer.
  if (hosts::IsLinuxConsole(term)) {
    if (traits.depth != hosts::ColorDepth::k16) std::abort();
    return 0;
  }
  if ((colorterm == "truecolor" || colorterm == "24bit") &&
      traits.depth != hosts::ColorDepth::kTrue)
    std::abort();
  if (!traits.version.empty() && answers.find(traits.version) == std::string_view::npos)
    std::abort();
  // Nothing answered: nothing but what the names say.
  if (decoded.replies.empty() && (traits.synchronized || traits.kittyKeyboard ||
                                  traits.kittyGraphics || !traits.version.empty()))
    std::abort();
  return 0;
}
