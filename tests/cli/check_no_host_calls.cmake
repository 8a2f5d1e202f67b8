# Fails when program code (the viewer, the converter, the display engine)
# calls host services directly instead of going through the platform layer.
set(patterns "fopen\\(" "std::fstream" "ifstream" "ofstream" "getenv" "std::chrono"
             "sleep_for" "usleep\\(" "std::filesystem" "<filesystem>" "system\\(")
file(GLOB_RECURSE sources ${ROOT}/viewer/*.cpp ${ROOT}/viewer/*.h
                          ${ROOT}/converter/*.cpp ${ROOT}/converter/*.h
                          ${ROOT}/engine/display/*.cpp ${ROOT}/engine/display/*.h)
set(found "")
foreach(src ${sources})
  file(READ ${src} text)
  foreach(p ${patterns})
    if(text MATCHES "${p}")
      list(APPEND found "${src}: ${p}")
    endif()
  endforeach()
endforeach()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "host calls in program code:\n${found}")
endif()
