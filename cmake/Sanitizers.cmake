# The deep build: AddressSanitizer and UndefinedBehaviorSanitizer on every
# target of ours (VT_SANITIZE), and with clang the libFuzzer targets of
# fuzz/ (VT_FUZZ). Both go into a build folder of their own (CMakePresets).

option(VT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VT_FUZZ "Build the libFuzzer targets of fuzz/ (clang only)" OFF)

if(VT_SANITIZE)
  set(vt_san -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_compile_options(${vt_san} -fno-omit-frame-pointer)
  add_link_options(${vt_san})
endif()

if(VT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VT_FUZZ needs clang (configure with CMAKE_CXX_COMPILER=clang++)")
  endif()
  # Coverage for the fuzzer everywhere; only the fuzz programs link its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
