// The viewer's program-wide state: one record, owned by the main flow and
// alive for the whole run.
#pragma once

#include <string>

#include "engine/display/engine.h"
#include "engine/platform/platform.h"
#include "view/key_input.h"
#include "viewer/location.h"

namespace viewer {

struct State {
  explicit State(platform::Platform& pf) : platform(pf), keys(pf) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  platform::Platform& platform;
  BiosKeys keys;

  // The picture file as read from disk, and the engine's working area;
  // allocated with the state and never moved.
  engine::Buffer file_buffer;
  engine::Buffer bitmap_buffer;

  std::string file_name;                  // upper-cased, ".MAC" added
  std::string file_spec{k_default_spec};  // pattern of the file list
  std::string dir_result;                 // directory entered; empty on failure
  bool first_load = true;                 // decides the engine's load request
  bool from_standard_input = false;       // the picture on view is "-"'s
  std::string dump_code;                  // authorization code of the dump
};

}  // namespace viewer
