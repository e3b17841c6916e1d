# Writes OUT/sw.js from IN with the list of files it caches (FILES, separated by |) and a build
# id made from their contents, so that every new build is a new worker and a new cache.
#   cmake -DOUT=build/web -DIN=web/sw.js.in -DFILES="./|index.html|..." -P service_worker.cmake
string(REPLACE "|" ";" files "${FILES}")
set(sums "")
set(TT_CACHED_FILES "")
foreach(f ${files})
  if(NOT f STREQUAL "./")
    file(SHA256 ${OUT}/${f} sum)
    string(APPEND sums "${sum}")
  endif()
  if(TT_CACHED_FILES)
    string(APPEND TT_CACHED_FILES ", ")
  endif()
  string(APPEND TT_CACHED_FILES "'${f}'")
endforeach()
string(SHA256 id "${sums}")
string(SUBSTRING ${id} 0 16 TT_BUILD_ID)
configure_file(${IN} ${OUT}/sw.js @ONLY)
