#include "converter/file_fields.h"

#include <optional>
#include <string>

#include "converter/field_editor.h"
#include "converter/menu_screen.h"

namespace converter {

namespace {

bool has_period(const std::string& s) {
  return s.find('.') != std::string::npos;
}

bool contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

// Opens the file for reading and closes it again: the existence test.
bool can_open(State& st, const std::string& path) {
  dos::Dos& dos = st.platform.dos();
  auto handle = dos.open_read(path);
  if (!handle) return false;
  dos.close(*handle);
  return true;
}

// A name typed as "\NAME" while the root is the working directory is also
// tried without its backslash.
bool drop_root_backslash(const State& st, std::string& path) {
  if (!st.dir_part.empty() || path.empty() || path.front() != '\\') return false;
  path.erase(0, 1);
  return true;
}

// The name under which the file opens, trying the shorter form too.
std::optional<std::string> openable_name(State& st, std::string path) {
  while (true) {
    if (can_open(st, path)) return path;
    if (!drop_root_backslash(st, path)) return std::nullopt;
  }
}

void reject_output(State& st, std::string_view text) {
  report(st, std::string(text) + st.output_path);
  st.action_requested = false;
  st.output_name = "NONE.MAC";
  st.output_status = FieldStatus::rejected;
}

void reject_retrieve(State& st, std::string_view text) {
  report(st, std::string(text) + st.view_path);
  st.retrieve_status = FieldStatus::rejected;
  st.action_requested = false;
  st.retrieve_name = "NONE.MAC";
}

// Creates the output file and deletes it again: can it be written here?
bool can_create(State& st, const std::string& path) {
  dos::Dos& dos = st.platform.dos();
  auto handle = dos.create_new(path);
  if (!handle) return false;
  dos.close(*handle);
  dos.remove(path);
  return true;
}

}  // namespace

void on_f2(State& st) {
  edit_at(st, k_upper_field_row, k_right_field_column, k_field_max);
  if (!st.edit_buffer.empty()) st.picture_name = st.edit_buffer;
  st.action_requested = true;
  st.OPTN = Optn::preview;
  show_picture_field(st);
}

void show_picture_field(State& st) {
  while (true) {
    if (!has_period(st.picture_name)) st.picture_name += ".PIC";
    show_field(st, k_upper_field_row, k_right_field_column, st.picture_name);
    if (st.OPTN != Optn::preview) return;
    if (st.picture_name == "NONE.PIC") {
      st.action_requested = false;
      return;
    }
    // input_path changes only when the file opens, so that it always names
    // the last file accepted here.
    std::string candidate = st.picture_name;
    if (auto name = openable_name(st, candidate)) {
      st.input_path = *name;
      return;
    }
    drop_root_backslash(st, candidate);
    report(st, "No such file: " + candidate);
    st.action_requested = false;
    st.picture_name = "NONE";
  }
}

void on_f3(State& st) {
  edit_at(st, k_lower_field_row, k_left_field_column, k_field_max);
  if (!st.edit_buffer.empty()) st.output_name = st.edit_buffer;
  st.action_requested = true;
  st.OPTN = Optn::conversion;
  show_output_field(st);
}

void show_output_field(State& st) {
  while (true) {
    if (!has_period(st.output_name)) st.output_name += ".MAC";
    show_field(st, k_lower_field_row, k_left_field_column, st.output_name);
    if (st.OPTN != Optn::conversion) return;
    if (st.output_name == "NONE.MAC") {
      st.action_requested = false;
      return;
    }
    check_output(st);
    if (st.output_status != FieldStatus::rejected) return;
  }
}

void check_output(State& st) {
  st.output_path = st.output_name;
  while (true) {
    if (can_open(st, st.output_path)) {
      reject_output(st, "Output File already exists: ");
      return;
    }
    if (!drop_root_backslash(st, st.output_path)) break;
  }
  if (!can_create(st, st.output_path)) {
    reject_output(st, "Output File already exists: ");
    return;
  }
  if (!contains(st.output_name, ".MAC") || contains(st.output_name, ".IMG") ||
      contains(st.output_name, ".BLD")) {
    reject_output(st, "Output not .MAC: ");
    return;
  }
  st.output_status = FieldStatus::accepted;
}

void on_f4(State& st) {
  edit_at(st, k_lower_field_row, k_right_field_column, k_field_max);
  if (!st.edit_buffer.empty()) st.retrieve_name = st.edit_buffer;
  st.action_requested = true;
  st.OPTN = Optn::view;
  show_retrieve_field(st);
}

void show_retrieve_field(State& st) {
  while (true) {
    if (!has_period(st.retrieve_name)) st.retrieve_name += ".MAC";
    show_field(st, k_lower_field_row, k_right_field_column, st.retrieve_name);
    if (st.OPTN != Optn::view) return;
    if (st.retrieve_name == "NONE.MAC") {
      st.action_requested = false;
      return;
    }
    check_retrieve(st);
    if (st.retrieve_status != FieldStatus::rejected) return;
  }
}

void check_retrieve(State& st) {
  std::string path = st.retrieve_name;
  auto name = openable_name(st, path);
  if (!name) {
    drop_root_backslash(st, path);
    st.view_path = path;
    reject_retrieve(st, "No such file: ");
    return;
  }
  st.view_path = *name;
  dos::Dos& dos = st.platform.dos();
  st.retrieve_status = FieldStatus::untested;
  st.retrieve_length = 0;
  if (auto handle = dos.open_read(st.view_path)) {
    if (auto length = dos.length(*handle)) st.retrieve_length = *length;
    dos.close(*handle);
  }
  if (st.retrieve_length >= k_min_picture_length && contains(st.retrieve_name, ".MAC")) {
    st.retrieve_status = FieldStatus::accepted;
    return;
  }
  reject_retrieve(st, "Input not .MAC: ");
}

}  // namespace converter
