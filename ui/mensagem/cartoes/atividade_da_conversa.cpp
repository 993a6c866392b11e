#include "ui/mensagem/cartoes/atividade_da_conversa.hpp"

#include <gtk/gtk.h>

#include <cmath>

#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace atividade_da_conversa_detalhe {

// Three dots of 5 px with 2 px on each side of each.
constexpr double kDiametro = 5;
constexpr double kLado = 2;
constexpr gint64 kCicloUs = 1100 * 1000;

struct Pontos {
  GtkWidget* w = nullptr;
  guint tique = 0;
  gulong aoMudarAnimacoes = 0;
  double progresso = 0; // 0 … 1 of the cycle
  gint64 inicio = -1;   // frame time of the cycle's start, µs
};

gboolean desenharPontos(GtkWidget* w, cairo_t* cr, gpointer d) {
  const auto* p = static_cast<const Pontos*>(d);
  GdkRGBA cor;
  gtk_style_context_get_color(gtk_widget_get_style_context(w), gtk_widget_get_state_flags(w), &cor);
  const double meio = gtk_widget_get_allocated_height(w) / 2.0;
  for (int i = 0; i < 3; ++i) {
    const double x = kLado + kDiametro / 2 + i * (kDiametro + 2 * kLado);
    cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.55 * opacidadeDoPonto(i, p->progresso));
    cairo_arc(cr, x, meio, kDiametro / 2, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  return FALSE;
}

gboolean animarPontos(GtkWidget* w, GdkFrameClock* relogio, gpointer d) {
  auto* p = static_cast<Pontos*>(d);
  const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
  // Resuming goes on from where the dots stood.
  if (p->inicio < 0) p->inicio = agora - gint64(p->progresso * kCicloUs);
  p->progresso = double((agora - p->inicio) % kCicloUs) / kCicloUs;
  gtk_widget_queue_draw(w);
  return G_SOURCE_CONTINUE;
}

bool animacoesLigadas() {
  gboolean sim = TRUE;
  if (GtkSettings* s = gtk_settings_get_default()) g_object_get(s, "gtk-enable-animations", &sim, nullptr);
  return sim;
}

void seguirAnimacoes(Pontos* p) {
  const bool ligar = animacoesLigadas();
  if (ligar && !p->tique) {
    p->inicio = -1;
    p->tique = gtk_widget_add_tick_callback(p->w, animarPontos, p, nullptr);
  } else if (!ligar && p->tique) {
    gtk_widget_remove_tick_callback(p->w, p->tique);
    p->tique = 0;
  }
}

} // namespace atividade_da_conversa_detalhe

double opacidadeDoPonto(int i, double progresso) {
  return 0.35 + 0.65 * (std::sin(2 * M_PI * progresso - 0.8 * i) + 1) / 2;
}

GtkWidget* PontosDaConversa() {
  using namespace atividade_da_conversa_detalhe;
  GtkWidget* w = gtk_drawing_area_new();
  gtk_widget_set_name(w, "pontos-da-conversa");
  gtk_widget_set_size_request(w, int(3 * (kDiametro + 2 * kLado)), 14);
  gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
  auto* p = new Pontos;
  p->w = w;
  g_signal_connect(w, "draw", G_CALLBACK(desenharPontos), p);
  // Reduced motion stops the dots where they are; lifting it resumes them.
  if (GtkSettings* s = gtk_settings_get_default())
    p->aoMudarAnimacoes = g_signal_connect_swapped(s, "notify::gtk-enable-animations",
                                                   G_CALLBACK(+[](Pontos* pp) { seguirAnimacoes(pp); }), p);
  g_object_set_data_full(G_OBJECT(w), "pontos-da-conversa", p, [](gpointer d) {
    auto* pp = static_cast<Pontos*>(d);
    if (pp->aoMudarAnimacoes)
      if (GtkSettings* s = gtk_settings_get_default()) g_signal_handler_disconnect(s, pp->aoMudarAnimacoes);
    delete pp;
  });
  seguirAnimacoes(p);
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
