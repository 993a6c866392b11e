#include "ui/mensagem/codigo/biblioteca_do_realce.hpp"

#include <dlfcn.h>

#include <glib.h>

namespace zerezi {

namespace {

template <typename F>
bool resolverDoRealce(void* lib, const char* nome, F& destino) {
  destino = reinterpret_cast<F>(dlsym(lib, nome));
  return destino != nullptr;
}

const BibliotecaDoRealce* carregarDoRealce() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_GTKSOURCEVIEW, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    g_warning("[realce] %s", dlerror());
    return nullptr;
  }
  static BibliotecaDoRealce b;
  const bool ok =
      resolverDoRealce(lib, "gtk_source_language_manager_get_default", b.gerenciadorDeLinguas) &&
      resolverDoRealce(lib, "gtk_source_language_manager_get_language", b.lingua) &&
      resolverDoRealce(lib, "gtk_source_language_manager_get_language_ids", b.idsDasLinguas) &&
      resolverDoRealce(lib, "gtk_source_language_manager_guess_language", b.adivinharLingua) &&
      resolverDoRealce(lib, "gtk_source_language_get_hidden", b.linguaOculta) &&
      resolverDoRealce(lib, "gtk_source_language_get_id", b.idDaLingua) &&
      resolverDoRealce(lib, "gtk_source_language_get_name", b.nomeDaLingua) &&
      resolverDoRealce(lib, "gtk_source_style_scheme_manager_new", b.gerenciadorDeEsquemas) &&
      resolverDoRealce(lib, "gtk_source_style_scheme_manager_set_search_path", b.pastasDosEsquemas) &&
      resolverDoRealce(lib, "gtk_source_style_scheme_manager_force_rescan", b.relerEsquemas) &&
      resolverDoRealce(lib, "gtk_source_style_scheme_manager_get_scheme", b.esquema) &&
      resolverDoRealce(lib, "gtk_source_buffer_new", b.buffer) &&
      resolverDoRealce(lib, "gtk_source_buffer_set_highlight_matching_brackets", b.realcarParenteses) &&
      resolverDoRealce(lib, "gtk_source_buffer_set_max_undo_levels", b.niveisDeDesfazer) &&
      resolverDoRealce(lib, "gtk_source_buffer_get_language", b.linguaDoBuffer) &&
      resolverDoRealce(lib, "gtk_source_buffer_set_language", b.mudarLingua) &&
      resolverDoRealce(lib, "gtk_source_buffer_get_style_scheme", b.esquemaDoBuffer) &&
      resolverDoRealce(lib, "gtk_source_buffer_set_style_scheme", b.mudarEsquema) &&
      resolverDoRealce(lib, "gtk_source_buffer_set_highlight_syntax", b.realcarSintaxe) &&
      resolverDoRealce(lib, "gtk_source_buffer_ensure_highlight", b.garantirRealce);
  if (!ok) g_warning("[realce] %s: função ausente", ZEREZI_GTKSOURCEVIEW);
  return ok ? &b : nullptr;
}

} // namespace

const BibliotecaDoRealce* bibliotecaDoRealce() {
  static const BibliotecaDoRealce* b = carregarDoRealce();
  return b;
}

} // namespace zerezi
