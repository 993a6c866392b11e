#pragma once
// GtkSourceView is opened with the first code block highlighted, not at
// start-up: with it come libxml2 and ICU, about 1.2 MB that a page without
// code never uses.
#include <gtksourceview/gtksource.h>

namespace zerezi {

struct BibliotecaDoRealce {
  decltype(&gtk_source_language_manager_get_default) gerenciadorDeLinguas;
  decltype(&gtk_source_language_manager_get_language) lingua;
  decltype(&gtk_source_language_manager_get_language_ids) idsDasLinguas;
  decltype(&gtk_source_language_manager_guess_language) adivinharLingua;
  decltype(&gtk_source_language_get_hidden) linguaOculta;
  decltype(&gtk_source_language_get_id) idDaLingua;
  decltype(&gtk_source_language_get_name) nomeDaLingua;
  decltype(&gtk_source_style_scheme_manager_new) gerenciadorDeEsquemas;
  decltype(&gtk_source_style_scheme_manager_set_search_path) pastasDosEsquemas;
  decltype(&gtk_source_style_scheme_manager_force_rescan) relerEsquemas;
  decltype(&gtk_source_style_scheme_manager_get_scheme) esquema;
  decltype(&gtk_source_buffer_new) buffer;
  decltype(&gtk_source_buffer_set_highlight_matching_brackets) realcarParenteses;
  decltype(&gtk_source_buffer_set_max_undo_levels) niveisDeDesfazer;
  decltype(&gtk_source_buffer_get_language) linguaDoBuffer;
  decltype(&gtk_source_buffer_set_language) mudarLingua;
  decltype(&gtk_source_buffer_get_style_scheme) esquemaDoBuffer;
  decltype(&gtk_source_buffer_set_style_scheme) mudarEsquema;
  decltype(&gtk_source_buffer_set_highlight_syntax) realcarSintaxe;
  decltype(&gtk_source_buffer_ensure_highlight) garantirRealce;
};

// Loaded once, on the main loop; nullptr when the library is missing or
// lacks a function, and code is then drawn without colours.
const BibliotecaDoRealce* bibliotecaDoRealce();

} // namespace zerezi
