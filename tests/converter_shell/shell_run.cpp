/*
 * Plays a key script to the built converter in a process of its own and turns the files it leaves
 * into values that tests can compare. A test fills the drives first, sets mount_d if D: is wanted,
 * calls run() and then reads the result, files and snapshots. snap() gives each Screen a complete
 * video memory, so its methods only have to turn text cells or pixels into offsets.
 */
#include "shell_run.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/video.h"

namespace shell_test {

namespace fs = std::filesystem;

bool Screen::text_mode() const {
  return header.rfind("mode=text", 0) == 0;
}

// Gives -1 when the header has no count, a value that no real count equals.
int Screen::beeps() const {
  const std::size_t at = header.find("beeps=");
  return at == std::string::npos ? -1 : std::stoi(header.substr(at + 6));
}

uint8_t Screen::ch(int row, int column) const {
  // A cell takes two bytes, character then attribute. Row 3, column 46 is at 2 x (80 x 2 + 45) =
  // 410.
  return vram.at(static_cast<std::size_t>(2 * (platform::k_text_columns * (row - 1) + column - 1)));
}

uint8_t Screen::attr(int row, int column) const {
  return vram.at(
      static_cast<std::size_t>(2 * (platform::k_text_columns * (row - 1) + column - 1) + 1));
}

std::string Screen::row(int r) const {
  return cells(r, 1, platform::k_text_columns);
}

std::string Screen::cells(int r, int column, int length) const {
  std::string text;
  // Stops at column 80, so a range that is too long gives a shorter string and doesn't run into
  // the next row.
  for (int c = column; c < column + length && c <= platform::k_text_columns; ++c)
    text += static_cast<char>(ch(r, c));
  return text;
}

int Screen::pixel(int x, int y) const {
  // Odd rows lie 8192 bytes after even ones, and the leftmost pixel is the highest bit. For x 160,
  // y 13: 8192 + 80 x 6 + 20 = 8692, bit 7.
  const std::size_t offset = static_cast<std::size_t>((y & 1) * 8192 + 80 * (y >> 1) + x / 8);
  return (vram.at(offset) >> (7 - x % 8)) & 1;
}

ShellRun::ShellRun() = default;

void ShellRun::write(const std::string& name, const std::string& bytes) const {
  const fs::path path = drive_c.path() / name;
  fs::create_directories(path.parent_path());
  // Binary mode keeps CR LF as given, and the temporary stream closes the file at the end of the
  // statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

void ShellRun::write_d(const std::string& name, const std::string& bytes) const {
  const fs::path path = drive_d.path() / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void ShellRun::make_dir(const std::string& name) const {
  fs::create_directories(drive_c.path() / name);
}

bool ShellRun::exists(const std::string& name) const {
  return fs::exists(drive_c.path() / name);
}

std::vector<uint8_t> ShellRun::read(const std::string& name) const {
  const auto bytes = test_support::read_bytes(drive_c.path() / name);
  return {bytes.begin(), bytes.end()};
}

void ShellRun::run(const std::string& keys, const std::vector<std::string>& program_args,
                   const std::vector<std::string>& platform_args) {
  std::vector<std::string> args = {"--display=headless", "--keys=" + keys,
                                   "--snap-dir=" + snaps.str(), "--mount=C:" + drive_c.str()};
  if (mount_d) args.push_back("--mount=D:" + drive_d.str());
  args.insert(args.end(), platform_args.begin(), platform_args.end());
  args.insert(args.end(), program_args.begin(), program_args.end());
  result = test_support::run_program(VORN_BINARY, args);
}

bool ShellRun::has_snap(const std::string& name) const {
  return fs::exists(snaps.path() / (name + ".vram"));
}

Screen ShellRun::snap(const std::string& name) const {
  Screen screen;
  const auto lines = test_support::snapshot_lines(snaps.path() / (name + ".txt"));
  if (!lines.empty()) screen.header = lines[0];
  const auto bytes = test_support::read_bytes(snaps.path() / (name + ".vram"));
  screen.vram.assign(bytes.begin(), bytes.end());
  if (lines.empty() || screen.vram.size() != static_cast<std::size_t>(platform::k_video_bytes)) {
    // A blank screen lets the checks go on and fail on their own lines.
    ADD_FAILURE() << "snapshot \"" << name << "\" was not written (or is cut short)";
    // With this header text_mode() is false and beeps() is -1.
    screen.header = "(no snapshot " + name + ")";
    screen.vram.assign(platform::k_video_bytes, 0);
  }
  return screen;
}

std::string shipped_help_file() {
  return test_support::read_text(VORNHELP_FILE);
}

std::string art_file(int lines, int columns, char ch) {
  std::string text;
  for (int i = 0; i < lines; ++i)
    text += std::string(static_cast<std::size_t>(columns), ch) + "\r\n";
  return text;
}

}  // namespace shell_test
