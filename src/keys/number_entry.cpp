#include "keys/number_entry.h"

#include "keys/keys.h"

namespace zentrova {

namespace {

// Value of a digit key of the base, or -1.
int DigitValue(int key, int base) {
  if (key >= '0' && key <= '9') return key - '0';
  if (base == 16 && key >= 'A' && key <= 'F') return key - 'A' + 10;
  return -1;
}

}  // namespace

uint16_t ReadNumber(State& s, int base, int digits, uint16_t max) {
  for (;;) {
    uint16_t weight = 1;
    for (int i = 1; i < digits; ++i) weight = static_cast<uint16_t>(weight * base);
    uint16_t sum = 0;
    for (int position = 0; position < digits; ++position) {
      int value = -1;
      while (value < 0) {
        // The entry keeps its keys to itself: lastKey is not touched.
        FlushKeys(s);
        value = DigitValue(UpperKey(s.pc.ReadKey()), base);
      }
      sum = static_cast<uint16_t>(sum + weight * value);
      weight = static_cast<uint16_t>(weight / base);
    }
    if (sum <= max) return sum;
  }
}

}  // namespace zentrova
