/* The checks' PNG helper: "palette FILE [INDEX]" prints a PNG's palette (or one entry) as
   RRGGBB lines; "sample W H TO_W TO_H" enlarges raw RGB on standard input to TO_W x TO_H as the
   program's own mapping (src/hosts/shared/scale_map.h) enlarges: the pixel under each output
   pixel's centre. It refuses to reduce: the program reduces text by its cells, which a PNG of
   8-dot cells does not carry. Built by the checks that compare a screen with a frame. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
static unsigned long be32(const unsigned char* p) {
  return ((unsigned long)p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "palette") == 0) {  /* palette FILE [INDEX] */
    FILE* f = fopen(argv[2], "rb");
    if (!f) return 1;
    static unsigned char b[1 << 20];
    size_t n = fread(b, 1, sizeof b, f), at = 8;
    fclose(f);
    while (at + 8 <= n) {
      unsigned long len = be32(b + at);
      if (memcmp(b + at + 4, "PLTE", 4) == 0 && at + 8 + len <= n) {
        for (unsigned long i = 0; i + 2 < len; i += 3) {
          if (argc == 4 && i / 3 != strtoul(argv[3], NULL, 0)) continue;
          printf("%02X%02X%02X\n", b[at + 8 + i], b[at + 9 + i], b[at + 10 + i]);
        }
        return 0;
      }
      at += 12 + len;
    }
    return 1;
  }
  if (argc == 6 && strcmp(argv[1], "sample") == 0) {  /* sample W H TO_W TO_H: raw RGB in, out */
    /* Output pixel i shows source pixel floor((i + 1/2) * from / to), exactly. */
    long w = atol(argv[2]), h = atol(argv[3]), tw = atol(argv[4]), th = atol(argv[5]);
    if (w <= 0 || h <= 0 || tw < w || th < h || w * h > (1 << 22)) return 1;
    static unsigned char in[3 << 22];
    if (fread(in, 3, (size_t)(w * h), stdin) != (size_t)(w * h)) return 1;
    for (long y = 0; y < th; ++y) {
      const long sy = (2 * y + 1) * h / (2 * th);
      for (long x = 0; x < tw; ++x) fwrite(in + 3 * (sy * w + (2 * x + 1) * w / (2 * tw)), 3, 1, stdout);
    }
    return 0;
  }
  return 2;
}
