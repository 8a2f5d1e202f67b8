# Writes the site's service worker from web/sw.js.in once the site is built:
# the list of the site's files to keep, and a version that is the hash of
# all of them, so that every change of any file makes a new cache.
#   cmake -DSITE=<site folder> -DTEMPLATE=<sw.js.in> -P cmake/web_worker.cmake
file(GLOB names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names sw.js)
list(SORT names)
set(hashes "")
set(LUXO_SITE_FILES "'./'")
foreach(name ${names})
  if(IS_DIRECTORY ${SITE}/${name})
    continue()
  endif()
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  string(APPEND LUXO_SITE_FILES ", '${name}'")
endforeach()
string(SHA256 LUXO_SITE_VERSION "${hashes}")
string(SUBSTRING ${LUXO_SITE_VERSION} 0 16 LUXO_SITE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
