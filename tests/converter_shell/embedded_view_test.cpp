// The converter's view of a picture file: which load request reaches the
// engine, the count of views, R, and a file that has gone.
#include "converter/render/embedded_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "converter/main_flow.h"
#include "engine/backends/backend_factory.h"
#include "engine/display/layout.h"
#include "engine/platform/key_script.h"
#include "support/process.h"

namespace converter {
namespace {

namespace layout = engine::layout;

class EmbeddedView : public ::testing::Test {
 protected:
  // keys: what the user types during the whole test; it must end with the
  // key that ends the last view (the run ends when the script is used up).
  void start(const std::string& keys) {
    std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / "GREYS.MAC",
                               drive_.path() / "GREYS.MAC");
    platform::Options options;
    options.display = platform::DisplayKind::headless;
    options.keys = keys;
    options.mounts = {{'C', drive_.str()}};
    auto script = platform::parse_key_script(keys);
    ASSERT_TRUE(script);
    pf_ = std::make_unique<platform::Platform>(options, platform::make_headless_backend(), *script);
    st_ = std::make_unique<State>(*pf_);
    st_->blank67.assign(67, ' ');
    st_->view_path = "GREYS.MAC";
  }
  void view() { render::view_picture(*st_, st_->file_buffer, st_->bitmap_buffer); }
  uint8_t request() const { return st_->bitmap_buffer[layout::k_request]; }

  test_support::TempDir drive_;
  std::unique_ptr<platform::Platform> pf_;
  std::unique_ptr<State> st_;
};

TEST_F(EmbeddedView, TheFirstViewBuildsTheTablesAndLaterOnesRelyOnThem) {
  start("Esc Esc");
  view();
  EXPECT_EQ(request(), layout::k_request_first_load);
  EXPECT_EQ(st_->view_count, 1);
  EXPECT_EQ(pf_->video().mode(), platform::ScreenMode::two_colour);
  view();
  EXPECT_EQ(request(), layout::k_request_load);
  EXPECT_EQ(st_->view_count, 2);
}

TEST_F(EmbeddedView, RReadsThePictureAgainWithinOneView) {
  start("R Enter");
  view();
  EXPECT_EQ(request(), layout::k_request_load);
  EXPECT_EQ(st_->view_count, 1);  // one call, one view
}

TEST_F(EmbeddedView, RAfterF9ReturnsInsteadOfReloading) {
  // The help on the text screen waits for its key without looking at F9;
  // the R that ends it then only ends the view.
  start("P F1 F9 R");
  set_up_keys(*st_);
  view();
  EXPECT_EQ(st_->stop_request, StopRequest::stop);
  EXPECT_EQ(request(), layout::k_request_command);  // P was the last call
  EXPECT_EQ(st_->view_count, 1);
}

TEST_F(EmbeddedView, AFileThatHasGoneIsReportedAndNotCounted) {
  start("Enter");
  st_->view_path = "GONE.MAC";
  view();
  EXPECT_EQ(pf_->video().mode(), platform::ScreenMode::text);
  EXPECT_EQ(pf_->beeps(), 1);
  EXPECT_EQ(pf_->video().char_at(8, 1), ' ');  // the message was acknowledged
  EXPECT_EQ(st_->refresh_needed, 1);
  EXPECT_EQ(st_->view_count, 0);  // the next view still builds the tables
}

}  // namespace
}  // namespace converter
