// A small program of the test suite that exercises the platform the way the
// real programs do: it prints, reads a line, waits for keys, draws on the
// graphics screens, beeps, traps F9 while busy and leaves a temporary file
// unfinished.
#include <optional>
#include <string>

#include "engine/backends/launch.h"
#include "engine/host/host_io.h"
#include "engine/platform/platform.h"

int main(int argc, char** argv) {
  platform::ProgramInfo info{"script_probe", "1.0", "exercises the platform layer", "", {}, {}};
  auto launched = platform::launch(argc, argv, info);
  if (!launched) return launched.error();
  auto& pf = launched.value();
  auto& video = pf->video();
  int traps = 0;
  pf->keyboard().arm_trap(platform::scan::f9, [&] {
    ++traps;
    video.print("[F9]");
  });
  video.print("Probe ready");
  video.new_line();
  const std::string name = pf->read_line("Name: ");
  video.print("Hello, " + name);
  video.new_line();
  while (!pf->ending()) {
    const auto key = pf->poll_key();
    if (!key) continue;
    if (key->ch == platform::chars::escape) break;
    switch (key->ch) {
      case 'g':  // two-colour screen with a line and a word
        video.set_two_colour_mode();
        video.horizontal_line(0, 639, 100, 1);
        video.locate(2, 3);
        video.print("two");
        continue;
      case 'f':  // four-colour screen with a word
        video.set_four_colour_mode();
        video.set_background_and_palette(8, 1);
        video.locate(3, 2);
        video.print("four");
        continue;
      case 't':  // back to the text screen
        video.set_text_mode();
        continue;
      case 'b':
        pf->tone(600, 2);
        continue;
      case 's': {
        const std::string secret = pf->read_line("Code: ", platform::Echo::masked);
        video.print("Got " + std::to_string(secret.size()));
        video.new_line();
        continue;
      }
      case 'w': {  // busy for 20,000 steps without polling the keyboard
        for (int i = 0; i < 20000; ++i) video.set_foreground(7);
        video.print("busy done, traps " + std::to_string(traps));
        video.new_line();
        continue;
      }
      case 'o': {  // a temporary file in the current folder, left unfinished
        static std::optional<host::TempFile> temp;
        temp = host::create_temp(".");
        video.print(temp ? "temp open" : "no temp");
        video.new_line();
        continue;
      }
      default:
        video.print("<" + platform::key_name(*key) + ">");
        continue;
    }
  }
  if (pf->ending()) return pf->finish(0);
  video.print("Bye");
  return pf->finish(3);
}
