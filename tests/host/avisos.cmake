# The fake notification server, for any test that needs one on a private bus.
add_library(zerezi_fakes_avisos STATIC ${CMAKE_SOURCE_DIR}/tests/fakes/servidor_de_avisos.cpp)
target_link_libraries(zerezi_fakes_avisos PUBLIC PkgConfig::GLIB Threads::Threads)
zerezi_avisos(zerezi_fakes_avisos)

# The same server as a program that a test bus starts by activation.
add_executable(zerezi_servidor_de_avisos_ativavel ${CMAKE_SOURCE_DIR}/tests/fakes/servidor_de_avisos_ativavel.cpp)
target_link_libraries(zerezi_servidor_de_avisos_ativavel PRIVATE zerezi_fakes_avisos)
set_target_properties(zerezi_servidor_de_avisos_ativavel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEREZI_TESTES_BIN})
zerezi_avisos(zerezi_servidor_de_avisos_ativavel)

# Each test process starts its own dbus-daemon; no display is needed except by
# the widget-owner case, which skips itself without one.
zerezi_teste(host_avisos_com_foto_test LABELS gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avisos_com_foto_test.cpp
  LIBS zerezi_host_nucleo zerezi_fakes_avisos zerezi_teste_comum
  DEFINICOES ZEREZI_SERVIDOR_DE_AVISOS_ATIVAVEL="$<TARGET_FILE:zerezi_servidor_de_avisos_ativavel>"
  DEPENDE zerezi_servidor_de_avisos_ativavel)
