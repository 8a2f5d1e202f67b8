/*
 * Runs the program against the emulated PC by counting steps: step() is cheap until next_check_ is
 * reached or the keyboard traps change, and then slow_step() delivers due script keys, runs due
 * traps and pumps the backend. poll_key() adds the second path, deciding when an empty keyboard
 * means the program is waiting, at which point on_wait() feeds the script or ends an idle run.
 * Both paths share script_pos_, delay_until_ and last_pump_, so a change to one affects the other.
 * Once end_status_ is set, stepping, polling and tones do nothing more.
 */
#include "engine/platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/dos/host_places.h"
#include "engine/host/host_files.h"
#include "engine/host/host_io.h"
#include "engine/host/install_paths.h"
#include "engine/platform/snapshot.h"

namespace platform {
namespace {

// The mounts with the drive of the programs' own files added, read-only, on
// the last free letter from Z: down to D:.
std::vector<dos::Mount> with_program_drive(std::vector<dos::Mount> mounts,
                                           std::optional<char>& letter) {
  const auto folder = host::program_data_folder();
  if (!folder) return mounts;
  // With Z: already mounted the drive becomes Y:, and so on down; if D: to Z: are all taken, the
  // mounts come back unchanged and `letter` stays empty.
  for (char candidate = 'Z'; candidate >= 'D'; --candidate) {
    const bool taken = std::any_of(mounts.begin(), mounts.end(),
                                   [&](const dos::Mount& m) { return m.letter == candidate; });
    if (taken) continue;
    letter = candidate;
    mounts.push_back(dos::Mount{candidate, *folder, true});
    break;
  }
  return mounts;
}

}  // namespace

// scripted_ reads options_, not the moved-from parameter, and so relies on options_ being declared
// before it.
Platform::Platform(Options options, std::unique_ptr<Backend> backend,
                   std::vector<ScriptItem> script)
    : options_(std::move(options)),
      backend_(std::move(backend)),
      script_(std::move(script)),
      scripted_(options_.keys.has_value() || options_.keys_file.has_value()) {
  video_.set_stepper(this);
  mounts_ = with_program_drive(options_.mounts, program_drive_);
  // Built before the fallback C: is added below, so that entry is in mounts_ alone, where it keeps
  // C: marked as taken when a dropped file needs a drive.
  dos_ = std::make_unique<dos::Dos>(mounts_);
  // The drive table has C: even when no mount names it.
  if (std::none_of(mounts_.begin(), mounts_.end(),
                   [](const dos::Mount& m) { return m.letter == 'C'; }))
    mounts_.push_back(dos::Mount{'C', "."});
  // Must come before schedule_next_check(), which reads the delay_until_ that a leading Delay
  // sets.
  advance_script();
  schedule_next_check();
}

// The twin builds its drives afresh from options_.mounts, so drives added later for dropped files,
// which are held in mounts_, are not carried over.
std::unique_ptr<Platform> Platform::twin(std::unique_ptr<Backend> backend) const {
  Options options = options_;
  options.display = DisplayKind::headless;
  options.keys.reset();
  options.keys_file.reset();
  options.snap_dir.reset();
  return std::make_unique<Platform>(std::move(options), std::move(backend),
                                    std::vector<ScriptItem>{});
}

std::string_view to_string(HostArgs host_args) {
  switch (host_args) {
    case HostArgs::none:
      return "none";
    case HostArgs::every:
      return "every";
    case HostArgs::existing:
      return "existing";
  }
  return "?";
}

Platform::~Platform() {
  video_.set_stepper(nullptr);
}

std::vector<Platform::OpenedPlace> Platform::opened_places() {
  std::vector<OpenedPlace> places;
  for (const std::string& host_path : options_.host_places) {
    if (host_path == host::k_standard_stream && options_.standard_input) {
      places.push_back({std::string(), false, true});
      continue;
    }
    // A place that has no DOS path is left out, so the result can be shorter than host_places.
    if (auto path = dos_->dos_path_of(host_path))
      places.push_back({*path, host::kind_of(host_path) == host::Kind::directory});
  }
  return places;
}

bool Platform::file_dropped() {
  if (ending()) return false;
  for (std::string& path : backend_->take_dropped_files()) dropped_.push_back(std::move(path));
  return !dropped_.empty();
}

std::optional<Platform::OpenedPlace> Platform::take_dropped_file() {
  while (file_dropped()) {
    const std::string host_path = std::move(dropped_.front());
    // Removed before it is tested, so a drop that proves unusable is passed over and the loop
    // moves on to the next.
    dropped_.pop_front();
    if (host::kind_of(host_path) != host::Kind::file || !host::read_file(host_path, 0)) continue;
    if (!dos_->dos_path_of(host_path)) {
      const std::vector<dos::Mount> covering =
          dos::mounts_covering(mounts_, {dos::host_folder_of(host::absolute(host_path))});
      // The entries from the old mounts_.size() on are taken as the new drives. One is recorded in
      // mounts_ after dos_ accepts it, which keeps the two lists in step.
      for (std::size_t i = mounts_.size(); i < covering.size(); ++i) {
        if (dos_->add_drive(covering[i])) mounts_.push_back(covering[i]);
      }
    }
    if (auto path = dos_->dos_path_of(host_path)) return OpenedPlace{*path, false};
  }
  return std::nullopt;
}

std::string Platform::command_line() const {
  std::string line;
  for (const std::string& arg : options_.program_args) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return line;
}

std::optional<std::string> Platform::setting(const std::string& name) const {
  return host::environment(name);
}

void Platform::step() {
  ++steps_;
  // in_step_ stops a step made from inside a trap or a pump from starting a second slow_step();
  // such a step is still counted.
  if (in_step_ || ending()) return;
  if (steps_ < next_check_ && keyboard_.trap_changes() == seen_trap_changes_) return;
  slow_step();
}

// Skips Delay items after the key just consumed: the key that follows them
// becomes due that many steps from now.
void Platform::advance_script() {
  while (script_pos_ < script_.size()) {
    const auto* delay = std::get_if<DelayItem>(&script_[script_pos_]);
    if (!delay) break;
    // Consecutive delays add up: at step 100, delays of 5 and 0 give 105, then 106. The minimum of
    // 1 also keeps the result from being 0, which means no delay.
    delay_until_ = (delay_until_ ? delay_until_ : steps_) + std::max<uint64_t>(delay->steps, 1);
    ++script_pos_;
  }
  // A delay with no key after it delays nothing.
  if (script_pos_ >= script_.size()) delay_until_ = 0;
}

void Platform::schedule_next_check() {
  uint64_t next = last_pump_ + static_cast<uint64_t>(std::max(backend_->pump_interval_steps(), 1));
  if (delay_until_) next = std::min(next, delay_until_);
  // An extended key whose trap is armed is delivered without waiting for a poll, since the program
  // may be busy and rely on the trap to notice it.
  const bool trap_key_next = delay_until_ == 0 && script_pos_ < script_.size() &&
                             std::holds_alternative<Key>(script_[script_pos_]) &&
                             std::get<Key>(script_[script_pos_]).extended() &&
                             keyboard_.trap_armed(std::get<Key>(script_[script_pos_]).scan);
  if (keyboard_.trap_due() || trap_key_next) next = std::min(next, steps_ + 1);
  // With the last pump at 1000, an interval of 50 and a key due at 1020, the check falls at 1020;
  // it is always at least one step ahead.
  next_check_ = std::max(next, steps_ + 1);
}

void Platform::slow_step() {
  in_step_ = true;
  seen_trap_changes_ = keyboard_.trap_changes();
  if (script_pos_ < script_.size()) {
    if (const Key* key = std::get_if<Key>(&script_[script_pos_])) {
      const bool delayed_due = delay_until_ && steps_ >= delay_until_;
      const bool trap_now = !delay_until_ && key->extended() && keyboard_.trap_armed(key->scan);
      if (delayed_due || trap_now) {
        keyboard_.push(*key);
        delay_until_ = 0;
        ++script_pos_;
        advance_script();
      }
    }
  }
  if (keyboard_.trap_due()) keyboard_.run_due_traps();
  if (steps_ - last_pump_ >= static_cast<uint64_t>(backend_->pump_interval_steps())) {
    last_pump_ = steps_;
    if (!backend_->pump(video_, keyboard_, false)) {
      in_step_ = false;
      request_end(backend_->exit_status());
      return;
    }
  }
  in_step_ = false;
  schedule_next_check();
}

void Platform::on_wait() {
  // Snapshots are taken when the program waits, so they show what the
  // program drew in answer to the previous key.
  while (script_pos_ < script_.size() && std::holds_alternative<SnapItem>(script_[script_pos_])) {
    const SnapItem& snap = std::get<SnapItem>(script_[script_pos_]);
    if (snap.name.empty()) {
      char name[16];
      std::snprintf(name, sizeof name, "%04d", ++snapshot_count_);
      snapshot(name);
    } else {
      snapshot(snap.name);
    }
    ++script_pos_;
    advance_script();
  }
  // One wait hands over at most one key. A delayed key is left to slow_step(), which pushes it
  // when its step comes.
  if (script_pos_ < script_.size()) {
    if (!delay_until_) {
      keyboard_.push(std::get<Key>(script_[script_pos_]));
      ++script_pos_;
      advance_script();
    }
  } else if (!delay_until_ && keyboard_.empty() && !keyboard_.trap_due()) {
    // Reached when the script is used up and no key or trap is pending: nothing more can arrive,
    // so the run ends with status 0.
    request_end(0);
    return;
  }
  schedule_next_check();
}

std::optional<Key> Platform::poll_key() {
  if (ending()) return std::nullopt;
  step();
  // The step just made may have pumped the backend and ended the run.
  if (ending()) return std::nullopt;
  if (auto key = keyboard_.pop()) {
    empty_polls_ = 0;
    return key;
  }
  // The program waits for a key when it polls an empty keyboard again with
  // nothing in between: a flush (polls until empty) followed by other work
  // is not a wait, so a flush never throws a scripted key away. A program
  // that keeps doing something between its polls is taken as waiting after
  // a few of them.
  const bool adjacent = empty_polls_ > 0 && steps_ == last_empty_poll_step_ + 1;
  ++empty_polls_;
  last_empty_poll_step_ = steps_;
  // An empty poll at step 10 and the next at step 11 are adjacent; with other steps between them,
  // the fourth empty poll since the last key counts as waiting.
  const bool waiting = adjacent || empty_polls_ >= k_polls_taken_as_waiting;
  last_pump_ = steps_;
  if (!backend_->pump(video_, keyboard_, waiting)) {
    request_end(backend_->exit_status());
    return std::nullopt;
  }
  if (waiting && (scripted_ || backend_->ends_when_idle())) on_wait();
  if (ending()) return std::nullopt;
  if (keyboard_.trap_due()) {
    // Traps run here outside slow_step(), so the guard is set by hand around them.
    in_step_ = true;
    keyboard_.run_due_traps();
    in_step_ = false;
  }
  if (auto key = keyboard_.pop()) {
    empty_polls_ = 0;
    return key;
  }
  return std::nullopt;
}

std::string Platform::read_line(std::string_view prompt, Echo echo, std::size_t max_length) {
  // The end of the run gives an empty string, the same as RETURN on an empty line; callers tell
  // them apart with ending().
  return read_line_until(prompt, {}, echo, max_length).value_or(std::string());
}

std::optional<std::string> Platform::read_line_until(std::string_view prompt,
                                                     const std::function<bool()>& stop, Echo echo,
                                                     std::size_t max_length) {
  video_.print(prompt);
  const bool cursor_was_visible = video_.cursor_visible();
  video_.show_cursor(true);
  std::string line;
  while (true) {
    if (ending() || (stop && stop())) {
      video_.show_cursor(cursor_was_visible);
      return std::nullopt;
    }
    const auto key = poll_key();
    if (!key) continue;
    if (key->ch == chars::enter) break;
    if (key->ch == chars::backspace) {
      if (line.empty()) continue;
      line.pop_back();
      // Columns count from 1, so erasing at row 5, column 1 of an 80-column screen goes to row 4,
      // column 80. The second locate() is needed because printing the blank moves the cursor on.
      int row = video_.cursor_row();
      int column = video_.cursor_column() - 1;
      if (column < 1 && row > 1) {
        --row;
        column = video_.columns();
      }
      column = std::max(column, 1);
      video_.locate(row, column);
      video_.put_char(' ');
      video_.locate(row, column);
      continue;
    }
    if (key->extended() || key->ch < 32) continue;
    if (line.size() >= max_length) continue;
    line += static_cast<char>(key->ch);
    video_.put_char(echo == Echo::masked ? static_cast<uint8_t>('*') : key->ch);
  }
  video_.new_line();
  video_.show_cursor(cursor_was_visible);
  return line;
}

void Platform::tone(int freq_hz, int ticks) {
  step();
  if (ending()) return;
  ++beeps_;
  backend_->tone(freq_hz, ticks);
}

uint8_t Platform::equipment_byte() const {
  return options_.mono ? k_equipment_mono : k_equipment_colour;
}

void Platform::snapshot(const std::string& name) {
  if (!options_.snap_dir) return;
  if (auto written = write_snapshot(*options_.snap_dir, name, video_, beeps_); !written) {
    host::print_error(written.error());
  }
}

void Platform::request_end(int status) {
  if (ending()) return;
  // Set before the snapshot and shutdown, so a step or another end request made during them does
  // nothing.
  end_status_ = status;
  snapshot("final");
  backend_->shutdown();
}

int Platform::finish(int status) {
  request_end(status);
  host::flush_output();
  // request_end() has made sure a status is present, either this one or an earlier one.
  return *end_status_;
}

}  // namespace platform
