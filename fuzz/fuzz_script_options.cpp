// Key scripts and the command line: the key-script parser and the option
// parser take any bytes. A script either parses or gives a one-line
// line; a command line gives a message or keeps its arguments.
//
// Input: byte 0 chooses what is parsed (even: a key script, the rest of the
// input; odd: a command line, its arguments separated by zero bytes).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/key_script.h"
#include "engine/platform/options.h"
#include "fuzz_check.h"

namespace {

void parse_script(std::string_view text) {
  auto script = platform::parse_key_script(text);
  if (!script) {
    // One short plain line: the bad token is quoted, escaped and cut.
    const std::string& message = script.error();
    FUZZ_CHECK(!message.empty() && message.size() <= 160);
    for (const char c : message) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
    return;
  }
  for (const platform::ScriptItem& item : *script) {
    if (const auto* delay = std::get_if<platform::DelayItem>(&item))
      FUZZ_CHECK(delay->steps <= 100'000'000);
  }
}

void parse_command_line(std::string_view text) {
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start <= text.size() && args.size() < 16) {
    std::size_t end = text.find('\0', start);
    if (end == std::string_view::npos) end = text.size();
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  const std::vector<platform::OptionSpec> specs = {
      {"export", true}, {"force", false}, {"sizing", true}, {"convert", false}};
  auto options = platform::parse_options(args, specs);
  if (!options) {
    FUZZ_CHECK(!options.error().empty());
    return;
  }
  FUZZ_CHECK(options->program_args.size() + options->program_options.size() <= args.size());
  if (options->scale != 0) FUZZ_CHECK(options->scale > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    parse_script(text);
  } else {
    parse_command_line(text);
  }
  return 0;
}
