// Short names for host names that are not valid 8.3 names, and for names
// that clash when case is ignored.
#include "engine/dos/short_names.h"

#include <gtest/gtest.h>

#include <map>

#include "dos_rig.h"

namespace dos::testing {
namespace {

// An empty second column stands for no exact name, as value_or below turns a missing result into
// an empty string. Lower case is raised and still counts as exact; a part too long for 8.3, a
// blank, a plus, a final or second dot and a byte beyond ASCII do not.
TEST(ShortNames, ExactNamesShowAsThemselves) {
  const std::pair<const char*, const char*> cases[] = {
      {"PIC.MAC", "PIC.MAC"},
      {"readme.txt", "README.TXT"},
      {"ReadMe", "README"},
      {"a~b.c", "A~B.C"},
      {"12345678.123", "12345678.123"},
      {"toolongname.txt", ""},
      {"name.", ""},
      {"a b.txt", ""},
      {"page.html", ""},
      {"caf\xc3\xa9.mac", ""},
      {"a+b", ""},
      {"a.b.c", ""},
  };
  for (const auto& [host, dos_name] : cases) {
    SCOPED_TRACE(host);
    auto exact = exact_short_name(host);
    EXPECT_EQ(exact.value_or(""), dos_name);
  }
}

TEST(ShortNames, MadeUpNamesKeepTheFirstCharacters) {
  // The tilde and number count towards the 8 characters, so ~12 leaves room for five: VERYL~12.
  // The last dot starts the extension, which is cut to 3, blanks drop out, and a plus or an
  // accented letter becomes one underscore.
  const struct {
    const char* host;
    int n;
    const char* made;
  } cases[] = {
      {"Long File Name.mac", 1, "LONGFI~1.MAC"},
      {"page.html", 1, "PAGE~1.HTM"},
      {"archive.tar.gz", 1, "ARCHIV~1.GZ"},
      {"caf\xc3\xa9.mac", 1, "CAF_~1.MAC"},
      {"a+b=c", 2, "A_B_C~2"},
      {"name.", 1, "NAME~1"},
      {"verylongname.txt", 12, "VERYL~12.TXT"},
      {"...", 3, "_~3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(generated_short_name(c.host, c.n), c.made);
  }
}

std::map<std::string, std::string> names_of(ShortNameCache& cache, const fs::path& dir) {
  std::map<std::string, std::string> out;
  const auto entries = cache.entries(dir.string());
  for (const DirEntry& e : *entries) out[e.host_name] = e.dos_name;
  return out;
}

// PIC.MAC and pic.mac must be two files, so the host file system has to tell case apart.
TEST(ShortNames, CollisionsGetNumbersAndNamesStayForTheRun) {
  test_support::TempDir dir;
  for (const char* name :
       {"Long File Name.mac", "Long File Navy.mac", "PIC.MAC", "pic.mac", "longfi~1.mac"})
    put_file(dir.path() / name, name);
  // The same cache is asked each time, so later answers can be checked against the names it gave
  // earlier.
  ShortNameCache cache;
  // Exact names first, so a made-up name never takes a real file's name.
  const std::map<std::string, std::string> first = {
      {"Long File Name.mac", "LONGFI~2.MAC"},
      {"Long File Navy.mac", "LONGFI~3.MAC"},
      {"PIC.MAC", "PIC.MAC"},
      {"pic.mac", "PIC~1.MAC"},
      {"longfi~1.mac", "LONGFI~1.MAC"},
  };
  EXPECT_EQ(names_of(cache, dir.path()), first);

  // A new file that sorts first does not move the names already given.
  put_file(dir.path() / "Long File Aaa.mac", "");
  // Numbers 1 to 3 are taken, so the newcomer gets 4 although it sorts ahead of Name and Navy.
  auto second = names_of(cache, dir.path());
  EXPECT_EQ(second["Long File Aaa.mac"], "LONGFI~4.MAC");
  second.erase("Long File Aaa.mac");
  EXPECT_EQ(second, first);

  // Neither does a removal.
  fs::remove(dir.path() / "Long File Name.mac");
  // LONGFI~2 has lost its file, yet Navy keeps 3 and does not move down.
  EXPECT_EQ(names_of(cache, dir.path())["Long File Navy.mac"], "LONGFI~3.MAC");
}

TEST(ShortNames, LongNamesAreReachableAndListed) {
  DosRig rig;
  fs::create_directory(rig.path("My Pictures"));
  put_file(rig.path("My Pictures/Summer Holiday.mac"), "summer");
  // MYPICT~1 is My Pictures with the blank dropped, cut to six characters and numbered.
  ASSERT_TRUE(rig.dos->change_directory("MYPICT~1"));
  EXPECT_EQ(*rig.dos->current_directory(2), "MYPICT~1");
  EXPECT_EQ(*dos_text(*rig.dos, "SUMMER~1.MAC"), "summer");
  EXPECT_EQ(*dos_text(*rig.dos, "\\MYPICT~1\\SUMMER~1.MAC"), "summer");
}

TEST(ShortNames, HiddenHostFilesStayHidden) {
  DosRig rig;
  put_file(rig.path(".hidden"), "h");
  put_file(rig.path("SHOWN"), "s");
  const auto entries = ShortNameCache().entries(rig.dir.str());
  // ASSERT guards the index below, which would read past the end of an empty list.
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].dos_name, "SHOWN");
}

}  // namespace
}  // namespace dos::testing
