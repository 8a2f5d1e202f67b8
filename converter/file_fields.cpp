#include "converter/file_fields.h"

#include <optional>
#include <string>

#include "converter/field_editor.h"
#include "converter/menu_screen.h"
#include "view/picture_file.h"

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
  return viewer::file_exists(st.platform.dos(), path);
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

// Creates the output file and deletes it again: can it be written here?
bool can_create(State& st, const std::string& path) {
  dos::Dos& dos = st.platform.dos();
  auto handle = dos.create_new(path);
  if (!handle) return false;
  // The question is only whether the name can be made; taking the empty
  // probe away again is done as well as it can be.
  (void)dos.close(*handle);
  (void)dos.remove(path);
  return true;
}

// The F2 check: the file must open. input_path changes only when it does,
// so that it always names the last file accepted here.
bool check_picture(State& st) {
  std::string candidate = st.picture_name;
  if (auto name = openable_name(st, candidate)) {
    st.input_path = *name;
    return true;
  }
  drop_root_backslash(st, candidate);
  report(st, "No such file: " + candidate);
  return false;
}

// What sets the F2, F3 and F4 fields apart.
struct FileField {
  int row;
  int column;
  Optn request;                // what the field's key asks for
  std::string_view extension;  // added to a name without a period
  std::string State::*name;    // the field's text
  bool (*check)(State& st);    // the test of the request; false after its message
};

constexpr std::string_view k_no_name = "NONE";

constexpr FileField k_picture_field{.row = k_upper_field_row,
                                    .column = k_right_field_column,
                                    .request = Optn::preview,
                                    .extension = ".PIC",
                                    .name = &State::picture_name,
                                    .check = check_picture};
constexpr FileField k_output_field{.row = k_lower_field_row,
                                   .column = k_left_field_column,
                                   .request = Optn::conversion,
                                   .extension = ".MAC",
                                   .name = &State::output_name,
                                   .check = check_output};
constexpr FileField k_retrieve_field{.row = k_lower_field_row,
                                     .column = k_right_field_column,
                                     .request = Optn::view,
                                     .extension = ".MAC",
                                     .name = &State::retrieve_name,
                                     .check = check_retrieve};

void show_file_field(State& st, const FileField& field) {
  std::string& name = st.*field.name;
  const std::string no_name = std::string(k_no_name) + std::string(field.extension);
  // A rejected name becomes "NONE" with the extension, so the loop runs at
  // most twice: the second pass shows that name and ends there.
  while (true) {
    if (!has_period(name)) name += field.extension;
    show_field(st, field.row, field.column, name);
    if (st.OPTN != field.request) return;
    if (name == no_name) {
      st.action_requested = false;
      return;
    }
    if (field.check(st)) return;
    st.action_requested = false;
    name = no_name;
  }
}

// The handler of a field's key: edit it, then request what it is for.
void edit_file_field(State& st, const FileField& field) {
  edit_at(st, field.row, field.column, k_field_max);
  // A program whose end was requested checks no field (F3 would create a
  // file to see that it can).
  if (st.platform.ending()) return;
  if (!st.edit_buffer.empty()) st.*field.name = st.edit_buffer;
  st.action_requested = true;
  st.OPTN = field.request;
  show_file_field(st, field);
}

}  // namespace

// The picture field alone takes the name of a file dropped on the window.
void on_f2(State& st) {
  st.edit_takes_drops = true;
  edit_file_field(st, k_picture_field);
  st.edit_takes_drops = false;
}

void on_f3(State& st) {
  edit_file_field(st, k_output_field);
}

void on_f4(State& st) {
  edit_file_field(st, k_retrieve_field);
}

void show_picture_field(State& st) {
  show_file_field(st, k_picture_field);
}

void show_output_field(State& st) {
  show_file_field(st, k_output_field);
}

void show_retrieve_field(State& st) {
  show_file_field(st, k_retrieve_field);
}

bool check_output(State& st) {
  const auto reject = [&st](std::string_view text) {
    report(st, std::string(text) + st.output_path);
    st.output_status = FieldStatus::rejected;
    return false;
  };
  st.output_path = st.output_name;
  while (true) {
    if (can_open(st, st.output_path)) return reject("Output File already exists: ");
    if (!drop_root_backslash(st, st.output_path)) break;
  }
  if (!can_create(st, st.output_path)) return reject("Output File already exists: ");
  if (!contains(st.output_name, ".MAC") || contains(st.output_name, ".IMG") ||
      contains(st.output_name, ".BLD")) {
    return reject("Output not .MAC: ");
  }
  st.output_status = FieldStatus::accepted;
  return true;
}

bool check_retrieve(State& st) {
  const auto reject = [&st](std::string_view text) {
    report(st, std::string(text) + st.view_path);
    st.retrieve_status = FieldStatus::rejected;
    return false;
  };
  std::string path = st.retrieve_name;
  auto name = openable_name(st, path);
  if (!name) {
    drop_root_backslash(st, path);
    st.view_path = path;
    return reject("No such file: ");
  }
  st.view_path = *name;
  dos::Dos& dos = st.platform.dos();
  st.retrieve_status = FieldStatus::untested;
  st.retrieve_length = 0;
  if (auto handle = dos.open_read(st.view_path)) {
    if (auto length = dos.length(*handle)) st.retrieve_length = *length;
    dos.close_after_reading(*handle);
  }
  if (st.retrieve_length < k_min_picture_length || !contains(st.retrieve_name, ".MAC")) {
    return reject("Input not .MAC: ");
  }
  st.retrieve_status = FieldStatus::accepted;
  return true;
}

}  // namespace converter
