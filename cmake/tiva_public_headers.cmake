# tiva_public_headers(OUT ENTRY): ENTRY (a header path from the source root)
# and every header it reaches through #include "...", each once, as paths
# from the source root. The door kit's public headers are exactly what its
# one public header reaches, so nothing else can be installed by mistake,
# and a header it needs cannot be left out. Configure runs again when any of
# them changes.
function(tiva_public_headers out entry)
  set(found)
  set(pending ${entry})
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST found)
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${header}: included by a public header of the kit, but there is no such file")
    endif()
    list(APPEND found ${header})
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${header})
    file(STRINGS ${CMAKE_SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
