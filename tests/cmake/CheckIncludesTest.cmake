cmake_minimum_required(VERSION 3.25)
# Runs the include check on the fixture as the source of a tree-engine target that links only the
# platform, and compares its report line by line: the allowed includes (its own folder, the
# platform, the standard library, a neighbour) are not reported, each fault is.
set(source ${ROOT}/tests/cmake/fixture/EngineSource.cpp.in)
set(manifest ${WORK}/fixture-manifest.txt)
file(WRITE ${manifest} "fixture_engine|treeengine|${source}|platform,treeengine\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DROOT=${ROOT} -P ${ROOT}/cmake/CheckIncludes.cmake
                RESULT_VARIABLE result ERROR_VARIABLE report OUTPUT_VARIABLE output)
set(shown tests/cmake/fixture/EngineSource.cpp.in)
set(expected
    "${shown}: includes <QString>, but fixture_engine does not link Qt
${shown}: includes the system header <sys/mman.h>, which belongs in platform/
${shown}: includes app/MainCommands.h, but fixture_engine does not link the library of app/
${shown}: calls a compiler builtin, which belongs in platform/
")
string(FIND "${report}" "${expected}" at)
if(result EQUAL 0 OR NOT at EQUAL 0 OR NOT report MATCHES "include check: 4 fault\\(s\\) in 1 files")
  message(FATAL_ERROR "the check's exit code ${result} and report:\n${report}\nexpected to fail with:\n${expected}")
endif()
