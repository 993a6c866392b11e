#include "ui/mensagem/cartoes/diferenca.hpp"

#include <gtk/gtk.h>

#include "app/chat/cartoes/diff_colorido.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

constexpr int kAlturaMaxima = 260;

struct Paleta {
  std::uint32_t adicionada, removida;
};
Paleta paleta(bool escuro) { return escuro ? Paleta{0xFF6FCF97, 0xFFEB8686} : Paleta{0xFF1E7B45, 0xFFB3261E}; }

} // namespace

GtkWidget* Diferenca(const std::string& texto, bool destaque) {
  instalarEstiloDosCartoes();
  const auto f = cartoes::figurasDaDiferenca(texto);
  const bool escuro = gtk::temaEscuro();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(linha, "diferenca");
  gtk_widget_set_halign(linha, GTK_ALIGN_START);
  auto figura = [&](const std::string& s, const char* nome, const char* classe) {
    if (s.empty()) return;
    GtkWidget* l = gtk_label_new(s.c_str());
    gtk_widget_set_name(l, nome);
    adicionarClasse(l, "figura-da-diferenca");
    adicionarClasse(l, classe);
    if (destaque) adicionarClasse(l, "destaque");
    if (escuro) adicionarClasse(l, "escuro");
    gtk_box_pack_start(GTK_BOX(linha), l, FALSE, FALSE, 0);
  };
  figura(f.mais, "diferenca-mais", "figura-mais");
  figura(f.menos, "diferenca-menos", "figura-menos");
  const std::string mostrado = f.mais + (f.mais.empty() || f.menos.empty() ? "" : " ") + f.menos;
  g_object_set_data_full(G_OBJECT(linha), "texto", g_strdup(mostrado.c_str()), g_free);
  gtk_widget_show_all(linha);
  return linha;
}

GtkWidget* DiffColorido(const std::string& diff) {
  instalarEstiloDosCartoes();
  const bool escuro = gtk::temaEscuro();
  const Paleta p = paleta(escuro);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "diff-colorido");
  adicionarClasse(rolagem, "diff-colorido");
  if (escuro) adicionarClasse(rolagem, "escuro");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), kAlturaMaxima);

  GtkWidget* vista = gtk_text_view_new();
  gtk_widget_set_name(vista, "texto-do-diff");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(vista), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(vista), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(vista), GTK_WRAP_NONE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(vista), TRUE);
  // Line height 1.35 at 11.5 px: two pixels above and below each line.
  gtk_text_view_set_pixels_above_lines(GTK_TEXT_VIEW(vista), 2);
  gtk_text_view_set_pixels_below_lines(GTK_TEXT_VIEW(vista), 2);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(vista), 8);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(vista), 8);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista));
  const GdkRGBA mais = rgbaDe(p.adicionada, 1), fundoMais = rgbaDe(p.adicionada, 0.12);
  const GdkRGBA menos = rgbaDe(p.removida, 1), fundoMenos = rgbaDe(p.removida, 0.12);
  const GdkRGBA mudo = rgbaDe(corDoTexto(vista), 0.7);
  // The paragraph background spans the block's whole width.
  gtk_text_buffer_create_tag(buffer, "adicionada", "foreground-rgba", &mais, "paragraph-background-rgba", &fundoMais,
                             nullptr);
  gtk_text_buffer_create_tag(buffer, "removida", "foreground-rgba", &menos, "paragraph-background-rgba", &fundoMenos,
                             nullptr);
  GtkTextTag* neutra = gtk_text_buffer_create_tag(buffer, "neutra", "foreground-rgba", &mudo, nullptr);
  // The muted colour is the theme's, known once the view is styled.
  g_signal_connect(vista, "style-updated", G_CALLBACK(+[](GtkWidget* w, gpointer tag) {
                     const GdkRGBA cor = rgbaDe(corDoTexto(w), 0.7);
                     g_object_set(tag, "foreground-rgba", &cor, nullptr);
                   }),
                   neutra);
  GtkTextIter fim;
  bool primeira = true;
  for (const auto& l : cartoes::linhasDoDiff(diff)) {
    gtk_text_buffer_get_end_iter(buffer, &fim);
    if (!primeira) gtk_text_buffer_insert(buffer, &fim, "\n", 1);
    primeira = false;
    const char* tag = l.tipo == cartoes::TipoDaLinhaDoDiff::adicionada ? "adicionada"
                      : l.tipo == cartoes::TipoDaLinhaDoDiff::removida ? "removida"
                                                                       : "neutra";
    // A CR before the LF would end a paragraph of its own in the buffer.
    std::string_view visivel = l.texto;
    if (!visivel.empty() && visivel.back() == '\r') visivel.remove_suffix(1);
    // Text that is not UTF-8 cannot enter the buffer; show what it can.
    gchar* valido = g_utf8_make_valid(visivel.data(), static_cast<gssize>(visivel.size()));
    gtk_text_buffer_get_end_iter(buffer, &fim);
    gtk_text_buffer_insert_with_tags_by_name(buffer, &fim, valido, -1, tag, nullptr);
    g_free(valido);
  }
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  gtk_widget_show_all(rolagem);
  return rolagem;
}

} // namespace zerezi
