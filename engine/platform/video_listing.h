// Directory listings written on a screen: the DOS layer writes a listing
// through a text sink, and this sink is the screen's text cursor.
#pragma once

#include <string_view>

#include "engine/dos/dos.h"
#include "engine/platform/video.h"

namespace platform {

class VideoTextSink final : public dos::TextSink {
 public:
  explicit VideoTextSink(Video& video) : video_(video) {}
  int cursor_column() const override { return video_.cursor_column(); }
  int columns() const override { return video_.columns(); }
  void print(std::string_view text) override { video_.print(text); }
  void new_line() override { video_.new_line(); }

 private:
  Video& video_;
};

// Lists the pattern at the screen's text cursor.
inline dos::Result<void> list_directory(dos::Dos& dos, std::string_view pattern, Video& out) {
  VideoTextSink sink(out);
  return dos.list(pattern, sink);
}

}  // namespace platform
