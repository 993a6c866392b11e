zerezi_teste(host_regras_da_previa_test LABELS unit SOURCES regras_da_previa_test.cpp LIBS PkgConfig::GLIB)

if(TARGET zerezi_previa_linux)
  # Loads the plug-in from the bundle, as the host does.
  zerezi_teste(host_previa_test LABELS gui
    SOURCES previa_linux_test.cpp
    LIBS zerezi_host_nucleo zerezi_teste_comum zerezi_core PkgConfig::WEBKIT PkgConfig::SOUP
    DEPENDE zerezi_previa_linux)
endif()
