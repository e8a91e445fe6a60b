// The session journal: any text read as a journal or refused with its line; one read writes
// back as a journal that reads the same.
#include <cstdlib>
#include <string>

#include "hosts/shared/journal.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  hosts::Journal journal;
  std::string error;
  const bool ok = hosts::ParseJournal(text, journal, error);
  if (ok == !error.empty()) std::abort();
  if (!ok) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  // Times never go back; the end comes after every key.
  for (size_t i = 1; i < journal.keys.size(); ++i) {
    if (journal.keys[i].micros < journal.keys[i - 1].micros) std::abort();
  }
  if (journal.end && !journal.keys.empty() && journal.end->micros < journal.keys.back().micros)
    std::abort();
  const std::string written = hosts::FormatJournal(journal);
  hosts::Journal again;
  if (!hosts::ParseJournal(written, again, error)) std::abort();
  if (hosts::FormatJournal(again) != written) std::abort();
  return 0;
}
