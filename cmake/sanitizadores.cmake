# AddressSanitizer and UndefinedBehaviorSanitizer on every target of the
# build. Every object changes with them, so they get a build folder of their
# own (`make sanitize` uses build-san).
option(ZEREZI_SANITIZERS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ZEREZI_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  # The checks tripled a unit's compile at -O2 (and doubled it at -O1); at -O0
  # it costs what the normal build does, and the optimiser removes no check.
  # Test code too (tests/CMakeLists.txt leaves out its -Og).
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O0 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O0 -g1 -DNDEBUG")
endif()
