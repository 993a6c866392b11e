# The host's deep-link channel, alone and with the application side listening.
zerezi_teste(host_deep_links_test LABELS gui SOURCES deep_links_test.cpp
  LIBS zerezi_host_nucleo app_core zerezi_teste_comum)
