/*
 * Turns a tone's frequency into a square wave. Follow passes the frequency through an atomic and
 * opens or closes the device as sound starts and stops; Fill, on SDL's audio thread, reads it once
 * per buffer.
 */
#include "hosts/window/speaker.h"

#include <cstdint>

namespace zentrova::hosts {

void Speaker::Follow(int hertz) {
  hertz_.store(hertz, std::memory_order_relaxed);
  // One failed open sets failed_ for good, so later tones do not retry.
  if (hertz > 0 && device_ == 0 && !failed_) Open();
  // A silent speaker holds no audio device: an open one keeps a thread busy.
  if (hertz == 0) Close();
}

void Speaker::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failed_ = true;
    return;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &Speaker::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    failed_ = true;  // no audio device: the speaker stays silent
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // The device opens paused, so both are set before Fill first runs.
  rate_ = have.freq;
  phase_ = 0;
  SDL_PauseAudioDevice(device_, 0);
}

void Speaker::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

void Speaker::Fill(void* userdata, Uint8* stream, int length) {
  auto& self = *static_cast<Speaker*>(userdata);
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int samples = length / 2;
  const int hertz = self.hertz_.load(std::memory_order_relaxed);
  for (int i = 0; i < samples; ++i) {
    if (hertz <= 0) {
      out[i] = 0;
      continue;
    }
    out[i] = self.phase_ < 0.5 ? 6000 : -6000;
    // At 1000 Hz and a rate of 48000 each sample adds 1/48: about 24 samples high, then 24 low.
    // The phase carries over between buffers, keeping the wave unbroken.
    self.phase_ += static_cast<double>(hertz) / self.rate_;
    if (self.phase_ >= 1.0) self.phase_ -= 1.0;
  }
}

}  // namespace zentrova::hosts
