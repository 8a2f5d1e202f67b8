// The drive table: mounts, the current drive, a current directory per
// drive, and the two drive services of the file-selection screens on it.
#include <gtest/gtest.h>

#include "dos_rig.h"
#include "engine/dos/drive_services.h"

namespace dos::testing {
namespace {

// Exercises the drive table from its defaults up to the checks on mounts. Drives are numbered from
// A as 0, so these constants stand for C, D and F. The tests mount temporary folders, or rely on
// the process's current folder for C:, then look at the table through paths, current directories
// and the free functions select_drive and get_current_directory. A path without a drive goes to
// the current drive, and one without a leading backslash starts at that drive's own current
// directory.
constexpr int k_c = 2, k_d = 3, k_f = 5;

TEST(Drives, WithoutMountsDriveCIsTheCurrentFolder) {
  // The default C: is the real working folder of the test process, so the probe has to be put
  // there and removed again at the end.
  const fs::path probe = fs::current_path() / "DOSPROBE.TMP";
  put_file(probe, "here");
  // Mounts with no usable letter count as none.
  for (const auto& mounts : {std::vector<dos::Mount>{}, {{'1', "/"}}}) {
    Dos dos(mounts);
    EXPECT_EQ(dos.current_drive(), k_c);
    EXPECT_TRUE(dos.drive_exists(k_c));
    EXPECT_FALSE(dos.drive_exists(k_d));
    EXPECT_EQ(*dos.current_directory(k_c), "");
    EXPECT_EQ(dos.current_directory(k_d).error(), Error::invalid_drive);
    EXPECT_EQ(*dos_text(dos, "C:\\DOSPROBE.TMP"), "here");
  }
  fs::remove(probe);
}

// Mounting other drives adds them: C: stays the host's current folder and
// the current drive unless a mount names C: itself.
TEST(Drives, MountingOtherDrivesKeepsCAsTheCurrentFolder) {
  const fs::path probe = fs::current_path() / "DOSPROBE.TMP";
  put_file(probe, "here");
  test_support::TempDir d, f;
  put_file(d.path() / "IN.TXT", "in d");
  Dos dos({{'F', f.str()}, {'D', d.str()}});
  EXPECT_EQ(dos.current_drive(), k_c);
  EXPECT_TRUE(dos.drive_exists(k_d));
  EXPECT_TRUE(dos.drive_exists(k_f));
  EXPECT_EQ(*dos_text(dos, "C:\\DOSPROBE.TMP"), "here");
  EXPECT_EQ(*dos_text(dos, "D:\\IN.TXT"), "in d");
  fs::remove(probe);

  test_support::TempDir c;
  put_file(c.path() / "IN.TXT", "in c");
  // C: is named second here and is still the current drive, so the order of the mounts does not
  // decide it.
  Dos mounted_c({{'D', d.str()}, {'C', c.str()}});
  EXPECT_EQ(mounted_c.current_drive(), k_c);
  EXPECT_EQ(*dos_text(mounted_c, "C:\\IN.TXT"), "in c");
}

// A read-only drive (the programs' own files) is read and listed, but
// nothing is made, replaced or removed on it.
TEST(Drives, AReadOnlyDriveRefusesChanges) {
  test_support::TempDir own;
  fs::create_directory(own.path() / "SUB");
  put_file(own.path() / "HELP.DAT", "help");
  // The third field of the mount makes it read-only.
  Dos dos({{'Z', own.str(), true}});
  EXPECT_EQ(*dos_text(dos, "Z:\\HELP.DAT"), "help");
  EXPECT_TRUE(dos.change_directory("Z:\\SUB"));
  // The last spelling has no backslash after the colon, so it means Z:\SUB\NEW.MAC after the
  // change of directory above.
  for (const char* path : {"Z:\\NEW.MAC", "Z:\\SUB\\NEW.MAC", "Z:NEW.MAC"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(dos.create_new(path).error(), Error::access_denied);
  }
  // A name that is taken is reported as such even on a read-only drive; access_denied is for names
  // that are free.
  EXPECT_EQ(dos.create_new("Z:\\HELP.DAT").error(), Error::file_exists);
  EXPECT_EQ(dos.remove("Z:\\HELP.DAT").error(), Error::access_denied);
  EXPECT_TRUE(fs::exists(own.path() / "HELP.DAT"));
  // The two entries are SUB and HELP.DAT, so no refused creation left a file in the root.
  EXPECT_EQ(std::distance(fs::directory_iterator(own.path()), fs::directory_iterator()), 2);
}

TEST(Drives, EachDriveKeepsItsCurrentDirectory) {
  test_support::TempDir c, d;
  fs::create_directory(c.path() / "CSUB");
  fs::create_directory(d.path() / "DSUB");
  put_file(d.path() / "DSUB" / "IN.TXT", "in d");
  Dos dos({{'C', c.str()}, {'D', d.str()}});
  ASSERT_TRUE(dos.change_directory("CSUB"));
  ASSERT_TRUE(dos.change_directory("D:\\DSUB"));
  EXPECT_EQ(dos.current_drive(), k_c);  // naming a drive does not select it
  EXPECT_EQ(*dos.current_directory(k_c), "CSUB");
  EXPECT_EQ(*dos.current_directory(k_d), "DSUB");
  // No backslash after the colon: the name is looked up in DSUB although C is the current drive.
  EXPECT_EQ(*dos_text(dos, "D:IN.TXT"), "in d");
  dos.select_drive(k_d);
  EXPECT_EQ(*dos_text(dos, "IN.TXT"), "in d");
  // With D now current, C: still has CSUB as its directory, and that folder is empty.
  EXPECT_EQ(dos.open_read("C:IN.TXT").error(), Error::file_not_found);
}

TEST(Drives, SelectingAMissingDriveChangesNothing) {
  DosRig rig;
  // 0 and 25 are A and Z, valid numbers without a mount; -1, 26 and 255 lie outside the alphabet.
  for (int drive : {-1, 0, k_d, 25, 26, 255}) {
    SCOPED_TRACE(drive);
    rig.dos->select_drive(drive);
    EXPECT_EQ(rig.dos->current_drive(), k_c);
  }
  // The file-selection screens' service hands back the drive then current.
  for (uint16_t letter : {'D', 'Z', 'c', '@'}) {
    SCOPED_TRACE(letter);
    uint16_t cell = letter;
    // The free function, not the member used above: it takes a letter in a cell instead of a
    // number. Even c fails while C is current, and the cell then gets the capital.
    dos::select_drive(*rig.dos, cell);
    EXPECT_EQ(cell, 'C');
    EXPECT_EQ(rig.dos->current_drive(), k_c);
  }
}

TEST(Drives, CurrentDirectoryServiceWritesDriveAndPath) {
  DosRig rig;
  // Made in lower case on the host, yet reported in capitals as a DOS path.
  fs::create_directories(rig.path("sub/inner"));
  std::vector<uint8_t> buffer(128, ' ');
  dos::get_current_directory(*rig.dos, buffer);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), std::string("C:\\\0", 4));
  ASSERT_TRUE(rig.dos->change_directory("SUB\\INNER"));
  dos::get_current_directory(*rig.dos, buffer);
  // C:\SUB\INNER is 12 characters and the NUL makes 13. The buffer still holds the first result,
  // so the NUL is what ends the path.
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 13), std::string("C:\\SUB\\INNER\0", 13));
}

TEST(Drives, MountsAreCheckedBeforeUse) {
  test_support::TempDir dir;
  put_file(dir.path() / "file", "");
  const std::string folder = dir.str();
  // A message repeats the mount as an option, then gives the reason. An empty path therefore
  // yields two colons in a row, as in --mount=C::.
  const struct {
    std::vector<dos::Mount> mounts;
    std::string message;  // "" when the mounts are good
  } cases[] = {
      {{}, ""},
      {{{'C', folder}, {'D', folder}}, ""},
      {{{'C', folder + "/missing"}}, "--mount=C:" + folder + "/missing: no such folder"},
      {{{'C', folder + "/file"}}, "--mount=C:" + folder + "/file: not a folder"},
      {{{'C', ""}}, "--mount=C:: no such folder"},
      {{{'1', folder}}, "--mount=1:" + folder + ": the drive letter must be A to Z"},
      {{{'c', folder}}, "--mount=c:" + folder + ": the drive letter must be A to Z"},
      {{{'D', folder}, {'D', folder}}, "--mount=D:" + folder + ": drive D: is mounted twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Stricter than the Dos constructor, which accepts a mount with the letter 1 and ignores it;
    // here such a mount is an error.
    auto checked = validate_mounts(c.mounts);
    if (c.message.empty()) {
      EXPECT_TRUE(checked);
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), c.message);
    }
  }
}

}  // namespace
}  // namespace dos::testing
