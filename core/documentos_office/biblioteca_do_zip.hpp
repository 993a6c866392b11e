#pragma once
// libzip is opened with the first Office file read or written, not at
// start-up: with it comes libcrypto, about 1.5 MB that a window which
// never touches an Office file never uses.
#include <zip.h>

namespace zerezi::ooxml {

struct BibliotecaDoZip {
  decltype(&zip_error_init) iniciarErro;
  decltype(&zip_error_fini) encerrarErro;
  decltype(&zip_source_buffer_create) fonteDeBytes;
  decltype(&zip_source_buffer) fonteDaParte;
  decltype(&zip_source_keep) manterFonte;
  decltype(&zip_source_free) soltarFonte;
  decltype(&zip_source_open) abrirFonte;
  decltype(&zip_source_read) lerFonte;
  decltype(&zip_source_close) fecharFonte;
  decltype(&zip_open_from_source) abrir;
  decltype(&zip_get_num_entries) quantasPartes;
  decltype(&zip_stat_init) iniciarStat;
  decltype(&zip_stat_index) statDaParte;
  decltype(&zip_fopen_index) abrirParte;
  decltype(&zip_fread) lerParte;
  decltype(&zip_fclose) fecharParte;
  decltype(&zip_file_add) adicionarParte;
  decltype(&zip_set_file_compression) compressaoDaParte;
  decltype(&zip_close) fechar;
  decltype(&zip_discard) descartar;
};

// Loaded once, from any thread; throws std::runtime_error with a text for
// the model when the library is missing or lacks a function.
const BibliotecaDoZip& bibliotecaDoZip();

} // namespace zerezi::ooxml
