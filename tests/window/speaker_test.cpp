#include "engine/backends/window/speaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace platform::sdl {
namespace {

TEST(SquareWave, ToneAtItsFrequencyFadingInAndOut) {
  constexpr int k_rate = 48000;
  const int samples = k_rate * tone_duration_ms(2) / 1000;  // the 600 Hz beep of two ticks
  const std::vector<int16_t> wave = square_wave(600, k_rate, samples);
  ASSERT_EQ(wave.size(), static_cast<std::size_t>(samples));
  // No step at either end: the tone starts and stops at silence.
  EXPECT_EQ(wave.front(), 0);
  EXPECT_LT(std::abs(wave.back()), 100);
  const int ramp = k_rate * k_ramp_ms / 1000;
  for (int i = 1; i < ramp; ++i) {
    EXPECT_LE(std::abs(wave[i - 1]), std::abs(wave[i])) << "fade in at " << i;
  }
  // Full level in between; one sign change every half period.
  int changes = 0;
  for (int i = ramp; i < samples - ramp; ++i) {
    EXPECT_EQ(std::abs(wave[i]), k_tone_amplitude) << i;
    if (i > ramp && (wave[i] > 0) != (wave[i - 1] > 0)) ++changes;
  }
  const double seconds = static_cast<double>(samples - 2 * ramp) / k_rate;
  EXPECT_NEAR(changes, 2 * 600 * seconds, 2);
}

TEST(SquareWave, TwoTicksLastAboutAnEighthOfASecond) {
  EXPECT_EQ(tone_duration_ms(2), 110u);
  EXPECT_EQ(tone_duration_ms(18), 989u);
  EXPECT_EQ(tone_duration_ms(0), 0u);
}

// With a device (SDL's dummy output) and without one, the tone takes its
// time and nothing fails.
TEST(Speaker, ToneTakesItsTimeWithOrWithoutADevice) {
  struct Case {
    const char* driver;
    bool has_audio;
  };
  for (const Case c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    Speaker speaker;
    for (int beep = 0; beep < 2; ++beep) {
      const auto start = std::chrono::steady_clock::now();
      speaker.tone(600, 2);
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      EXPECT_GE(took.count(), 105);
      EXPECT_LT(took.count(), 1000);
    }
    EXPECT_EQ(speaker.has_audio(), c.has_audio);
  }
}

}  // namespace
}  // namespace platform::sdl
