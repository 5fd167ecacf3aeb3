# Helpers for the one-library-per-folder layout (see docs/ARCHITECTURE.md).

# Gives `target` the include root of the calling folder, and only that folder's own headers.
# Sources name headers from the top of the tree ("treeengine/JsonDoc.h"), so the root is a folder
# in the build tree that mirrors the source folder's place and holds one link per header of it: a
# target that links the library finds its headers, and any other target (an engine reaching into
# app/, say) does not find them at all and fails to build. Headers of a nested folder (app/qt in
# app) are not linked: a nested library has a root of its own. The headers are globbed, so a new
# header is linked at the next build. Where links cannot be made (Windows without the right to
# make them), the headers are copied instead.
function(qoxa_include_root target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  # Earlier builds linked the whole folder: that link goes, and so do links of removed headers.
  if(IS_SYMLINK ${root}/${folder})
    file(REMOVE ${root}/${folder})
  endif()
  file(GLOB stale ${root}/${folder}/*.h)
  if(stale)
    file(REMOVE ${stale})
  endif()
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} COPY_ON_ERROR SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  # For the include check (tests/cmake): the folder whose headers this target gives.
  set_property(TARGET ${target} PROPERTY QOXA_HEADER_FOLDER ${folder})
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
  # Tests of one system's side of platform/ are named after it, as its sources are.
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "LinuxTest\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "WindowsTest\\.cpp$")
  endif()
  # A folder leaves out the test files of what its build lacks (QOXA_TEST_EXCLUDE, a regular expression).
  if(QOXA_TEST_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${QOXA_TEST_EXCLUDE}")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} qoxa_test_support GTest::gtest_main GTest::gmock)
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator (Wine) every start of a program costs a good part of a second: the folder's
    # tests run as one program, one ctest test, with the filter the folder gives (QOXA_TEST_FILTER).
    set(filter "*")
    if(QOXA_TEST_FILTER)
      set(filter "${QOXA_TEST_FILTER}")
    endif()
    add_test(NAME "${folder}" COMMAND ${name} --gtest_filter=${filter} --gtest_brief=1)
    set_tests_properties("${folder}" PROPERTIES LABELS "${folder}" TIMEOUT 900)
  else()
    gtest_discover_tests(${name} TEST_PREFIX "${folder}/" DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${folder}" TIMEOUT 300)
  endif()
endfunction()

# The benchmark executable of the calling folder under bench/ (bench/zyengine: qoxa_zyengine_bench):
# every source in it, linked with the libraries given and with bench/common, whose
# QOXA_BENCHMARK_MAIN prints each figure beside its target.
function(qoxa_folder_bench name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} qoxa_bench_common)
endfunction()
