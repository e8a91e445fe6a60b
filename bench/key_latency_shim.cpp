// Loaded into the unchanged program by bench/key_latency.sh (LD_PRELOAD): notes, on the steady
// clock, each D or G key SDL hands the program, and the first present after it whose window shows
// the mode the key asks for (D text, G graphics), told from the surface's own pixels. Only
// presents after such a key are looked at, and after the present has gone to the X server, so
// that the program's pace and its presents' times stay as they are. Every call goes on to SDL.
// The notes go to the file $KEY_LATENCY_LOG when the program ends:
//   key SYM MICROS        SDL handed the program the key SYM (d or g)
//   shown MODE MICROS     the first present showing MODE (text or graphics) after that key
//   refresh HZ            the display's refresh as SDL reports it (0: unknown)
// With KEY_LATENCY_ALL=1 every present is looked at, and each change of what it shows is noted
// (seen text|graphics|? MICROS): a check of the classification itself.
#include <SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Note {
  const char* what;
  char detail;
  long long micros;
};

std::vector<Note>& Notes() {
  static std::vector<Note> notes = [] {
    std::vector<Note> reserved;
    reserved.reserve(4096);
    return reserved;
  }();
  return notes;
}

char waitingFor = 0;  // 't' or 'g' while a key's mode is not shown yet
int refreshHz = -1;
const bool lookAtAll = std::getenv("KEY_LATENCY_ALL") != nullptr;
char lastSeen = 0;

long long NowMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1'000'000LL + t.tv_nsec / 1000;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void NoteKey(const SDL_Event* event) {
  if (!event || event->type != SDL_KEYDOWN || event->key.repeat) return;
  const SDL_Keycode sym = event->key.keysym.sym;
  if (sym != SDLK_d && sym != SDLK_g) return;
  // The same event may come through two of the calls wrapped here (one inside the other).
  static Uint32 lastTimestamp = 0;
  static SDL_Keycode lastSym = 0;
  if (event->key.timestamp == lastTimestamp && sym == lastSym) return;
  lastTimestamp = event->key.timestamp;
  lastSym = sym;
  Notes().push_back({"key", static_cast<char>(sym), NowMicros()});
  waitingFor = sym == SDLK_d ? 't' : 'g';
}

// Text or graphics from the pixels of the picture, placed as the window host places it (free
// scaling: 15/16 of the largest centred 4:3 rectangle). In text mode every change of colour
// along a row falls on the boundary of one of the 80 columns of cells; in graphics mode (320
// pixels across) most fall between them. '?' when the rows sampled show no change at all.
char Classify(SDL_Surface* surface) {
  if (!surface || surface->format->BytesPerPixel != 4) return '?';
  int w = surface->w;
  int h = surface->h;
  if (static_cast<long long>(w) * 3 > static_cast<long long>(h) * 4) {
    w = h * 4 / 3;
  } else {
    h = w * 3 / 4;
  }
  const int pictureWidth = w * 15 / 16;
  const int pictureHeight = h * 15 / 16;
  const int left = (surface->w - pictureWidth) / 2;
  const int top = (surface->h - pictureHeight) / 2;
  const double cellWidth = pictureWidth / 80.0;
  int onGrid = 0;
  int offGrid = 0;
  for (int y = top; y < top + pictureHeight; y += 4) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch);
    for (int x = left + 1; x < left + pictureWidth; ++x) {
      if (((row[x] ^ row[x - 1]) & 0xFFFFFF) == 0) continue;
      const double cells = (x - left) / cellWidth;
      const double off = std::abs(cells - std::round(cells)) * cellWidth;
      ++(off <= 1.5 ? onGrid : offGrid);
    }
  }
  if (onGrid + offGrid == 0) return '?';
  return offGrid == 0 ? 't' : offGrid >= 8 ? 'g' : '?';
}

void NotePresent(SDL_Window* window) {
  if (refreshHz < 0) {
    SDL_DisplayMode mode{};
    refreshHz = SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0;
  }
  if (!waitingFor && !lookAtAll) return;
  const long long micros = NowMicros();
  const char seen = Classify(SDL_GetWindowSurface(window));
  if (lookAtAll && seen != lastSeen) Notes().push_back({"seen", seen, micros});
  lastSeen = seen;
  if (!waitingFor || seen != waitingFor) return;
  Notes().push_back({"shown", waitingFor, micros});
  waitingFor = 0;
}

__attribute__((destructor)) void WriteNotes() {
  const char* path = std::getenv("KEY_LATENCY_LOG");
  std::FILE* out = path ? std::fopen(path, "w") : nullptr;
  if (!out) return;
  std::fprintf(out, "refresh %d\n", refreshHz < 0 ? 0 : refreshHz);
  for (const Note& note : Notes()) {
    if (note.what[0] == 'k') {
      std::fprintf(out, "key %c %lld\n", note.detail, note.micros);
    } else if (note.what[1] == 'e') {
      std::fprintf(out, "seen %s %lld\n",
                   note.detail == 't'   ? "text"
                   : note.detail == 'g' ? "graphics"
                                        : "?",
                   note.micros);
    } else {
      std::fprintf(out, "shown %s %lld\n", note.detail == 't' ? "text" : "graphics", note.micros);
    }
  }
  std::fclose(out);
}

}  // namespace

extern "C" {

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  static const auto real = Real<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
  const int got = real(event, timeout);
  if (got && event) NoteKey(event);
  return got;
}

int SDL_PeepEvents(SDL_Event* events, int count, SDL_eventaction action, Uint32 minType,
                   Uint32 maxType) {
  static const auto real =
      Real<int (*)(SDL_Event*, int, SDL_eventaction, Uint32, Uint32)>("SDL_PeepEvents");
  const int got = real(events, count, action, minType, maxType);
  if (action == SDL_GETEVENT && events) {
    for (int i = 0; i < got; ++i) NoteKey(&events[i]);
  }
  return got;
}

int SDL_PollEvent(SDL_Event* event) {
  static const auto real = Real<int (*)(SDL_Event*)>("SDL_PollEvent");
  const int got = real(event);
  if (got) NoteKey(event);
  return got;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto real = Real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  const int result = real(window);
  NotePresent(window);
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto real =
      Real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  const int result = real(window, rects, count);
  NotePresent(window);
  return result;
}

}  // extern "C"
