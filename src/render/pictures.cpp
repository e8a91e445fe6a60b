/*
 * Saves the screen surface to a picture file and loads it back, in a text and a graphics form
 * chosen by one flag. A file is a fixed header, a palette block and run-length coded cells, and
 * the header carries the offsets and lengths by which loading finds the other two. Cells go
 * through ReadCell and WriteCell, past the plot queue, so plots still queued are not in a saved
 * picture. DrawBackdrop decides whether the current scene gets a picture at all.
 */
#include "render/pictures.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "pc/files.h"
#include "render/plot_queue.h"
#include "state/colors.h"
#include "state/data_folder.h"

namespace zentrova {

namespace {

constexpr const char* kTextFile = "zent16.kgf";
constexpr const char* kGraphicsFile = "zent256.kgf";
constexpr long kHeaderSize = 112;

// Most significant byte first: 300 in two bytes becomes 01 2C. The vector is not grown, so at +
// bytes must lie within it.
void PutBig(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out[at + i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
  }
}

uint32_t GetBig(const uint8_t* in, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | in[i];
  return v;
}

int CellCount(const State& s) {
  return s.TextMode() ? s.scene.screenWidth * s.scene.screenHeight : 64000;
}

// Bytes 61-68 and 70-77 stay zero here; SavePicture fills them once the palette and the runs have
// been laid out.
std::vector<uint8_t> Header(const State& s, bool text) {
  std::vector<uint8_t> h(kHeaderSize, 0);
  const char* magic = "KGF";
  const uint8_t fixed[6] = {0xFA, 0x0E, 0x01, 0x01, 0x0E, 0xFA};
  const char* signature = "Korvan Graphic File";
  for (int i = 0; i < 3; ++i) h[i] = static_cast<uint8_t>(magic[i]);
  for (int i = 0; i < 6; ++i) h[3 + i] = fixed[i];
  for (int i = 0; i < 19; ++i) h[9 + i] = static_cast<uint8_t>(signature[i]);
  h[28] = 0xFA;
  h[29] = 0x01;
  h[30] = 0x00;
  h[31] = text ? 0x04 : 0x08;
  h[32] = text ? 0x06 : 0x00;
  h[33] = 0x12;
  h[34] = 0x00;
  h[35] = text ? 0x03 : 0x13;
  // Width and height as a pair, at 36, 40 and 44; 320 by 200 gives 01 40 00 C8 each time.
  for (int copy = 0; copy < 3; ++copy) {
    PutBig(h, 36 + 4 * copy, static_cast<uint16_t>(s.scene.screenWidth), 2);
    PutBig(h, 38 + 4 * copy, static_cast<uint16_t>(s.scene.screenHeight), 2);
  }
  h[69] = text ? '1' : '2';
  h[78] = text ? '1' : '2';
  h[79] = 'B';
  h[80] = text ? 'T' : 'G';
  // The last value lands at 111, the final byte of the header, so kHeaderSize cannot shrink
  // without this loop changing.
  for (int i = 0; i <= 30; ++i) h[81 + i] = static_cast<uint8_t>(i);
  return h;
}

void SavePicture(State& s, bool text) {
  ReadBackPalette(s);
  std::vector<uint8_t> file = Header(s, text);

  std::vector<uint8_t> palette;
  if (text) {
    // Four bytes a record: the table value v, then the palette bytes from 3 * v on. Seventeen
    // records make 68 bytes, which puts the text runs at offset 180.
    for (int i = 0; i < 17; ++i) {
      const uint8_t v = s.attributeTable[i];
      palette.push_back(v);
      for (int c = 0; c < 3; ++c) palette.push_back(s.palette[3 * v + c]);
    }
  } else {
    palette.assign(s.palette.begin(), s.palette.end());
  }
  const size_t paletteOffset = file.size();
  file.insert(file.end(), palette.begin(), palette.end());

  const int cells = CellCount(s);
  // A run is the colour and a big-endian count of two bytes in text, four in graphics: 300 cells
  // of colour 5 are 05 01 2C or 05 00 00 01 2C. LoadPicture's runSize must match.
  auto writeRun = [&](uint8_t colour, uint32_t count) {
    file.push_back(colour);
    for (int i = text ? 1 : 3; i >= 0; --i) file.push_back(static_cast<uint8_t>(count >> (8 * i)));
  };
  uint8_t colour = ReadCell(s, 0);
  uint32_t count = 1;
  for (int i = 1; i < cells; ++i) {
    const uint8_t c = ReadCell(s, static_cast<uint16_t>(i));
    if (c == colour) {
      ++count;
    } else {
      writeRun(colour, count);
      colour = c;
      count = 1;
    }
  }
  // The loop writes a run only when the colour changes, so the last one is still pending here.
  writeRun(colour, count);

  const size_t dataOffset = paletteOffset + palette.size();
  PutBig(file, 65, static_cast<uint32_t>(paletteOffset), 4);
  PutBig(file, 74, static_cast<uint32_t>(dataOffset), 4);
  PutBig(file, 61, static_cast<uint32_t>(palette.size()), 4);
  PutBig(file, 70, static_cast<uint32_t>(file.size() - dataOffset), 4);
  // Built whole, then put in place of the old picture: a full disk or a kill halfway leaves the
  // picture of the last save.
  // In the current folder, as the original's; one that was deleted meanwhile takes nothing.
  const char* path = text ? kTextFile : kGraphicsFile;
  int error = 0;
  if (!pc::ReplaceFile(
          path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), &error))
    ReportFailedSave(path, error);
}

void LoadPicture(State& s, bool text) {
  // Clearing comes first, so a missing file or runs that end early leave background in the cells
  // not written.
  ClearScreen(s);
  std::FILE* file = std::fopen(text ? kTextFile : kGraphicsFile, "rb");
  if (!file) return;
  // A short or damaged file gives zeros where its reads come up short.
  auto readAt = [&](long at, uint8_t* into, size_t n) {
    std::fill(into, into + n, 0);
    if (std::fseek(file, at, SEEK_SET) == 0) (void)std::fread(into, 1, n, file);
  };
  uint8_t header[kHeaderSize];
  readAt(0, header, sizeof header);
  const uint32_t paletteOffset = GetBig(header + 65, 4);
  if (text) {
    std::array<uint8_t, 17 * 4> records{};
    readAt(static_cast<long>(paletteOffset), records.data(), records.size());
    for (int i = 0; i < 17; ++i) {
      s.attributeTable[i] = records[4 * i];
      for (int c = 0; c < 3; ++c) s.palette[3 * i + c] = records[4 * i + 1 + c];
    }
  } else {
    readAt(static_cast<long>(paletteOffset), s.palette.data(), s.palette.size());
  }
  const uint32_t dataLength = GetBig(header + 70, 4);
  const uint32_t dataOffset = GetBig(header + 74, 4);
  const int runSize = text ? 3 : 5;
  const int cells = CellCount(s);
  int cell = 0;
  if (std::fseek(file, static_cast<long>(dataOffset), SEEK_SET) == 0) {
    uint8_t run[5];
    for (uint32_t used = 0; used < dataLength && cell < cells; used += runSize) {
      if (std::fread(run, 1, runSize, file) != static_cast<size_t>(runSize)) break;
      const uint32_t count = GetBig(run + 1, runSize - 1);
      // The cell limit is tested inside the run too: at cell 63990 of 64000, a run of 100 writes
      // ten cells and stops.
      for (uint32_t k = 0; k < count && cell < cells; ++k) {
        WriteCell(s, static_cast<uint16_t>(cell++), run[0]);
      }
    }
  }
  std::fclose(file);
}

}  // namespace

// Mirrored scenes get no picture, nor do those with four or more squares in text or six or more in
// mode letter G; the surface is then left untouched, not even cleared.
void DrawBackdrop(State& s) {
  const Scene& sc = s.scene;
  if (sc.mirrorsX != 1 || sc.mirrorsY != 1) return;
  if (sc.modeLetter != 'G') {
    if (sc.visibleSquares < 4) LoadTextPicture(s);
  } else if (sc.visibleSquares < 6) {
    LoadGraphicsPicture(s);
  }
}

void LoadTextPicture(State& s) {
  LoadPicture(s, true);
}
void LoadGraphicsPicture(State& s) {
  LoadPicture(s, false);
}
void SaveTextPicture(State& s) {
  SavePicture(s, true);
}
void SaveGraphicsPicture(State& s) {
  SavePicture(s, false);
}

}  // namespace zentrova
