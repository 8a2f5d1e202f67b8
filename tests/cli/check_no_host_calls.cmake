# Fails when code outside the host layer (engine/host) and the display
# display backends (engine/backends/window, terminal, web) calls host services
# directly. The programs and the display engine must not even print: they
# reach the host only through the platform layer.
set(host_calls
  "fopen\\(" "std::fstream" "ifstream" "ofstream" "getenv" "std::chrono" "sleep_for"
  "usleep\\(" "std::filesystem" "<filesystem>" "system\\(" "popen\\(" "isatty\\("
  "<unistd\\.h>" "<fcntl\\.h>" "<dirent\\.h>" "<sys/" "<poll\\.h>" "<signal\\.h>" "<csignal>"
  "<dlfcn\\.h>" "<termios\\.h>" "<time\\.h>" "<ctime>" "<thread>" "<iostream>")
set(console_calls "<cstdio>" "<stdio\\.h>" "printf\\(" "puts\\(" "std::cout" "std::cerr")

file(GLOB_RECURSE program_sources
  ${ROOT}/view/*.cpp ${ROOT}/view/*.h ${ROOT}/viewer/*.cpp ${ROOT}/viewer/*.h
  ${ROOT}/converter/*.cpp ${ROOT}/converter/*.h
  ${ROOT}/engine/display/*.cpp ${ROOT}/engine/display/*.h
  ${ROOT}/engine/export/*.cpp ${ROOT}/engine/export/*.h
  ${ROOT}/engine/dos/*.cpp ${ROOT}/engine/dos/*.h
  ${ROOT}/engine/format/*.cpp ${ROOT}/engine/format/*.h)
file(GLOB platform_sources
  ${ROOT}/engine/platform/*.cpp ${ROOT}/engine/platform/*.h
  ${ROOT}/engine/backends/*.cpp ${ROOT}/engine/backends/*.h
  ${ROOT}/engine/backends/headless/*.cpp ${ROOT}/engine/backends/headless/*.h)

set(found "")
function(check sources patterns)
  foreach(src ${sources})
    file(READ ${src} text)
    foreach(p ${patterns})
      if(text MATCHES "${p}")
        list(APPEND found "${src}: ${p}")
      endif()
    endforeach()
  endforeach()
  set(found ${found} PARENT_SCOPE)
endfunction()

check("${program_sources}" "${host_calls};${console_calls}")
check("${platform_sources}" "${host_calls}")

if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "host calls outside the host layer and the backends:\n${found}")
endif()
