// The two drive and directory services of the file-selection screens, on
// the DOS layer.
#include "engine/dos/drive_services.h"

#include <algorithm>

namespace dos {

namespace {

constexpr std::size_t k_directory_buffer_bytes = 128;
constexpr std::size_t k_max_directory_bytes = 64;

uint8_t drive_letter(int drive) {
  return static_cast<uint8_t>('A' + drive);
}

}  // namespace

void get_current_directory(dos::Dos& dos, std::span<uint8_t> buffer) {
  if (buffer.empty()) return;
  if (buffer.size() < k_directory_buffer_bytes) {
    buffer[0] = ' ';
    return;
  }
  const int drive = dos.current_drive();
  buffer[0] = drive_letter(drive);
  buffer[1] = ':';
  buffer[2] = '\\';
  // DOS's error indication is not examined; a failure leaves an empty path
  // so that the string is still ended.
  const dos::Result<std::string> directory = dos.current_directory(drive);
  const std::string path = directory ? *directory : std::string();
  const std::size_t length = std::min(path.size(), k_max_directory_bytes);
  std::copy_n(path.begin(), length, buffer.begin() + 3);
  buffer[3 + length] = 0;
}

void select_drive(dos::Dos& dos, uint16_t& letter_cell) {
  const int previous = dos.current_drive();
  // The drive number is a byte, as DOS takes it: letters below "A" wrap to
  // high numbers, and lower-case letters name drives that do not exist.
  const int wanted = ((letter_cell & 0xFF) - 'A') & 0xFF;
  dos.select_drive(wanted);
  if (dos.current_drive() == wanted) return;
  dos.select_drive(previous);
  letter_cell = static_cast<uint16_t>((letter_cell & 0xFF00) | drive_letter(previous));
}

}  // namespace dos
