// get_current_directory and select_drive on the DOS layer, with drives
// mounted on fresh temporary folders.
#include "engine/dos/drive_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/dos/dos.h"
#include "tests/support/process.h"

namespace engine::test {
namespace {

using test_support::TempDir;

// Checks the two drive services against a Dos with C: and D: mounted on two empty temporary
// folders, C: also holding PICTURES\OLD. The fixture makes the folders first and mounts them
// afterwards, and since dos is declared last it is destroyed before the folders it uses. Directory
// tests call the service through directory_of or on a buffer of their own and compare raw bytes,
// NUL included. Selection tests pass a 16-bit cell and then check both the cell and the drive
// number, which counts from A as 0, so C is 2 and D is 3.
class DriveServices : public ::testing::Test {
 protected:
  DriveServices() {
    std::filesystem::create_directories(c_root.path() / "PICTURES" / "OLD");
    dos = std::make_unique<dos::Dos>(
        std::vector<dos::Mount>{{'C', c_root.path().string()}, {'D', d_root.path().string()}});
  }

  // The caller's 128 spaces, with a few bytes more to see that nothing is
  // written past the buffer.
  std::vector<uint8_t> directory_of(std::size_t length) {
    std::vector<uint8_t> storage(length + 8, ' ');
    get_current_directory(*dos, std::span<uint8_t>(storage.data(), length));
    return storage;
  }

  TempDir c_root, d_root;
  std::unique_ptr<dos::Dos> dos;
};

std::string text_of(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(DriveServices, CurrentDirectoryAtTheRoot) {
  // The literal needs its explicit length of 4, or the string would stop at the NUL. The rest is
  // 128 + 8 - 4 = 132 bytes, all still spaces, so the service neither clears the buffer's tail nor
  // reaches the 8 guard bytes.
  const auto bytes = directory_of(128);
  EXPECT_EQ(text_of(bytes).substr(0, 4), std::string("C:\\\0", 4));
  EXPECT_EQ(text_of(bytes).substr(4), std::string(132, ' '));
}

TEST_F(DriveServices, CurrentDirectoryOfAFolderAndOfAnotherDrive) {
  ASSERT_TRUE(dos->change_directory("C:\\PICTURES\\OLD"));
  auto bytes = directory_of(200);
  // The path takes 15 characters and the NUL is the 16th, so the 17th byte must be an untouched
  // space.
  EXPECT_EQ(text_of(bytes).substr(0, 17), std::string("C:\\PICTURES\\OLD\0 ", 17));
  dos->select_drive(3);
  bytes = directory_of(128);
  EXPECT_EQ(text_of(bytes).substr(0, 4), std::string("D:\\\0", 4));
}

TEST_F(DriveServices, ShortBuffersGetASpaceOrNothing) {
  // 128 is the shortest length that gets a path: at 127 just one space is written, and at 0
  // nothing at all.
  const struct {
    std::size_t length;
    std::string expected;  // the first bytes, then spaces
  } cases[] = {{127, std::string(1, ' ')}, {10, " "}, {1, " "}, {0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // Filled with x, not spaces as in directory_of, so that the single space written by the
    // service can be told from the filling.
    std::vector<uint8_t> storage(c.length + 8, 'x');
    get_current_directory(*dos, std::span<uint8_t>(storage.data(), c.length));
    EXPECT_EQ(text_of(storage).substr(0, c.expected.size()), c.expected);
    EXPECT_EQ(text_of(storage).substr(c.expected.size()),
              std::string(c.length + 8 - c.expected.size(), 'x'));
  }
}

TEST_F(DriveServices, SelectDriveLeavesTheCellOrPutsTheCurrentLetter) {
  // The letter sits in the low byte. On failure that byte alone is replaced: 0x415A, with Z in it,
  // comes back as 0x4143, with C in it.
  const struct {
    const char* name;
    uint16_t cell;
    uint16_t expected_cell;
    int expected_drive;
  } cases[] = {
      {"an existing drive", 'D', 'D', 3},
      {"the current drive", 'C', 'C', 2},
      {"no such drive", 'Q', 'C', 2},
      {"a lower-case letter always fails", 'd', 'C', 2},
      {"below A", '@', 'C', 2},
      {"the high byte is kept", 0x4100 | 'Z', 0x4100 | 'C', 2},
      {"a byte that wraps to a large drive number", 0xFF, 'C', 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to C before each case, since the first one leaves D selected.
    dos->select_drive(2);
    uint16_t cell = c.cell;
    select_drive(*dos, cell);
    EXPECT_EQ(cell, c.expected_cell);
    EXPECT_EQ(dos->current_drive(), c.expected_drive);
  }
}

// With D current a refused letter gives D, which shows that the fallback is the current drive and
// not a fixed C.
TEST_F(DriveServices, FailedSelectionKeepsTheDriveThatWasCurrent) {
  dos->select_drive(3);
  uint16_t cell = 'A';
  select_drive(*dos, cell);
  EXPECT_EQ(cell, 'D');
  EXPECT_EQ(dos->current_drive(), 3);
}

}  // namespace
}  // namespace engine::test
