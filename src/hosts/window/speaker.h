#pragma once
// The PC's speaker on the desktop: a square wave at the PC's tone, produced on SDL's audio thread.
// Owns the audio device, held only while the tone sounds.

#include <SDL.h>

#include <atomic>

namespace zentrova::hosts {

class Speaker {
 public:
  Speaker() = default;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker() { Close(); }

  // The PC's tone now, 0 when silent. The display thread's.
  void Follow(int hertz);

 private:
  void Open();
  void Close();
  static void Fill(void* userdata, Uint8* stream, int length);

  std::atomic<int> hertz_{0};
  SDL_AudioDeviceID device_ = 0;
  bool failed_ = false;
  int rate_ = 48000;
  double phase_ = 0;  // the audio thread's
};

}  // namespace zentrova::hosts
