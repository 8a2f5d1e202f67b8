// The DOS layer over a scratch mount: paths, 8.3 names, wildcards, drive and
// directory changes, listings, opens, reads, creates and removes, driven by
// the input as a list of operations. Nothing outside the mounted folders may
// be read, listed or written: the folder next to them holds marked files,
// and a read or listing that shows a mark, or any change there, is a fault.
//
// Input: operations, each one byte (the operation) and an argument up to
// the next line feed.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dos/dos.h"
#include "engine/dos/dos_name.h"
#include "engine/dos/dos_path.h"
#include "engine/dos/wildcard.h"
#include "fuzz_check.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view k_mark = "OUTSIDE";

// The scratch folders: C: and D: are mounted, "outside" is not.
struct Scratch {
  fs::path root;
  std::map<fs::path, std::string> files;  // relative path, contents
  std::vector<fs::path> folders;

  Scratch() {
    std::string name = (fs::temp_directory_path() / "luxo-fuzz-dos-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(name.data()) != nullptr);
    root = name;
    folders = {"c", "c/SUB", "c/SUB/DEEP", "c/Long folder", "d", "outside"};
    files = {{"c/A.MAC", "inside A"},
             {"c/README", "inside readme\r\nsecond line\r\n"},
             {"c/Long name.text", "inside long"},
             {"c/.hidden", "inside hidden"},
             {"c/SUB/B.TXT", "inside B"},
             {"c/SUB/DEEP/C.TXT", "inside C"},
             {"c/Long folder/x.y.z", "inside xyz"},
             {"d/D.TXT", "inside D"},
             {"outside/SECRET.TXT", "OUTSIDE secret"},
             {"outside/OUTSIDE.TXT", "OUTSIDE named"}};
    restore();
    std::atexit([] { remove_scratch(); });
  }

  static void remove_scratch();

  // Puts back what the last input changed inside the mounts.
  void restore() {
    for (const fs::path& folder : folders) fs::create_directories(root / folder);
    for (const fs::path& top : {fs::path("c"), fs::path("d")}) {
      std::vector<fs::path> extra;
      for (auto it = fs::recursive_directory_iterator(root / top);
           it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        const bool known = files.count(relative) != 0 ||
                           std::find(folders.begin(), folders.end(), relative) != folders.end();
        if (!known) {
          extra.push_back(it->path());
          if (it->is_directory()) it.disable_recursion_pending();
        }
      }
      for (const fs::path& path : extra) fs::remove_all(path);
    }
    for (const auto& [relative, text] : files) {
      const fs::path path = root / relative;
      std::error_code ec;
      if (fs::file_size(path, ec) == text.size() && !ec) continue;
      std::ofstream(path, std::ios::binary) << text;
    }
  }

  // The folder beside the mounts is as it was.
  void check_outside() const {
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(root / "outside")) {
      (void)entry;
      ++entries;
    }
    FUZZ_CHECK(entries == 2);
    for (const auto& [relative, text] : files) {
      if (relative.begin()->string() != "outside") continue;
      std::ifstream in(root / relative, std::ios::binary);
      const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      FUZZ_CHECK(got == text);
    }
    int top = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
      (void)entry;
      ++top;
    }
    FUZZ_CHECK(top == 3);
  }
};

Scratch* g_scratch = nullptr;
// Set when an operation may have changed the mounted folders.
bool g_changed = false;

void Scratch::remove_scratch() {
  std::error_code ec;
  if (g_scratch) fs::remove_all(g_scratch->root, ec);
}

// A listing as the programs' text screens receive it.
class Lines : public dos::TextSink {
 public:
  int cursor_column() const override { return column_; }
  int columns() const override { return 80; }
  void print(std::string_view text) override {
    FUZZ_CHECK(column_ + static_cast<int>(text.size()) <= 81);
    all += text;
    column_ += static_cast<int>(text.size());
  }
  void new_line() override {
    all += '\n';
    column_ = 1;
  }
  std::string all;

 private:
  int column_ = 1;
};

bool contains_mark(std::string_view text) {
  return text.find(k_mark) != std::string_view::npos;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& ch : result) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return result;
}

void read_whole(dos::Dos& dos, dos::Handle handle, bool by_lines) {
  std::string text;
  if (by_lines) {
    for (int i = 0; i < 64; ++i) {
      auto line = dos.read_line(handle);
      if (!line) break;
      text += *line;
    }
  } else {
    auto length = dos.length(handle);
    FUZZ_CHECK(length.ok());
    uint8_t chunk[7];
    for (;;) {
      auto got = dos.read(handle, chunk);
      FUZZ_CHECK(got.ok() && *got <= sizeof chunk);
      if (*got == 0) break;
      text.append(reinterpret_cast<const char*>(chunk), *got);
    }
    FUZZ_CHECK(text.size() == *length);
  }
  FUZZ_CHECK(!contains_mark(text));
}

void names_and_patterns(std::string_view arg) {
  for (auto wildcards : {dos::Wildcards::refuse, dos::Wildcards::allow}) {
    if (auto name = dos::parse_name(arg, wildcards)) {
      FUZZ_CHECK(name->base.size() <= dos::k_base_chars && name->ext.size() <= dos::k_ext_chars);
      FUZZ_CHECK(name->padded().size() == 11);
      if (wildcards == dos::Wildcards::refuse && name->base != "." && name->base != "..") {
        // A name in 8.3 form reads back as itself, and its own pattern matches it.
        const dos::Name83 again = dos::split_name(name->text());
        FUZZ_CHECK(again.padded() == name->padded());
        auto pattern = dos::Pattern::parse(name->text());
        FUZZ_CHECK(pattern.ok() && pattern->matches(again));
      }
    }
  }
  if (auto path = dos::split_path(arg)) {
    std::vector<std::string> directory;
    (void)dos::walk(directory, path->dirs);
    for (const std::string& component : directory) FUZZ_CHECK(!component.empty());
  }
  if (auto pattern = dos::Pattern::parse(arg)) {
    FUZZ_CHECK(pattern->padded().size() == 11);
    (void)pattern->matches(dos::split_name("A.MAC"));
  }
}

void run_operation(dos::Dos& dos, uint8_t op, std::string_view arg) {
  switch (op % 8) {
    case 0:
      dos.select_drive(arg.empty() ? 2 : static_cast<unsigned char>(arg[0]) % 28 - 1);
      FUZZ_CHECK(dos.drive_exists(dos.current_drive()));
      break;
    case 1:
      (void)dos.change_directory(arg);
      break;
    case 2:
    case 3:
      if (auto handle = dos.open_read(arg)) {
        read_whole(dos, *handle, op % 8 == 3);
        FUZZ_CHECK(dos.close(*handle).ok());
      }
      break;
    case 4: {
      Lines lines;
      (void)dos.list(arg, lines);
      FUZZ_CHECK(!contains_mark(lines.all));
      break;
    }
    case 5:
      // A file made inside under a marked name would look like a leak.
      if (contains_mark(upper(arg))) break;
      if (auto handle = dos.create_new(arg)) {
        g_changed = true;
        const std::string text = "inside new";
        FUZZ_CHECK(
            dos.write(*handle, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}).ok());
        FUZZ_CHECK(dos.close(*handle).ok());
      }
      break;
    case 6:
      if (dos.remove(arg)) g_changed = true;
      break;
    case 7: {
      auto directory = dos.current_directory(dos.current_drive());
      FUZZ_CHECK(directory.ok() && !contains_mark(*directory));
      names_and_patterns(arg);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (!g_scratch) g_scratch = new Scratch;
  {
    dos::Dos dos(
        {{'C', (g_scratch->root / "c").string()}, {'D', (g_scratch->root / "d").string()}});
    std::size_t p = 0;
    for (int ops = 0; p < size && ops < 32; ++ops) {
      const uint8_t op = data[p++];
      std::size_t end = p;
      while (end < size && data[end] != '\n' && end - p < 100) ++end;
      const std::string arg(reinterpret_cast<const char*>(data + p), end - p);
      p = end + 1;
      run_operation(dos, op, arg);
    }
  }
  g_scratch->check_outside();
  if (g_changed) g_scratch->restore();
  g_changed = false;
  return 0;
}
