// The option areas of the right-hand box: framing (F5), sizing (F6) and
// contrast (F7), each value 11 characters wide from column 69 in its own
// colour.
#pragma once

#include <string>

#include "converter/state.h"

namespace converter {

inline constexpr int k_framing_rows[2] = {9, 10};
inline constexpr int k_sizing_row = 13;
inline constexpr int k_contrast_row = 16;

struct OptionText {
  std::string text;  // 11 characters, code page 437
  int colour;
};

OptionText sizing_text(Sizing sizing);
OptionText contrast_text(int contrast);

void show_framing(State& st);
void show_sizing(State& st);
void show_contrast(State& st);

// F5 keeps the only framing there is; F6 toggles the sizing; F7 steps
// through the contrasts (Normal, ENHANCED, CRISPY, SOLARIZED, soft, ...).
// Each then waits for RETURN or another extended key.
void on_f5(State& st);
void on_f6(State& st);
void on_f7(State& st);

}  // namespace converter
