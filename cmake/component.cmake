# tavrin_component(<name> [DEPENDS <component>...] [LIBS <target>...])
#
# One host component is one folder, host/<name>/, built as the static library
# tavrin_<name>. Portable sources are *.cpp; files named <platform>.*.cpp (<platform> being
# linux, windows or macos) are built only on their platform, tests included
# (linux.<x>.test.cpp runs on Linux alone); tests are *.test.cpp (fast, one executable <name>_tests) and
# *.slowtest.cpp (need a display, executable <name>_slowtests, CTest label "slow"). The
# target unit_tests builds every <name>_tests.
# In a fuzzing build (TAVRIN_FUZZ), each <target>.fuzz.cpp becomes the libFuzzer program
# fuzz_<target>, seeded from the folder corpus/<target>/ beside it.
function(tavrin_component name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS;TEST_LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  # A cross build cannot run its tests while building: they are listed when CTest runs,
  # through the emulator (Wine for Windows).
  set(discovery "")
  if(CMAKE_CROSSCOMPILING)
    set(discovery DISCOVERY_MODE PRE_TEST)
  endif()
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(sources "")
  set(tests "")
  set(slowtests "")
  set(fuzzers "")
  foreach(f ${all})
    get_filename_component(base ${f} NAME)
    if(base MATCHES "^(windows|macos|linux)\\." AND NOT base MATCHES "^${TAVRIN_PLATFORM}\\.")
      continue()
    endif()
    if(base MATCHES "\\.fuzz\\.cpp$")
      list(APPEND fuzzers ${f})
    elseif(base MATCHES "\\.slowtest\\.cpp$")
      list(APPEND slowtests ${f})
    elseif(base MATCHES "\\.test\\.cpp$")
      list(APPEND tests ${f})
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()

  set(deps "")
  foreach(d ${ARG_DEPENDS})
    list(APPEND deps tavrin_${d})
  endforeach()

  if(sources)
    add_library(tavrin_${name} STATIC ${sources})
    target_include_directories(tavrin_${name} PUBLIC ${PROJECT_SOURCE_DIR}/host)
    target_link_libraries(tavrin_${name} PUBLIC ${deps} ${ARG_LIBS} tavrin_settings)
    target_compile_options(tavrin_${name} PRIVATE ${TAVRIN_WARNINGS})
  else()
    add_library(tavrin_${name} INTERFACE)
    target_include_directories(tavrin_${name} INTERFACE ${PROJECT_SOURCE_DIR}/host)
    target_link_libraries(tavrin_${name} INTERFACE ${deps} ${ARG_LIBS} tavrin_settings)
  endif()

  if(BUILD_TESTING AND tests)
    add_executable(${name}_tests ${tests})
    # Tests find their fixtures (test servers, sandbox certificates) through source_dir();
    # __FILE__ is no help there, the compiler cache makes it relative.
    target_link_libraries(${name}_tests PRIVATE tavrin_${name} ${ARG_TEST_LIBS} tavrin_source_dir
                          GTest::gtest_main GTest::gmock)
    target_compile_options(${name}_tests PRIVATE ${TAVRIN_WARNINGS})
    gtest_discover_tests(${name}_tests PROPERTIES TIMEOUT 60 LABELS unit DISCOVERY_TIMEOUT 30 ${discovery})
    add_dependencies(unit_tests ${name}_tests)
  endif()
  if(BUILD_TESTING AND slowtests)
    add_executable(${name}_slowtests ${slowtests})
    target_link_libraries(${name}_slowtests PRIVATE tavrin_${name} ${ARG_TEST_LIBS} GTest::gtest_main GTest::gmock)
    target_compile_options(${name}_slowtests PRIVATE ${TAVRIN_WARNINGS})
    gtest_discover_tests(${name}_slowtests PROPERTIES TIMEOUT 120 LABELS slow DISCOVERY_TIMEOUT 30 ${discovery})
  endif()
  foreach(f ${fuzzers})
    get_filename_component(target ${f} NAME)
    string(REGEX REPLACE "\\.fuzz\\.cpp$" "" target ${target})
    tavrin_fuzz_target(${target} ${f} tavrin_${name} ${ARG_TEST_LIBS})
  endforeach()
endfunction()
