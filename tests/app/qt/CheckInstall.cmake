cmake_minimum_required(VERSION 3.25)
# Installs the build tree into a fresh temporary prefix and checks what lands there:
#   cmake -DBUILD_DIR=... -DPREFIX=... -DPROGRAMS="bin/a;bin/b" -P CheckInstall.cmake
# The programs must be executables that run from there (--version), the menu entry must start
# the installed program for JSON files and name the installed icon.
function(fail)
  message(FATAL_ERROR "install check: ${ARGN}")
endfunction()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  fail("cmake --install failed:\n${output}")
endif()

foreach(program IN LISTS PROGRAMS)
  if(NOT EXISTS ${PREFIX}/${program} OR IS_DIRECTORY ${PREFIX}/${program})
    fail("${program} is not installed")
  endif()
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PREFIX}/${program} UNRESOLVED_DEPENDENCIES_VAR missing)
  if(missing)
    fail("${program} needs libraries that are not found: ${missing}")
  endif()
endforeach()

foreach(program qoxa-json-cli qoxa-json)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PREFIX}/bin/${program} --version
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT output MATCHES "[0-9]+\\.[0-9]+")
    fail("installed ${program} --version: status ${status}, output '${output}' ${errors}")
  endif()
endforeach()

# The installed programs find their helper programs where they were installed: the jy engine
# runs in its worker program.
if(PROGRAMS MATCHES "qoxa-jy-worker")
  file(WRITE ${PREFIX}/check.json "{\"a\":[1,2]}")
  execute_process(COMMAND ${PREFIX}/bin/qoxa-json-cli get --engine jy --path a ${PREFIX}/check.json
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "[1,2]")
    fail("installed qoxa-json-cli get --engine jy: status ${status}, output '${output}' ${errors}")
  endif()
endif()

set(entry ${PREFIX}/share/applications/qoxa-json.desktop)
set(icon ${PREFIX}/share/icons/hicolor/scalable/apps/qoxa-json.svg)
foreach(file ${entry} ${icon})
  if(NOT EXISTS ${file})
    fail("${file} is not installed")
  endif()
endforeach()
file(STRINGS ${entry} lines)
foreach(expected "Type=Application" "Exec=qoxa-json %f" "Icon=qoxa-json" "MimeType=application/json;")
  if(NOT expected IN_LIST lines)
    fail("the menu entry lacks the line '${expected}'")
  endif()
endforeach()
file(READ ${icon} picture)
if(NOT picture MATCHES "<svg")
  fail("the icon is not an SVG picture")
endif()
find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND ${validate} ${entry} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    fail("desktop-file-validate: ${output}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
