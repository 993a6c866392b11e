// One memory in the list: its icon, text and state, a switch, a delete
// button, and a swipe towards the start that forgets it without asking.
#include <atk/atk.h>
#include <gtk/gtk.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/memoria_page/pagina_da_memoria.hpp"
#include "ui/memoria_page/regras_da_memoria.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi::memoria_page {

namespace {

// How far a swipe must go, as a share of the row's width, to forget.
constexpr double kDeslizeQueApaga = 0.35;

struct Linha {
  Pagina* pagina;
  Memoria memoria;
  GtkWidget* row = nullptr;
  GtkWidget* frente = nullptr;
  GtkWidget* fundo = nullptr;
  GtkWidget* icone = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* subtitulo = nullptr;
  GtkWidget* interruptor = nullptr;
  GtkWidget* apagar = nullptr;
  gulong sinalDoInterruptor = 0;
  bool apagando = false; // a swipe is waiting for its answer
  // The press just ended a swipe: the list's tap that follows is not one.
  bool arrastada = false;
};

Linha* linhaDe(GtkWidget* row) { return static_cast<Linha*>(g_object_get_data(G_OBJECT(row), "zerezi-linha-memoria")); }

void classe(GtkWidget* w, const char* nome, bool com) {
  GtkStyleContext* c = gtk_widget_get_style_context(w);
  if (com) gtk_style_context_add_class(c, nome);
  else gtk_style_context_remove_class(c, nome);
}

// The row as it stands while a swipe pulls it `dx` (negative) px.
void deslocar(Linha& l, double dx) {
  const int largura = static_cast<int>(std::lround(std::max(0.0, -dx)));
  classe(l.row, "memoria-deslizando", largura > 0);
  gtk_widget_set_visible(l.fundo, largura > 0);
  gtk_widget_set_size_request(l.fundo, largura, -1);
}

base::Tarefa<void> apagarDeslizada(std::shared_ptr<Pagina> p, Memoria memoria, GtkWidget* row) {
  gtk::WidgetVivo vivo(row);
  auto apaga = apagar(p, std::move(memoria));
  const bool ok = co_await std::move(apaga);
  if (GtkWidget* r = vivo.widget()) {
    if (ok) {
      if (Linha* l = linhaDe(r)) p->linhas.erase(l->memoria.id());
      gtk_widget_destroy(r);
    } else if (Linha* l = linhaDe(r)) {
      l->apagando = false;
      deslocar(*l, 0);
    }
  }
  if (!ok || !p->aberta()) co_return;
  auto recarga = carregar(p);
  co_await std::move(recarga);
}

// Towards the start is leftwards, or rightwards in right-to-left text.
double rumoAoInicio(const Linha& l, double dx) {
  return gtk_widget_get_direction(l.row) == GTK_TEXT_DIR_RTL ? -dx : dx;
}

void aoArrastar(GtkGestureDrag* g, gdouble dxBruto, gdouble, gpointer d) {
  auto* l = static_cast<Linha*>(d);
  if (l->apagando) return;
  const double dx = rumoAoInicio(*l, dxBruto);
  if (std::abs(dx) > 8) l->arrastada = true;
  // Sideways and towards the start: the swipe owns the press, not the list.
  if (dx < -8 && gtk_gesture_get_sequence_state(GTK_GESTURE(g), gtk_gesture_single_get_current_sequence(
                                                                    GTK_GESTURE_SINGLE(g))) != GTK_EVENT_SEQUENCE_CLAIMED)
    gtk_gesture_set_state(GTK_GESTURE(g), GTK_EVENT_SEQUENCE_CLAIMED);
  deslocar(*l, std::min(0.0, dx));
}

void aoSoltar(GtkGestureDrag*, gdouble dxBruto, gdouble, gpointer d) {
  auto* l = static_cast<Linha*>(d);
  if (l->apagando) return;
  const double dx = rumoAoInicio(*l, dxBruto);
  if (l->arrastada) {
    // Cleared once the list has seen this release.
    g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer d) {
      if (Linha* l = linhaDe(static_cast<GtkWidget*>(d))) l->arrastada = false;
      return G_SOURCE_REMOVE;
    }, g_object_ref(l->row), g_object_unref);
  }
  const int largura = gtk_widget_get_allocated_width(l->row);
  if (largura <= 0 || -dx < largura * kDeslizeQueApaga) {
    deslocar(*l, 0);
    return;
  }
  l->apagando = true;
  deslocar(*l, -largura);
  base::disparar(apagarDeslizada(l->pagina->shared_from_this(), l->memoria, l->row), "apagar memória deslizada");
}

void aoMudarInterruptor(GtkSwitch*, gboolean ligado, gpointer d) {
  auto* l = static_cast<Linha*>(d);
  base::disparar(alternar(l->pagina->shared_from_this(), l->memoria, ligado), "alternar memória");
}

} // namespace

void ativarLinha(GtkWidget* row) {
  Linha* l = linhaDe(row);
  if (!l || l->arrastada || l->apagando) return;
  base::disparar(editar(l->pagina->shared_from_this(), l->memoria), "editar memória");
}

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".memoria-cartao { background-color: alpha(@theme_selected_bg_color, 0.10); border-radius: 12px; padding: 14px; }"
      " .memoria-icone-ativa { color: @theme_selected_bg_color; }"
      " .memoria-erro { color: @error_color; }"
      " .memoria-frente { background-color: @theme_base_color; padding: 8px 10px; }"
      " row.memoria-deslizando { background-color: alpha(@error_color, 0.22); }"
      " .memoria-fundo { color: @error_color; }"
      " .memoria-lembrar { border-radius: 16px; padding: 10px 18px; }");
}

GtkWidget* novaLinha(Pagina& p, const Memoria& m) {
  auto* l = new Linha{&p, m};
  GtkWidget* row = gtk_list_box_row_new();
  l->row = row;
  gtk_widget_set_name(row, ("memoria:linha:" + m.id()).c_str());
  g_object_set_data_full(G_OBJECT(row), "zerezi-linha-memoria", l, [](gpointer d) { delete static_cast<Linha*>(d); });

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  l->frente = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(l->frente), "memoria-frente");
  l->icone = gtk_image_new();
  gtk_widget_set_name(l->icone, "memoria-icone");
  gtk_widget_set_valign(l->icone, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(l->frente), l->icone, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  l->titulo = gtk_label_new(nullptr);
  gtk_widget_set_name(l->titulo, "memoria-texto");
  gtk_label_set_xalign(GTK_LABEL(l->titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l->titulo), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l->titulo), PANGO_WRAP_WORD_CHAR);
  l->subtitulo = gtk_label_new(nullptr);
  gtk_widget_set_name(l->subtitulo, "memoria-resumo");
  gtk_label_set_xalign(GTK_LABEL(l->subtitulo), 0);
  gtk_label_set_single_line_mode(GTK_LABEL(l->subtitulo), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(l->subtitulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), l->titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), l->subtitulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l->frente), textos, TRUE, TRUE, 0);

  l->interruptor = gtk_switch_new();
  gtk_widget_set_name(l->interruptor, ("memoria:ativa:" + m.id()).c_str());
  gtk_widget_set_valign(l->interruptor, GTK_ALIGN_CENTER);
  // The switch moves at once but keeps its state until the list is reloaded.
  l->sinalDoInterruptor = g_signal_connect(l->interruptor, "state-set", G_CALLBACK(+[](GtkSwitch* s, gboolean v, gpointer d) {
                                             aoMudarInterruptor(s, v, d);
                                             return TRUE;
                                           }),
                                           l);
  gtk_box_pack_start(GTK_BOX(l->frente), l->interruptor, FALSE, FALSE, 0);

  l->apagar = gtk::botaoDeIcone("user-trash-symbolic", ("memoria:apagar:" + m.id()).c_str(), t("Apagar esta lembrança"));
  gtk_widget_set_valign(l->apagar, GTK_ALIGN_CENTER);
  gtk::aoClicar(l->apagar, [l] {
    base::disparar(confirmarEApagar(l->pagina->shared_from_this(), l->memoria), "esquecer memória");
  });
  gtk_box_pack_start(GTK_BOX(l->frente), l->apagar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), l->frente, TRUE, TRUE, 0);

  // Uncovered at the end while a swipe pulls the row.
  l->fundo = gtk_image_new_from_icon_name("user-trash-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(l->fundo, "memoria-fundo-do-deslize");
  gtk_style_context_add_class(gtk_widget_get_style_context(l->fundo), "memoria-fundo");
  gtk_widget_set_no_show_all(l->fundo, TRUE);
  gtk_box_pack_end(GTK_BOX(caixa), l->fundo, FALSE, FALSE, 0);
  // The list takes the pointer events of its rows: the swipe needs a window
  // of its own under the row's controls.
  GtkWidget* toque = gtk_event_box_new();
  gtk_widget_set_name(toque, "memoria-toque");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(toque), FALSE);
  gtk_container_add(GTK_CONTAINER(toque), caixa);
  gtk_container_add(GTK_CONTAINER(row), toque);

  GtkGesture* arrasto = gtk_gesture_drag_new(toque);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(arrasto), GTK_PHASE_BUBBLE);
  g_signal_connect(arrasto, "drag-update", G_CALLBACK(aoArrastar), l);
  g_signal_connect(arrasto, "drag-end", G_CALLBACK(aoSoltar), l);
  g_object_set_data_full(G_OBJECT(row), "zerezi-deslize", arrasto, g_object_unref);

  atualizarLinha(row, m);
  gtk_widget_show_all(row);
  return row;
}

void atualizarLinha(GtkWidget* row, const Memoria& m) {
  Linha* l = linhaDe(row);
  if (!l) return;
  l->memoria = m;
  gtk_image_set_from_icon_name(GTK_IMAGE(l->icone), m.automatica ? "starred-symbolic" : "document-edit-symbolic",
                               GTK_ICON_SIZE_LARGE_TOOLBAR);
  classe(l->icone, "memoria-icone-ativa", m.ativa);
  classe(l->icone, "dim-label", !m.ativa);

  gchar* marcado = m.ativa ? g_markup_escape_text(m.texto.c_str(), -1)
                           : g_markup_printf_escaped("<s>%s</s>", m.texto.c_str());
  gtk_label_set_markup(GTK_LABEL(l->titulo), marcado);
  g_free(marcado);
  classe(l->titulo, "dim-label", !m.ativa);

  const ResumoDaMemoria resumo = resumoDaMemoria(m);
  gtk::definirTexto(l->subtitulo, resumo.texto);
  classe(l->subtitulo, "memoria-erro", resumo.erro);
  classe(l->subtitulo, "dim-label", !resumo.erro);

  g_signal_handler_block(l->interruptor, l->sinalDoInterruptor);
  gtk_switch_set_active(GTK_SWITCH(l->interruptor), m.ativa);
  gtk_switch_set_state(GTK_SWITCH(l->interruptor), m.ativa);
  g_signal_handler_unblock(l->interruptor, l->sinalDoInterruptor);
  atk_object_set_name(gtk_widget_get_accessible(l->interruptor), m.texto.c_str());
  atk_object_set_name(gtk_widget_get_accessible(row), m.texto.c_str());
  atk_object_set_description(gtk_widget_get_accessible(row), resumo.texto.c_str());
}

} // namespace zerezi::memoria_page
