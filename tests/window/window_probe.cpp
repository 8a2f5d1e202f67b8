// A small program of the window tests: draws test screens that use every
// colour, fine pixel patterns and the cursor, and reports each key it gets
// on its standard output as "key CH SCAN"; one key keeps it busy for a while
// with a trap on F9.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/backends/launch.h"
#include "engine/platform/platform.h"

namespace {

using platform::Video;

void put_cell(Video& video, int row, int column, uint8_t ch, uint8_t attribute) {
  auto memory = video.memory();
  const int offset = platform::text_cell_offset(row, column);
  memory[offset] = ch;
  memory[offset + 1] = attribute;
}

// Rows 1 to 16: every background under every foreground; below them the
// whole character set.
void draw_text_screen(Video& video) {
  video.set_text_mode();
  video.show_cursor(false);
  for (int row = 1; row <= 16; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const int foreground = (column - 1) / 5;
      const uint8_t ch = static_cast<uint8_t>(16 * (row - 1) + column - 1);
      put_cell(video, row, column, ch, static_cast<uint8_t>(16 * (row - 1) + foreground));
    }
  }
  for (int i = 0; i < 256; ++i) {
    put_cell(video, 18 + i / 80, 1 + i % 80, static_cast<uint8_t>(i), 0x1E);
  }
  video.touch();
  video.locate(23, 1);
  video.set_colours(10, 0);
  video.print("Text screen: 16 colours, 8 x 8 font");
}

// A text screen with the cursor shown at row 12, column 40, on a cell in
// yellow on blue.
void draw_cursor_screen(Video& video, int first_line, int last_line) {
  video.set_text_mode();
  video.set_colours(14, 1);
  video.locate(12, 30);
  video.print("Cursor: [ ] here");
  video.locate(12, 39);
  video.set_cursor_shape(first_line, last_line);
  video.show_cursor(true);
}

// Single-pixel stripes across and down, a checkerboard and a word.
void draw_two_colour_screen(Video& video) {
  video.set_two_colour_mode();
  for (int x = 0; x < 640; x += 2) video.fill_rectangle(x, 20, x, 59, 1);
  for (int y = 60; y < 100; y += 2) video.horizontal_line(0, 639, y, 1);
  for (int y = 100; y < 140; ++y) {
    for (int x = 0; x < 640; ++x) video.set_pixel(x, y, (x + y) & 1);
  }
  video.fill_rectangle(100, 150, 539, 189, 1);
  video.locate(2, 3);
  video.print("Two-colour screen");
}

void set_four_colour_pixel(Video& video, int x, int y, int value) {
  uint8_t& byte = video.memory()[platform::line_offset(y) + x / 4];
  const int shift = 6 - 2 * (x % 4);
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (value << shift));
}

// Bands of the four pixel values, one-pixel stripes of all four, and text.
void draw_four_colour_screen(Video& video) {
  video.set_four_colour_mode();
  video.set_background_and_palette(8, 1);
  for (int y = 24; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int value = y < 100 ? x / 80 : y < 150 ? x % 4 : (x + y) % 4;
      set_four_colour_pixel(video, x, y, value);
    }
  }
  video.touch();
  video.locate(2, 2);
  video.print("Four-colour screen");
}

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Busy for two seconds without polling the keyboard, as a long drawing is,
// with a trap on F9 meanwhile.
void busy_with_f9_trapped(platform::Platform& pf) {
  pf.keyboard().arm_trap(platform::scan::f9, [] { say("trap F9"); });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) pf.video().set_foreground(7);
  pf.keyboard().disarm_trap(platform::scan::f9);
  say("busy done");
}

// This thread's time on a processor and waiting for one, in milliseconds,
// from the scheduler's figures; false where the system does not keep them.
bool scheduled_ms(long& running, long& waiting) {
  std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
  if (file == nullptr) return false;
  unsigned long long run_ns = 0, wait_ns = 0;
  const bool read = std::fscanf(file, "%llu %llu", &run_ns, &wait_ns) == 2;
  std::fclose(file);
  running = static_cast<long>(run_ns / 1000000);
  waiting = static_cast<long>(wait_ns / 1000000);
  return read;
}

// A counter drawn 200 times with a look at the keyboard between each, as a
// program that shows its progress and can be interrupted does.
void count_while_polling(platform::Platform& pf) {
  Video& video = pf.video();
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t processor_start = std::clock();
  long running_start = 0, waiting_start = 0;
  const bool scheduled = scheduled_ms(running_start, waiting_start);
  for (int i = 0; i < 200; ++i) {
    video.locate(1, 1);
    video.print("count " + std::to_string(i));
    if (pf.poll_key()) break;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // The time spent asleep, which is what the test is about: neither the
  // time running nor, on a loaded machine, the time waiting for a
  // processor once awake again.
  long asleep = ms.count() - (std::clock() - processor_start) * 1000L / CLOCKS_PER_SEC;
  long running_end = 0, waiting_end = 0;
  if (scheduled && scheduled_ms(running_end, waiting_end))
    asleep = ms.count() - (running_end - running_start) - (waiting_end - waiting_start);
  say(("counted, asleep for " + std::to_string(asleep) + " ms").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  platform::ProgramInfo info{
      "window_probe", "1.0", "draws test screens for the window", "", {}, {}};
  auto launched = platform::launch(argc, argv, info);
  if (!launched) return launched.error();
  auto& pf = launched.value();
  Video& video = pf->video();
  draw_text_screen(video);
  while (!pf->ending()) {
    const auto key = pf->poll_key();
    if (!key) continue;
    std::printf("key %u %u\n", key->ch, key->scan);
    std::fflush(stdout);
    // t, c, u, g, f: the test screens; b: a beep; w: busy; n: counting
    // with polls between; v, e: a picture file on view and no more; q: the
    // end.
    switch (key->ch) {
      case 't':
        draw_text_screen(video);
        break;
      case 'c':
        draw_cursor_screen(video, 0, 7);
        break;
      case 'u':
        draw_cursor_screen(video, 6, 7);
        break;
      case 'g':
        draw_two_colour_screen(video);
        break;
      case 'f':
        draw_four_colour_screen(video);
        break;
      case 'b':
        pf->tone(600, 2);
        say("beeped");
        break;
      case 'w':
        busy_with_f9_trapped(*pf);
        break;
      case 'n':
        count_while_polling(*pf);
        break;
      case 'v':
        pf->set_viewed_file("RINGS.MAC");
        say("viewing");
        break;
      case 'e':
        pf->set_viewed_file("");
        say("viewed");
        break;
      case 'q':
        pf->request_end(0);
        break;
      default:
        break;
    }
  }
  return pf->finish(0);
}
