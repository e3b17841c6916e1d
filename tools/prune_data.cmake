# Removes from the build's data folder the files once copied from data/ and gone from it since (a
# sound turned Ogg, a clip renamed), so that no install, package or page carries them. What the
# build itself writes there, the atlas and the cut-down fonts, is left alone.
#   cmake -DSRC=data -DOUT=build/x/data -P prune_data.cmake
file(GLOB_RECURSE built RELATIVE ${OUT} ${OUT}/*)
foreach(f IN LISTS built)
  if(NOT f MATCHES "^(atlas|fonts)/" AND NOT EXISTS ${SRC}/${f})
    file(REMOVE ${OUT}/${f})
  endif()
endforeach()
