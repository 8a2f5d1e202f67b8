// Files by handle: reading, lines, exclusive creation, removal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "dos_rig.h"

namespace dos::testing {
namespace {

// Follows files through their handles, from opening or exclusive creation to closing and removal.
// Reading tests put a host file in the rig's folder and read it through Dos. Writing tests run
// twice, once for each kind of temporary file, and go through create_new, write and close; the
// file gets its name at the close, so they compare the host folder before and after it. host_names
// lists hidden entries too, which is how a leftover temporary file would show. The span returned
// here only views the text, which must outlive it.
std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The rig is new for every test, so handles start from 5 again and the folder is empty. dos()
// dereferences the rig's pointer and must not be called after rig.dos.reset().
class FilesTest : public ::testing::Test {
 protected:
  Dos& dos() { return *rig.dos; }
  DosRig rig;
};

// Files written with temporary files that have no name until complete
// (O_TMPFILE) and with named ones, the way of file systems without.
enum class Temporaries { unnamed, named };

class FileWritesTest : public FilesTest, public ::testing::WithParamInterface<Temporaries> {
 protected:
  // The rig and its Dos are already built when this runs, so the variable can affect only what
  // looks it up later.
  void SetUp() override {
    if (GetParam() == Temporaries::named) ::setenv("LUXO_NAMED_TEMPORARIES", "1", 1);
  }
  // The environment belongs to the whole process; without this a named run would carry over into
  // the tests after it.
  void TearDown() override { ::unsetenv("LUXO_NAMED_TEMPORARIES"); }
};

// The lambda ends the test names in named or unnamed instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Temporaries, FileWritesTest,
                         ::testing::Values(Temporaries::unnamed, Temporaries::named),
                         [](const auto& info) {
                           return info.param == Temporaries::named ? "named" : "unnamed";
                         });

TEST_F(FilesTest, ReadsBlocksFromThePosition) {
  put_file(rig.path("DATA.BIN"), "0123456789");
  auto handle = dos().open_read("DATA.BIN");
  ASSERT_TRUE(handle);
  EXPECT_EQ(*handle, 5);  // after DOS's five standard handles
  EXPECT_EQ(*dos().length(*handle), 10u);
  uint8_t block[4];
  EXPECT_EQ(*dos().read(*handle, block), 4u);
  EXPECT_EQ(std::string(block, block + 4), "0123");
  // Ten bytes in blocks of four come as 4, 4, 2 and then 0: the end of the file is a count of zero
  // here, not an error as it is for read_line.
  EXPECT_EQ(*dos().read(*handle, block), 4u);
  EXPECT_EQ(*dos().read(*handle, block), 2u);
  EXPECT_EQ(std::string(block, block + 2), "89");
  EXPECT_EQ(*dos().read(*handle, block), 0u);
  EXPECT_TRUE(dos().close(*handle));
}

TEST_F(FilesTest, ReadsLines) {
  // A last line without an ending still counts, while an ending at the very end adds no empty
  // line. In the split case the CR is byte 512 and the LF byte 513, so they part at a 512-byte
  // boundary.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "A\r\nB\r\n\r\nC", {"A", "B", "", "C"}},
      {"ends with crlf", "A\r\n", {"A"}},
      {"bare lf", "A\nB\n", {"A", "B"}},
      {"lone cr stays", "A\rB\r\n", {"A\rB"}},
      // The CR and the LF fall into different reads.
      {"split crlf", std::string(511, 'x') + "\r\nY", {std::string(511, 'x'), "Y"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put_file(rig.path("HELP.DAT"), c.text);
    auto handle = dos().open_read("HELP.DAT");
    ASSERT_TRUE(handle);
    for (const std::string& expected : c.lines) {
      auto line = dos().read_line(*handle);
      ASSERT_TRUE(line);
      EXPECT_EQ(*line, expected);
    }
    // Once the lines are used up the next call must fail; for the empty file that is the very
    // first call.
    auto end = dos().read_line(*handle);
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error(), Error::end_of_file);
    dos().close_after_reading(*handle);
  }
}

TEST_P(FileWritesTest, CreatedFileAppearsWhenClosed) {
  auto handle = dos().create_new("NEW.MAC");
  ASSERT_TRUE(handle);
  ASSERT_TRUE(dos().write(*handle, bytes_of("abc")));
  ASSERT_TRUE(dos().write(*handle, bytes_of("def")));
  EXPECT_EQ(*dos().length(*handle), 6u);
  // The file is complete in length but has no DOS name until the close.
  EXPECT_EQ(dos().open_read("NEW.MAC").error(), Error::file_not_found);
  ASSERT_TRUE(dos().close(*handle));
  EXPECT_EQ(host_names(rig.dir.path()), std::vector<std::string>{"NEW.MAC"});
  EXPECT_EQ(host_text(rig.path("NEW.MAC")), "abcdef");
}

TEST_P(FileWritesTest, CreateNeverTouchesAnExistingFile) {
  put_file(rig.path("OLD.MAC"), "old");
  put_file(rig.path("lower.mac"), "lower");
  fs::create_directory(rig.path("DIR.MAC"));
  // The link leads nowhere, so a check that follows links would take the name for free.
  fs::create_symlink("nowhere", rig.path("DANGLE.MAC"));
  const std::pair<const char*, Error> cases[] = {
      {"OLD.MAC", Error::file_exists},    {"old.mac", Error::file_exists},
      {"LOWER.MAC", Error::file_exists},  {"DIR.MAC", Error::access_denied},
      {"DANGLE.MAC", Error::file_exists}, {"NODIR\\X.MAC", Error::path_not_found},
      {"BAD+.MAC", Error::invalid_name},
  };
  for (const auto& [name, error] : cases) {
    SCOPED_TRACE(name);
    auto handle = dos().create_new(name);
    ASSERT_FALSE(handle);
    EXPECT_EQ(handle.error(), error);
  }
  EXPECT_EQ(host_text(rig.path("OLD.MAC")), "old");
  EXPECT_EQ(host_text(rig.path("lower.mac")), "lower");
  // Capitals sort before small letters. The exact list also shows that the refused creations left
  // no temporary file.
  EXPECT_EQ(host_names(rig.dir.path()),
            (std::vector<std::string>{"DANGLE.MAC", "DIR.MAC", "OLD.MAC", "lower.mac"}));
}

TEST_P(FileWritesTest, FileAppearingWhileWritingIsKept) {
  // The second rival is another name to the host but the same one to DOS, so it must block the
  // close as well.
  for (const char* rival : {"RIVAL.MAC", "rival.mac"}) {
    SCOPED_TRACE(rival);
    auto handle = dos().create_new("RIVAL.MAC");
    ASSERT_TRUE(handle);
    ASSERT_TRUE(dos().write(*handle, bytes_of("mine")));
    // The name was free when create_new looked, so only a second check at the close can find the
    // rival.
    put_file(rig.path(rival), "theirs");
    auto closed = dos().close(*handle);
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), Error::file_exists);
    EXPECT_EQ(host_names(rig.dir.path()), std::vector<std::string>{rival});
    EXPECT_EQ(host_text(rig.path(rival)), "theirs");
    // Left in place, it would make the next round fail at create_new already.
    fs::remove(rig.path(rival));
  }
}

TEST_P(FileWritesTest, UnclosedFilesLeaveNothingBehind) {
  ASSERT_TRUE(dos().create_new("HALF.MAC"));
  // Destroying the Dos with the handle still open has to discard the unfinished file.
  rig.dos.reset();
  EXPECT_TRUE(host_names(rig.dir.path()).empty());
}

TEST_P(FileWritesTest, ProgramEndingWhileWritingLeavesNothingBehind) {
  // The block runs in a child process. std::exit does not destroy the fixture, so the Dos
  // destructor cannot be what cleans up here. Exit code 0 shows only that the file was created;
  // the parent then looks at the folder.
  EXPECT_EXIT(
      {
        auto handle = dos().create_new("HALF.MAC");
        if (handle) (void)dos().write(*handle, bytes_of("part"));  // ends before the close
        std::exit(handle ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(host_names(rig.dir.path()).empty());
}

TEST_F(FilesTest, RemoveTakesFilesOnly) {
  // Lower case on the host, removed by its DOS name in capitals.
  put_file(rig.path("gone.mac"), "");
  fs::create_directory(rig.path("SUB"));
  EXPECT_TRUE(dos().remove("GONE.MAC"));
  EXPECT_FALSE(fs::exists(rig.path("gone.mac")));
  EXPECT_EQ(dos().remove("GONE.MAC").error(), Error::file_not_found);
  EXPECT_EQ(dos().remove("SUB").error(), Error::access_denied);
  EXPECT_TRUE(fs::is_directory(rig.path("SUB")));
}

TEST_F(FilesTest, HandlesAreCheckedAndReused) {
  put_file(rig.path("A"), "a");
  auto first = dos().open_read("A");
  auto second = dos().open_read("A");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*second, 6);
  // Handles from open_read refuse writing.
  EXPECT_EQ(dos().write(*first, bytes_of("x")).error(), Error::access_denied);
  ASSERT_TRUE(dos().close(*first));
  EXPECT_EQ(dos().close(*first).error(), Error::invalid_handle);
  uint8_t byte;
  EXPECT_EQ(dos().read(*first, {&byte, 1}).error(), Error::invalid_handle);
  EXPECT_EQ(dos().length(99).error(), Error::invalid_handle);
  EXPECT_EQ(dos().read_line(99).error(), Error::invalid_handle);
  // 5 was closed and 6 is still open, so the new handle fills the gap instead of becoming 7.
  EXPECT_EQ(*dos().open_read("A"), 5);  // the lowest free handle
}

}  // namespace
}  // namespace dos::testing
