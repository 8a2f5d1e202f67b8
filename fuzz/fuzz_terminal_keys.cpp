// The terminal's key decoder: the bytes a terminal sends for typed keys,
// any bytes at all. Fed at once, split in two at every byte boundary, or a
// byte at a time (all arriving together, then the escape timeout passing),
// they give the same keys; no key comes from nothing; and printable ASCII
// is its own character keys, as a plain reference says.
//
// Input: the bytes typed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/backends/terminal/key_decoder.h"
#include "fuzz_check.h"

namespace {

using platform::Key;
using platform::terminal::KeyReader;
using platform::terminal::KeySequence;

constexpr int k_escape_timeout_ms = 100;

// The keys of `bytes` fed in pieces cut at `cuts` (ascending), all at the
// same moment, then the timeout passing.
std::vector<Key> keys_of(std::string_view bytes, const std::vector<std::size_t>& cuts,
                         const std::vector<KeySequence>& table) {
  KeyReader reader(table, k_escape_timeout_ms);
  std::vector<Key> keys;
  std::size_t from = 0;
  const auto take = [&](std::string_view piece, int64_t now_ms) {
    for (const Key& key : reader.feed(piece, now_ms)) keys.push_back(key);
  };
  for (const std::size_t cut : cuts) {
    take(bytes.substr(from, cut - from), 0);
    from = cut;
  }
  take(bytes.substr(from), 0);
  FUZZ_CHECK(!reader.deadline_ms() || *reader.deadline_ms() == k_escape_timeout_ms);
  take({}, k_escape_timeout_ms);
  FUZZ_CHECK(!reader.deadline_ms());  // nothing is left waiting
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Every cut is tried: longer inputs would only take longer.
  if (size > 256) return 0;
  static const std::vector<KeySequence> table = platform::terminal::standard_sequences();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<Key> whole = keys_of(bytes, {}, table);
  FUZZ_CHECK(whole.size() <= size);
  for (std::size_t cut = 0; cut <= size; ++cut) FUZZ_CHECK(keys_of(bytes, {cut}, table) == whole);
  std::vector<std::size_t> every;
  for (std::size_t cut = 1; cut < size; ++cut) every.push_back(cut);
  FUZZ_CHECK(keys_of(bytes, every, table) == whole);

  bool printable = true;
  for (const char c : bytes) printable = printable && c >= 0x20 && c < 0x7f;
  if (printable) {
    std::vector<Key> expected;
    for (const char c : bytes) expected.push_back(platform::character_key(static_cast<uint8_t>(c)));
    FUZZ_CHECK(whole == expected);
  }
  return 0;
}
