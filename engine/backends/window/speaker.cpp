#include "engine/backends/window/speaker.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

namespace platform::sdl {
namespace {

constexpr int k_wanted_rate = 48000;
constexpr uint32_t k_tail_ms = 15;  // silence after the fade, played before the device pauses

// The sound libraries that SDL loads report a missing or busy device on the
// standard error stream themselves, whatever SDL makes of it; a program
// whose beep is silent has nothing to tell the user. While the device
// opens, that stream goes nowhere.
class QuietErrors {
 public:
  QuietErrors() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) restore();
    if (null >= 0) close(null);
  }
  ~QuietErrors() { restore(); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
};

extern "C" void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA, when SDL has loaded it, also reports later trouble (an underrun, a
// device that went away) on the standard error stream: it gets a handler
// that drops the reports. Found at run time, so that nothing links ALSA.
void silence_alsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(ignore_alsa_error);
  dlclose(alsa);
}

}  // namespace

std::vector<int16_t> square_wave(int freq_hz, int sample_rate, int samples) {
  std::vector<int16_t> wave(std::max(samples, 0));
  if (freq_hz <= 0 || sample_rate <= 0) return wave;
  const int ramp = std::max(1, sample_rate * k_ramp_ms / 1000);
  const double step = static_cast<double>(freq_hz) / sample_rate;
  double phase = 0.0;
  for (int i = 0; i < samples; ++i) {
    // A raised-cosine envelope over the first and the last `ramp` samples.
    const int edge = std::min(i, samples - 1 - i);
    const double gain = edge >= ramp ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge / ramp);
    const double level = phase < 0.5 ? 1.0 : -1.0;
    wave[i] = static_cast<int16_t>(std::lround(k_tone_amplitude * gain * level));
    phase += step;
    if (phase >= 1.0) phase -= 1.0;
  }
  return wave;
}

Speaker::~Speaker() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Opens the device on the first tone, so that a program that never beeps
// never touches the sound system.
bool Speaker::open() {
  if (device_) return true;
  if (failed_) return false;
  const QuietErrors quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failed_ = true;
    return false;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = k_wanted_rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  silence_alsa();
  if (!device_) {
    failed_ = true;
    return false;
  }
  sample_rate_ = have.freq;
  return true;
}

void Speaker::tone(int freq_hz, int ticks) {
  const uint32_t duration_ms = tone_duration_ms(ticks);
  if (duration_ms == 0) return;
  const uint64_t start = SDL_GetTicks64();
  const uint64_t end = start + duration_ms;
  if (freq_hz <= 0 || !open()) {
    SDL_Delay(duration_ms);
    return;
  }
  const int samples = static_cast<int>(int64_t{sample_rate_} * duration_ms / 1000);
  std::vector<int16_t> wave = square_wave(freq_hz, sample_rate_, samples);
  wave.resize(wave.size() + sample_rate_ * k_tail_ms / 1000, 0);
  SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, wave.data(), static_cast<Uint32>(wave.size() * sizeof(int16_t)));
  SDL_PauseAudioDevice(device_, 0);
  // The tone ends when its samples have gone to the device; never wait much
  // longer than the tone itself, whatever the device does.
  while (SDL_GetQueuedAudioSize(device_) > 0 && SDL_GetTicks64() < end + 250) SDL_Delay(2);
  if (const uint64_t now = SDL_GetTicks64(); now < end) SDL_Delay(static_cast<Uint32>(end - now));
  SDL_PauseAudioDevice(device_, 1);
}

}  // namespace platform::sdl
