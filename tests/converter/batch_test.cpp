/*
 * Checks how command-line options and file names become conversion jobs. parse_batch gives either
 * the jobs with their settings or an error text, and the texts are compared word for word, so
 * rewording a message means changing the table here. pair_job, header_name and output_in_dir are
 * also tested alone, on the rules for names. Only strings are handled: no test here creates the
 * files it names.
 */
#include "converter/batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace converter {
namespace {

using platform::ProgramOption;

// The third field says whether a value was given, so an option with an empty value can't be told
// from one without a value.
ProgramOption opt(const std::string& name, const std::string& value = "") {
  return {name, value, !value.empty()};
}

TEST(ParseBatch, Options) {
  // The defaults are the settings expected when no option changes them. Rows are filled by
  // position, so a row that expects force must also spell out sizing and contrast.
  struct Case {
    const char* name;
    std::vector<ProgramOption> options;
    std::vector<std::string> args;
    std::string error;  // empty: accepted
    Sizing sizing = Sizing::normal;
    int contrast = 1;
    bool force = false;
  };
  const ProgramOption convert = opt("convert");
  // A repeated option takes its last value, so contrast 2 and then 3 gives 3. Names match in any
  // case but must be whole: "SolaRized" is 4 and "crisp" is refused. Numbers must be a single
  // digit from 0 to 4, so "01" is refused too. The row without --convert is still refused for its
  // OUT, as parse_batch leaves a missing --convert to stray_batch_option.
  const Case cases[] = {
      {"defaults", {convert}, {"a.txt", "a.mac"}, ""},
      {"squeezed", {convert, opt("sizing", "squeezed")}, {"a", "b"}, "", Sizing::squeezed},
      {"normal", {convert, opt("sizing", "normal")}, {"a", "b"}, "", Sizing::normal},
      {"contrast 0", {convert, opt("contrast", "0")}, {"a", "b"}, "", Sizing::normal, 0},
      {"contrast 4 and force",
       {convert, opt("contrast", "4"), opt("force")},
       {"a", "b"},
       "",
       Sizing::normal,
       4,
       true},
      {"the last value counts",
       {convert, opt("contrast", "2"), opt("contrast", "3")},
       {"a", "b"},
       "",
       Sizing::normal,
       3},
      {"unknown sizing",
       {convert, opt("sizing", "wide")},
       {"a", "b"},
       "unknown sizing 'wide' (use normal or squeezed)"},
      {"contrast 5",
       {convert, opt("contrast", "5")},
       {"a", "b"},
       "bad --contrast=5 (use soft, normal, enhanced, crispy, solarized or 0 to 4)"},
      {"contrast -1",
       {convert, opt("contrast", "-1")},
       {"a", "b"},
       "bad --contrast=-1 (use soft, normal, enhanced, crispy, solarized or 0 to 4)"},
      {"contrast 01",
       {convert, opt("contrast", "01")},
       {"a", "b"},
       "bad --contrast=01 (use soft, normal, enhanced, crispy, solarized or 0 to 4)"},
      {"contrast by name", {convert, opt("contrast", "crispy")}, {"a", "b"}, "", Sizing::normal, 3},
      {"contrast name in any case",
       {convert, opt("contrast", "SolaRized")},
       {"a", "b"},
       "",
       Sizing::normal,
       4},
      {"soft is 0", {convert, opt("contrast", "SOFT")}, {"a", "b"}, "", Sizing::normal, 0},
      {"contrast name cut short",
       {convert, opt("contrast", "crisp")},
       {"a", "b"},
       "bad --contrast=crisp (use soft, normal, enhanced, crispy, solarized or 0 to 4)"},
      {"OUT of another kind",
       {convert, opt("force")},
       {"a.txt", "b.txt"},
       "b.txt: OUT must name a picture file (.MAC, .png or .pbm)"},
      {"no files", {convert}, {}, "--convert needs IN OUT pairs or --out-dir=DIR and INs"},
      {"IN without OUT", {convert}, {"a", "b", "c"}, "--convert needs IN OUT pairs: c has no OUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_batch(c.options, c.args);
    // A refused parse holds no settings, so the checks further down are skipped.
    if (!c.error.empty()) {
      ASSERT_FALSE(parsed.ok());
      EXPECT_EQ(parsed.error(), c.error);
      continue;
    }
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed->sizing, c.sizing);
    EXPECT_EQ(parsed->contrast, c.contrast);
    EXPECT_EQ(parsed->shared.force, c.force);
  }
}

// Without --out-dir the arguments are taken two by two, so four make two jobs. With it every
// argument is an IN, and two arguments make two jobs as well.
TEST(ParseBatch, JobsFromPairsAndFromAnOutputFolder) {
  auto pairs = parse_batch({opt("convert")}, {"a.txt", "a.mac", "b.txt", "b.mac"});
  ASSERT_TRUE(pairs.ok());
  ASSERT_EQ(pairs->jobs.size(), 2u);
  EXPECT_EQ(pairs->jobs[1].input, "b.txt");
  EXPECT_EQ(pairs->jobs[1].output, "b.mac");

  auto in_dir = parse_batch({opt("convert"), opt("out-dir", "pics")}, {"art/cat.txt", "dog"});
  ASSERT_TRUE(in_dir.ok());
  ASSERT_EQ(in_dir->jobs.size(), 2u);
  EXPECT_EQ(in_dir->jobs[0].output, "pics/cat.MAC");
  EXPECT_EQ(in_dir->jobs[1].output, "pics/dog.MAC");
}

// The extension picks the format in any case of letters and the name keeps its spelling; a name
// without one gets .MAC. A dot in a folder name or at the start of the file name does not begin an
// extension, so "pics.d/cat" and ".cat" both get .MAC. A bare dot at the end or an empty file name
// is refused.
TEST(ParseBatch, OutputNamesChooseTheFormat) {
  struct Case {
    std::string output;
    std::string path;  // empty: refused
    OutputFormat format = OutputFormat::mac;
  };
  const Case cases[] = {
      {"cat", "cat.MAC"},
      {"pics/cat", "pics/cat.MAC"},
      {"pics.d/cat", "pics.d/cat.MAC"},
      {".cat", ".cat.MAC"},
      {"cat.mac", "cat.mac"},
      {"CAT.MAC", "CAT.MAC"},
      {"cat.png", "cat.png", OutputFormat::png},
      {"cat.PBM", "cat.PBM", OutputFormat::pbm},
      {"cat.txt", ""},
      {"cat.pic", ""},
      {"cat.mac.txt", ""},
      {"cat.", ""},
      {"pics/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    auto job = pair_job("in.txt", c.output);
    if (c.path.empty()) {
      EXPECT_FALSE(job.ok());
      continue;
    }
    ASSERT_TRUE(job.ok()) << job.error();
    EXPECT_EQ(job->output, c.path);
    EXPECT_EQ(job->format, c.format) << to_string(job->format);
  }
}

// A result of nullopt means there is nothing to complain about, either because --convert is there
// or because no options were given.
TEST(ParseBatch, BatchOptionsNeedConvert) {
  EXPECT_EQ(stray_batch_option({opt("sizing", "normal")}), "--sizing needs --convert");
  EXPECT_EQ(stray_batch_option({opt("convert"), opt("force")}), std::nullopt);
  EXPECT_EQ(stray_batch_option({}), std::nullopt);
}

// A path of up to 63 characters is kept whole. A longer one loses its folders, and what is left is
// cut to 63: 60 characters and "/cat.txt" make 68, so only "cat.txt" stays, while a file name of
// 65 loses its last two.
TEST(BatchNames, HeaderName) {
  const std::string base63(63, 'b');
  struct Case {
    std::string input;
    std::string name;
  };
  const Case cases[] = {
      {"a.txt", "a.txt"},
      {"art/cat.txt", "art/cat.txt"},
      {std::string(63, 'x'), std::string(63, 'x')},
      {std::string(60, 'd') + "/cat.txt", "cat.txt"},
      {"dir/" + base63 + "cc", base63},
      {std::string(70, 'n'), std::string(63, 'n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(header_name(c.input), c.name);
  }
}

// The folder of the input is dropped and only its last extension is replaced, so "a.b.c" becomes
// "a.b.MAC". A slash is added only when the output folder doesn't end in one.
TEST(BatchNames, OutputInDir) {
  struct Case {
    std::string dir;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"out", "art/cat.txt", "out/cat.MAC"}, {"out/", "cat", "out/cat.MAC"},
      {".", ".hidden", "./.hidden.MAC"},     {"o", "a.b.c", "o/a.b.MAC"},
      {"o", "dir.d/file", "o/file.MAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(output_in_dir(c.dir, c.input), c.output);
  }
}

}  // namespace
}  // namespace converter
