// Runs the built converter headless with a key script, drive C: (and
// optionally D:) on fresh temporary folders, and reads its snapshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"

namespace shell_test {

// One snapshot: its header line and the 16 KB of video memory.
struct Screen {
  std::string header;  // "mode=... cursor=... beeps=N"
  std::vector<uint8_t> vram;

  bool text_mode() const;
  int beeps() const;
  // Text screen cells, rows and columns from 1; row text in code page 437.
  uint8_t ch(int row, int column) const;
  uint8_t attr(int row, int column) const;
  std::string row(int row) const;
  // Columns `column` to `column + length - 1` of a row.
  std::string cells(int row, int column, int length) const;
  // Two-colour screen: 1 for a white pixel.
  int pixel(int x, int y) const;
};

class ShellRun {
 public:
  ShellRun();

  test_support::TempDir drive_c;
  test_support::TempDir drive_d;
  test_support::TempDir snaps;
  bool mount_d = false;
  test_support::RunResult result;

  // A file on drive C: (or a path below it, folders made as needed).
  void write(const std::string& name, const std::string& bytes) const;
  void write_d(const std::string& name, const std::string& bytes) const;
  void make_dir(const std::string& name) const;
  bool exists(const std::string& name) const;
  std::vector<uint8_t> read(const std::string& name) const;

  // Runs vorn with the key script, its own arguments (such as /BWMON) and
  // more platform options (such as --mono).
  void run(const std::string& keys, const std::vector<std::string>& program_args = {},
           const std::vector<std::string>& platform_args = {});

  bool has_snap(const std::string& name) const;
  // The snapshot of a Snap:NAME token, or "final". A missing one fails the
  // test and reads as a blank screen.
  Screen snap(const std::string& name) const;
};

// The help file that ships with the converter.
std::string shipped_help_file();

// A printer-art file of `lines` CR LF lines of `columns` characters.
std::string art_file(int lines, int columns, char ch = '#');

}  // namespace shell_test
