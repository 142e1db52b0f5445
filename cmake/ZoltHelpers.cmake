# One test executable per folder of tests/<area>/<module>/, labelled <area>.<module>, so that
# `ctest -L engine.routine` runs one module and new test files are picked up without editing CMake.
# EXCLUDE names folders that hold shared test code rather than tests.
function(zolt_add_test_dirs area root)
  set(options)
  set(multi LIBS EXCLUDE)
  cmake_parse_arguments(Z "${options}" "" "${multi}" ${ARGN})
  file(GLOB module_dirs LIST_DIRECTORIES true "${root}/*")
  foreach(dir ${module_dirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(module ${dir} NAME)
    if(module IN_LIST Z_EXCLUDE)
      continue()
    endif()
    if(area STREQUAL "engine" AND ZOLT_ENGINE_MODULES AND NOT module IN_LIST ZOLT_ENGINE_BUILT_MODULES)
      continue()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(NOT sources)
      continue()
    endif()
    set(target ${area}_${module}_tests)
    add_executable(${target} ${sources})
    # Test code gains nothing from -O2 and full debug info; this halves its compile time and memory.
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
    target_link_libraries(${target} PRIVATE ${Z_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      PROPERTIES LABELS "${area}.${module}"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
