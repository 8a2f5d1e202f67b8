// Byte sequences as terminals send them, and the BIOS keys they become.
#include "engine/backends/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::terminal {
namespace {

// Decodes all of `bytes` as one burst whose follow-up is overdue.
std::vector<Key> decode_all(std::string_view bytes) {
  // The first feed, at time 0, gives the keys that are already certain. The empty feed at 1000 is
  // far past the timeout of 100, so it settles what was held back: a lone ESC gives nothing at
  // first and then Esc.
  KeyReader reader(standard_sequences(), 100);
  std::vector<Key> keys = reader.feed(bytes, 0);
  for (const Key& key : reader.feed("", 1000)) keys.push_back(key);
  return keys;
}

// Joins the keys into one string, such as "<Esc><Esc>", so that a comparison also catches a wrong
// order or count, and a failure prints key names. No keys give an empty string.
std::string names(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& key : keys) out += "<" + key_name(key) + ">";
  return out;
}

// An empty keys list means that the bytes must be swallowed without producing a key.
struct SequenceCase {
  const char* what;
  std::string_view bytes;
  std::vector<Key> keys;
};

// ESC before a letter is Alt with that letter, while ESC before a digit stays two keys. The
// rejected UTF-8 is well formed at a glance: C0 AF would carry the bits of 2F, a slash, in more
// bytes than it needs; ED A0 80 would be U+D800, a surrogate; F4 90 80 80 would be U+110000, one
// past the last code point.
TEST(KeyDecoder, SequencesBecomeBiosKeys) {
  // Some literals are split after "\x1b" because a hex escape takes in all hex digits that follow:
  // d, D or 5 would become part of the escape, while x or [ ends it.
  const SequenceCase cases[] = {
      {"letter keeps its scan code", "a", {Key{'a', 30}}},
      {"capital", "Q", {Key{'Q', 16}}},
      {"digit", "7", {Key{'7', 8}}},
      {"return", "\r", {k_enter}},
      {"line feed is Ctrl-Enter", "\n", {Key{10, 28}}},
      {"backspace as DEL", "\x7f", {k_backspace}},
      {"backspace as ^H", "\x08", {k_backspace}},
      {"tab", "\t", {k_tab}},
      {"Ctrl-C as a byte", "\x03", {Key{3, 46}}},
      {"xterm F1", "\x1bOP", {extended_key(scan::f1)}},
      {"vt220 F1", "\x1b[11~", {extended_key(scan::f1)}},
      {"linux console F5", "\x1b[[E", {extended_key(scan::f5)}},
      {"F6", "\x1b[17~", {extended_key(scan::f6)}},
      {"F9", "\x1b[20~", {extended_key(scan::f9)}},
      {"F10", "\x1b[21~", {extended_key(scan::f10)}},
      {"up, normal mode", "\x1b[A", {extended_key(scan::up)}},
      {"up, application mode", "\x1bOA", {extended_key(scan::up)}},
      {"left", "\x1b[D", {extended_key(scan::left)}},
      {"home, xterm", "\x1b[H", {extended_key(scan::home)}},
      {"home, vt220", "\x1b[1~", {extended_key(scan::home)}},
      {"end, application mode", "\x1bOF", {extended_key(scan::end)}},
      {"end, vt220", "\x1b[4~", {extended_key(scan::end)}},
      {"insert", "\x1b[2~", {extended_key(scan::ins)}},
      {"delete", "\x1b[3~", {extended_key(scan::del)}},
      {"page up", "\x1b[5~", {extended_key(scan::page_up)}},
      {"page down", "\x1b[6~", {extended_key(scan::page_down)}},
      {"Ctrl-Left, xterm", "\x1b[1;5D", {extended_key(scan::ctrl_left)}},
      {"Ctrl-Left, rxvt", "\x1bOd", {extended_key(scan::ctrl_left)}},
      {"Ctrl-Right, xterm", "\x1b[1;5C", {extended_key(scan::ctrl_right)}},
      {"Ctrl-Home, xterm", "\x1b[1;5H", {extended_key(scan::ctrl_home)}},
      {"Ctrl-Home, rxvt", "\x1b[7^", {extended_key(scan::ctrl_home)}},
      {"Alt-D as ESC prefix",
       "\x1b"
       "d",
       {extended_key(scan::alt_d)}},
      {"Alt-Shift-D",
       "\x1b"
       "D",
       {extended_key(scan::alt_d)}},
      {"Alt-X", "\x1bx", {extended_key(45)}},
      {"lone ESC after the timeout", "\x1b", {k_escape}},
      {"two ESCs", "\x1b\x1b", {k_escape, k_escape}},
      {"ESC then a digit",
       "\x1b"
       "5",
       {k_escape, Key{'5', 6}}},
      {"ESC [ cut short", "\x1b[", {k_escape, Key{'[', 0}}},
      {"unknown sequence is dropped whole", "\x1b[1;2Ax", {Key{'x', 45}}},
      {"focus report is dropped", "\x1b[I", {}},
      {"UTF-8 e-acute is code page 130", "\xc3\xa9", {Key{130, 0}}},
      {"UTF-8 box corner is 201", "\xe2\x95\x94", {Key{201, 0}}},
      {"character outside the code page", "\xe2\x82\xac", {}},
      {"broken UTF-8 is dropped", "\xc3(", {Key{'(', 0}}},
      {"an overlong slash is no slash", "\xc0\xaf\xe0\x80\xaf", {}},
      {"an encoded surrogate is dropped whole", "\xed\xa0\x80z", {Key{'z', 44}}},
      {"above U+10FFFF is dropped", "\xf4\x90\x80\x80", {}},
      {"burst of keys",
       "ab\x1bOP\r",
       {Key{'a', 30}, Key{'b', 48}, extended_key(scan::f1), k_enter}},
  };
  // The trace names the failing case, as the loop runs them all from the same line.
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names(decode_all(c.bytes)), names(c.keys));
  }
}

TEST(KeyDecoder, IncompleteSequencesWaitForTheirRest) {
  const auto table = standard_sequences();
  // One prefix for each place a sequence can break off: after ESC, after either introducer, within
  // the parameters, and after two of the three bytes of a UTF-8 character.
  const std::string_view prefixes[] = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[2", "\xe2\x95"};
  for (std::string_view prefix : prefixes) {
    SCOPED_TRACE(testing::PrintToString(std::string(prefix)));
    // The last argument says whether more bytes may still come. With true the decoder must ask for
    // them; with false it must decide on what it has, or a reader past its deadline would wait for
    // ever.
    EXPECT_EQ(decode_key(prefix, table, true).kind, DecodeKind::incomplete);
    EXPECT_NE(decode_key(prefix, table, false).kind, DecodeKind::incomplete);
  }
}

TEST(KeyDecoder, TerminalDescriptionSequencesComeFirst) {
  // A terminal whose description says F1 is "ESC [ 1 1 ~" and Home "ESC [ 1 1 ^".
  std::vector<KeySequence> table = {{"\x1b[11^", extended_key(scan::home)}};
  // The standard sequences go in after the terminal's own entry, so the order of the table matches
  // the order of preference under test.
  for (KeySequence& sequence : standard_sequences()) table.push_back(sequence);
  const Decoded decoded = decode_key("\x1b[11^", table, false);
  EXPECT_EQ(decoded.kind, DecodeKind::key);
  EXPECT_EQ(decoded.key, extended_key(scan::home));
  // The length counts the bytes used up: ESC, [, 1, 1 and ^.
  EXPECT_EQ(decoded.length, 5u);
}

TEST(KeyReader, EscWaitsForTheTimeoutAndSplitSequencesJoin) {
  KeyReader reader(standard_sequences(), 100);
  EXPECT_TRUE(reader.feed("\x1b", 1000).empty());
  // While an ESC is pending the reader offers a deadline, its arrival plus the timeout: 1000 + 100
  // = 1100.
  ASSERT_TRUE(reader.deadline_ms().has_value());
  EXPECT_EQ(*reader.deadline_ms(), 1100);
  EXPECT_TRUE(reader.feed("", 1050).empty());        // still within the timeout
  EXPECT_EQ(names(reader.feed("[", 1060)), "");      // the sequence goes on
  EXPECT_EQ(names(reader.feed("A", 1080)), "<Up>");  // and ends
  // With nothing pending there is no deadline, so a caller has no reason to wake up.
  EXPECT_FALSE(reader.deadline_ms().has_value());
  EXPECT_TRUE(reader.feed("\x1b", 2000).empty());
  // The deadline itself counts as expired: 2000 + 100 is exactly 2100.
  EXPECT_EQ(names(reader.feed("", 2100)), "<Esc>");  // nothing followed
  // ESC and its letter in one feed need no wait, so Alt-D comes out at once.
  EXPECT_EQ(names(reader.feed("\x1b"
                              "d",
                              3000)),
            "<Alt-D>");
}

}  // namespace
}  // namespace platform::terminal
