#include "ui/mensagem/cartoes/atividade_da_conversa.hpp"

#include <gtk/gtk.h>

#include <cmath>

#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace {

constexpr int kRaio = 3;
constexpr int kPasso = 10;

gboolean desenharPontos(GtkWidget* w, cairo_t* cr, gpointer) {
  GdkRGBA cor;
  gtk_style_context_get_color(gtk_widget_get_style_context(w), gtk_widget_get_state_flags(w), &cor);
  const double fase = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(w), "fase")) / 1000.0;
  const double meio = gtk_widget_get_allocated_height(w) / 2.0;
  for (int i = 0; i < 3; ++i) {
    // Each dot rises and brightens a third of a beat after the one before.
    const double onda = (std::sin((fase - i / 3.0) * 2 * M_PI) + 1) / 2;
    cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.35 + 0.55 * onda);
    cairo_arc(cr, kRaio + 1 + i * kPasso, meio - 2 * onda, kRaio, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  return FALSE;
}

gboolean animarPontos(GtkWidget* w, GdkFrameClock* relogio, gpointer) {
  const auto ms = static_cast<guint>((gdk_frame_clock_get_frame_time(relogio) / 1000) % 1200);
  g_object_set_data(G_OBJECT(w), "fase", GUINT_TO_POINTER(ms * 1000 / 1200));
  gtk_widget_queue_draw(w);
  return G_SOURCE_CONTINUE;
}

} // namespace

GtkWidget* PontosDaConversa() {
  GtkWidget* w = gtk_drawing_area_new();
  gtk_widget_set_name(w, "pontos-da-conversa");
  gtk_widget_set_size_request(w, 2 * kRaio + 2 + 2 * kPasso, 14);
  gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
  g_signal_connect(w, "draw", G_CALLBACK(desenharPontos), nullptr);
  gtk_widget_add_tick_callback(w, animarPontos, nullptr, nullptr);
  return w;
}

GtkWidget* AtividadeDaConversa(const std::string& texto, bool daIa) {
  instalarEstiloDosCartoes();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, "atividade-da-conversa");
  gtk_widget_set_halign(linha, GTK_ALIGN_START);
  gtk_widget_set_margin_top(linha, 8);
  if (daIa) {
    // The assistant's own avatar stands beside its bubbles.
    GtkWidget* avatar =
        FotoDaPessoa(OpcoesDaFoto{.nome = "Zerezi", .semente = "ia", .tamanho = 28, .icone = "starred-symbolic"});
    gtk_widget_set_name(avatar, "avatar-da-ia");
    gtk_widget_set_valign(avatar, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(linha), avatar, FALSE, FALSE, 0);
  }
  GtkWidget* balao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(balao, "balao-da-atividade");
  adicionarClasse(balao, "balao-da-atividade");
  gtk_box_pack_start(GTK_BOX(balao), PontosDaConversa(), FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(rotulo, "texto-da-atividade");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(rotulo), PANGO_WRAP_WORD_CHAR);
  adicionarClasse(rotulo, "texto-da-atividade");
  gtk_box_pack_start(GTK_BOX(balao), rotulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), balao, FALSE, FALSE, 0);
  gtk_widget_show_all(linha);
  return linha;
}

} // namespace zerezi
