# Project-wide warning and sanitizer flags, applied to our own targets through kcad_options.
add_library(kcad_options INTERFACE)
target_compile_options(kcad_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
                       -Wnon-virtual-dtor -Wno-unused-parameter)
if(KCAD_WERROR)
  target_compile_options(kcad_options INTERFACE -Werror)
endif()
if(KCAD_SANITIZE)
  target_compile_options(kcad_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined -O1 -g1)
  target_link_options(kcad_options INTERFACE -fsanitize=address,undefined)
endif()
