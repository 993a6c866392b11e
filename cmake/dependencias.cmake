find_package(PkgConfig REQUIRED)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0>=2.74 gobject-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0>=3.24)
pkg_check_modules(WEBKIT IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext)
# Device control: the accessibility bus's constants, and the X test extension that acts on the screen.
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2)
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
# Markdown, code highlighting, and the media viewer's PDF pages and audio
# player: not linked, each opened with dlopen where it is first used.
pkg_check_modules(MD4C REQUIRED IMPORTED_TARGET md4c)
pkg_check_modules(GTKSOURCE REQUIRED IMPORTED_TARGET gtksourceview-4)
pkg_check_modules(POPPLER REQUIRED IMPORTED_TARGET poppler-glib)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
# The terminal emulator, linked only into its plug-in (terminal_vte/).
pkg_check_modules(VTE REQUIRED IMPORTED_TARGET vte-2.91)
# The office files the agent writes: the zip package (opened with dlopen)
# and its XML parts.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
# The SSH client, a plug-in of its own (ssh_libssh/).
pkg_check_modules(LIBSSH REQUIRED IMPORTED_TARGET libssh>=0.10)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Threads REQUIRED)

# zerezi_nome_em_execucao(VAR nome padrao [pastas...]): the name (SONAME) the
# library `nome` goes by at run time, for the libraries opened with dlopen on
# first use instead of linked; `padrao` when it cannot be read.
function(zerezi_nome_em_execucao var nome padrao)
  find_library(ZEREZI_ARQUIVO_DE_${var} NAMES ${nome} HINTS ${ARGN})
  set(soname "${padrao}")
  if(ZEREZI_ARQUIVO_DE_${var})
    execute_process(COMMAND objdump -p "${ZEREZI_ARQUIVO_DE_${var}}" OUTPUT_VARIABLE cabecalho ERROR_QUIET)
    if(cabecalho MATCHES "SONAME +([^ \n]+)")
      set(soname "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${var} "${soname}" PARENT_SCOPE)
endfunction()

# zerezi_com_libcrypto(fonte...): sources of the calling folder that open
# libcrypto on first use: OpenSSL's headers, and ZEREZI_LIBCRYPTO naming the
# library as it goes by at run time.
function(zerezi_com_libcrypto)
  find_package(OpenSSL REQUIRED)
  get_filename_component(pasta "${OPENSSL_CRYPTO_LIBRARY}" DIRECTORY)
  zerezi_nome_em_execucao(nome crypto "libcrypto.so.3" ${pasta})
  foreach(f ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} TARGET_DIRECTORY ${ZEREZI_CAMADA}
      PROPERTIES INCLUDE_DIRECTORIES "${OPENSSL_INCLUDE_DIR}" COMPILE_DEFINITIONS "ZEREZI_LIBCRYPTO=\"${nome}\"")
  endforeach()
endfunction()
