#pragma once
// The PC's speaker on Windows: a square wave at the PC's tone through waveOut, in buffers of a
// few milliseconds refilled on a thread of its own. Owns the device, held only while the tone
// sounds.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace zentrova::hosts {

class Win32Speaker {
 public:
  Win32Speaker() = default;
  Win32Speaker(const Win32Speaker&) = delete;
  Win32Speaker& operator=(const Win32Speaker&) = delete;
  ~Win32Speaker() { Close(); }

  // The PC's tone now, 0 when silent. The display thread's.
  void Follow(int hertz);

 private:
  static constexpr int kRate = 44100;
  static constexpr int kBuffers = 4;
  static constexpr int kSamples = 256;  // 5.8 ms a buffer

  void Open();
  void Close();
  void Feed();  // the speaker's thread
  void Fill(WAVEHDR& header);

  std::atomic<int> hertz_{0};
  std::atomic<bool> stop_{false};
  HWAVEOUT device_ = nullptr;
  HANDLE done_ = nullptr;  // set by waveOut when a buffer has been played
  bool failed_ = false;
  WAVEHDR headers_[kBuffers]{};
  std::vector<int16_t> samples_[kBuffers];
  double phase_ = 0;  // the speaker thread's
  std::thread thread_;
};

}  // namespace zentrova::hosts
