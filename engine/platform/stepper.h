// The step boundary: every call a program makes into the platform layer is one.
#pragma once

namespace platform {

// Called at the start of each platform operation. Key traps run, scripted
// keys that are due arrive and backends present the screen here.
class Stepper {
 public:
  virtual ~Stepper() = default;
  virtual void step() = 0;
};

}  // namespace platform
