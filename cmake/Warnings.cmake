# Project-wide warning and sanitizer flags, applied to our own targets through kcad_options.
add_library(kcad_options INTERFACE)
# Clang has no -Wshadow=local (its -Wshadow takes in every name a local hides); GCC's check keeps
# local shadowing out of the tree in a build with GCC (-DCMAKE_CXX_COMPILER=g++).
target_compile_options(kcad_options INTERFACE -Wall -Wextra -Wpedantic
                       $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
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
  # GCC announces the address sanitizer with __SANITIZE_ADDRESS__, which the code tests (leak
  # check off for the kernel's one-time set-up, smaller fuzz runs); Clang 14 announces it only
  # through __has_feature, so it is given the same macro.
  target_compile_definitions(kcad_options INTERFACE $<$<CXX_COMPILER_ID:Clang>:__SANITIZE_ADDRESS__=1>)
endif()
