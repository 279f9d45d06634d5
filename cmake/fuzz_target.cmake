# What the fuzz targets' projects share: clang with its libFuzzer, C++17,
# and targets built with the fuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, any report ending the run.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "the fuzz target needs clang's libFuzzer: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

get_filename_component(source_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# velk_fuzz_target(NAME SOURCE...): a fuzz target of these sources, the
# project's own named from its root.
function(velk_fuzz_target name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${source_root})
  target_compile_options(${name} PRIVATE
    -fsanitize=fuzzer,address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
