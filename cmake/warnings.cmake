# The warnings the project's own code is held to: every target defined below
# the top-level CMakeLists.txt (libraries, program, tests, benchmarks) gets
# them; Qt's headers come in as system headers and stay quiet. The fuzz
# targets are projects of their own and do not include this file.
# -DVELK_WERROR=ON (as .ci/run builds) turns them into errors.
option(VELK_WERROR "Treat the project's compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual -Wshadow)
if(VELK_WERROR)
  add_compile_options(-Werror)
endif()
