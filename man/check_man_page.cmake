# Checks a manual page against its program: every option that --help names
# (--name, /NAME) appears in the page; and, when mandoc is there, the page
# has no complaint from "mandoc -T lint".
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()
file(READ ${PAGE} page)
string(REPLACE "\\-" "-" page "${page}")

string(REGEX MATCHALL "--[a-z][a-z-]*|/[A-Z][A-Z]+=?" options "${help}")
list(REMOVE_DUPLICATES options)
set(missing "")
foreach(option ${options})
  string(FIND "${page}" "${option}" at)
  if(at EQUAL -1)
    list(APPEND missing ${option})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${PAGE} does not name ${missing} (from --help)")
endif()

if(MANDOC AND NOT MANDOC MATCHES "NOTFOUND$")
  execute_process(COMMAND ${MANDOC} -T lint -W style ${PAGE}
    OUTPUT_VARIABLE lint ERROR_VARIABLE lint RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT lint STREQUAL "")
    message(FATAL_ERROR "mandoc -T lint ${PAGE}:\n${lint}")
  endif()
endif()
