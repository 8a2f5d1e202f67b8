// The two drive and directory services of the file-selection screens, as
// the programs call them: the answers in caller-owned bytes.
#pragma once

#include <cstdint>
#include <span>

#include "engine/dos/dos.h"

namespace dos {

// Writes "L:\" and the current directory of the current drive, ended by a
// zero byte, into buffer when it has 128 bytes or more; a single space into
// byte 0 when it has 1 to 127; nothing when it is empty.
void get_current_directory(Dos& dos, std::span<uint8_t> buffer);

// Selects the drive whose upper-case letter is in the low byte of
// letter_cell; on failure reselects the previous drive and puts its letter
// into the low byte.
void select_drive(Dos& dos, uint16_t& letter_cell);

}  // namespace dos
