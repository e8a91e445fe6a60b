// The headless program under node links the terminal host, which asks Linux for a fine timer
// slack; emscripten's C library has no prctl. Nothing to tune there.

extern "C" int prctl(int, ...) {
  return 0;
}
