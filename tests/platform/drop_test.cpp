// Files dropped on the display: the platform turns each into a DOS path,
// mounting its folder when no drive holds it, and skips what is no file.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "engine/backends/backend_factory.h"
#include "engine/platform/platform.h"
#include "tests/support/process.h"

namespace platform {
namespace {

using test_support::TempDir;

// Headless, with drops handed out one batch per take.
class DroppingBackend final : public Backend {
 public:
  explicit DroppingBackend(std::deque<std::vector<std::string>>& drops) : drops_(drops) {}
  bool pump(const Video& video, Keyboard& keyboard, bool waiting) override {
    return inner_->pump(video, keyboard, waiting);
  }
  void tone(int freq_hz, int ticks) override { inner_->tone(freq_hz, ticks); }
  std::vector<std::string> take_dropped_files() override {
    if (drops_.empty()) return {};
    std::vector<std::string> batch = std::move(drops_.front());
    drops_.pop_front();
    return batch;
  }

 private:
  std::unique_ptr<Backend> inner_ = make_headless_backend();
  std::deque<std::vector<std::string>>& drops_;
};

std::string make_file(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  test_support::write_text(path, "picture");
  return path.string();
}

TEST(PlatformDrops, FilesBecomeDosPathsOnTheirDrives) {
  TempDir mounted, elsewhere;
  const std::string held = make_file(mounted.path() / "SUB" / "A.MAC");
  const std::string first = make_file(elsewhere.path() / "B.MAC");
  const std::string second = make_file(elsewhere.path() / "C.MAC");
  std::deque<std::vector<std::string>> drops = {
      {held, elsewhere.str(), (elsewhere.path() / "GONE.MAC").string(), first}, {second}};
  Options options;
  options.mounts = {dos::Mount{'C', mounted.str()}};
  Platform pf(options, std::make_unique<DroppingBackend>(drops), {});

  ASSERT_TRUE(pf.file_dropped());
  auto place = pf.take_dropped_file();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->dos_path, "C:\\SUB\\A.MAC");
  EXPECT_FALSE(place->is_folder);
  // The folder and the missing file are skipped; the file outside every
  // drive gets a drive of its own, which its neighbour shares.
  place = pf.take_dropped_file();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->dos_path, "D:\\B.MAC");
  place = pf.take_dropped_file();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->dos_path, "D:\\C.MAC");
  EXPECT_FALSE(pf.file_dropped());
  EXPECT_FALSE(pf.take_dropped_file());
  EXPECT_TRUE(pf.dos().drive_exists('D' - 'A'));
  EXPECT_FALSE(pf.dos().drive_exists('E' - 'A'));
}

TEST(PlatformDrops, DiscardedDropsAreGoneAndALineReadStopsOnRequest) {
  TempDir folder;
  std::deque<std::vector<std::string>> drops = {{make_file(folder.path() / "A.MAC")}};
  Options options;
  options.keys = "scripted";
  Platform pf(options, std::make_unique<DroppingBackend>(drops), {character_key('x')});
  pf.discard_dropped_files();
  EXPECT_FALSE(pf.file_dropped());
  const bool cursor_was_visible = pf.video().cursor_visible();
  int tests = 0;
  EXPECT_EQ(pf.read_line_until("> ", [&] { return ++tests > 3; }), std::nullopt);
  EXPECT_EQ(tests, 4);
  EXPECT_EQ(pf.video().cursor_visible(), cursor_was_visible);
}

}  // namespace
}  // namespace platform
