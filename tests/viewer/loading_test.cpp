// Reading picture files into the file buffer and the load command.
#include "viewer/loading.h"

#include <gtest/gtest.h>

#include "engine/backends/backend_factory.h"
#include "engine/display/layout.h"
#include "support/process.h"
#include "view/picture_file.h"

namespace viewer {
namespace {

namespace layout = engine::layout;

// The bytes count from 1 to 251 and start again, so none is 0. Because 251 does not divide 1024, a
// block of 1024 bytes that landed in the wrong place would not match: byte 0 is 1, byte 1024 is
// 1024 % 251 + 1 = 21.
std::vector<unsigned char> pattern(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i % 251 + 1);
  return bytes;
}

// The length passed on and the bytes read are checked apart because they differ at the top of the
// range: 65535 bytes are all read but announced as 65534, and of 100000 bytes the first 65536
// arrive under that same length.
TEST(ReadPicture, WholeBlocksAndTheLengthCap) {
  struct Case {
    std::size_t size;
    uint16_t length;     // handed to the engine
    std::size_t filled;  // bytes of the buffer that hold the file
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 1, 1},
      {1024, 1024, 1024},
      {1025, 1025, 1025},
      {65534, 65534, 65534},
      {65535, 65534, 65535},  // the last block is read whole
      {100000, 65534, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    test_support::TempDir dir;
    const auto bytes = pattern(c.size);
    test_support::write_bytes(dir.path() / "P.MAC", bytes);
    dos::Dos dos({dos::Mount{'C', dir.str()}});
    auto file_buffer = std::make_unique<engine::Buffer>();
    auto bitmap_buffer = std::make_unique<engine::Buffer>();
    // Two fill values mark what the load leaves alone: 0xEE shows where the file's bytes end in
    // the file buffer, 0x77 shows a control field that was not written.
    file_buffer->bytes.fill(0xEE);
    bitmap_buffer->bytes.fill(0x77);
    ASSERT_TRUE(read_picture(dos, "P.MAC", *file_buffer, *bitmap_buffer, LoadRequest::later));
    EXPECT_EQ(layout::read_u16(*bitmap_buffer, layout::k_file_length), c.length);
    EXPECT_EQ((*bitmap_buffer)[layout::k_request], layout::k_request_load);
    EXPECT_EQ((*bitmap_buffer)[layout::k_status], layout::k_status_done);
    EXPECT_EQ((*bitmap_buffer)[layout::k_screen_kind], layout::k_screen_two_colour);
    EXPECT_EQ((*bitmap_buffer)[layout::k_key_kind], 0x77);  // not a field of the load
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.filled),
                           file_buffer->bytes.begin()));
    // A file that fills the buffer has no byte after it to look at. For size 0 the comparison
    // above covers an empty range, so this check of byte 0 is what shows that nothing was stored.
    if (c.filled < engine::k_buffer_bytes) {
      EXPECT_EQ((*file_buffer)[c.filled], 0xEE);
    }
  }
}

TEST(ReadPicture, MissingFileLeavesTheControlBlock) {
  test_support::TempDir dir;
  dos::Dos dos({dos::Mount{'C', dir.str()}});
  auto file_buffer = std::make_unique<engine::Buffer>();
  auto bitmap_buffer = std::make_unique<engine::Buffer>();
  bitmap_buffer->bytes.fill(0x77);
  EXPECT_FALSE(read_picture(dos, "NONE.MAC", *file_buffer, *bitmap_buffer, LoadRequest::first));
  EXPECT_FALSE(file_exists(dos, "NONE.MAC"));
  // The request still holds the fill value, so no load command was left for a file that was never
  // read.
  EXPECT_EQ((*bitmap_buffer)[layout::k_request], 0x77);
}

// A dot in the directory part counts too, so "..\X" gets no extension.
TEST(MakeFileName, AddsTheExtensionOnlyWithoutAnyDot) {
  EXPECT_EQ(make_file_name("RINGS"), "RINGS.MAC");
  EXPECT_EQ(make_file_name("RINGS."), "RINGS.");
  EXPECT_EQ(make_file_name("A.B"), "A.B");
  EXPECT_EQ(make_file_name("..\\X"), "..\\X");
}

// The first picture of a run builds the engine's tables (request 0); every
// later load, a failed one not counted, relies on them (request 2).
TEST(CheckAndLoad, FirstLoadOfTheRunOnly) {
  test_support::TempDir dir;
  test_support::write_bytes(dir.path() / "A.MAC", pattern(700));
  platform::Options options;
  options.mounts = {dos::Mount{'C', dir.str()}};
  platform::Platform pf(options, platform::make_headless_backend(), {});
  auto state = std::make_unique<State>(pf);
  state->file_name = "B.MAC";
  // The failure has to come before any successful load, since it is to show that first_load
  // survives it.
  EXPECT_EQ(check_and_load(*state), LoadResult::not_found);
  EXPECT_TRUE(state->first_load);
  state->file_name = "A.MAC";
  ASSERT_EQ(check_and_load(*state), LoadResult::loaded);
  EXPECT_EQ(state->bitmap_buffer[layout::k_request], layout::k_request_first_load);
  ASSERT_TRUE(reload(*state));
  EXPECT_EQ(state->bitmap_buffer[layout::k_request], layout::k_request_load);
  ASSERT_EQ(check_and_load(*state), LoadResult::loaded);
  EXPECT_EQ(state->bitmap_buffer[layout::k_request], layout::k_request_load);
}

}  // namespace
}  // namespace viewer
