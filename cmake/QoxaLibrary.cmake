# Helpers for the one-library-per-folder layout (see docs/ARCHITECTURE.md).

# Gives `target` the include root of the calling folder, and only that folder. Sources name
# headers from the top of the tree ("treeengine/JsonDoc.h"), so the root is a folder in the build
# tree holding a single link, named like the source folder, to it: a target that links the library
# finds its headers, and any other target (an engine reaching into app/, say) does not find them
# at all and fails to build.
function(qoxa_include_root target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The library of the calling folder: every source file in it (globbed, so adding a file needs no
# edit here), exposing the folder as its include root. The caller links what the sources use:
# PUBLIC what the folder's headers include, PRIVATE the rest.
function(qoxa_folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  qoxa_include_root(${name})
endfunction()

# The GoogleTest executable of the calling folder under tests/: every test source in it, linked
# with the libraries given. Its tests are named and labelled after the folder they mirror
# (tests/zyengine: "zyengine/Scanner.TypesAndTextForms", label zyengine), so that
# `ctest -L zyengine` runs one folder's tests.
function(qoxa_folder_test name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} qoxa_test_support GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} TEST_PREFIX "${folder}/" DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${folder}" TIMEOUT 300)
endfunction()

# The benchmark executable of the calling folder under bench/ (bench/zyengine: qoxa_zyengine_bench):
# every source in it, linked with the libraries given and with bench/common, whose
# QOXA_BENCHMARK_MAIN prints each figure beside its target.
function(qoxa_folder_bench name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} qoxa_bench_common)
endfunction()
