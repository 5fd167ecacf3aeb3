# The fuzz configuration (QOXA_FUZZ=ON, in a build folder of its own): every library is compiled
# with libFuzzer's coverage hooks, AddressSanitizer and UndefinedBehaviorSanitizer, and fuzz/
# links one program per target with libFuzzer's main. Only clang has libFuzzer; the product
# itself is built with GCC in the ordinary configuration.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QOXA_FUZZ needs clang (CXX=clang++-16); ./fuzz.sh sets it up")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
