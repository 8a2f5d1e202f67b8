// The facade through which the programs reach the emulated PC: screen,
// keyboard, speaker, equipment byte, line input, DOS and host files. Every
// call is a step boundary.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dos/dos.h"
#include "engine/platform/backend.h"
#include "engine/platform/key_script.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/options.h"
#include "engine/platform/stepper.h"
#include "engine/platform/video.h"

namespace platform {

// Bits 4 and 5 of the BIOS equipment byte: the video mode the machine
// started in.
inline constexpr uint8_t k_equipment_initial_mode = 0x30;
inline constexpr uint8_t k_equipment_colour = 0x20;  // initial mode 80 x 25 colour
inline constexpr uint8_t k_equipment_mono = 0x30;    // initial mode 80 x 25 monochrome

// The adapter test of both programs: true when the equipment byte says the
// machine started in monochrome mode, which has no graphics.
inline bool started_monochrome(uint8_t equipment) {
  return (equipment & k_equipment_initial_mode) == k_equipment_mono;
}

enum class Echo { plain, masked };

// Whether a program opens host files and folders named on its command line:
// none; every argument (each must be a readable file or a folder); or the
// arguments that name one (the others stay its command line).
enum class HostArgs { none, every, existing };
std::string_view to_string(HostArgs host_args);

// What a program tells the launcher about itself.
struct ProgramInfo {
  std::string name;     // "luxo"
  std::string version;  // "2.1"
  std::string summary;  // one line for --help
  std::string usage;    // help text of the program's own options and arguments
  std::vector<OptionSpec> options;
  // Options that make a batch run: when one is given, the program runs on
  // the headless backend and shows nothing.
  std::vector<std::string> batch_options;
  HostArgs host_args = HostArgs::none;
};

class Platform final : public Stepper {
 public:
  Platform(Options options, std::unique_ptr<Backend> backend, std::vector<ScriptItem> script);
  ~Platform() override;

  // A platform like this one on another backend, with no script and no
  // snapshots, for work done beside it (batch jobs in parallel; see
  // headless_twin in engine/backends/headless).
  std::unique_ptr<Platform> twin(std::unique_ptr<Backend> backend) const;

  Video& video() { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  dos::Dos& dos() { return *dos_; }
  const Options& options() const { return options_; }
  // The read-only drive of the programs' own files (the converter's help
  // file, the sample pictures): Z:, or the last letter down to D: that no
  // --mount names; nothing when the data folder is not there.
  std::optional<char> program_drive() const { return program_drive_; }

  // The program's own command line (after the platform options).
  const std::vector<std::string>& program_args() const { return options_.program_args; }
  const std::vector<ProgramOption>& program_options() const { return options_.program_options; }
  // The host files and folders of the command line as DOS paths with drive
  // letters ("D:\PICS\A.MAC"), in their order; the launcher has mounted a
  // drive for each folder no drive held.
  struct OpenedPlace {
    std::string dos_path;  // empty for standard input
    bool is_folder = false;
    bool standard_input = false;  // "-": the picture of standard_input()
  };
  std::vector<OpenedPlace> opened_places();
  // The bytes of "-" on the command line, read at start-up; empty without.
  std::span<const uint8_t> standard_input() const {
    return options_.standard_input ? std::span<const uint8_t>(*options_.standard_input)
                                   : std::span<const uint8_t>();
  }
  // The DOS-style command line: the program arguments joined by blanks.
  std::string command_line() const;
  // A setting from the environment (for example an authorization code).
  std::optional<std::string> setting(const std::string& name) const;

  void step() override;

  // BIOS non-blocking keyboard read.
  std::optional<Key> poll_key();

  // Reads a typed line after a prompt at the cursor, echoing each character
  // (or "*" for secrets); Backspace erases, RETURN ends the line and moves
  // the cursor to the next row. At most max_length characters are taken.
  std::string read_line(std::string_view prompt, Echo echo = Echo::plain,
                        std::size_t max_length = 254);
  // The same, tested before each poll of the keyboard: true ends the read
  // with nothing, the cursor where the line stands.
  std::optional<std::string> read_line_until(std::string_view prompt,
                                             const std::function<bool()>& stop,
                                             Echo echo = Echo::plain, std::size_t max_length = 254);

  // The speaker: a tone for a number of 18.2 Hz ticks; returns when it ends.
  void tone(int freq_hz, int ticks);
  int beeps() const { return beeps_; }

  // The file whose picture the program shows (empty: none), for the
  // backend: a window names it in its title (see Backend::set_viewed_file).
  void set_viewed_file(std::string_view file_name) {
    if (!ending()) backend_->set_viewed_file(file_name);
  }

  // Files dropped on the display: whether one waits, and the oldest as a
  // DOS path, its folder mounted on the next free drive when no drive holds
  // it, as for the command line. A drop that is no readable file, or that
  // no drive can hold, is skipped.
  bool file_dropped();
  std::optional<OpenedPlace> take_dropped_file();
  // Forgets the files dropped so far.
  void discard_dropped_files() {
    (void)file_dropped();
    dropped_.clear();
  }

  // The BIOS equipment byte at 0040:0010.
  uint8_t equipment_byte() const;

  uint64_t steps() const { return steps_; }

  // The end of the program is a request, never an exit from inside a call:
  // the display closed, a signal, a used-up key script or the program's own
  // end (DOS program end) asks for it. The first request wins: it writes the
  // final snapshot when snapshots are on and restores the backend. From
  // then on the platform steps and pumps no more, poll_key and the line
  // reads return nothing at once and tones are silent, so that the
  // program's loops, which test ending() where they wait, unwind to main.
  void request_end(int status);
  bool ending() const { return end_status_.has_value(); }
  // main's last call: requests the end with `status` unless an end was
  // requested already, and returns the status of the first request, the
  // one the process ends with.
  int finish(int status);

  // Writes snapshot NNNN, NAME or "final" now.
  void snapshot(const std::string& name);

 private:
  void slow_step();
  void on_wait();
  void advance_script();
  void schedule_next_check();

  Options options_;
  std::unique_ptr<Backend> backend_;
  std::vector<ScriptItem> script_;
  std::size_t script_pos_ = 0;
  uint64_t delay_until_ = 0;  // a scripted key is due at this step (0: none)
  bool scripted_ = false;
  Video video_;
  Keyboard keyboard_;
  std::unique_ptr<dos::Dos> dos_;
  std::optional<char> program_drive_;
  uint64_t steps_ = 0;
  uint64_t next_check_ = 0;
  uint64_t seen_trap_changes_ = 0;
  uint64_t last_pump_ = 0;
  static constexpr int k_polls_taken_as_waiting = 4;
  int empty_polls_ = 0;  // empty polls since a key was read
  uint64_t last_empty_poll_step_ = 0;
  bool in_step_ = false;
  std::optional<int> end_status_;  // set by the first request_end
  int beeps_ = 0;
  int snapshot_count_ = 0;
  std::deque<std::string> dropped_;  // host paths dropped on the display
  std::vector<dos::Mount> mounts_;   // the drives, for mounting a dropped file's folder
};

}  // namespace platform
