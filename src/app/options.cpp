#include "app/options.h"

#include "app/front_ends.h"
#include "hosts/terminal/terminal_options.h"
#include "hosts/window/window_options.h"

namespace zentrova::app {

using hosts::OptionRow;

const hosts::OptionTable& ProgramOptions() {
  static const hosts::OptionTable table = [] {
    std::vector<OptionRow> frontEnds;
    static std::vector<std::string> helps;  // the rows point into them
    helps.reserve(FrontEnds().size());
    for (const FrontEnd& f : FrontEnds()) {
      helps.push_back(std::string(f.help));
      if (!f.run) helps.back() += "; " + std::string(f.missing);
      frontEnds.push_back({f.name, "", helps.back(), "", hosts::TakeFrontEnd});
    }
    const auto rows = [](std::span<const OptionRow> span) {
      return std::vector<OptionRow>(span.begin(), span.end());
    };
    return hosts::OptionTable{
        {"The front-end:", frontEnds},
        {"The window:", rows(hosts::WindowOptionRows())},
        {"The terminal:", rows(hosts::TerminalOptionRows())},
        {"Every front-end:", rows(hosts::CommonOptionRows())},
    };
  }();
  return table;
}

bool ParseProgramOptions(int argc, const char* const* argv, hosts::RunOptions& options,
                         std::string& error) {
  return hosts::ParseRunOptions(argc, argv, ProgramOptions(), options, error);
}

std::string ProgramHelp() {
  return hosts::HelpText(ProgramOptions());
}

std::vector<std::string> AddressArguments(const std::vector<std::string>& words) {
  std::vector<std::string> args;
  for (const std::string& word : words) {
    const OptionRow* row = hosts::FindOption(ProgramOptions(), word);
    args.push_back(row && row->value.empty() ? "--" + word : word);
  }
  return args;
}

}  // namespace zentrova::app
