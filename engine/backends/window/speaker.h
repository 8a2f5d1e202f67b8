// The PC speaker through SDL audio: a square wave of the asked frequency for
// the asked number of timer ticks. Where no audio device opens, the tone is
// silent but takes its time all the same.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::sdl {

inline constexpr double k_timer_ticks_per_second = 18.2065;
inline constexpr int k_tone_amplitude = 6000;  // of 32767: clearly audible, not harsh
inline constexpr int k_ramp_ms = 4;            // fade in and out, so the tone does not click

// Samples of a square wave of freq_hz lasting `samples`, with a short fade
// at both ends.
std::vector<int16_t> square_wave(int freq_hz, int sample_rate, int samples);

// How long a tone of `ticks` timer ticks lasts.
inline uint32_t tone_duration_ms(int ticks) {
  return ticks <= 0 ? 0 : static_cast<uint32_t>(1000.0 * ticks / k_timer_ticks_per_second + 0.5);
}

class Speaker {
 public:
  Speaker() = default;
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Sounds the tone and returns when it has ended.
  void tone(int freq_hz, int ticks);

  // False once opening the audio device has failed; tones are then silent.
  bool has_audio() const { return !failed_; }

 private:
  bool open();

  SDL_AudioDeviceID device_ = 0;
  int sample_rate_ = 0;
  bool failed_ = false;
  bool subsystem_ = false;
};

}  // namespace platform::sdl
