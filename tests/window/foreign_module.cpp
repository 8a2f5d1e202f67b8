// A window module the program must refuse: built with FOREIGN_VERSION, its
// table has another version number (a module of another build); built with
// NO_ENTRY, it exports no entry point at all.
#include "engine/platform/display_module.h"

#ifdef NO_ENTRY
extern "C" __attribute__((visibility("default"))) int luxo_window_something_else(void) {
  return 0;
}
#else
extern "C" __attribute__((visibility("default"))) const luxo_display_module*
luxo_window_display_module(void) {
  static const luxo_display_module table = {LUXO_DISPLAY_MODULE_VERSION + 1,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr};
  return &table;
}
#endif
