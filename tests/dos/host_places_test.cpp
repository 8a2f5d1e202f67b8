// Host files named on a command line as places on the drives.
#include "engine/dos/host_places.h"

#include <gtest/gtest.h>

#include "dos_rig.h"

namespace dos::testing {
namespace {

TEST(HostPlaces, MountsCoverEveryFolderOnce) {
  test_support::TempDir c, other;
  fs::create_directory(c.path() / "sub");
  const std::vector<Mount> mounts = {{'C', c.str()}, {'D', c.str() + "/sub"}};
  const auto covered =
      mounts_covering(mounts, {c.str() + "/sub", c.str(), other.str(),
                               other.str() + "/../" + other.path().filename().string()});
  ASSERT_EQ(covered.size(), 3u);
  EXPECT_EQ(covered[2].letter, 'E');  // the next free letter
  EXPECT_EQ(covered[2].host_path, fs::canonical(other.path()).string());

  // Without mounts C: is the current folder, as the drive table has it.
  const auto plain = mounts_covering({}, {other.str()});
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].letter, 'C');
  EXPECT_EQ(plain[1].letter, 'D');
}

TEST(HostPlaces, DosPathsOfHostFiles) {
  test_support::TempDir c, d;
  fs::create_directories(c.path() / "Art Work" / "old");
  put_file(c.path() / "Art Work" / "old" / "Rose.mac", "x");
  put_file(c.path() / "top.mac", "x");
  put_file(c.path() / ".hidden", "x");
  put_file(d.path() / "in d.mac", "x");
  fs::create_symlink(c.path() / "top.mac", d.path() / "link.mac");
  Dos dos({{'C', c.str()}, {'D', d.str()}, {'E', c.str() + "/Art Work"}});
  struct Case {
    std::string host;
    std::optional<std::string> dos;
  } const cases[] = {
      {c.str() + "/top.mac", "C:\\TOP.MAC"},
      {c.str(), "C:\\"},
      {c.str() + "/Art Work/old/Rose.mac", "E:\\OLD\\ROSE.MAC"},  // the closest drive
      {d.str() + "/in d.mac", "D:\\IND~1.MAC"},
      {d.str() + "/link.mac", "C:\\TOP.MAC"},  // where the link leads
      {c.str() + "/.hidden", std::nullopt},
      {"/", std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.host);
    EXPECT_EQ(dos.dos_path_of(k.host), k.dos);
  }
}

}  // namespace
}  // namespace dos::testing
