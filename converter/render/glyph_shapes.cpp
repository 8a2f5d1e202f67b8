#include "converter/render/glyph_shapes.h"

#include <array>

#include "converter/render/render_line.h"
#include "engine/platform/cp437.h"

namespace converter::render {

namespace {

// Row bits of a column mask.
constexpr uint8_t k_row1 = 8;
constexpr uint8_t k_row2 = 4;
constexpr uint8_t k_row3 = 2;
constexpr uint8_t k_row4 = 1;
constexpr uint8_t k_column = 15;
constexpr uint8_t k_top_half = k_row1 | k_row2;
constexpr uint8_t k_bottom_half = k_row3 | k_row4;

constexpr char32_t k_braille_first = 0x2800;
constexpr char32_t k_braille_last = 0x28FF;
constexpr char32_t k_block_first = 0x2580;
constexpr char32_t k_block_last = 0x259F;
constexpr char32_t k_box_first = 0x2500;
constexpr char32_t k_box_last = 0x257F;
constexpr int k_unknown = '?';

// A Braille pattern's eight dots are its low eight bits: dots 1 to 3 down
// the left column, 4 to 6 down the right, then 7 (left) and 8 (right) in
// the bottom row.
Shape braille_grid(char32_t code) {
  const unsigned dots = code - k_braille_first;
  const auto dot = [dots](int n) { return (dots >> (n - 1)) & 1u; };
  const auto left = (dot(1) * k_row1) | (dot(2) * k_row2) | (dot(3) * k_row3) | (dot(7) * k_row4);
  const auto right = (dot(4) * k_row1) | (dot(5) * k_row2) | (dot(6) * k_row3) | (dot(8) * k_row4);
  return Shape{static_cast<uint8_t>(left), static_cast<uint8_t>(right)};
}

// The rows inked by the lower (or upper) n eighths of a cell, rounded up to
// whole rows of the grid; the columns likewise for the left n eighths.
constexpr uint8_t lower_rows(int eighths) {
  return static_cast<uint8_t>((1 << ((eighths + 1) / 2)) - 1);
}
constexpr Shape both(uint8_t rows) {
  return Shape{rows, rows};
}
constexpr Shape left_eighths(int eighths) {
  return eighths > 4 ? both(k_column) : Shape{k_column, 0};
}

// U+2580 to U+259F, in code order.
constexpr std::array<Shape, k_block_last - k_block_first + 1> k_blocks = {{
    both(k_top_half),                         // upper half
    both(lower_rows(1)),                      // lower one eighth
    both(lower_rows(2)),                      // lower one quarter
    both(lower_rows(3)),                      // lower three eighths
    both(lower_rows(4)),                      // lower half
    both(lower_rows(5)),                      // lower five eighths
    both(lower_rows(6)),                      // lower three quarters
    both(lower_rows(7)),                      // lower seven eighths
    both(k_column),                           // full block
    left_eighths(7),                          // left seven eighths
    left_eighths(6),                          // left three quarters
    left_eighths(5),                          // left five eighths
    left_eighths(4),                          // left half
    left_eighths(3),                          // left three eighths
    left_eighths(2),                          // left one quarter
    left_eighths(1),                          // left one eighth
    Shape{0, k_column},                       // right half
    Shape{k_row1, k_row3},                    // light shade: 2 cells
    Shape{k_row1 | k_row3, k_row2 | k_row4},  // medium shade: 4 cells, a checkerboard
    Shape{k_row2 | k_row3 | k_row4, k_row1 | k_row2 | k_row4},  // dark shade: 6 cells
    both(k_row1),                                               // upper one eighth
    Shape{0, k_column},                                         // right one eighth
    Shape{k_bottom_half, 0},                                    // quadrant lower left
    Shape{0, k_bottom_half},                                    // quadrant lower right
    Shape{k_top_half, 0},                                       // quadrant upper left
    Shape{k_column, k_bottom_half},    // upper left, lower left and lower right
    Shape{k_top_half, k_bottom_half},  // upper left and lower right
    Shape{k_column, k_top_half},       // upper left, upper right and lower left
    Shape{k_top_half, k_column},       // upper left, upper right and lower right
    Shape{0, k_top_half},              // quadrant upper right
    Shape{k_bottom_half, k_top_half},  // upper right and lower left
    Shape{k_bottom_half, k_column},    // upper right, lower left and lower right
}};

// The arms of U+2500 to U+257F, in code order: up, right, down and left,
// each 0 (none), 1 (light) or 2 (heavy or double). The dashed lines count
// as solid ones and the arcs as corners; the three diagonals (0000 here)
// are drawn as "/" and "\".
constexpr std::array<std::string_view, k_box_last - k_box_first + 1> k_box_arms = {
    "0101", "0202", "1010", "2020", "0101", "0202", "1010", "2020",  // 2500-2507
    "0101", "0202", "1010", "2020", "0110", "0210", "0120", "0220",  // 2508-250F
    "0011", "0012", "0021", "0022", "1100", "1200", "2100", "2200",  // 2510-2517
    "1001", "1002", "2001", "2002", "1110", "1210", "2110", "1120",  // 2518-251F
    "2120", "2210", "1220", "2220", "1011", "1012", "2011", "1021",  // 2520-2527
    "2021", "2012", "1022", "2022", "0111", "0112", "0211", "0212",  // 2528-252F
    "0121", "0122", "0221", "0222", "1101", "1102", "1201", "1202",  // 2530-2537
    "2101", "2102", "2201", "2202", "1111", "1112", "1211", "1212",  // 2538-253F
    "2111", "1121", "2121", "2112", "2211", "1122", "1221", "2212",  // 2540-2547
    "1222", "2122", "2221", "2222", "0101", "0202", "1010", "2020",  // 2548-254F
    "0202", "2020", "0210", "0120", "0220", "0012", "0021", "0022",  // 2550-2557
    "1200", "2100", "2200", "1002", "2001", "2002", "1210", "2120",  // 2558-255F
    "2220", "1012", "2021", "2022", "0212", "0121", "0222", "1202",  // 2560-2567
    "2101", "2202", "1212", "2121", "2222", "0110", "0011", "1001",  // 2568-256F
    "1100", "0000", "0000", "0000", "0001", "1000", "0100", "0010",  // 2570-2577
    "0002", "2000", "0200", "0020", "0201", "1020", "0102", "2010",  // 2578-257F
};

// A box character's grid from its arms. The lines meet in the left column
// at row 2 (two columns when a vertical arm is heavy, rows 2 and 3 when a
// horizontal one is): up arms ink row 1 above the meeting, down arms the
// rows below it, a right arm the right column beside it.
Shape arms_grid(std::string_view arms) {
  const int up = arms[0] - '0';
  const int right = arms[1] - '0';
  const int down = arms[2] - '0';
  const int left = arms[3] - '0';
  const bool thick_vertical = up == 2 || down == 2;
  const bool thick_horizontal = left == 2 || right == 2;
  const uint8_t middle = thick_horizontal ? (k_row2 | k_row3) : k_row2;
  const uint8_t below = thick_horizontal ? k_row4 : (k_row3 | k_row4);
  Shape shape;
  shape.left_mask = middle;
  if (thick_vertical) shape.right_mask = middle;
  const auto vertical = [&](int weight, uint8_t rows) {
    if (weight == 0) return;
    shape.left_mask |= rows;
    if (weight == 2) shape.right_mask |= rows;
  };
  vertical(up, k_row1);
  vertical(down, below);
  if (right == 1) shape.right_mask |= k_row2;
  if (right == 2) shape.right_mask |= k_row2 | k_row3;
  return shape;
}

// Latin-1 U+00A0 to U+00FF as 7-bit characters.
constexpr std::string_view k_latin1 =
    " !cLoY|S\"Ca<--R-o+23'uP.,1o>424?"
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPBaaaaaaaceeeeiiiidnooooo/ouuuuypy";

struct Fallback {
  char32_t code;
  char ascii;
};

// Punctuation, arrows, signs and the Greek letters of code page 437.
constexpr Fallback k_fallbacks[] = {
    {0x0192, 'f'},  {0x0393, 'r'}, {0x0398, 'O'},  {0x03A3, 'E'},  {0x03A6, 'O'},  {0x03A9, 'O'},
    {0x03B1, 'a'},  {0x03B4, 'd'}, {0x03B5, 'e'},  {0x03C0, 'n'},  {0x03C3, 'o'},  {0x03C4, 't'},
    {0x03C6, 'o'},  {0x207F, 'n'}, {0x20A7, 'P'},  {0x221E, '8'},  {0x2229, 'n'},  {0x2261, '='},
    {0x2310, '-'},  {0x2320, '|'}, {0x2321, '|'},  {0x2010, '-'},  {0x2011, '-'},  {0x2012, '-'},
    {0x2013, '-'},  {0x2014, '-'}, {0x2015, '-'},  {0x2018, '\''}, {0x2019, '\''}, {0x201A, ','},
    {0x201B, '\''}, {0x201C, '"'}, {0x201D, '"'},  {0x201E, '"'},  {0x2020, '+'},  {0x2021, '+'},
    {0x2022, 'o'},  {0x2026, '.'}, {0x2032, '\''}, {0x2033, '"'},  {0x2039, '<'},  {0x203A, '>'},
    {0x2044, '/'},  {0x2190, '<'}, {0x2191, '^'},  {0x2192, '>'},  {0x2193, 'v'},  {0x2212, '-'},
    {0x2215, '/'},  {0x2217, '*'}, {0x2219, '.'},  {0x221A, 'v'},  {0x2248, '~'},  {0x2264, '<'},
    {0x2265, '>'},  {0x25A0, '#'}, {0x25A1, 'O'},  {0x25AA, '#'},  {0x25B2, '^'},  {0x25BA, '>'},
    {0x25BC, 'v'},  {0x25C4, '<'}, {0x25CB, 'O'},  {0x25CF, '@'},
};

constexpr char32_t k_latin1_first = 0xA0;
constexpr char32_t k_fullwidth_first = 0xFF01;
constexpr char32_t k_fullwidth_last = 0xFF5E;
constexpr char32_t k_fullwidth_offset = 0xFEE0;

}  // namespace

std::optional<Shape> exact_grid(char32_t code) {
  if (code >= k_braille_first && code <= k_braille_last) return braille_grid(code);
  if (code >= k_block_first && code <= k_block_last) return k_blocks[code - k_block_first];
  return std::nullopt;
}

std::optional<Shape> box_grid(char32_t code) {
  if (code < k_box_first || code > k_box_last) return std::nullopt;
  const ShapeTable& table = shape_table();
  switch (code) {
    case 0x2571:
      return table['/'];
    case 0x2572:
      return table['\\'];
    case 0x2573:
      return Shape{static_cast<uint8_t>(table['/'].left_mask | table['\\'].left_mask),
                   static_cast<uint8_t>(table['/'].right_mask | table['\\'].right_mask)};
    default:
      return arms_grid(k_box_arms[code - k_box_first]);
  }
}

namespace {

// The ASCII form of a character, when it has one.
std::optional<int> known_fallback(char32_t code) {
  if (code < 128) return static_cast<int>(code);
  if (code >= k_latin1_first && code < 0x100) return k_latin1[code - k_latin1_first];
  if (code >= k_fullwidth_first && code <= k_fullwidth_last)
    return static_cast<int>(code - k_fullwidth_offset);
  for (const Fallback& f : k_fallbacks) {
    if (f.code == code) return f.ascii;
  }
  // The PC's graphic characters of the control codes (a smiley, card
  // suits, arrows) have shapes of their own in the table.
  uint8_t pc = 0;
  if (platform::unicode_to_cp437(code, pc) && pc != 0 && (pc < 32 || pc == 127)) return pc;
  return std::nullopt;
}

}  // namespace

int ascii_fallback(char32_t code) {
  return known_fallback(code).value_or(k_unknown);
}

bool drawn_as_unknown(char32_t code) {
  return !is_blank(code) && !exact_grid(code) && !box_grid(code) && !known_fallback(code);
}

bool is_blank(char32_t code) {
  return code == U' ' || code == 0xA0 || code == k_braille_first || code == 0x1680 ||
         (code >= 0x2000 && code <= 0x200A) || code == 0x202F || code == 0x205F || code == 0x3000;
}

std::vector<ColumnShape> column_shapes(std::u32string_view text) {
  const ShapeTable& table = shape_table();
  std::vector<ColumnShape> columns;
  columns.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t p = 0; p < n; ++p) {
    const char32_t code = text[p];
    if (is_blank(code)) {
      columns.push_back({Shape{}, true});
      continue;
    }
    if (auto grid = exact_grid(code)) {
      columns.push_back({*grid, false});
      continue;
    }
    if (auto grid = box_grid(code)) {
      columns.push_back({*grid, false});
      continue;
    }
    int ascii = ascii_fallback(code);
    if (ascii == ' ') {
      columns.push_back({Shape{}, true});
      continue;
    }
    if (ascii == 'A' || ascii == 'V' || ascii == 'Y') {
      const auto space_or = [&](std::size_t i, bool at_end) {
        return at_end ? uint8_t{' '} : static_cast<uint8_t>(text[i] == U' ' ? ' ' : 0);
      };
      ascii = slant_code(ascii, space_or(p - 1, p == 0), space_or(p + 1, p + 1 == n));
    }
    columns.push_back({table[static_cast<std::size_t>(ascii)], false});
  }
  return columns;
}

}  // namespace converter::render
