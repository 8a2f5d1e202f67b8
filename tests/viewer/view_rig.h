// A rig for the viewing screens without a process: a headless platform, a
// picture loaded into the buffers, and keys typed by a fake keyboard.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/engine.h"
#include "engine/platform/platform.h"
#include "view/key_input.h"

namespace viewer::test {

// Hands out its keys one at a time, each after an empty poll, as a person
// typing would: a flush never swallows a key that is still to be typed.
// Used up, it fails the test and answers Ctrl-Home and ESC by turns, so
// that every wait ends.
class FakeKeys : public KeyInput {
 public:
  explicit FakeKeys(std::vector<KeyCode> keys) : keys_(std::move(keys)) {}
  KeyCode poll_key() override;
  void beep() override { ++beeps; }
  bool used_up() const { return next_ >= keys_.size(); }
  std::size_t given() const { return next_; }

  int beeps = 0;

 private:
  std::vector<KeyCode> keys_;
  std::size_t next_ = 0;
  bool gap_ = true;
  int extra_ = 0;
};

// Keys from a short notation: single characters, or names in angle
// brackets (<F1> <F8> <Ins> <Del> <Alt-D> <Ctrl-Home> <Esc> <Enter> <Down>).
std::vector<KeyCode> keys_from(const std::string& text);

std::unique_ptr<platform::Platform> make_platform();

// The two buffers with the load command for a picture file's bytes.
struct LoadedBuffers {
  engine::Buffer file_buffer;
  engine::Buffer bitmap_buffer;
};
std::unique_ptr<LoadedBuffers> load_sample(const std::string& name);

// True when the cells from (row, column) on the graphics screen show the
// text in white on black.
bool graphics_text_at(const platform::Video& video, int row, int column, std::string_view text);
bool graphics_text_at(std::span<const uint8_t> memory, bool four_colour, int row, int column,
                      std::string_view text);

}  // namespace viewer::test
