// The box-drawing characters of the menu screen, in code page 437: double
// lines for the frame, single lines for the dividers inside it.
#pragma once

namespace converter::box {

// The double frame.
inline constexpr char k_double_horizontal = static_cast<char>(205);  // ═
inline constexpr char k_double_vertical = static_cast<char>(186);    // ║
inline constexpr char k_top_left = static_cast<char>(201);           // ╔
inline constexpr char k_top_right = static_cast<char>(187);          // ╗
inline constexpr char k_bottom_left = static_cast<char>(200);        // ╚
inline constexpr char k_bottom_right = static_cast<char>(188);       // ╝
inline constexpr char k_double_tee_down = static_cast<char>(203);    // ╦
inline constexpr char k_double_tee_left = static_cast<char>(185);    // ╣

// Single dividers and where they meet the double frame.
inline constexpr char k_horizontal = static_cast<char>(196);  // ─
inline constexpr char k_vertical = static_cast<char>(179);    // │
inline constexpr char k_cross = static_cast<char>(197);       // ┼
inline constexpr char k_top_tee = static_cast<char>(209);     // ╤
inline constexpr char k_bottom_tee = static_cast<char>(207);  // ╧
inline constexpr char k_left_tee = static_cast<char>(199);    // ╟
inline constexpr char k_right_tee = static_cast<char>(182);   // ╢

}  // namespace converter::box
