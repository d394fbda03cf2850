# Language and compiler settings shared by the main build and the fuzz build.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# The numerics are part of the output contract: no fused multiply-add may
# change a last bit, and no fast-math reordering is allowed.
set(ZELPRA_COMMON_FLAGS -Wall -Wextra -ffp-contract=off -fno-fast-math)

# ZELPRA_WERROR makes every compiler warning an error, in the main, the
# sanitizer and the fuzz builds; continuous integration turns it on.  It is
# off by default, so that a newer compiler's new warnings stop no user's build.
# The presets take it from the environment variable of the same name.
option(ZELPRA_WERROR "Treat compiler warnings as errors" OFF)
if(ZELPRA_WERROR)
  list(APPEND ZELPRA_COMMON_FLAGS -Werror)
endif()
