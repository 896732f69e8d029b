# What `cmake --install` lays down for door authors besides the programs:
# the kit's public headers under include/tiva/ (the source tree's kit/ and
# platform/ paths kept beneath it), its static libraries, a CMake package
# (Tiva::tiva) and the pkg-config file tiva.pc. A door's include path holds
# the install's include/ folder alone: the installed headers reach each
# other as <tiva/...>, so the generic names kit/ and platform/ never meet
# a door's own folders.
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/tiva_public_headers.cmake)

set(TIVA_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/tiva)
set(TIVA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tiva)

# kit/tiva.h becomes <tiva/tiva.h>: the one header a door needs. The rest
# keep their paths below include/tiva/. Each is installed as built and
# tested but for its #include lines of the kit's own headers, which are
# rewritten from "kit/x.h" to <tiva/kit/x.h> (configure runs again when a
# header changes, and a copy is only written when it differs).
tiva_public_headers(TIVA_PUBLIC_HEADERS kit/tiva.h)
set(TIVA_HEADER_COPIES ${PROJECT_BINARY_DIR}/installed-headers)
foreach(header IN LISTS TIVA_PUBLIC_HEADERS)
  if(header STREQUAL "kit/tiva.h")
    set(installed_as tiva.h)
  else()
    set(installed_as ${header})
  endif()
  file(READ ${CMAKE_SOURCE_DIR}/${header} text)
  string(REGEX REPLACE "(#[ \t]*include[ \t]*)\"kit/tiva\\.h\"" "\\1<tiva/tiva.h>" text "${text}")
  string(REGEX REPLACE "(#[ \t]*include[ \t]*)\"((kit|platform)/[^\"]+)\"" "\\1<tiva/\\2>" text "${text}")
  set(copy ${TIVA_HEADER_COPIES}/${installed_as})
  set(old_text "")
  if(EXISTS ${copy})
    file(READ ${copy} old_text)
  endif()
  if(NOT old_text STREQUAL text)
    file(WRITE ${copy} "${text}")
  endif()
  get_filename_component(folder ${installed_as} DIRECTORY)
  install(FILES ${copy} DESTINATION ${TIVA_INCLUDE_DIR}/${folder})
endforeach()

# Top first: the order a linker that reads each archive once needs.
set(TIVA_KIT_LIBRARIES tiva_run tiva_text tiva_input tiva_call tiva_bbsfiles tiva_node tiva_term tiva_core
    tiva_records tiva_util tiva_platform)

target_include_directories(tiva_platform INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(tiva_platform INTERFACE cxx_std_20)
foreach(library IN LISTS TIVA_KIT_LIBRARIES)
  string(REPLACE "tiva_" "" export_name ${library})
  set_target_properties(${library} PROPERTIES EXPORT_NAME ${export_name})
endforeach()
install(TARGETS tiva ${TIVA_KIT_LIBRARIES} EXPORT TivaTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT TivaTargets NAMESPACE Tiva:: DESTINATION ${TIVA_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TivaConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/TivaConfig.cmake INSTALL_DESTINATION ${TIVA_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/TivaConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/TivaConfig.cmake ${PROJECT_BINARY_DIR}/package/TivaConfigVersion.cmake
        DESTINATION ${TIVA_PACKAGE_DIR})

# The prefix as a path from the .pc file's folder, so that the file holds no
# absolute path and works wherever the tree is installed or staged. Folders
# given as absolute paths are written as they are, and the file then
# only works where they are.
set(TIVA_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(TIVA_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH TIVA_PC_PREFIX /${TIVA_PKGCONFIG_DIR} /)
  string(REGEX REPLACE "/$" "" TIVA_PC_PREFIX "\${pcfiledir}/${TIVA_PC_PREFIX}")
endif()
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_INCLUDEDIR BASE_DIRECTORY "\${prefix}" OUTPUT_VARIABLE TIVA_PC_INCLUDEDIR)
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_LIBDIR BASE_DIRECTORY "\${prefix}" OUTPUT_VARIABLE TIVA_PC_LIBDIR)
# A layer of headers alone has no archive to link.
set(TIVA_PC_LIBS)
foreach(library IN LISTS TIVA_KIT_LIBRARIES)
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    list(APPEND TIVA_PC_LIBS -l${library})
  endif()
endforeach()
list(JOIN TIVA_PC_LIBS " " TIVA_PC_LIBS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tiva.pc.in ${PROJECT_BINARY_DIR}/package/tiva.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/tiva.pc DESTINATION ${TIVA_PKGCONFIG_DIR})
