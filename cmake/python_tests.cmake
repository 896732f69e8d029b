# tiva_python_tests(PREFIX TIMEOUT): every test_*.py beside the calling
# CMakeLists.txt becomes the CTest test PREFIX.test_name, run with Debian's
# python3 (the black-box tests need its python3-pyte, not a private
# interpreter), with QUIBO_BUILD_DIR naming the build folder.
find_program(SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SYSTEM_PYTHON)
  find_program(SYSTEM_PYTHON NAMES python3)
endif()

function(tiva_python_tests prefix timeout)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.py)
  foreach(test_file IN LISTS tests)
    get_filename_component(name ${test_file} NAME_WE)
    add_test(NAME ${prefix}.${name}
             COMMAND ${SYSTEM_PYTHON} -m unittest -v ${name}
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${prefix}.${name} PROPERTIES
                         ENVIRONMENT "QUIBO_BUILD_DIR=${CMAKE_BINARY_DIR};PYTHONDONTWRITEBYTECODE=1"
                         TIMEOUT ${timeout})
  endforeach()
endfunction()
