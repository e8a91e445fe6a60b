/*
 * Plays a square wave through waveOut at the pitch last given to Follow. A positive pitch opens
 * the device and starts a thread that keeps its buffers filled; zero joins the thread and closes
 * the device. The pitch crosses to the thread in an atomic, so a new tone needs no reopening.
 */
#include "hosts/win32/win32_speaker.h"

#include <mmsystem.h>

namespace zentrova::hosts {

void Win32Speaker::Follow(int hertz) {
  hertz_.store(hertz, std::memory_order_relaxed);
  if (hertz > 0 && !device_ && !failed_) Open();
  // A silent speaker holds no device: an open one keeps a thread busy.
  if (hertz == 0) Close();
}

void Win32Speaker::Open() {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = kRate * 2;
  done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!done_ || waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done_), 0,
                            CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    failed_ = true;  // no audio device: the speaker stays silent
    device_ = nullptr;
    if (done_) CloseHandle(done_);
    done_ = nullptr;
    return;
  }
  phase_ = 0;
  for (int i = 0; i < kBuffers; ++i) {
    samples_[i].assign(kSamples, 0);
    headers_[i] = WAVEHDR{};
    headers_[i].lpData = reinterpret_cast<LPSTR>(samples_[i].data());
    headers_[i].dwBufferLength = kSamples * 2;
    waveOutPrepareHeader(device_, &headers_[i], sizeof(WAVEHDR));
    // Feed fills only buffers marked done, so without this it would never queue the first.
    headers_[i].dwFlags |= WHDR_DONE;  // free to fill
  }
  stop_.store(false);
  thread_ = std::thread(&Win32Speaker::Feed, this);
}

void Win32Speaker::Close() {
  if (!device_) return;
  // The thread must be gone before the reset, or it could queue buffers again; the event cuts its
  // wait short. The reset hands back queued buffers, which cannot be unprepared before.
  stop_.store(true);
  SetEvent(done_);
  thread_.join();
  waveOutReset(device_);
  for (WAVEHDR& header : headers_) waveOutUnprepareHeader(device_, &header, sizeof(WAVEHDR));
  waveOutClose(device_);
  CloseHandle(done_);
  device_ = nullptr;
  done_ = nullptr;
}

void Win32Speaker::Fill(WAVEHDR& header) {
  auto* out = reinterpret_cast<int16_t*>(header.lpData);
  const int hertz = hertz_.load(std::memory_order_relaxed);
  for (int i = 0; i < kSamples; ++i) {
    if (hertz <= 0) {
      out[i] = 0;
      continue;
    }
    out[i] = phase_ < 0.5 ? 6000 : -6000;
    // The phase carries over between buffers, so the wave has no jump there. At a quarter of kRate
    // it steps 0.25: two samples high, two low.
    phase_ += static_cast<double>(hertz) / kRate;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

void Win32Speaker::Feed() {
  while (!stop_.load()) {
    for (WAVEHDR& header : headers_) {
      if (!(header.dwFlags & WHDR_DONE)) continue;
      header.dwFlags &= ~WHDR_DONE;
      Fill(header);
      waveOutWrite(device_, &header, sizeof(WAVEHDR));
    }
    // One wake may stand for several finished buffers, hence the scan of all headers.
    WaitForSingleObject(done_, 50);
  }
}

}  // namespace zentrova::hosts
