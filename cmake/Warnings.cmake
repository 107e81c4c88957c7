# Project-wide warning and sanitizer flags, applied to our own targets through kcad_options.
add_library(kcad_options INTERFACE)
target_compile_options(kcad_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
                       -Wnon-virtual-dtor -Wno-unused-parameter)
if(KCAD_WERROR)
  target_compile_options(kcad_options INTERFACE -Werror)
endif()
if(KCAD_SANITIZE)
  # Test code (targets with KCAD_TEST_CODE set, see tests/CMakeLists.txt) is not optimised: the
  # optimiser's passes over the instrumented code cost most of its compile time.
  target_compile_options(kcad_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined
                         $<IF:$<BOOL:$<TARGET_PROPERTY:KCAD_TEST_CODE>>,-O0,-O1> -g1)
  target_link_options(kcad_options INTERFACE -fsanitize=address,undefined)
endif()
