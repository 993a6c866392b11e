#include "ui/tarefas_longas_central/linha_de_missao.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "base/texto.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::central_de_missoes {
namespace {

using Fraca = std::weak_ptr<LinhaDeMissao>;

int larguraDaJanela(GtkWidget* w) {
  GtkWidget* topo = w ? gtk_widget_get_toplevel(w) : nullptr;
  return topo && gtk_widget_is_toplevel(topo) ? gtk_widget_get_allocated_width(topo) : 0;
}

// How much the person's text size enlarges 12-point text.
double escalaDoTexto() {
  gint dpi = 0;
  if (GtkSettings* s = gtk_settings_get_default()) g_object_get(s, "gtk-xft-dpi", &dpi, nullptr);
  if (dpi <= 0) return 1.0;
  return std::clamp(dpi / 1024.0 / 96.0, 1.0, 2.5);
}

GtkWidget* rotulo(const char* nome, bool apagado, float x = 0) {
  GtkWidget* r = gtk_label_new("");
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), x);
  gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(r), TRUE);
  if (apagado) {
    gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
    PangoAttrList* a = pango_attr_list_new();
    pango_attr_list_insert(a, pango_attr_scale_new(PANGO_SCALE_SMALL));
    gtk_label_set_attributes(GTK_LABEL(r), a);
    pango_attr_list_unref(a);
  }
  return r;
}

void agir(const Fraca& fraca, AcaoDaMissao acao) {
  auto l = fraca.lock();
  // The row went while its menu was open: the choice is dropped.
  if (!l || !l->linha) return;
  base::disparar(agirNaMissao(l->linha, l->missao, acao), "ação da missão");
}

base::Tarefa<void> menuPopup(Fraca fraca, std::optional<largura::Ponto> ponto) {
  std::optional<AcaoDaMissao> escolha;
  {
    auto l = fraca.lock();
    if (!l || !l->linha) co_return;
    std::vector<ItemDoMenu<AcaoDaMissao>> itens;
    for (AcaoDaMissao a : acoesDaMissao(l->missao, l->controles))
      itens.push_back({.rotulo = t(rotuloDaAcao(a)), .icone = iconeDaAcao(a), .valor = a, .chave = chaveDaAcao(a)});
    std::vector<SecaoDoMenu<AcaoDaMissao>> secoes{{.titulo = std::nullopt, .itens = std::move(itens)}};
    auto menu = ponto ? menuComSecoes<AcaoDaMissao>(l->linha, *ponto, std::move(secoes))
                      : menuNoControle<AcaoDaMissao>(l->mais, std::move(secoes));
    l.reset();
    escolha = co_await std::move(menu);
  }
  if (escolha) agir(fraca, *escolha);
}

// A narrow window gets the actions as a sheet over its bottom edge.
void folhaDeBaixo(const std::shared_ptr<LinhaDeMissao>& l) {
  GtkWidget* topo = gtk_widget_get_toplevel(l->linha);
  GtkWidget* folha = gtk_popover_new(topo);
  gtk_widget_set_name(folha, "missao-folha");
  gtk_popover_set_position(GTK_POPOVER(folha), GTK_POS_TOP);
  GdkRectangle ponto{gtk_widget_get_allocated_width(topo) / 2, gtk_widget_get_allocated_height(topo) - 1, 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(folha), &ponto);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 10);
  gtk_widget_set_size_request(caixa, std::max(gtk_widget_get_allocated_width(topo) - 24, 200), -1);
  GtkWidget* alca = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_size_request(alca, 36, 4);
  gtk_widget_set_halign(alca, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), alca, FALSE, FALSE, 4);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<b>%s</b>", tituloDaMissao(l->missao).c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_label_set_lines(GTK_LABEL(titulo), 2);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  Fraca fraca = l;
  for (AcaoDaMissao a : acoesDaMissao(l->missao, l->controles)) {
    GtkWidget* b = gtk::botaoDeLinha(chaveDaAcao(a), iconeDaAcao(a), t(rotuloDaAcao(a)));
    g_object_set_data(G_OBJECT(b), "acao", GINT_TO_POINTER(static_cast<int>(a)));
    g_signal_connect_data(
        b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
          const auto a = static_cast<AcaoDaMissao>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "acao")));
          GtkWidget* folha = gtk_widget_get_ancestor(GTK_WIDGET(b), GTK_TYPE_POPOVER);
          agir(*static_cast<Fraca*>(d), a);
          if (folha) gtk_widget_destroy(folha);
        }),
        new Fraca(fraca), [](gpointer d, GClosure*) { delete static_cast<Fraca*>(d); }, GConnectFlags(0));
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(folha), caixa);
  g_signal_connect(folha, "closed", G_CALLBACK(+[](GtkPopover* p, gpointer) {
                     g_idle_add(
                         +[](gpointer w) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(w));
                           g_object_unref(w);
                           return G_SOURCE_REMOVE;
                         },
                         g_object_ref(p));
                   }),
                   nullptr);
  gtk_widget_show_all(caixa);
  gtk_popover_popup(GTK_POPOVER(folha));
}

void botoesRapidos(LinhaDeMissao& l) {
  auto acoes = acoesDaMissao(l.missao, l.controles);
  if (acoes.size() > 2) acoes.resize(2);
  if (acoes == l.acoesRapidas) return;
  l.acoesRapidas = acoes;
  gtk::esvaziar(l.rapidos);
  for (AcaoDaMissao a : acoes) {
    GtkWidget* b =
        gtk::botaoDeIcone(iconeDaAcao(a), (std::string(chaveDaAcao(a)) + "-rapido").c_str(), t(rotuloDaAcao(a)));
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    g_object_set_data(G_OBJECT(b), "acao", GINT_TO_POINTER(static_cast<int>(a)));
    g_object_set_data(G_OBJECT(b), "linha", &l);
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) {
                       const auto a =
                           static_cast<AcaoDaMissao>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "acao")));
                       auto* l = static_cast<LinhaDeMissao*>(g_object_get_data(G_OBJECT(b), "linha"));
                       if (l && l->linha) base::disparar(agirNaMissao(l->linha, l->missao, a), "ação da missão");
                     }),
                     nullptr);
    gtk_box_pack_start(GTK_BOX(l.rapidos), b, FALSE, FALSE, 0);
    gtk_widget_show_all(b);
  }
}

void mostrarBloco(LinhaDeMissao& l) {
  // Hovering a wide row trades the figures for the first two actions.
  const bool rapidos = l.largo && l.sobre;
  gtk_widget_set_visible(l.bloco, !rapidos);
  gtk_widget_set_visible(l.rapidos, rapidos);
}

template <typename F>
void ligar(gpointer w, const char* sinal, F f, const Fraca& fraca) {
  g_signal_connect_data(
      w, sinal, G_CALLBACK(f), new Fraca(fraca), [](gpointer d, GClosure*) { delete static_cast<Fraca*>(d); },
      GConnectFlags(0));
}

largura::Ponto noTopo(GtkWidget* w, double x, double y) {
  gint tx = 0, ty = 0;
  gtk_widget_translate_coordinates(w, gtk_widget_get_toplevel(w), static_cast<gint>(x), static_cast<gint>(y), &tx, &ty);
  return {static_cast<double>(tx), static_cast<double>(ty)};
}

} // namespace

std::shared_ptr<LinhaDeMissao> criarLinha(const MissaoLonga& m, bool controles) {
  auto l = std::make_shared<LinhaDeMissao>();
  l->missao = m;
  l->controles = controles;
  l->linha = gtk_list_box_row_new();
  gtk_widget_set_name(l->linha, ("missao-" + m.id).c_str());
  g_object_set_data_full(G_OBJECT(l->linha), "linha-de-missao", new std::shared_ptr<LinhaDeMissao>(l),
                         [](gpointer d) { delete static_cast<std::shared_ptr<LinhaDeMissao>*>(d); });
  Fraca fraca = l;
  ligar(
      l->linha, "destroy",
      +[](GtkWidget*, gpointer d) {
        if (auto l = static_cast<Fraca*>(d)->lock()) l->linha = l->mais = nullptr;
      },
      fraca);
  // The keyboard's menu key (or Shift+F10) opens the menu under "Mais".
  ligar(
      l->linha, "popup-menu",
      +[](GtkWidget*, gpointer d) -> gboolean {
        if (auto l = static_cast<Fraca*>(d)->lock()) abrirMenu(l, OrigemDoMenu::botao);
        return TRUE;
      },
      fraca);

  GtkWidget* toque = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(toque), FALSE);
  gtk_widget_add_events(toque, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK);
  gtk_container_add(GTK_CONTAINER(l->linha), toque);
  ligar(
      toque, "button-press-event",
      +[](GtkWidget* w, GdkEventButton* e, gpointer d) -> gboolean {
        if (e->button != GDK_BUTTON_SECONDARY || e->type != GDK_BUTTON_PRESS) return FALSE;
        auto l = static_cast<Fraca*>(d)->lock();
        if (!l) return FALSE;
        const auto p = noTopo(w, e->x, e->y);
        abrirMenu(l, OrigemDoMenu::cliqueSecundario, p.x, p.y);
        return TRUE;
      },
      fraca);
  ligar(
      toque, "enter-notify-event",
      +[](GtkWidget*, GdkEventCrossing*, gpointer d) -> gboolean {
        if (auto l = static_cast<Fraca*>(d)->lock()) {
          l->sobre = true;
          mostrarBloco(*l);
        }
        return FALSE;
      },
      fraca);
  ligar(
      toque, "leave-notify-event",
      +[](GtkWidget*, GdkEventCrossing* e, gpointer d) -> gboolean {
        // Moving onto a button inside the row is still over the row.
        if (e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
        if (auto l = static_cast<Fraca*>(d)->lock()) {
          l->sobre = false;
          mostrarBloco(*l);
        }
        return FALSE;
      },
      fraca);
  GtkGesture* longo = gtk_gesture_long_press_new(toque);
  g_object_set_data_full(G_OBJECT(toque), "gesto-longo", longo, g_object_unref);
  ligar(
      longo, "pressed",
      +[](GtkGestureLongPress* g, gdouble x, gdouble y, gpointer d) {
        auto l = static_cast<Fraca*>(d)->lock();
        if (!l) return;
        const auto p = noTopo(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g)), x, y);
        abrirMenu(l, OrigemDoMenu::toque, p.x, p.y);
      },
      fraca);

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_margin_start(caixa, 10);
  gtk_widget_set_margin_end(caixa, 6);
  gtk_container_add(GTK_CONTAINER(toque), caixa);
  l->lugarDoIcone = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(caixa), l->lugarDoIcone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  l->titulo = rotulo("missao-titulo", false);
  l->subtitulo = rotulo("missao-subtitulo", true);
  gtk_box_pack_start(GTK_BOX(textos), l->titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), l->subtitulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  l->mais = gtk::botaoDeIcone("view-more-symbolic", "missao-mais", t("Mais"));
  gtk_widget_set_valign(l->mais, GTK_ALIGN_CENTER);
  ligar(
      l->mais, "clicked",
      +[](GtkButton*, gpointer d) {
        if (auto l = static_cast<Fraca*>(d)->lock()) abrirMenu(l, OrigemDoMenu::botao);
      },
      fraca);
  gtk_box_pack_end(GTK_BOX(caixa), l->mais, FALSE, FALSE, 0);
  l->rapidos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_no_show_all(l->rapidos, TRUE);
  gtk_box_pack_end(GTK_BOX(caixa), l->rapidos, FALSE, FALSE, 0);
  l->bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_widget_set_valign(l->bloco, GTK_ALIGN_CENTER);
  l->ciclo = rotulo("missao-ciclo", false, 1);
  l->tempo = rotulo("missao-tempo", true, 1);
  gtk_box_pack_start(GTK_BOX(l->bloco), l->ciclo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l->bloco), l->tempo, FALSE, FALSE, 0);
  gtk_widget_show(l->ciclo);
  gtk_widget_show(l->tempo);
  gtk_widget_set_no_show_all(l->bloco, TRUE);
  gtk_box_pack_end(GTK_BOX(caixa), l->bloco, FALSE, FALSE, 0);
  atualizarLinha(*l, m, false, false);
  return l;
}

void atualizarLinha(LinhaDeMissao& l, const MissaoLonga& m, bool largo, bool destacada) {
  l.missao = m;
  l.largo = largo;
  l.destacada = destacada;
  if (l.estadoDoIcone != m.estado) {
    gtk::esvaziar(l.lugarDoIcone);
    gtk_box_pack_start(GTK_BOX(l.lugarDoIcone), iconeDeEstadoDaMissao(m, 17), FALSE, FALSE, 0);
    gtk_widget_show_all(l.lugarDoIcone);
    l.estadoDoIcone = m.estado;
  } else if (m.estado == EstadoMissaoLonga::ativa) {
    gtk_widget_queue_draw(l.lugarDoIcone);
  }
  const std::string titulo = tituloDaMissao(m);
  std::string sub = base::aparar(m.modelo).empty() ? base::aparar(m.provedorId) : base::aparar(m.modelo);
  const std::string executor = executorDaMissao(m);
  if (!executor.empty()) sub += (sub.empty() ? "" : " · ") + executor;
  const std::string ciclo = std::string(t("Ciclo")) + " " + std::to_string(m.ciclo);
  const std::string tempo = duracaoCurtaDaMissao(std::chrono::milliseconds(m.duracao(g_get_real_time() / 1000))) +
                            " · " + formatos::formatarDinheiro(m.custoCentavos);
  gtk::definirTexto(l.titulo, titulo);
  gtk::definirTexto(l.subtitulo, sub);
  gtk::definirTexto(l.ciclo, ciclo);
  gtk::definirTexto(l.tempo, tempo);
  const int janela = larguraDaJanela(l.linha);
  gtk_widget_set_size_request(l.bloco, std::clamp(janela * 32 / 100, 84, 180), -1);
  gtk_widget_set_size_request(l.linha, -1, static_cast<int>((largo ? 46 : 60) * escalaDoTexto()));
  GtkStyleContext* e = gtk_widget_get_style_context(l.linha);
  if (destacada)
    gtk_style_context_add_class(e, "missao-destacada");
  else
    gtk_style_context_remove_class(e, "missao-destacada");
  botoesRapidos(l);
  mostrarBloco(l);
  // A screen reader reads the row as one: title, then state and figures.
  // Set only when they change: each change is news to the screen reader.
  AtkObject* a = gtk_widget_get_accessible(l.linha);
  if (g_strcmp0(atk_object_get_name(a), titulo.c_str()) != 0) atk_object_set_name(a, titulo.c_str());
  const std::string descricao = std::string(t(visualDaMissao(m.estado, false).rotulo)) + ", " + sub + ", " + ciclo;
  if (g_strcmp0(atk_object_get_description(a), descricao.c_str()) != 0)
    atk_object_set_description(a, descricao.c_str());
}

void abrirMenu(const std::shared_ptr<LinhaDeMissao>& l, OrigemDoMenu origem, double x, double y) {
  if (!l->linha) return;
  const bool estreita = larguraDaJanela(l->linha) < 600;
  // A secondary click keeps its popup even on a narrow window.
  if (estreita && origem != OrigemDoMenu::cliqueSecundario) {
    folhaDeBaixo(l);
    return;
  }
  std::optional<largura::Ponto> ponto;
  if (origem != OrigemDoMenu::botao) ponto = largura::Ponto{x, y};
  base::disparar(menuPopup(l, ponto), "menu da missão");
}

} // namespace zerezi::central_de_missoes
