#include "ui/tarefas_longas_central/tarefas_longas_central.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "textos/idioma.hpp"
#include "ui/tarefas_longas_central/detalhe_da_missao.hpp"
#include "ui/tarefas_longas_central/linha_de_missao.hpp"
#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

using central_de_missoes::LinhaDeMissao;

constexpr FiltroDeMissoes kFiltros[] = {FiltroDeMissoes::todas, FiltroDeMissoes::execucao, FiltroDeMissoes::pausadas,
                                        FiltroDeMissoes::concluidas, FiltroDeMissoes::falhas};
constexpr const char* kNomesDosFiltros[] = {"missoes-filtro-todas", "missoes-filtro-execucao",
                                            "missoes-filtro-pausadas", "missoes-filtro-concluidas",
                                            "missoes-filtro-falhas"};

struct Central {
  EntradasDaCentral entradas;
  std::vector<MissaoLonga> missoes; // as the host gave them
  FiltroDeMissoes filtro = FiltroDeMissoes::todas;
  std::string busca;
  std::optional<std::string> selecionadaId;
  bool detalheAberto = false;
  bool largo = false;
  int larguraDaLista = 340;

  GtkWidget* raiz = nullptr;
  GtkWidget* chips[5] = {};
  GtkWidget* campo = nullptr;
  GtkWidget* resumo = nullptr;
  GtkWidget* limpar = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* painelDaLista = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* divisoria = nullptr;
  GtkWidget* ladoDoDetalhe = nullptr;
  GtkWidget* voltar = nullptr;
  GtkWidget* detalhe = nullptr;
  std::string idDoDetalhe;
  GtkWidget* vazio = nullptr;
  std::map<std::string, std::shared_ptr<LinhaDeMissao>> linhas;
  std::map<std::string, int> ordem; // display position of every mission
  std::set<std::string> passam;     // ids that pass the filter and search
  bool mexendoNosChips = false;
  guint pendente = 0;

  void atualizar();
  void agendar();
};

bool filtrosAtivos(const Central& c) { return !c.busca.empty() || c.filtro != FiltroDeMissoes::todas; }

GtkWidget* estadoVazio(const Central& c) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(caixa, "missoes-vazio");
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  GtkWidget* tile = gtk_event_box_new();
  gtk_widget_set_size_request(tile, 112, 86);
  gtk_widget_set_halign(tile, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(tile), "missoes-vazio-tile");
  GtkWidget* rota = gtk_image_new_from_icon_name("mark-location-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_container_add(GTK_CONTAINER(tile), rota);
  gtk_box_pack_start(GTK_BOX(caixa), tile, FALSE, FALSE, 0);
  const bool ativos = filtrosAtivos(c);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gtk_widget_set_name(titulo, "missoes-vazio-titulo");
  gchar* m = g_markup_printf_escaped("<b>%s</b>", t(ativos ? "Nenhuma missão corresponde aos filtros."
                                                           : "Nenhuma missão longa registrada neste aparelho."));
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(titulo), 48);
  gtk_label_set_justify(GTK_LABEL(titulo), GTK_JUSTIFY_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(
      t("Peça uma tarefa grande no modo Código: ela aparece aqui com ciclos, checkpoints, custo e recursos."));
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 48);
  gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
  gtk_box_pack_start(GTK_BOX(caixa), texto, FALSE, FALSE, 0);
  if (!ativos && c.entradas.configurarLimites) {
    GtkWidget* b = gtk_button_new_with_label(t("Configurar limites"));
    gtk_widget_set_name(b, "missoes-configurar-limites");
    gtk_button_set_image(GTK_BUTTON(b),
                         gtk_image_new_from_icon_name("preferences-system-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, c.entradas.configurarLimites);
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(caixa);
  return caixa;
}

void Central::agendar() {
  if (pendente) return;
  // Typing in the search runs one pass after the keystrokes in hand.
  pendente = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* c = static_cast<Central*>(d);
        c->pendente = 0;
        c->atualizar();
        return G_SOURCE_REMOVE;
      },
      this);
}

void Central::atualizar() {
  // Chips: every count over the whole list, the search left aside.
  mexendoNosChips = true;
  for (int i = 0; i < 5; ++i) {
    const auto n =
        std::count_if(missoes.begin(), missoes.end(), [&](const auto& m) { return missaoNoFiltro(m, kFiltros[i]); });
    const std::string rotulo = std::string(t(rotuloDoFiltro(kFiltros[i]))) + " · " + std::to_string(n);
    if (rotulo != gtk_button_get_label(GTK_BUTTON(chips[i])))
      gtk_button_set_label(GTK_BUTTON(chips[i]), rotulo.c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chips[i]), kFiltros[i] == filtro);
  }
  mexendoNosChips = false;
  const auto rodando = std::count_if(missoes.begin(), missoes.end(), [](const auto& m) { return m.emAndamento(); });
  gtk::definirTexto(resumo, std::to_string(missoes.size()) + " " + t("missões") + " · " + std::to_string(rodando) +
                                " " + t("em execução"));
  gtk_widget_set_visible(limpar, filtrosAtivos(*this));

  // Rows: kept across redraws, so a redraw each second costs label updates.
  const auto todas = filtrarMissoes(missoes, "", FiltroDeMissoes::todas);
  const auto filtradas = filtrarMissoes(missoes, busca, filtro);
  std::map<std::string, int> novaOrdem;
  for (std::size_t i = 0; i < todas.size(); ++i) novaOrdem[todas[i].id] = static_cast<int>(i);
  passam.clear();
  for (const auto& m : filtradas) passam.insert(m.id);
  const MissaoLonga* selecionada = nullptr;
  for (const auto& m : filtradas)
    if (selecionadaId && m.id == *selecionadaId) selecionada = &m;
  if (!selecionada && !filtradas.empty()) selecionada = &filtradas.front();

  for (auto it = linhas.begin(); it != linhas.end();) {
    if (novaOrdem.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second->linha) gtk_widget_destroy(it->second->linha);
    it = linhas.erase(it);
  }
  for (const auto& m : todas) {
    auto& l = linhas[m.id];
    if (!l) {
      l = central_de_missoes::criarLinha(m, entradas.controles);
      gtk_container_add(GTK_CONTAINER(lista), l->linha);
      gtk_widget_show_all(l->linha);
    }
    central_de_missoes::atualizarLinha(*l, m, largo, largo && selecionada && selecionada->id == m.id);
  }
  const bool reordenar = novaOrdem != ordem;
  ordem = std::move(novaOrdem);
  if (reordenar) gtk_list_box_invalidate_sort(GTK_LIST_BOX(lista));
  gtk_list_box_invalidate_filter(GTK_LIST_BOX(lista));

  // Body: the empty state, the list beside the detail, or one of them.
  const bool semNada = filtradas.empty();
  if (vazio) gtk_widget_destroy(vazio);
  vazio = nullptr;
  if (semNada) {
    vazio = estadoVazio(*this);
    gtk_box_pack_start(GTK_BOX(raiz), vazio, TRUE, TRUE, 0);
  }
  gtk_widget_set_visible(corpo, !semNada);
  const bool soDetalhe = !largo && detalheAberto;
  gtk_widget_set_visible(painelDaLista, !soDetalhe);
  gtk_widget_set_size_request(painelDaLista, largo ? larguraDaLista : -1, -1);
  gboolean expande = FALSE;
  gtk_box_query_child_packing(GTK_BOX(corpo), painelDaLista, &expande, nullptr, nullptr, nullptr);
  if (static_cast<bool>(expande) == largo)
    gtk_box_set_child_packing(GTK_BOX(corpo), painelDaLista, !largo, TRUE, 0, GTK_PACK_START);
  gtk_widget_set_visible(divisoria, largo);
  gtk_widget_set_visible(ladoDoDetalhe, largo || detalheAberto);
  gtk_widget_set_visible(voltar, soDetalhe);
  if (!selecionada) {
    if (detalhe) gtk_widget_destroy(detalhe);
    detalhe = nullptr;
    idDoDetalhe.clear();
    return;
  }
  if (detalhe && idDoDetalhe == selecionada->id) {
    atualizarDetalheDaMissao(detalhe, *selecionada);
  } else {
    // Another mission starts its detail afresh: first tab, first entries.
    if (detalhe) gtk_widget_destroy(detalhe);
    detalhe = detalheDaMissao(*selecionada, entradas.controles, entradas.recursos);
    idDoDetalhe = selecionada->id;
    gtk_box_pack_start(GTK_BOX(ladoDoDetalhe), detalhe, TRUE, TRUE, 0);
    gtk_widget_show_all(detalhe);
  }
}

Central* centralDe(GtkWidget* w) { return static_cast<Central*>(g_object_get_data(G_OBJECT(w), "central")); }

void montarTopo(Central* c) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(fila), 4);
  for (int i = 0; i < 5; ++i) {
    c->chips[i] = gtk_toggle_button_new_with_label("");
    gtk_widget_set_name(c->chips[i], kNomesDosFiltros[i]);
    g_object_set_data(G_OBJECT(c->chips[i]), "filtro", GINT_TO_POINTER(i));
    g_signal_connect(c->chips[i], "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* c = static_cast<Central*>(d);
                       if (c->mexendoNosChips) return;
                       // Choosing a chip, even the chosen one, starts the selection over.
                       c->filtro = kFiltros[GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "filtro"))];
                       c->selecionadaId.reset();
                       c->detalheAberto = false;
                       c->atualizar();
                     }),
                     c);
    gtk_box_pack_start(GTK_BOX(fila), c->chips[i], FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(rolagem), fila);
  gtk_box_pack_start(GTK_BOX(c->raiz), rolagem, FALSE, FALSE, 0);

  c->campo = gtk_search_entry_new();
  gtk_widget_set_name(c->campo, "missoes-busca");
  gtk_widget_set_size_request(c->campo, -1, 36);
  gtk_entry_set_placeholder_text(GTK_ENTRY(c->campo), t("Buscar objetivo, modelo ou executor"));
  atk_object_set_name(gtk_widget_get_accessible(c->campo), t("Buscar objetivo, modelo ou executor"));
  g_signal_connect(c->campo, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                     auto* c = static_cast<Central*>(d);
                     c->busca = gtk_entry_get_text(GTK_ENTRY(e));
                     c->agendar();
                   }),
                   c);
  gtk_box_pack_start(GTK_BOX(c->raiz), c->campo, FALSE, FALSE, 0);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  c->resumo = gtk_label_new("");
  gtk_widget_set_name(c->resumo, "missoes-resumo");
  gtk_label_set_xalign(GTK_LABEL(c->resumo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(c->resumo), "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), c->resumo, TRUE, TRUE, 0);
  c->limpar = gtk_button_new_with_label(t("Limpar filtros"));
  gtk_widget_set_name(c->limpar, "missoes-limpar-filtros");
  gtk_button_set_relief(GTK_BUTTON(c->limpar), GTK_RELIEF_NONE);
  gtk_widget_set_no_show_all(c->limpar, TRUE);
  g_signal_connect(c->limpar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* c = static_cast<Central*>(d);
                     c->busca.clear();
                     c->filtro = FiltroDeMissoes::todas;
                     gtk_entry_set_text(GTK_ENTRY(c->campo), "");
                     c->atualizar();
                     gtk_widget_grab_focus(c->campo); // the button just went away
                   }),
                   c);
  gtk_box_pack_end(GTK_BOX(linha), c->limpar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->raiz), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
}

void montarCorpo(Central* c) {
  c->corpo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_no_show_all(c->corpo, TRUE);
  c->painelDaLista = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(c->painelDaLista), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  c->lista = gtk_list_box_new();
  gtk_widget_set_name(c->lista, "missoes-lista");
  atk_object_set_name(gtk_widget_get_accessible(c->lista), t("Missões"));
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(c->lista), GTK_SELECTION_NONE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(c->lista), TRUE);
  gtk_list_box_set_sort_func(
      GTK_LIST_BOX(c->lista),
      +[](GtkListBoxRow* a, GtkListBoxRow* b, gpointer d) -> gint {
        auto& ordem = static_cast<Central*>(d)->ordem;
        auto pos = [&](GtkListBoxRow* r) {
          auto it = ordem.find(std::string(gtk_widget_get_name(GTK_WIDGET(r))).substr(7));
          return it == ordem.end() ? 0 : it->second;
        };
        return pos(a) - pos(b);
      },
      c, nullptr);
  gtk_list_box_set_filter_func(
      GTK_LIST_BOX(c->lista),
      +[](GtkListBoxRow* r, gpointer d) -> gboolean {
        return static_cast<Central*>(d)->passam.count(std::string(gtk_widget_get_name(GTK_WIDGET(r))).substr(7)) > 0;
      },
      c, nullptr);
  g_signal_connect(c->lista, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* r, gpointer d) {
                     auto* c = static_cast<Central*>(d);
                     c->selecionadaId = std::string(gtk_widget_get_name(GTK_WIDGET(r))).substr(7);
                     c->detalheAberto = true;
                     c->atualizar();
                   }),
                   c);
  gtk_container_add(GTK_CONTAINER(c->painelDaLista), c->lista);
  gtk_box_pack_start(GTK_BOX(c->corpo), c->painelDaLista, FALSE, TRUE, 0);
  c->divisoria = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_box_pack_start(GTK_BOX(c->corpo), c->divisoria, FALSE, FALSE, 0);
  c->ladoDoDetalhe = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  c->voltar = gtk_button_new_with_label(t("Voltar à lista"));
  gtk_widget_set_name(c->voltar, "missoes-voltar");
  gtk_button_set_image(GTK_BUTTON(c->voltar),
                       gtk_image_new_from_icon_name("go-previous-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(c->voltar), TRUE);
  gtk_button_set_relief(GTK_BUTTON(c->voltar), GTK_RELIEF_NONE);
  gtk_widget_set_halign(c->voltar, GTK_ALIGN_START);
  g_signal_connect(c->voltar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* c = static_cast<Central*>(d);
                     c->detalheAberto = false;
                     c->atualizar();
                   }),
                   c);
  gtk_box_pack_start(GTK_BOX(c->ladoDoDetalhe), c->voltar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->corpo), c->ladoDoDetalhe, TRUE, TRUE, 0);
  for (GtkWidget* w : {c->painelDaLista, c->lista, c->divisoria, c->ladoDoDetalhe}) gtk_widget_show(w);
  gtk_widget_show(gtk_bin_get_child(GTK_BIN(c->voltar)));
  gtk_widget_set_no_show_all(c->voltar, TRUE);
  gtk_box_pack_start(GTK_BOX(c->raiz), c->corpo, TRUE, TRUE, 0);
}

} // namespace

GtkWidget* centralDeMissoes(EntradasDaCentral entradas, std::vector<MissaoLonga> missoes) {
  static const bool css = gtk::instalarCss(
      "row.missao-destacada { background-color: alpha(@theme_selected_bg_color, 0.14); }"
      " .missoes-vazio-tile { border-radius: 18px; background-color: alpha(@theme_selected_bg_color, 0.10); }");
  (void)css;
  auto* c = new Central{std::move(entradas), std::move(missoes)};
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(c->raiz, "central-de-missoes");
  g_object_set_data(G_OBJECT(c->raiz), "central", c);
  g_signal_connect(c->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* c = static_cast<Central*>(d);
                     if (c->pendente) g_source_remove(c->pendente);
                     c->pendente = 0;
                     c->linhas.clear();
                   }),
                   c);
  g_object_set_data_full(G_OBJECT(c->raiz), "central-dono", c, [](gpointer d) { delete static_cast<Central*>(d); });
  montarTopo(c);
  montarCorpo(c);
  // The layout follows the width it is given; it changes after this
  // allocation, not inside it.
  g_signal_connect(c->raiz, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                     auto* c = static_cast<Central*>(d);
                     const bool largo = a->width >= 900;
                     const int lista = std::clamp(a->width * 43 / 100, 340, 480);
                     if (largo == c->largo && (!largo || lista == c->larguraDaLista)) return;
                     c->largo = largo;
                     c->larguraDaLista = lista;
                     c->agendar();
                   }),
                   c);
  c->atualizar();
  return c->raiz;
}

void atualizarCentralDeMissoes(GtkWidget* central, std::vector<MissaoLonga> missoes) {
  Central* c = centralDe(central);
  if (!c) return;
  c->missoes = std::move(missoes);
  c->atualizar();
}

} // namespace zerezi
