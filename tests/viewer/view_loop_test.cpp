// The viewing loop driven by a fake keyboard: dispatch, screens per view,
// help, decoy screens and the settings that the embedding programs choose.
#include "view/view_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/backends/backend_factory.h"
#include "engine/display/layout.h"
#include "view/help_screens.h"
#include "view/notes.h"
#include "view_rig.h"

namespace viewer::test {
namespace {

namespace layout = engine::layout;

// The screen and engine state each time the loop is about to wait.
struct Observation {
  char screen = '?';  // 't' text, '2' two-colour, '4' four-colour
  uint8_t screen_kind = 0;
  uint8_t view_mode = 0;
  uint16_t rows = 0;
  std::array<uint8_t, platform::k_video_bytes> memory{};
};

struct ViewRun {
  ViewEnd end = ViewEnd::leave;
  std::vector<Observation> waits;
  int beeps = 0;
  int dumps = 0;
  std::string screens() const {
    std::string s;
    for (const Observation& o : waits) s += o.screen;
    return s;
  }
};

char screen_letter(platform::ScreenMode mode) {
  switch (mode) {
    case platform::ScreenMode::text:
      return 't';
    case platform::ScreenMode::two_colour:
      return '2';
    case platform::ScreenMode::four_colour:
      return '4';
  }
  return '?';
}

enum class AltD { dump_hook, engine_key };

// Runs one view; the stop test ends it once the keys are used up and
// records what is on the screen before every wait.
ViewRun run_view(const std::string& keys, AltD alt_d = AltD::dump_hook,
                 const std::string& sample = "RINGS.MAC") {
  auto pf = make_platform();
  auto buffers = load_sample(sample);
  FakeKeys fake(keys_from(keys));
  ViewRun run;
  ViewSettings settings;
  // Recorded once per wait: the stop test runs before every poll, and the
  // fake answers an empty poll before each key.
  std::size_t recorded_at = SIZE_MAX;
  settings.stop_requested = [&] {
    if (fake.given() != recorded_at) {
      recorded_at = fake.given();
      Observation o;
      o.screen = screen_letter(pf->video().mode());
      o.screen_kind = buffers->bitmap_buffer[layout::k_screen_kind];
      o.view_mode = buffers->bitmap_buffer[layout::k_view + layout::k_field_mode];
      o.rows = layout::read_u16(buffers->bitmap_buffer, layout::k_view + layout::k_field_rows);
      std::copy(pf->video().memory().begin(), pf->video().memory().end(), o.memory.begin());
      run.waits.push_back(o);
    }
    return fake.used_up();
  };
  if (alt_d == AltD::dump_hook) settings.dump = [&] { ++run.dumps; };
  run.end = view_picture(
      ViewContext{*pf, fake, buffers->file_buffer, buffers->bitmap_buffer, sample}, settings);
  run.beeps = fake.beeps;
  return run;
}

TEST(ViewLoop, ScreenFollowsEachViewsColourChoice) {
  struct Case {
    const char* keys;
    const char* screens;  // at the load and after each key
    const char* kinds;    // screen_kind sent, 'w' 255 or 'c' 241, per wait
  };
  const Case cases[] = {
      {"P", "24", "wc"},
      {"P P", "244", "wcc"},  // a second P keeps the screen
      {"P S", "242", "wcw"},  // S leaves the four-colour screen first
      {"P V", "242", "wcw"},
      {"P H", "242", "wcw"},
      {"P T", "242", "wcw"},
      {"P N", "242", "wcw"},
      {"P L L", "2424", "wcwc"},       // landscape has its own flag, still off
      {"L P L L", "22424", "wwcwc"},   // ... and keeps it when P turned it on
      {"P <Down> D", "2444", "wccc"},  // other commands keep the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const ViewRun run = run_view(c.keys);
    EXPECT_EQ(run.end, ViewEnd::stopped);
    EXPECT_EQ(run.screens(), c.screens);
    std::string kinds;
    for (const Observation& o : run.waits) {
      kinds += o.screen_kind == layout::k_screen_four_colour ? 'c' : 'w';
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(run.beeps, 0);
  }
}

TEST(ViewLoop, KeysReachTheEngineAfterTheScreenSwitch) {
  const ViewRun run = run_view("P P S L");
  ASSERT_EQ(run.waits.size(), 5u);
  EXPECT_EQ(run.waits[0].rows, 720);  // the first call was the load
  EXPECT_EQ(run.waits[0].view_mode, layout::k_mode_normal);
  EXPECT_EQ(run.waits[1].view_mode, layout::k_mode_colour);
  EXPECT_EQ(run.waits[2].view_mode, layout::k_mode_colour);
  EXPECT_EQ(run.waits[3].view_mode, layout::k_mode_smart);
  EXPECT_EQ(run.waits[4].rows, 576);  // the landscape view
}

TEST(ViewLoop, HowTheViewEnds) {
  struct Case {
    const char* keys;
    ViewEnd end;
  };
  const Case cases[] = {
      {"<Esc>", ViewEnd::leave},
      {"<Enter>", ViewEnd::leave},
      {"R", ViewEnd::reload_requested},
      {"r <Esc>", ViewEnd::leave},       // lower case is no key of the loop's own
      {"P <F1> <Esc>", ViewEnd::leave},  // the key that closes the text help
      {"<F1> R", ViewEnd::reload_requested},
      {"<F1>", ViewEnd::stopped},  // the stop test runs after the help too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(run_view(c.keys).end, c.end);
  }
}

TEST(ViewLoop, KeyThatIsNoCommandBeepsAndRedraws) {
  const ViewRun run = run_view("V X <F2>");
  EXPECT_EQ(run.beeps, 2);
  ASSERT_EQ(run.waits.size(), 4u);
  EXPECT_EQ(run.waits[2].view_mode, layout::k_mode_half_vertical);  // unchanged
  EXPECT_EQ(run.waits[1].memory, run.waits[3].memory);
}

TEST(ViewLoop, AltDIsTheDumpOrAnEngineKey) {
  const ViewRun dumped = run_view("P <Alt-D>", AltD::dump_hook);
  EXPECT_EQ(dumped.dumps, 1);
  EXPECT_EQ(dumped.beeps, 0);
  EXPECT_EQ(dumped.screens(), "244");  // restored, then redrawn

  const ViewRun engine_key = run_view("P <Alt-D>", AltD::engine_key);
  EXPECT_EQ(engine_key.dumps, 0);
  EXPECT_EQ(engine_key.beeps, 1);
  EXPECT_EQ(engine_key.screens(), "244");
  EXPECT_EQ(engine_key.waits[1].memory, engine_key.waits[2].memory);
}

TEST(ViewLoop, DecoyScreensEndOnlyWithCtrlHomeAndRestoreThePicture) {
  for (const char* keys : {"P <Ins> <Esc> <Enter> <F1> x <Ctrl-Home>", "P <Del> <Esc> <Ctrl-Home>",
                           "<Ins> R <Ctrl-Home>"}) {
    SCOPED_TRACE(keys);
    const ViewRun run = run_view(keys);
    EXPECT_EQ(run.end, ViewEnd::stopped);
    EXPECT_EQ(run.beeps, 0);
    // The picture before the decoy screen, and after it.
    ASSERT_GE(run.waits.size(), 2u);
    const Observation& before = run.waits[run.waits.size() - 2];
    const Observation& after = run.waits.back();
    EXPECT_EQ(after.screen, before.screen);
    EXPECT_EQ(after.memory, before.memory);
  }
}

// Headless, and notes each file the platform says is on view.
class ViewedFileBackend final : public platform::Backend {
 public:
  explicit ViewedFileBackend(std::vector<std::string>& told) : told_(told) {}
  bool pump(const platform::Video& video, platform::Keyboard& keyboard, bool waiting) override {
    return inner_->pump(video, keyboard, waiting);
  }
  void tone(int freq_hz, int ticks) override { inner_->tone(freq_hz, ticks); }
  void set_viewed_file(std::string_view file_name) override { told_.emplace_back(file_name); }

 private:
  std::unique_ptr<platform::Backend> inner_ = platform::make_headless_backend();
  std::vector<std::string>& told_;
};

// The backend hears the bare file name for as long as the view lasts, and
// none while a decoy screen hides the picture.
TEST(ViewLoop, TellsTheBackendWhichFileIsOnView) {
  struct Case {
    const char* path;
    const char* keys;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"RINGS.MAC", "<Esc>", {"RINGS.MAC", ""}},
      {"C:\\PICS\\RINGS.MAC", "R", {"RINGS.MAC", ""}},
      {"A:RINGS.MAC", "<Ins> <Ctrl-Home> <Esc>", {"RINGS.MAC", "", "RINGS.MAC", ""}},
      {"D:\\RINGS.MAC", "P <Del> <Ctrl-Home> <Enter>", {"RINGS.MAC", "", "RINGS.MAC", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::string(" ") + c.keys);
    std::vector<std::string> told;
    platform::Platform pf(platform::Options{}, std::make_unique<ViewedFileBackend>(told),
                          std::vector<platform::ScriptItem>{});
    auto buffers = load_sample("RINGS.MAC");
    FakeKeys fake(keys_from(c.keys));
    view_picture(ViewContext{pf, fake, buffers->file_buffer, buffers->bitmap_buffer, c.path});
    EXPECT_TRUE(fake.used_up());
    EXPECT_EQ(told, c.told);
  }
}

// The cells of the help frame: rows 2 to 24, columns 15 to 68.
bool in_help_frame(int offset) {
  const int bank_offset = offset % 8192;
  const int line = (bank_offset / 80) * 2 + offset / 8192;
  const int column = bank_offset % 80 + 1;
  const int row = line / 8 + 1;
  return row >= 2 && row <= 24 && column >= 15 && column <= 68;
}

TEST(ViewLoop, HelpOverThePictureLeavesTheRestVisible) {
  const ViewRun run = run_view("<F1> D");
  ASSERT_EQ(run.waits.size(), 3u);
  const Observation& picture = run.waits[0];
  const Observation& help = run.waits[1];
  EXPECT_EQ(help.screen, '2');
  for (int offset = 0; offset < platform::k_video_bytes; ++offset) {
    if (offset % 8192 >= 8000) continue;  // the unused end of each bank
    if (!in_help_frame(offset)) {
      ASSERT_EQ(help.memory[offset], picture.memory[offset]) << offset;
    }
  }
  EXPECT_EQ(run.waits[2].memory, picture.memory);  // D redraws it away
}

TEST(ViewLoop, HelpTextOnTheTwoColourScreen) {
  auto pf = make_platform();
  pf->video().set_two_colour_mode();
  pf->video().fill_rectangle(0, 0, 639, 199, 1);
  show_help(pf->video());
  for (std::size_t i = 0; i < help_lines().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(graphics_text_at(pf->video(), 3 + static_cast<int>(i), 17, help_lines()[i]));
  }
  EXPECT_TRUE(graphics_text_at(pf->video(), 2, 15, std::string(54, ' ')));
  EXPECT_TRUE(graphics_text_at(pf->video(), 24, 15, std::string(54, ' ')));
  EXPECT_FALSE(graphics_text_at(pf->video(), 2, 14, " "));
  EXPECT_FALSE(graphics_text_at(pf->video(), 2, 69, " "));
  EXPECT_FALSE(graphics_text_at(pf->video(), 25, 15, " "));
}

TEST(ViewLoop, NotesAtTheirColumnsOnBothScreens) {
  struct Case {
    const Note* note;
    bool four_colour;
    int box_column;
  };
  const Case cases[] = {
      {&k_landscape_note, false, 20}, {&k_landscape_note, true, 1}, {&k_invert_note, false, 33},
      {&k_invert_note, true, 12},     {&k_reflect_note, false, 33}, {&k_reflect_note, true, 12},
      {&k_smooth_note, false, 33},    {&k_smooth_note, true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.note->text) + (c.four_colour ? " four" : " two"));
    auto pf = make_platform();
    platform::Video& video = pf->video();
    if (c.four_colour) {
      video.set_four_colour_mode();
    } else {
      video.set_two_colour_mode();
    }
    std::fill(video.memory().begin(), video.memory().end(), 0x55);
    show_note(video, *c.note);
    const std::string blank(static_cast<std::size_t>(c.note->width), ' ');
    EXPECT_TRUE(graphics_text_at(video, 12, c.box_column, blank));
    EXPECT_TRUE(graphics_text_at(video, 14, c.box_column, blank));
    EXPECT_TRUE(graphics_text_at(video, 13, c.box_column, "  "));
    EXPECT_TRUE(graphics_text_at(video, 13, c.box_column + 2, c.note->text));
    EXPECT_FALSE(graphics_text_at(video, 11, c.box_column, " "));
    if (c.box_column > 1) {
      EXPECT_FALSE(graphics_text_at(video, 13, c.box_column - 1, " "));
    }
  }
}

}  // namespace
}  // namespace viewer::test
