#include "ui/mensagem/cartoes/linha_em_curso.hpp"

#include <gtk/gtk.h>

#include <cmath>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/cartoes/diferenca.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace {

struct EstadoDaLinhaEmCurso {
  GtkWidget* raiz = nullptr;
  GtkWidget* lugarDaContagem = nullptr;
  GtkWidget* rotulo = nullptr;
  std::int64_t mostrada = 0;
  std::int64_t alvoAnterior = 0;
  // The running count: from `de` to `para` over `duracaoUs`.
  guint tique = 0;
  std::int64_t de = 0;
  std::int64_t para = 0;
  std::int64_t inicioUs = 0;
  std::int64_t duracaoUs = 0;
};

EstadoDaLinhaEmCurso* linhaEmCursoDe(GtkWidget* w) {
  return static_cast<EstadoDaLinhaEmCurso*>(g_object_get_data(G_OBJECT(w), "linha-em-curso"));
}

// Each value is a new badge that comes in over the one before it in 90 ms;
// only those two are kept.
void mostrarContagem(EstadoDaLinhaEmCurso* l) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(l->lugarDaContagem));
  GtkWidget* anterior = GTK_WIDGET(gtk_stack_get_visible_child(GTK_STACK(l->lugarDaContagem)));
  for (GList* f = filhos; f; f = f->next)
    if (f->data != anterior || l->alvoAnterior <= 0) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
  if (l->alvoAnterior <= 0) {
    gtk_widget_hide(l->lugarDaContagem);
    return;
  }
  if (anterior) gtk_widget_set_name(anterior, "contagem-anterior");
  GtkWidget* badge = Diferenca("+" + std::to_string(l->mostrada), true);
  gtk_widget_set_name(badge, "contagem-recebida");
  const std::string anuncio = std::to_string(l->mostrada) + " " + t("linhas recebidas");
  atk_object_set_name(gtk_widget_get_accessible(badge), anuncio.c_str());
  gtk_widget_show(badge);
  gtk_container_add(GTK_CONTAINER(l->lugarDaContagem), badge);
  gtk_stack_set_visible_child(GTK_STACK(l->lugarDaContagem), badge);
  gtk_widget_show(l->lugarDaContagem);
}

void pararAnimacao(EstadoDaLinhaEmCurso* l) {
  if (l->tique) gtk_widget_remove_tick_callback(l->raiz, l->tique);
  l->tique = 0;
}

gboolean aoTique(GtkWidget*, GdkFrameClock* relogio, gpointer d) {
  EstadoDaLinhaEmCurso* l = static_cast<EstadoDaLinhaEmCurso*>(d);
  const std::int64_t agora = gdk_frame_clock_get_frame_time(relogio);
  if (!l->inicioUs) l->inicioUs = agora;
  const double x = std::min(1.0, double(agora - l->inicioUs) / double(l->duracaoUs));
  const double curva = 1 - std::pow(1 - x, 3);
  const std::int64_t valor = l->de + std::llround(double(l->para - l->de) * curva);
  if (valor != l->mostrada) {
    l->mostrada = valor;
    mostrarContagem(l);
  }
  if (x < 1.0) return G_SOURCE_CONTINUE;
  l->tique = 0;
  return G_SOURCE_REMOVE;
}

void animarAte(EstadoDaLinhaEmCurso* l, std::int64_t alvo) {
  const std::int64_t t = cartoes::limitarContagem(alvo);
  if (t == l->mostrada) return;
  pararAnimacao(l);
  l->de = l->mostrada;
  l->para = t;
  l->duracaoUs = std::int64_t(cartoes::duracaoDaContagemMs(l->mostrada, t)) * 1000;
  l->inicioUs = 0;
  // Ticks come only while the line is on screen; off it the count waits.
  l->tique = gtk_widget_add_tick_callback(l->raiz, aoTique, l, nullptr);
}

} // namespace

GtkWidget* LinhaEmCurso(const EntradasDaLinhaEmCurso& e) {
  auto* l = new EstadoDaLinhaEmCurso;
  l->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(l->raiz, "linha-em-curso");
  g_object_set_data_full(G_OBJECT(l->raiz), "linha-em-curso", l,
                         [](gpointer d) { delete static_cast<EstadoDaLinhaEmCurso*>(d); });
  g_signal_connect(l->raiz, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { pararAnimacao(static_cast<EstadoDaLinhaEmCurso*>(d)); }),
                   l);
  gtk_box_pack_start(GTK_BOX(l->raiz), IconeDeAtividade({.emCurso = true}), FALSE, FALSE, 0);
  l->lugarDaContagem = gtk_stack_new();
  gtk_stack_set_transition_type(GTK_STACK(l->lugarDaContagem), GTK_STACK_TRANSITION_TYPE_OVER_UP);
  gtk_stack_set_transition_duration(GTK_STACK(l->lugarDaContagem), 90);
  gtk_stack_set_homogeneous(GTK_STACK(l->lugarDaContagem), FALSE);
  gtk_widget_set_no_show_all(l->lugarDaContagem, TRUE);
  gtk_box_pack_start(GTK_BOX(l->raiz), l->lugarDaContagem, FALSE, FALSE, 0);
  l->rotulo = gtk_label_new(nullptr);
  gtk_widget_set_name(l->rotulo, "rotulo-em-curso");
  gtk_label_set_ellipsize(GTK_LABEL(l->rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(l->rotulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(l->rotulo), 0);
  adicionarClasse(l->rotulo, "rotulo-em-curso");
  gtk_box_pack_start(GTK_BOX(l->raiz), l->rotulo, TRUE, TRUE, 0);
  gtk_label_set_text(GTK_LABEL(l->rotulo), (e.rotulo + "...").c_str());
  l->alvoAnterior = cartoes::alvoDaContagem(e.escrevendo);
  mostrarContagem(l);
  animarAte(l, l->alvoAnterior);
  gtk_widget_show_all(l->raiz);
  return l->raiz;
}

void atualizarLinhaEmCurso(GtkWidget* w, const EntradasDaLinhaEmCurso& e) {
  EstadoDaLinhaEmCurso* l = linhaEmCursoDe(w);
  if (!l) return;
  gtk_label_set_text(GTK_LABEL(l->rotulo), (e.rotulo + "...").c_str());
  const std::int64_t alvo = cartoes::alvoDaContagem(e.escrevendo);
  if (alvo == l->alvoAnterior) return;
  const bool mostrava = l->alvoAnterior > 0;
  l->alvoAnterior = alvo;
  if (mostrava != (alvo > 0)) mostrarContagem(l);
  animarAte(l, alvo);
}

std::int64_t contagemMostrada(GtkWidget* w) {
  EstadoDaLinhaEmCurso* l = linhaEmCursoDe(w);
  return l ? l->mostrada : 0;
}

} // namespace zerezi
