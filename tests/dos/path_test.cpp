// How DOS paths reach host files: drives, backslashes, relative paths, "."
// and "..", case, long host names, bad names.
#include <gtest/gtest.h>

#include <optional>

#include "dos_rig.h"

namespace dos::testing {
namespace {

// The rows of a table test share one tree, so a row must only read it. Host names are in upper,
// lower and mixed case, and one is too long for 8.3, to exercise the name lookup.
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(rig.path("SUB/INNER"));
    fs::create_directories(rig.path("lower"));
    // Each file holds a text of its own, so the text read back tells which file a path reached.
    put_file(rig.path("PIC.MAC"), "pic");
    put_file(rig.path("readme.txt"), "readme");
    put_file(rig.path("Long File Name.mac"), "long");
    put_file(rig.path("SUB/a.mac"), "a");
    put_file(rig.path("SUB/INNER/DEEP.TXT"), "deep");
    put_file(rig.path("lower/x.mac"), "x");
    // A link's target is read relative to the folder holding the link, so the bare names SUB and
    // PIC.MAC point inside the tree.
    fs::create_directory_symlink("SUB", rig.path("linkdir"));
    fs::create_symlink("PIC.MAC", rig.path("alias.mac"));
  }
  // Reads rig.dos at each call, because the table tests replace that object for each row and a
  // kept reference would dangle.
  Dos& dos() { return *rig.dos; }
  DosRig rig;
};

struct OpenCase {
  const char* cwd;  // changed to first ("" for the root)
  const char* path;
  const char* text;  // content read, or nullptr when the open fails
  Error error = Error::file_not_found;
};

TEST_F(PathTest, OpenResolvesDosPaths) {
  // A missing last part gives file_not_found; a missing folder on the way, or a file used as one,
  // gives path_not_found. Climbing above the root fails even when the path comes down again: from
  // SUB, ..\..\SUB\A.MAC goes up two levels from a depth of one. SUB itself exists but is a
  // folder, hence access_denied.
  const OpenCase cases[] = {
      {"", "PIC.MAC", "pic"},
      {"", "pic.mac", "pic"},
      {"", "\\PIC.MAC", "pic"},
      {"", "C:PIC.MAC", "pic"},
      {"", "c:\\pic.mac", "pic"},
      {"", ".\\PIC.MAC", "pic"},
      {"", "SUB\\A.MAC", "a"},
      {"", "SUB/A.MAC", "a"},
      {"", "SUB\\..\\PIC.MAC", "pic"},
      {"", "SUB\\INNER\\..\\..\\PIC.MAC", "pic"},
      {"", "SUB\\INNER\\DEEP.TXT", "deep"},
      {"", "README.TXT", "readme"},
      {"", "LONGFI~1.MAC", "long"},
      {"", "LOWER\\X.MAC", "x"},
      {"", "LINKDIR\\A.MAC", "a"},
      {"", "ALIAS.MAC", "pic"},
      // DOS cuts a long name part to 8 characters and an extension to 3.
      {"", "PIC.MACINTOSH", "pic"},
      {"", "READMEFILE.TXT", nullptr, Error::file_not_found},
      {"SUB", "A.MAC", "a"},
      {"SUB", "C:A.MAC", "a"},
      {"SUB", "..\\PIC.MAC", "pic"},
      {"SUB", "\\PIC.MAC", "pic"},
      {"SUB", "INNER\\DEEP.TXT", "deep"},
      {"SUB\\INNER", "..\\..\\PIC.MAC", "pic"},
      {"", "..\\PIC.MAC", nullptr, Error::path_not_found},
      {"", "SUB\\..\\..\\PIC.MAC", nullptr, Error::path_not_found},
      {"SUB", "..\\..\\SUB\\A.MAC", nullptr, Error::path_not_found},
      {"", "NOPE.MAC", nullptr, Error::file_not_found},
      {"", "PIC", nullptr, Error::file_not_found},
      {"", "NODIR\\PIC.MAC", nullptr, Error::path_not_found},
      {"", "PIC.MAC\\X.MAC", nullptr, Error::path_not_found},
      {"", "SUB\\\\A.MAC", nullptr, Error::path_not_found},
      {"", "SUB\\", nullptr, Error::file_not_found},
      {"", "SUB", nullptr, Error::access_denied},
      {"", "D:PIC.MAC", nullptr, Error::invalid_drive},
      {"", "1:PIC.MAC", nullptr, Error::invalid_drive},
      {"", "LONG FILE NAME.MAC", nullptr, Error::invalid_name},
      {"", "PIC+.MAC", nullptr, Error::invalid_name},
      {"", "A.B.C", nullptr, Error::invalid_name},
      {"", ".MAC", nullptr, Error::invalid_name},
      {"", "*.MAC", nullptr, Error::invalid_name},
      {"", "P?C.MAC", nullptr, Error::invalid_name},
      {"", "", nullptr, Error::file_not_found},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(std::string("cwd=") + c.cwd + " path=" + c.path);
    // A new Dos starts in the root of C:, so the directory set by one row can't leak into the
    // next.
    rig.dos = std::make_unique<Dos>(std::vector<dos::Mount>{{'C', rig.dir.str()}});
    // An empty cwd must be skipped, since change_directory fails on an empty path.
    if (*c.cwd) {
      ASSERT_TRUE(dos().change_directory(c.cwd));
    }
    auto text = dos_text(dos(), c.path);
    if (c.text) {
      ASSERT_TRUE(text) << to_string(text.error());
      EXPECT_EQ(*text, c.text);
    } else {
      ASSERT_FALSE(text);
      EXPECT_EQ(text.error(), c.error);
    }
  }
}

// In the after field an empty string means success ending in the root; only nullptr means failure.
struct ChdirCase {
  const char* before;
  const char* path;
  const char* after;  // current directory afterwards, nullptr when it fails
  Error error = Error::path_not_found;
};

TEST_F(PathTest, ChangeDirectoryFollowsDosRules) {
  const ChdirCase cases[] = {
      {"", "SUB", "SUB"},
      {"", "\\SUB\\INNER", "SUB\\INNER"},
      {"", "sub\\inner", "SUB\\INNER"},
      {"", "SUB\\", "SUB"},
      {"", "C:SUB", "SUB"},
      {"", "C:\\SUB", "SUB"},
      {"", "LOWER", "LOWER"},
      {"", "LINKDIR", "LINKDIR"},
      {"", ".", ""},
      {"SUB\\INNER", "\\", ""},
      {"SUB\\INNER", "..", "SUB"},
      {"SUB\\INNER", "..\\..", ""},
      {"SUB", "INNER", "SUB\\INNER"},
      {"SUB", ".\\INNER\\.", "SUB\\INNER"},
      {"", "..", nullptr},
      {"SUB", "..\\..", nullptr},
      {"", "NOPE", nullptr},
      {"", "PIC.MAC", nullptr},
      {"", "SUB\\A.MAC", nullptr},
      {"", "", nullptr},
      {"", "C:", nullptr},
      {"", "D:\\", nullptr, Error::invalid_drive},
      {"", "S*B", nullptr, Error::invalid_name},
  };
  for (const ChdirCase& c : cases) {
    SCOPED_TRACE(std::string("before=") + c.before + " path=" + c.path);
    rig.dos = std::make_unique<Dos>(std::vector<dos::Mount>{{'C', rig.dir.str()}});
    if (*c.before) {
      ASSERT_TRUE(dos().change_directory(c.before));
    }
    auto changed = dos().change_directory(c.path);
    if (c.after) {
      ASSERT_TRUE(changed) << to_string(changed.error());
      // Drives count from A: as 0, so 2 is C:.
      EXPECT_EQ(*dos().current_directory(2), c.after);
    } else {
      ASSERT_FALSE(changed);
      EXPECT_EQ(changed.error(), c.error);
      EXPECT_EQ(*dos().current_directory(2), c.before);  // unchanged
    }
  }
}

TEST_F(PathTest, CurrentDirectoryFitsDosBuffer) {
  // Seven levels of 8-character names make 62 characters; an eighth would
  // pass the 63 that fit with the ending zero byte.
  fs::path deep = rig.dir.path();
  std::string dos_path;
  for (int level = 0; level < 8; ++level) {
    deep /= "DIRNAME" + std::to_string(level);
    if (!dos_path.empty()) dos_path += "\\";
    dos_path += "DIRNAME" + std::to_string(level);
  }
  fs::create_directories(deep);
  // Drops the last \DIRNAME7, which takes 71 characters down to 7 * 8 + 6 = 62.
  const std::string seven = dos_path.substr(0, dos_path.rfind('\\'));
  ASSERT_TRUE(dos().change_directory(seven));
  EXPECT_EQ(dos().current_directory(2)->size(), 62u);
  // The folder exists on the host, so it is the length that refuses it: 62 + 1 + 8 = 71
  // characters.
  EXPECT_FALSE(dos().change_directory("DIRNAME7"));
  EXPECT_EQ(*dos().current_directory(2), seven);
  // The file below is still reachable by a longer path.
  put_file(deep / "F.TXT", "f");
  // The limit binds the current directory, not a path being opened: counted from the root, this
  // one has 77 characters.
  EXPECT_EQ(*dos_text(dos(), "DIRNAME7\\F.TXT"), "f");
}

TEST_F(PathTest, CurrentDirectoryThatVanishesFailsLikeAMissingOne) {
  ASSERT_TRUE(dos().change_directory("SUB\\INNER"));
  fs::remove_all(rig.path("SUB/INNER"));
  // The name is relative, so the lost folder is the part that fails, not the file. The rooted path
  // in the next check doesn't pass through it and still opens.
  EXPECT_EQ(dos_text(dos(), "DEEP.TXT").error(), Error::path_not_found);
  EXPECT_EQ(*dos_text(dos(), "\\PIC.MAC"), "pic");
}

}  // namespace
}  // namespace dos::testing
