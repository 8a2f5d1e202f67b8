# The browser build (Emscripten): luxo and vorn as WebAssembly, each with its
# page, in one static folder, site/, that any web server can serve.
#
# Asyncify lets the programs' blocking loops run unchanged: the backend
# sleeps (engine/backends/web) and the browser runs meanwhile. The programs'
# own files (the samples, VORNHELP.DAT) are embedded as the Z: folder /z; the
# page copies the samples into C: (/c) before it starts the program.
set(LUXO_SITE_DIR ${PROJECT_BINARY_DIR}/site)
set(web_link_options
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=1048576
  "-sASYNCIFY_IMPORTS=['page_wait_for_key']"
  -sALLOW_MEMORY_GROWTH=1
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=1
  -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']"
  "--embed-file=${PROJECT_SOURCE_DIR}/data/VORNHELP.DAT@/z/VORNHELP.DAT"
  "--embed-file=${PROJECT_SOURCE_DIR}/data/samples@/z/SAMPLES")
foreach(program luxo vorn)
  target_link_options(${program} PRIVATE ${web_link_options})
  set_target_properties(${program} PROPERTIES
    SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${LUXO_SITE_DIR}
    LINK_DEPENDS "${PROJECT_SOURCE_DIR}/data/VORNHELP.DAT")
endforeach()

# The page's photo converter: the converter's dithering and packing for an
# image the browser has decoded, a module of its own that the pages load
# when the first photo comes (web/photo.cpp).
add_executable(photo ${PROJECT_SOURCE_DIR}/web/photo.cpp)
target_link_libraries(photo PRIVATE converter_core)
target_link_options(photo PRIVATE
  -sMODULARIZE=1
  -sEXPORT_NAME=LuxoPhoto
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=['_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['stringToUTF8','lengthBytesUTF8']")
set_target_properties(photo PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${LUXO_SITE_DIR})

# The pages themselves: each program's page from one template, the rest as
# they are.
set(site_page_files "")
foreach(program_role luxo:viewer vorn:converter)
  string(REPLACE ":" ";" pair ${program_role})
  list(GET pair 0 program)
  list(GET pair 1 role)
  configure_file(${PROJECT_SOURCE_DIR}/web/program.html.in ${LUXO_SITE_DIR}/${program}.html @ONLY)
  list(APPEND site_page_files ${LUXO_SITE_DIR}/${program}.html)
endforeach()
file(GLOB web_page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
list(FILTER web_page_files EXCLUDE REGEX "\\.(in|cpp)$")
foreach(file ${web_page_files})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${LUXO_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${LUXO_SITE_DIR}/${name}
    DEPENDS ${file})
  list(APPEND site_page_files ${LUXO_SITE_DIR}/${name})
endforeach()
# The icon of the installed page is the desktop's.
add_custom_command(OUTPUT ${LUXO_SITE_DIR}/luxo.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/desktop/luxo.svg ${LUXO_SITE_DIR}/luxo.svg
  DEPENDS ${PROJECT_SOURCE_DIR}/desktop/luxo.svg)
list(APPEND site_page_files ${LUXO_SITE_DIR}/luxo.svg)
add_custom_target(web_pages ALL DEPENDS ${site_page_files})

# The service worker, last: it names every file of the site and the hash of
# them all (cmake/web_worker.cmake).
add_custom_command(OUTPUT ${LUXO_SITE_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${LUXO_SITE_DIR} -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js.in
          -P ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake
  DEPENDS luxo vorn photo ${site_page_files} ${PROJECT_SOURCE_DIR}/web/sw.js.in
          ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake)
add_custom_target(web_worker ALL DEPENDS ${LUXO_SITE_DIR}/sw.js)
