# Shared build settings for quillmar's own targets.

if(QUILLMAR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors in our own code only; third-party headers are included
# as system headers so they never trip these.
function(quillmar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Wnull-dereference -Werror)
endfunction()

# quillmar_library(name SOURCES ... DEPS ...)
function(quillmar_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quillmar_warnings(${name})
endfunction()

# quillmar_test(name SOURCES ... DEPS ...): one GoogleTest binary registered with CTest.
function(quillmar_test name)
  if(NOT QUILLMAR_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  quillmar_warnings(${name})
  # GCC 12's optimiser falsely reports -Wrestrict inside libstdc++ for "literal" + std::string.
  target_compile_options(
    ${name} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-Wno-error=restrict>)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# quillmar_benchmark(name SOURCES ... DEPS ...)
function(quillmar_benchmark name)
  if(NOT QUILLMAR_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  quillmar_warnings(${name})
endfunction()
