#include "core/documentos_office/biblioteca_do_zip.hpp"

#include <dlfcn.h>

#include <stdexcept>

#include "base/biblioteca_dinamica.hpp"

namespace zerezi::ooxml {

namespace {

const BibliotecaDoZip* carregarDoZip() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_LIBZIP, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static BibliotecaDoZip b;
  const bool ok = base::resolverSimbolo(lib, "zip_error_init", b.iniciarErro) &&
                  base::resolverSimbolo(lib, "zip_error_fini", b.encerrarErro) &&
                  base::resolverSimbolo(lib, "zip_source_buffer_create", b.fonteDeBytes) &&
                  base::resolverSimbolo(lib, "zip_source_buffer", b.fonteDaParte) &&
                  base::resolverSimbolo(lib, "zip_source_keep", b.manterFonte) &&
                  base::resolverSimbolo(lib, "zip_source_free", b.soltarFonte) &&
                  base::resolverSimbolo(lib, "zip_source_open", b.abrirFonte) &&
                  base::resolverSimbolo(lib, "zip_source_read", b.lerFonte) &&
                  base::resolverSimbolo(lib, "zip_source_close", b.fecharFonte) &&
                  base::resolverSimbolo(lib, "zip_open_from_source", b.abrir) &&
                  base::resolverSimbolo(lib, "zip_get_num_entries", b.quantasPartes) &&
                  base::resolverSimbolo(lib, "zip_stat_init", b.iniciarStat) &&
                  base::resolverSimbolo(lib, "zip_stat_index", b.statDaParte) &&
                  base::resolverSimbolo(lib, "zip_fopen_index", b.abrirParte) &&
                  base::resolverSimbolo(lib, "zip_fread", b.lerParte) &&
                  base::resolverSimbolo(lib, "zip_fclose", b.fecharParte) &&
                  base::resolverSimbolo(lib, "zip_file_add", b.adicionarParte) &&
                  base::resolverSimbolo(lib, "zip_set_file_compression", b.compressaoDaParte) &&
                  base::resolverSimbolo(lib, "zip_close", b.fechar) &&
                  base::resolverSimbolo(lib, "zip_discard", b.descartar);
  return ok ? &b : nullptr;
}

} // namespace

const BibliotecaDoZip& bibliotecaDoZip() {
  static const BibliotecaDoZip* b = carregarDoZip();
  if (!b) throw std::runtime_error("Não consegui abrir a biblioteca de arquivos zip (" ZEREZI_LIBZIP ").");
  return *b;
}

} // namespace zerezi::ooxml
