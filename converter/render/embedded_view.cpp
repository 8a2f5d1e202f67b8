#include "converter/render/embedded_view.h"

#include "converter/menu_screen.h"
#include "converter/shell_keys.h"
#include "view/picture_file.h"
#include "view/view_loop.h"

namespace converter::render {

void view_picture(State& st, engine::Buffer& file_buffer, engine::Buffer& bitmap_buffer) {
  ConverterKeys keys(st);
  const viewer::ViewContext context{st.platform, keys, file_buffer, bitmap_buffer, st.view_path};
  viewer::ViewSettings settings;
  settings.stop_requested = [&st] { return st.stop_requested(); };
  bool counted = false;
  while (true) {
    const auto request =
        st.view_count == 0 ? viewer::LoadRequest::first : viewer::LoadRequest::later;
    // The F4 check tested the file just before; it can still have gone.
    if (!viewer::read_picture(st.platform.dos(), st.view_path, file_buffer, bitmap_buffer,
                              request)) {
      report(st, "No such file: " + st.view_path);
      return;
    }
    // Counted once the load reaches the engine, so that a failed first
    // read does not leave the engine's tables unbuilt for the next view.
    if (!counted) ++st.view_count;
    counted = true;
    const viewer::ViewEnd end = viewer::view_picture(context, settings);
    if (end != viewer::ViewEnd::reload_requested || st.stop_requested()) return;
  }
}

}  // namespace converter::render
