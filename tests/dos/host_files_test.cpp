// The host-file service of the batch modes, with temporary files that have
// no name until complete (O_TMPFILE) and with named ones (the way of file
// systems without).
#include "engine/host/host_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "dos_rig.h"

namespace dos::testing {
namespace {

// Makes a copy as a vector, so the result can be compared directly with what to_vector gives.
std::vector<uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

enum class Temporaries { unnamed, named };

class HostFilesTest : public ::testing::Test {
 protected:
  // Gives the full path as a string, which the tests also use to build the expected messages.
  std::string at(const char* name) const { return (dir.path() / name).string(); }
  test_support::TempDir dir;
};

class HostWritesTest : public HostFilesTest, public ::testing::WithParamInterface<Temporaries> {
 protected:
  void SetUp() override {
    if (GetParam() == Temporaries::named) ::setenv("LUXO_NAMED_TEMPORARIES", "1", 1);
  }
  void TearDown() override { ::unsetenv("LUXO_NAMED_TEMPORARIES"); }
};

INSTANTIATE_TEST_SUITE_P(Temporaries, HostWritesTest,
                         ::testing::Values(Temporaries::unnamed, Temporaries::named),
                         [](const auto& info) {
                           return info.param == Temporaries::named ? "named" : "unnamed";
                         });

TEST_P(HostWritesTest, WritesANewFileWhole) {
  ASSERT_TRUE(host::write_file(at("out.mac"), bytes_of("picture"), host::Overwrite::refuse));
  EXPECT_EQ(host_text(at("out.mac")), "picture");
  EXPECT_EQ(host_names(dir.path()), std::vector<std::string>{"out.mac"});
}

TEST_P(HostWritesTest, RefusingNeverReplacesAndLeavesNothing) {
  put_file(at("out.mac"), "old");
  fs::create_symlink("nowhere", at("dangle.mac"));
  for (const char* name : {"out.mac", "dangle.mac"}) {
    SCOPED_TRACE(name);
    auto written = host::write_file(at(name), bytes_of("new"), host::Overwrite::refuse);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), at(name) + ": exists");
  }
  EXPECT_EQ(host_text(at("out.mac")), "old");
  EXPECT_EQ(host_names(dir.path()), (std::vector<std::string>{"dangle.mac", "out.mac"}));
}

TEST_P(HostWritesTest, AllowingReplaces) {
  put_file(at("out.mac"), "old");
  ASSERT_TRUE(host::write_file(at("out.mac"), bytes_of("new"), host::Overwrite::allow));
  EXPECT_EQ(host_text(at("out.mac")), "new");
  EXPECT_EQ(host_names(dir.path()), std::vector<std::string>{"out.mac"});
}

// A batch of replacements puts nothing in place before its commit (the
// new files wait under hidden names), then all at once; a name that is
// free is written at once.
TEST_P(HostWritesTest, ABatchReplacesAtItsCommit) {
  put_file(at("a.mac"), "old a");
  put_file(at("b.mac"), "old b");
  host::Replacements batch;
  for (const char* name : {"a.mac", "b.mac", "c.mac"}) {
    ASSERT_TRUE(host::write_file(at(name), bytes_of(std::string("new ") + name[0]),
                                 host::Overwrite::allow, &batch));
  }
  EXPECT_EQ(host_text(at("a.mac")), "old a");
  EXPECT_EQ(host_text(at("b.mac")), "old b");
  EXPECT_EQ(host_text(at("c.mac")), "new c");
  const auto staged = host_names(dir.path());
  ASSERT_EQ(staged.size(), 5u);
  EXPECT_EQ(staged[0].rfind(".part-", 0), 0u);
  EXPECT_TRUE(batch.commit().empty());
  EXPECT_EQ(host_text(at("a.mac")), "new a");
  EXPECT_EQ(host_text(at("b.mac")), "new b");
  EXPECT_EQ(host_names(dir.path()), (std::vector<std::string>{"a.mac", "b.mac", "c.mac"}));
  // A second commit has nothing left to do.
  EXPECT_TRUE(batch.commit().empty());
}

TEST_P(HostWritesTest, ABatchNotCommittedKeepsTheOldFiles) {
  put_file(at("a.mac"), "old");
  {
    host::Replacements batch;
    ASSERT_TRUE(host::write_file(at("a.mac"), bytes_of("new"), host::Overwrite::allow, &batch));
  }
  EXPECT_EQ(host_text(at("a.mac")), "old");
  EXPECT_EQ(host_names(dir.path()), std::vector<std::string>{"a.mac"});
}

// A file that cannot be put in place (a folder took its name meanwhile) is
// reported by its path and removed; the others are put in place.
TEST_P(HostWritesTest, ABatchReportsTheFilesItCouldNotPutInPlace) {
  put_file(at("a.mac"), "old");
  put_file(at("b.mac"), "old");
  host::Replacements batch;
  ASSERT_TRUE(host::write_file(at("a.mac"), bytes_of("new"), host::Overwrite::allow, &batch));
  ASSERT_TRUE(host::write_file(at("b.mac"), bytes_of("new"), host::Overwrite::allow, &batch));
  fs::remove(at("a.mac"));
  fs::create_directories(at("a.mac/sub"));
  const auto failures = batch.commit();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, at("a.mac"));
  EXPECT_EQ(failures[0].message.rfind(at("a.mac") + ": ", 0), 0u) << failures[0].message;
  EXPECT_EQ(host_text(at("b.mac")), "new");
  EXPECT_EQ(host_names(dir.path()), (std::vector<std::string>{"a.mac", "b.mac"}));
  EXPECT_EQ(host_names(at("a.mac")), std::vector<std::string>{"sub"});
}

TEST_P(HostWritesTest, FailuresNameThePathAndLeaveNothing) {
  fs::create_directory(at("folder"));
  for (const auto overwrite : {host::Overwrite::refuse, host::Overwrite::allow}) {
    auto missing = host::write_file(at("nodir/out.mac"), bytes_of("x"), overwrite);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), at("nodir/out.mac") + ": no such file or directory");
    auto folder = host::write_file(at("folder"), bytes_of("x"), host::Overwrite::allow);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), at("folder") + ": is a folder");
  }
  EXPECT_EQ(host_names(dir.path()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(at("folder")));
}

TEST_F(HostFilesTest, ReadsUpToTheLimitAndTellsTheLength) {
  put_file(at("in.txt"), "0123456789");
  auto whole = host::read_file(at("in.txt"), 100);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->bytes.to_vector(), bytes_of("0123456789"));
  EXPECT_EQ(whole->length, 10u);
  // The length is that of the whole file, not of the part kept: with 4 of 10 bytes read, a caller
  // can tell that the rest was cut off.
  auto part = host::read_file(at("in.txt"), 4);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->bytes.to_vector(), bytes_of("0123"));
  EXPECT_EQ(part->length, 10u);
  EXPECT_EQ(host::read_file(at("none"), 4).error(), at("none") + ": no such file or directory");
  fs::create_directory(at("sub"));
  EXPECT_EQ(host::read_file(at("sub"), 4).error(), at("sub") + ": is a folder");
}

// Large files are mapped rather than copied: their bytes and lengths are
// the same whatever the size and the limit, on both sides of the size where
// reading changes.
TEST_F(HostFilesTest, ReadsLargeFilesWhole) {
  std::string text(3u << 20, '\0');
  // The pattern repeats only after 8,192 bytes, so data shifted by less than that does not compare
  // equal.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>((i * 131) >> 5);
  put_file(at("big.txt"), text);
  // The limits run from one byte over the file's 3,145,728 down to 7, with a pair at 1,048,576 and
  // one less, and one of 2,097,155 that is no round number.
  const std::size_t mb = 1u << 20;
  for (const std::size_t limit :
       {text.size() + 1, text.size(), 2 * mb + 3, mb, mb - 1, std::size_t{7}}) {
    SCOPED_TRACE(limit);
    auto read = host::read_file(at("big.txt"), limit);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->length, text.size());
    // A limit of 3,145,729 keeps the file's 3,145,728 bytes; a limit of 7 keeps 7.
    const std::size_t kept = std::min(limit, text.size());
    ASSERT_EQ(read->bytes.size(), kept);
    EXPECT_TRUE(read->bytes.to_vector() == bytes_of(std::string_view(text).substr(0, kept)));
  }
  // A copy of the bytes keeps them after what was read is gone.
  host::Bytes copy;
  {
    auto held = host::read_file(at("big.txt"), text.size());
    ASSERT_TRUE(held);
    copy = held->bytes;
  }
  ASSERT_EQ(copy.size(), text.size());
  // The last byte is 251. Where char is signed it reads as -5, so the cast is needed for the two
  // sides to match.
  EXPECT_EQ(copy[text.size() - 1], static_cast<uint8_t>(text.back()));
}

TEST_F(HostFilesTest, ExistsSeesAnyEntry) {
  put_file(at("file"), "");
  fs::create_symlink("nowhere", at("dangle"));
  EXPECT_TRUE(host::exists(at("file")));
  // The name itself is looked at, not where it leads. This agrees with write_file, which refuses
  // to write over a dangling link.
  EXPECT_TRUE(host::exists(at("dangle")));
  EXPECT_FALSE(host::exists(at("none")));
}

}  // namespace
}  // namespace dos::testing
