#include "ui/projeto_painel/area_de_codigo.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include "base/biblioteca_dinamica.hpp"
#include "ui/mensagem/codigo/biblioteca_do_realce.hpp"

namespace zerezi {

namespace {

struct BibliotecaDoEditor {
  decltype(&gtk_source_view_new_with_buffer) vistaComBuffer;
  decltype(&gtk_source_view_set_show_line_numbers) numerosDeLinha;
  decltype(&gtk_source_view_set_highlight_current_line) realcarLinhaAtual;
  decltype(&gtk_source_view_set_auto_indent) recuoAutomatico;
  decltype(&gtk_source_view_set_tab_width) larguraDoTab;
  decltype(&gtk_source_buffer_begin_not_undoable_action) semDesfazerInicio;
  decltype(&gtk_source_buffer_end_not_undoable_action) semDesfazerFim;
};

// The view's functions, from the library the message view opens for its colours.
const BibliotecaDoEditor* bibliotecaDoEditor() {
  static const BibliotecaDoEditor* b = []() -> const BibliotecaDoEditor* {
    if (!bibliotecaDoRealce()) return nullptr;
    void* lib = dlopen(ZEREZI_GTKSOURCEVIEW, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static BibliotecaDoEditor e;
    const bool ok = base::resolverSimbolo(lib, "gtk_source_view_new_with_buffer", e.vistaComBuffer) &&
                    base::resolverSimbolo(lib, "gtk_source_view_set_show_line_numbers", e.numerosDeLinha) &&
                    base::resolverSimbolo(lib, "gtk_source_view_set_highlight_current_line", e.realcarLinhaAtual) &&
                    base::resolverSimbolo(lib, "gtk_source_view_set_auto_indent", e.recuoAutomatico) &&
                    base::resolverSimbolo(lib, "gtk_source_view_set_tab_width", e.larguraDoTab) &&
                    base::resolverSimbolo(lib, "gtk_source_buffer_begin_not_undoable_action", e.semDesfazerInicio) &&
                    base::resolverSimbolo(lib, "gtk_source_buffer_end_not_undoable_action", e.semDesfazerFim);
    if (!ok) g_warning("[editor] %s: função ausente", ZEREZI_GTKSOURCEVIEW);
    return ok ? &e : nullptr;
  }();
  return b;
}

} // namespace

AreaDeCodigo criarAreaDeCodigo(const std::string& nome, const std::string& texto, bool editavel) {
  AreaDeCodigo a;
  const BibliotecaDoRealce* r = bibliotecaDoRealce();
  const BibliotecaDoEditor* e = r ? bibliotecaDoEditor() : nullptr;
  if (e) {
    GtkSourceBuffer* b = r->buffer(nullptr);
    if (GtkSourceLanguage* l = r->adivinharLingua(r->gerenciadorDeLinguas(), nome.c_str(), nullptr))
      r->mudarLingua(b, l);
    r->realcarParenteses(b, TRUE);
    e->semDesfazerInicio(b);
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(b), texto.data(), static_cast<int>(texto.size()));
    e->semDesfazerFim(b);
    a.vista = e->vistaComBuffer(b);
    g_object_unref(b);
    e->numerosDeLinha(reinterpret_cast<GtkSourceView*>(a.vista), TRUE);
    e->realcarLinhaAtual(reinterpret_cast<GtkSourceView*>(a.vista), TRUE);
    e->recuoAutomatico(reinterpret_cast<GtkSourceView*>(a.vista), TRUE);
    e->larguraDoTab(reinterpret_cast<GtkSourceView*>(a.vista), 4);
    a.buffer = GTK_TEXT_BUFFER(b);
    a.realce = true;
  } else {
    a.vista = gtk_text_view_new();
    a.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(a.vista));
    gtk_text_buffer_set_text(a.buffer, texto.data(), static_cast<int>(texto.size()));
  }
  gtk_widget_set_name(a.vista, "editor-codigo");
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(a.vista), TRUE);
  gtk_text_view_set_editable(GTK_TEXT_VIEW(a.vista), editavel);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(a.vista), 6);
  GtkTextIter inicio;
  gtk_text_buffer_get_start_iter(a.buffer, &inicio);
  gtk_text_buffer_place_cursor(a.buffer, &inicio);
  gtk_text_buffer_set_modified(a.buffer, FALSE);
  return a;
}

std::string textoDaArea(GtkTextBuffer* buffer) {
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(buffer, &i, &f);
  gchar* t = gtk_text_buffer_get_text(buffer, &i, &f, TRUE);
  std::string r = t ? t : "";
  g_free(t);
  return r;
}

} // namespace zerezi
