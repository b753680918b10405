# Fuzzing and sanitizer builds.
#
# TAVRIN_FUZZ (clang only): every target is compiled with libFuzzer's coverage and the
# address and undefined-behaviour sanitizers; each *.fuzz.cpp of a component becomes the
# program fuzz_<target>. The target "fuzzers" builds them all, and fuzzers.txt in the
# build tree lists "<program> <seed corpus folder>" a line for the fuzz runner.
#
# TAVRIN_SANITIZE: the host and its unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (either compiler).
option(TAVRIN_FUZZ "Build the libFuzzer targets (clang)" OFF)
option(TAVRIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(TAVRIN_SANITIZERS address,undefined)
if(TAVRIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAVRIN_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,${TAVRIN_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TAVRIN_SANITIZERS})
  add_custom_target(fuzzers)
  file(WRITE ${PROJECT_BINARY_DIR}/fuzzers.txt "")
elseif(TAVRIN_SANITIZE)
  add_compile_options(-fsanitize=${TAVRIN_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TAVRIN_SANITIZERS})
  # GCC's uninitialised-use analysis misfires on the sanitizers' instrumentation (in
  # libstdc++'s own std::regex, for one); the normal build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND TAVRIN_WARNINGS -Wno-maybe-uninitialized)
  endif()
endif()

# tavrin_fuzz_target(<target> <source> <library>...)
function(tavrin_fuzz_target target source)
  if(NOT TAVRIN_FUZZ)
    return()
  endif()
  add_executable(fuzz_${target} ${source})
  target_link_libraries(fuzz_${target} PRIVATE ${ARGN})
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  target_compile_options(fuzz_${target} PRIVATE ${TAVRIN_WARNINGS})
  add_dependencies(fuzzers fuzz_${target})
  get_filename_component(dir ${source} DIRECTORY)
  file(APPEND ${PROJECT_BINARY_DIR}/fuzzers.txt
       "${PROJECT_BINARY_DIR}/fuzz_${target} ${dir}/corpus/${target}\n")
endfunction()
