#include "ui/mensagem/codigo/biblioteca_do_realce.hpp"

#include <dlfcn.h>

#include <glib.h>

#include <string>
#include <vector>

#include "base/biblioteca_dinamica.hpp"
#include "ui/mensagem/codigo/pastas_das_gramaticas.hpp"

namespace zerezi {

namespace {

// Before the first grammar is read: the library takes a new path only then.
void escolherPastasDasGramaticas(void* lib, GtkSourceLanguageManager* lm) {
  decltype(&gtk_source_language_manager_get_search_path) lerPastas = nullptr;
  decltype(&gtk_source_language_manager_set_search_path) mudarPastas = nullptr;
  if (!base::resolverSimbolo(lib, "gtk_source_language_manager_get_search_path", lerPastas) ||
      !base::resolverSimbolo(lib, "gtk_source_language_manager_set_search_path", mudarPastas))
    return;
  std::vector<std::string> atuais;
  for (const gchar* const* p = lerPastas(lm); p && *p; ++p) atuais.emplace_back(*p);
  gchar* nossa = g_build_filename(g_get_user_cache_dir(), "zerezi", "gramaticas", nullptr);
  const std::vector<std::string> pastas = pastasDasGramaticas(atuais, nossa);
  g_free(nossa);
  if (pastas.size() == atuais.size()) return;
  std::vector<const gchar*> caminho;
  for (const std::string& p : pastas) caminho.push_back(p.c_str());
  caminho.push_back(nullptr);
  mudarPastas(lm, const_cast<gchar**>(caminho.data()));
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
      base::resolverSimbolo(lib, "gtk_source_language_manager_get_default", b.gerenciadorDeLinguas) &&
      base::resolverSimbolo(lib, "gtk_source_language_manager_get_language", b.lingua) &&
      base::resolverSimbolo(lib, "gtk_source_language_manager_get_language_ids", b.idsDasLinguas) &&
      base::resolverSimbolo(lib, "gtk_source_language_manager_guess_language", b.adivinharLingua) &&
      base::resolverSimbolo(lib, "gtk_source_language_get_hidden", b.linguaOculta) &&
      base::resolverSimbolo(lib, "gtk_source_language_get_id", b.idDaLingua) &&
      base::resolverSimbolo(lib, "gtk_source_language_get_name", b.nomeDaLingua) &&
      base::resolverSimbolo(lib, "gtk_source_style_scheme_manager_new", b.gerenciadorDeEsquemas) &&
      base::resolverSimbolo(lib, "gtk_source_style_scheme_manager_set_search_path", b.pastasDosEsquemas) &&
      base::resolverSimbolo(lib, "gtk_source_style_scheme_manager_force_rescan", b.relerEsquemas) &&
      base::resolverSimbolo(lib, "gtk_source_style_scheme_manager_get_scheme", b.esquema) &&
      base::resolverSimbolo(lib, "gtk_source_buffer_new", b.buffer) &&
      base::resolverSimbolo(lib, "gtk_source_buffer_set_highlight_matching_brackets", b.realcarParenteses) &&
      base::resolverSimbolo(lib, "gtk_source_buffer_set_max_undo_levels", b.niveisDeDesfazer) &&
      base::resolverSimbolo(lib, "gtk_source_buffer_get_language", b.linguaDoBuffer) &&
      base::resolverSimbolo(lib, "gtk_source_buffer_set_language", b.mudarLingua) &&
      base::resolverSimbolo(lib, "gtk_source_buffer_get_style_scheme", b.esquemaDoBuffer) &&
      base::resolverSimbolo(lib, "gtk_source_buffer_set_style_scheme", b.mudarEsquema) &&
      base::resolverSimbolo(lib, "gtk_source_buffer_set_highlight_syntax", b.realcarSintaxe) &&
      base::resolverSimbolo(lib, "gtk_source_buffer_ensure_highlight", b.garantirRealce);
  if (!ok) {
    g_warning("[realce] %s: função ausente", ZEREZI_GTKSOURCEVIEW);
    return nullptr;
  }
  escolherPastasDasGramaticas(lib, b.gerenciadorDeLinguas());
  return &b;
}

} // namespace

const BibliotecaDoRealce* bibliotecaDoRealce() {
  static const BibliotecaDoRealce* b = carregarDoRealce();
  return b;
}

} // namespace zerezi
