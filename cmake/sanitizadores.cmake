# AddressSanitizer and UndefinedBehaviorSanitizer on every target of the
# build. Every object changes with them, so they get a build folder of their
# own (`make sanitize` uses build-san).
option(ZEREZI_SANITIZERS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ZEREZI_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
endif()
