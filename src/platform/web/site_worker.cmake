# Writes the site's service worker, SITE/sw.js, from TEMPLATE: the names of the site's FILES
# (a list, each in SITE) with the SHA-256 of each, and the build's name, a hash of them all and
# of the template, which names the worker's cache. A build whose files differ in a byte has
# another name, and so another worker, which the browser takes as an update.
#   cmake -DSITE=DIR -DTEMPLATE=sw.js.in -DFILES="index.html;tolvo.js;..." -P site_worker.cmake
foreach(needed SITE TEMPLATE FILES)
  if(NOT DEFINED ${needed} OR "${${needed}}" STREQUAL "")
    message(FATAL_ERROR "site_worker.cmake needs -D${needed}=...")
  endif()
endforeach()

file(SHA256 ${TEMPLATE} everything)
set(entries "")
foreach(name IN LISTS FILES)
  if(NOT EXISTS ${SITE}/${name})
    message(FATAL_ERROR "no ${SITE}/${name} for the site's worker")
  endif()
  file(SHA256 ${SITE}/${name} hash)
  if(NOT entries STREQUAL "")
    string(APPEND entries ",")
  endif()
  string(APPEND entries "\n  \"${name}\": \"${hash}\"")
  string(APPEND everything " ${name} ${hash}")
endforeach()
string(SHA256 build "${everything}")
string(SUBSTRING ${build} 0 16 TOLVO_BUILD)
set(TOLVO_FILES "{${entries}\n}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
