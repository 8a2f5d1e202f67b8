# The layer rule: each folder of the programs' code and the folders it may
# include from (its own folder, and the folders below it that are not in the
# table, always). It is the link graph of the libraries (engine/*/CMakeLists.txt,
# view/, viewer/, converter/) written as folders; cmake/check_layers.cmake
# checks every #include against it, relative and angle-bracket ones too.
# A file belongs to the longest folder of the table its path begins with.
set(LUXO_LAYER_FOLDERS
  engine/util
  engine/host
  engine/format
  engine/dos
  engine/platform
  engine/backends/headless
  engine/backends/terminal
  engine/backends/window
  engine/backends/web
  engine/backends
  engine/display
  engine/export
  view
  viewer
  converter)

set(luxo_engine_below_backends engine/platform engine/dos engine/format engine/host engine/util)
set(luxo_engine_all
  engine/backends engine/backends/headless engine/export engine/display
  ${luxo_engine_below_backends})

set(LUXO_LAYER_MAY_INCLUDE_engine/util "")
set(LUXO_LAYER_MAY_INCLUDE_engine/host engine/util)
set(LUXO_LAYER_MAY_INCLUDE_engine/format engine/host engine/util)
set(LUXO_LAYER_MAY_INCLUDE_engine/dos engine/host engine/util)
set(LUXO_LAYER_MAY_INCLUDE_engine/platform engine/dos engine/format engine/host engine/util)
foreach(backend headless terminal window web)
  set(LUXO_LAYER_MAY_INCLUDE_engine/backends/${backend} ${luxo_engine_below_backends})
endforeach()
set(LUXO_LAYER_MAY_INCLUDE_engine/backends
  engine/backends/headless engine/backends/terminal engine/backends/window engine/backends/web
  ${luxo_engine_below_backends})
set(LUXO_LAYER_MAY_INCLUDE_engine/display engine/util)
set(LUXO_LAYER_MAY_INCLUDE_engine/export engine/display engine/platform engine/format engine/util)
set(LUXO_LAYER_MAY_INCLUDE_view engine/display engine/dos engine/platform engine/util)
set(LUXO_LAYER_MAY_INCLUDE_viewer view ${luxo_engine_all})
set(LUXO_LAYER_MAY_INCLUDE_converter view ${luxo_engine_all})
