#include "core/documentos_office/biblioteca_do_zip.hpp"

#include <dlfcn.h>

#include <stdexcept>

namespace zerezi::ooxml {

namespace {

template <typename F>
bool resolverDoZip(void* lib, const char* nome, F& destino) {
  destino = reinterpret_cast<F>(dlsym(lib, nome));
  return destino != nullptr;
}

const BibliotecaDoZip* carregarDoZip() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_LIBZIP, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static BibliotecaDoZip b;
  const bool ok = resolverDoZip(lib, "zip_error_init", b.iniciarErro) &&
                  resolverDoZip(lib, "zip_error_fini", b.encerrarErro) &&
                  resolverDoZip(lib, "zip_source_buffer_create", b.fonteDeBytes) &&
                  resolverDoZip(lib, "zip_source_buffer", b.fonteDaParte) &&
                  resolverDoZip(lib, "zip_source_keep", b.manterFonte) &&
                  resolverDoZip(lib, "zip_source_free", b.soltarFonte) &&
                  resolverDoZip(lib, "zip_source_open", b.abrirFonte) &&
                  resolverDoZip(lib, "zip_source_read", b.lerFonte) &&
                  resolverDoZip(lib, "zip_source_close", b.fecharFonte) &&
                  resolverDoZip(lib, "zip_open_from_source", b.abrir) &&
                  resolverDoZip(lib, "zip_get_num_entries", b.quantasPartes) &&
                  resolverDoZip(lib, "zip_stat_init", b.iniciarStat) &&
                  resolverDoZip(lib, "zip_stat_index", b.statDaParte) &&
                  resolverDoZip(lib, "zip_fopen_index", b.abrirParte) &&
                  resolverDoZip(lib, "zip_fread", b.lerParte) &&
                  resolverDoZip(lib, "zip_fclose", b.fecharParte) &&
                  resolverDoZip(lib, "zip_file_add", b.adicionarParte) &&
                  resolverDoZip(lib, "zip_set_file_compression", b.compressaoDaParte) &&
                  resolverDoZip(lib, "zip_close", b.fechar) && resolverDoZip(lib, "zip_discard", b.descartar);
  return ok ? &b : nullptr;
}

} // namespace

const BibliotecaDoZip& bibliotecaDoZip() {
  static const BibliotecaDoZip* b = carregarDoZip();
  if (!b) throw std::runtime_error("Não consegui abrir a biblioteca de arquivos zip (" ZEREZI_LIBZIP ").");
  return *b;
}

} // namespace zerezi::ooxml
