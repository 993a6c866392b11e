#include "ui/personalizar/personalizar_page.hpp"

#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "core/habilidades/catalogo_habilidades.hpp"
#include "core/mcp/mcp.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/agentes_encontrados/agentes_encontrados.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"
#include "ui/habilidades/habilidades_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/personalizar/estado_personalizar.hpp"
#include "ui/plugins_acoes/acoes_de_plugins.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace pagina_personalizar {

constexpr int kLarguraLarga = 760;
constexpr int kLarguraDoMenu = 248;
constexpr int kCabecalhoBase = 520;
constexpr int kCabecalhoPorEscala = 140;
constexpr int kBuscaMaxima = 260;

struct EstadoPersonalizar {
  EstadoPersonalizar(AppState& a, OpcoesPersonalizarPage o) : app(a), opcoes(std::move(o)), secao(opcoes.secao) {}
  AppState& app;
  OpcoesPersonalizarPage opcoes;
  SecaoPersonalizar secao;
  int versao = 0;
  bool meusPlugins = false;

  GtkWidget* raiz = nullptr; // null once the page is gone
  GtkWidget* corpo = nullptr;
  GtkWidget* topoCompacto = nullptr;
  GtkWidget* abas = nullptr;  // the chips' row
  GtkWidget* faixa = nullptr; // the installed strip
  GtkWidget* lado = nullptr;  // the side menu's scroller and its divider
  GtkWidget* divisor = nullptr;
  GtkWidget* menu = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* cabecalho = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* descricao = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* adicionar = nullptr;
  GtkWidget* rotuloAdicionar = nullptr;
  GtkWidget* lugarDaVista = nullptr;
  GtkWidget* vista = nullptr;
  std::string chaveDaVista;
  std::string categoriaDaVista;

  // Compact until the first width arrives: its narrow request never holds
  // the window wider than it is.
  bool largo = false;
  bool cabecalhoLargo = false;
  bool refazerAgendado = false;
  bool pendente = false; // a change arrived while the page was not shown

  std::vector<std::pair<base::Ouvivel*, base::Ouvivel::Id>> ouvintes;
  base::EscopoDeTarefas tarefas;

  bool montada() const { return raiz != nullptr; }
};

void refazer(EstadoPersonalizar& e);

GtkWidget* comClasse(GtkWidget* w, const char* classe) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
  return w;
}

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".personalizar-titulo-largo { font-size: 24px; font-weight: 700; }"
      ".personalizar-titulo-compacto { font-size: 19px; font-weight: 700; }"
      ".personalizar-descricao { font-size: 12.5px; }"
      ".personalizar-busca { border-radius: 999px; min-height: 40px; padding-top: 0; padding-bottom: 0; }"
      ".personalizar-item { min-height: 36px; }"
      ".personalizar-secao-atual label { font-weight: 600; }"
      "row.personalizar-secao-atual { background-color: alpha(@theme_selected_bg_color, 0.18); }"
      ".personalizar-menu-titulo { font-weight: 700; font-size: 12px; }"
      ".personalizar-faixa-rotulo { font-size: 11px; }"
      ".personalizar-adicionar-entrada { min-height: 48px; }");
}

// The scale of a 1-unit text: the screen's resolution against the usual 96.
double escalaDoTexto(GtkWidget* w) {
  const double dpi = gdk_screen_get_resolution(gtk_widget_get_screen(w));
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

// ---- going somewhere ----

void agendarRefazerJa(EstadoPersonalizar& e);

// The one way of changing section. The page is drawn again after the
// current handler, which may belong to a chip or row about to be replaced.
void irPara(EstadoPersonalizar& e, SecaoPersonalizar secao, std::optional<bool> meusPlugins = std::nullopt) {
  if (!e.montada()) return;
  if (secao != e.secao) gtk_entry_set_text(GTK_ENTRY(e.busca), "");
  e.secao = secao;
  if (meusPlugins) e.meusPlugins = *meusPlugins;
  agendarRefazerJa(e);
}

void empilharSobre(EstadoPersonalizar& e, GtkWidget* pagina) {
  if (Navegador* n = navegadorDe(e.raiz)) {
    n->empilhar(pagina);
    return;
  }
  g_object_ref_sink(pagina);
  gtk_widget_destroy(pagina);
  g_object_unref(pagina);
}

// After an installation from the add menu, whatever its outcome.
base::Tarefa<void> instalarEMostrar(EstadoPersonalizar* e, bool porLink) {
  gtk::WidgetVivo vivo(e->raiz);
  auto instalar = porLink ? AcoesDePlugins::instalarPorLink(e->raiz) : AcoesDePlugins::instalarDeArquivo(e->raiz);
  co_await std::move(instalar);
  if (vivo.widget()) irPara(*e, SecaoPersonalizar::plugins, true);
}

// ---- the skills catalogue ----

nlohmann::json respostaDoCache() {
  nlohmann::json lista = nlohmann::json::array();
  for (const ValorJson& v : UltimoCatalogoHabilidades::instance().valor())
    lista.push_back(nlohmann::json::parse(v.json().dump()));
  return nlohmann::json{{"data", std::move(lista)}};
}

base::Tarefa<nlohmann::json> catalogoDaConta(AppState* app) {
  auto pedir = sincronizacaoDaConta(*app).clienteDaConta();
  std::optional<ZiVidu> cliente = co_await std::move(pedir);
  if (!cliente) throw std::runtime_error(t("Entre na sua conta para escolher as habilidades."));
  auto ler = cliente->habilidades();
  nlohmann::json resposta = co_await std::move(ler);
  co_return resposta;
}

// Moving between two catalogue sections keeps the catalogue shown: the new
// view's first load takes the cached one; later loads ask the account.
base::Tarefa<nlohmann::json> catalogoDoCacheUmaVez(std::shared_ptr<bool> usado, AppState* app) {
  if (!*usado) {
    *usado = true;
    if (!UltimoCatalogoHabilidades::instance().valor().empty()) co_return respostaDoCache();
  }
  auto ler = catalogoDaConta(app);
  nlohmann::json resposta = co_await std::move(ler);
  co_return resposta;
}

// For the installed list, when the page opens away from the skills hub.
base::Tarefa<void> buscarHabilidadesParaInstalados(AppState* app) {
  try {
    auto& conta = sincronizacaoDaConta(*app);
    if (!conta.syncProvider()) co_return;
    auto ler = catalogoDaConta(app);
    const nlohmann::json resposta = co_await std::move(ler);
    // A catalogue the skills hub loaded meanwhile is newer.
    if (!UltimoCatalogoHabilidades::instance().valor().empty()) co_return;
    std::vector<ValorJson> entradas = normalizarCatalogoHabilidades(entradasDaResposta(resposta));
    UltimoCatalogoHabilidades::instance().definir(std::move(entradas));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // The installed list then shows plug-ins and MCP servers only.
  }
}

// ---- the section's view ----

GtkWidget* filhoChamado(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* f = filhos; f && !achado; f = f->next) achado = filhoChamado(GTK_WIDGET(f->data), nome);
  g_list_free(filhos);
  return achado;
}

void montarVista(EstadoPersonalizar& e) {
  const bool plugins = e.secao == SecaoPersonalizar::plugins;
  const std::string chave = std::string(plugins ? "plugins-" : "habilidades-") + std::to_string(e.versao);
  const DadosDaSecao& d = dadosDaSecao(e.secao);
  const std::string categoria = d.categoria ? d.categoria : "";
  if (e.vista && chave == e.chaveDaVista && categoria == e.categoriaDaVista) {
    if (plugins) repintarSecaoPlugins(e.vista, e.meusPlugins);
    return;
  }
  const bool mesmaChave = e.vista && chave == e.chaveDaVista;
  if (e.vista) gtk_widget_destroy(e.vista);
  e.vista = nullptr;
  if (plugins) {
    OpcoesSecaoPlugins o;
    o.busca = e.busca;
    o.meusPlugins = e.meusPlugins;
    EstadoPersonalizar* pe = &e;
    o.aoEscolherAba = [pe](bool meus) {
      pe->meusPlugins = meus;
      if (pe->vista) repintarSecaoPlugins(pe->vista, meus);
    };
    e.vista = SecaoPlugins(std::move(o));
    repintarSecaoPlugins(e.vista, e.meusPlugins);
  } else {
    OpcoesHabilidadesPage o;
    o.categoriaFixa = categoria;
    o.busca = e.busca;
    o.abaInicial = 0;
    o.carregarLoja = e.opcoes.carregarLojaMcp;
    if (mesmaChave) {
      auto usado = std::make_shared<bool>(false);
      AppState* app = &e.app;
      o.carregarCatalogo = [usado, app] { return catalogoDoCacheUmaVez(usado, app); };
    }
    e.vista = HabilidadesPage(e.app, std::move(o));
    // The hub's header refreshes; the embedded page's own button would repeat it.
    if (GtkWidget* r = filhoChamado(e.vista, "habilidades-atualizar")) {
      gtk_widget_set_no_show_all(r, TRUE);
      gtk_widget_hide(r);
    }
  }
  e.chaveDaVista = chave;
  e.categoriaDaVista = categoria;
  gtk_widget_set_vexpand(e.vista, TRUE);
  gtk_box_pack_start(GTK_BOX(e.lugarDaVista), e.vista, TRUE, TRUE, 0);
  gtk_widget_show(e.vista);
}

// ---- navigation: side menu, chips, installed strip ----

GtkWidget* linhaDoMenu(const std::string& nome, const char* icone, int tamanho, const std::string& texto) {
  GtkWidget* linha = gtk_list_box_row_new();
  gtk_widget_set_name(linha, nome.c_str());
  comClasse(linha, "personalizar-item");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 6);
  GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(img), tamanho);
  gtk_box_pack_start(GTK_BOX(caixa), img, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(linha), caixa);
  atk_object_set_name(gtk_widget_get_accessible(linha), texto.c_str());
  return linha;
}

// A chip's click, or a menu row's activation (the list box dispatches it).
void aoAtivar(GtkWidget* w, std::function<void()> f) {
  auto* fn = new std::function<void()>(std::move(f));
  if (GTK_IS_LIST_BOX_ROW(w)) {
    g_object_set_data_full(G_OBJECT(w), "zerezi-ao-ativar", fn,
                           [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    return;
  }
  g_signal_connect_data(w, "clicked",
                        G_CALLBACK(+[](GtkWidget*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
                        fn, +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                        GConnectFlags{});
}

void preencherMenu(EstadoPersonalizar& e, const std::vector<Instalado>& instalados) {
  gtk::esvaziar(e.menu);
  EstadoPersonalizar* pe = &e;
  GtkWidget* atual = nullptr;
  for (const auto& d : secoesPersonalizar()) {
    GtkWidget* l = linhaDoMenu(std::string("personalizar-secao-") + d.nome, d.icone, 18, t(d.titulo));
    const SecaoPersonalizar s = d.secao;
    aoAtivar(l, [pe, s] { irPara(*pe, s); });
    gtk_list_box_insert(GTK_LIST_BOX(e.menu), l, -1);
    if (d.secao == e.secao) {
      atual = l;
      comClasse(l, "personalizar-secao-atual");
    }
  }
  GtkWidget* cabeca = gtk_list_box_row_new();
  gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(cabeca), FALSE);
  gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(cabeca), FALSE);
  gtk_widget_set_can_focus(cabeca, FALSE);
  GtkWidget* titulo = gtk_label_new(t("Instalados"));
  gtk_widget_set_name(titulo, "personalizar-instalados-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_widget_set_margin_start(titulo, 8);
  gtk_widget_set_margin_top(titulo, 16);
  gtk_widget_set_margin_bottom(titulo, 4);
  comClasse(titulo, "personalizar-menu-titulo");
  comClasse(titulo, "dim-label");
  atk_object_set_role(gtk_widget_get_accessible(titulo), ATK_ROLE_HEADING);
  gtk_container_add(GTK_CONTAINER(cabeca), titulo);
  gtk_list_box_insert(GTK_LIST_BOX(e.menu), cabeca, -1);
  if (instalados.empty()) {
    GtkWidget* nada = gtk_list_box_row_new();
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(nada), FALSE);
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(nada), FALSE);
    gtk_widget_set_can_focus(nada, FALSE);
    GtkWidget* r = gtk_label_new(t("Nada instalado ainda."));
    gtk_widget_set_name(r, "personalizar-nada-instalado");
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk_widget_set_margin_start(r, 8);
    comClasse(r, "dim-label");
    gtk_container_add(GTK_CONTAINER(nada), r);
    gtk_list_box_insert(GTK_LIST_BOX(e.menu), nada, -1);
  }
  for (const auto& i : instalados) {
    GtkWidget* l = linhaDoMenu("personalizar-instalado-" + i.id, i.icone.c_str(), 16, i.nome);
    gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(l), FALSE);
    const SecaoPersonalizar s = i.secao;
    const std::optional<bool> meus = s == SecaoPersonalizar::plugins ? std::optional<bool>(true) : std::nullopt;
    aoAtivar(l, [pe, s, meus] { irPara(*pe, s, meus); });
    gtk_list_box_insert(GTK_LIST_BOX(e.menu), l, -1);
  }
  gtk_widget_show_all(e.menu);
  if (atual) gtk_list_box_select_row(GTK_LIST_BOX(e.menu), GTK_LIST_BOX_ROW(atual));
}

GtkWidget* chip(const std::string& nome, const char* icone, int tamanho, const std::string& texto, bool ativo,
                bool alternavel) {
  GtkWidget* b = alternavel ? gtk_toggle_button_new() : gtk_button_new();
  gtk_widget_set_name(b, nome.c_str());
  comClasse(b, "personalizar-chip");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(img), tamanho);
  gtk_box_pack_start(GTK_BOX(caixa), img, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_label_new(texto.c_str()), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), caixa);
  if (alternavel) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), ativo);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
  return b;
}

void preencherCompacto(EstadoPersonalizar& e, const std::vector<Instalado>& instalados) {
  EstadoPersonalizar* pe = &e;
  GtkWidget* linha = gtk_bin_get_child(GTK_BIN(e.abas));
  if (GTK_IS_VIEWPORT(linha)) linha = gtk_bin_get_child(GTK_BIN(linha));
  gtk::esvaziar(linha);
  for (const auto& d : secoesPersonalizar()) {
    GtkWidget* c =
        chip(std::string("personalizar-secao-") + d.nome, d.icone, 16, t(d.titulo), d.secao == e.secao, true);
    const SecaoPersonalizar s = d.secao;
    // A chip goes where it says; pressing the current one keeps it pressed.
    aoAtivar(c, [pe, s] { irPara(*pe, s); });
    gtk_box_pack_start(GTK_BOX(linha), c, FALSE, FALSE, 0);
  }
  GtkWidget* faixa = gtk_bin_get_child(GTK_BIN(e.faixa));
  if (GTK_IS_VIEWPORT(faixa)) faixa = gtk_bin_get_child(GTK_BIN(faixa));
  gtk::esvaziar(faixa);
  if (!instalados.empty()) {
    GtkWidget* rotulo = gtk_label_new(t("Instalados"));
    comClasse(rotulo, "personalizar-faixa-rotulo");
    comClasse(rotulo, "dim-label");
    // The strip as a whole carries the word.
    atk_object_set_role(gtk_widget_get_accessible(rotulo), ATK_ROLE_FILLER);
    gtk_box_pack_start(GTK_BOX(faixa), rotulo, FALSE, FALSE, 0);
    for (const auto& i : instalados) {
      GtkWidget* c = chip("personalizar-instalado-" + i.id, i.icone.c_str(), 14, i.nome, false, false);
      gtk_button_set_relief(GTK_BUTTON(c), GTK_RELIEF_NONE);
      const SecaoPersonalizar s = i.secao;
      const std::optional<bool> meus = s == SecaoPersonalizar::plugins ? std::optional<bool>(true) : std::nullopt;
      aoAtivar(c, [pe, s, meus] { irPara(*pe, s, meus); });
      gtk_box_pack_start(GTK_BOX(faixa), c, FALSE, FALSE, 0);
    }
  }
  gtk_widget_show_all(e.abas);
  gtk_widget_show_all(faixa);
  gtk_widget_set_visible(e.faixa, !instalados.empty());
  gtk_widget_show(e.topoCompacto);
}

// ---- the section header ----

void posicionar(GtkWidget* grade, GtkWidget* filho, int esquerda, int topo, int largura) {
  gtk_container_child_set(GTK_CONTAINER(grade), filho, "left-attach", esquerda, "top-attach", topo, "width", largura,
                          nullptr);
}

void arrumarCabecalho(EstadoPersonalizar& e) {
  const DadosDaSecao& d = dadosDaSecao(e.secao);
  gtk::definirTexto(e.titulo, t(d.titulo));
  gtk::definirTexto(e.descricao, t(d.descricao));
  gtk_entry_set_placeholder_text(GTK_ENTRY(e.busca), t(d.dica));
  atk_object_set_name(gtk_widget_get_accessible(e.busca), t(d.dica));
  GtkStyleContext* st = gtk_widget_get_style_context(e.titulo);
  gtk_style_context_remove_class(st, e.cabecalhoLargo ? "personalizar-titulo-compacto" : "personalizar-titulo-largo");
  gtk_style_context_add_class(st, e.cabecalhoLargo ? "personalizar-titulo-largo" : "personalizar-titulo-compacto");
  if (e.cabecalhoLargo) {
    posicionar(e.cabecalho, e.titulo, 0, 0, 1);
    posicionar(e.cabecalho, e.busca, 1, 0, 1);
    posicionar(e.cabecalho, e.atualizar, 2, 0, 1);
    posicionar(e.cabecalho, e.adicionar, 3, 0, 1);
    posicionar(e.cabecalho, e.descricao, 0, 1, 4);
    gtk_widget_set_hexpand(e.titulo, TRUE);
    gtk_widget_set_hexpand(e.busca, FALSE);
    gtk_widget_set_size_request(e.busca, kBuscaMaxima, 40);
  } else {
    posicionar(e.cabecalho, e.titulo, 0, 0, 3);
    posicionar(e.cabecalho, e.descricao, 0, 1, 3);
    posicionar(e.cabecalho, e.busca, 0, 2, 1);
    posicionar(e.cabecalho, e.atualizar, 1, 2, 1);
    posicionar(e.cabecalho, e.adicionar, 2, 2, 1);
    gtk_widget_set_hexpand(e.titulo, FALSE);
    gtk_widget_set_hexpand(e.busca, TRUE);
    gtk_widget_set_size_request(e.busca, -1, 40);
  }
  gtk_widget_set_visible(e.rotuloAdicionar, e.cabecalhoLargo);
}

// ---- the whole page ----

void refazer(EstadoPersonalizar& e) {
  if (!e.montada()) return;
  const std::vector<Instalado> instalados =
      instaladosPersonalizar(CatalogoPluginsZerezi::instance().itens(), UltimoCatalogoHabilidades::instance().valor(),
                             Mcp::instance().externos());
  if (e.largo) {
    gtk_widget_hide(e.topoCompacto);
    gtk_widget_show(e.lado);
    gtk_widget_show(e.divisor);
    preencherMenu(e, instalados);
    GtkWidget* linha = gtk_bin_get_child(GTK_BIN(e.abas));
    if (GTK_IS_VIEWPORT(linha)) gtk::esvaziar(gtk_bin_get_child(GTK_BIN(linha)));
    GtkWidget* faixa = gtk_bin_get_child(GTK_BIN(e.faixa));
    if (GTK_IS_VIEWPORT(faixa)) gtk::esvaziar(gtk_bin_get_child(GTK_BIN(faixa)));
  } else {
    gtk_widget_hide(e.lado);
    gtk_widget_hide(e.divisor);
    gtk::esvaziar(e.menu);
    preencherCompacto(e, instalados);
  }
  arrumarCabecalho(e);
  montarVista(e);
}

gboolean refazerAgendado(gpointer d) {
  if (auto* raiz = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(d)))) {
    auto* e = static_cast<EstadoPersonalizar*>(g_object_get_data(G_OBJECT(raiz), "zerezi-personalizar"));
    if (e) {
      e->refazerAgendado = false;
      refazer(*e);
    }
    g_object_unref(raiz);
  }
  return G_SOURCE_REMOVE;
}

void agendarRefazerJa(EstadoPersonalizar& e) {
  if (!e.montada() || e.refazerAgendado) return;
  e.refazerAgendado = true;
  auto* fraca = g_new0(GWeakRef, 1);
  g_weak_ref_init(fraca, e.raiz);
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, refazerAgendado, fraca, +[](gpointer d) {
    g_weak_ref_clear(static_cast<GWeakRef*>(d));
    g_free(d);
  });
}

// Once per turn of the loop, only while the page is shown; a page under
// another catches up when it shows again.
void agendarRefazer(EstadoPersonalizar& e) {
  if (!e.montada()) return;
  if (!gtk_widget_get_mapped(e.raiz)) {
    e.pendente = true;
    return;
  }
  agendarRefazerJa(e);
}

void aoMedirCorpo(GtkWidget*, GdkRectangle* r, gpointer d) {
  auto* e = static_cast<EstadoPersonalizar*>(d);
  const bool largo = r->width >= kLarguraLarga;
  if (largo == e->largo) return;
  e->largo = largo;
  // Not inside the allocation that showed the new width.
  agendarRefazerJa(*e);
}

gboolean arrumarCabecalhoAgendado(gpointer d) {
  if (auto* raiz = static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(d)))) {
    if (auto* e = static_cast<EstadoPersonalizar*>(g_object_get_data(G_OBJECT(raiz), "zerezi-personalizar")))
      arrumarCabecalho(*e);
    g_object_unref(raiz);
  }
  return G_SOURCE_REMOVE;
}

void aoMedirConteudo(GtkWidget* w, GdkRectangle* r, gpointer d) {
  auto* e = static_cast<EstadoPersonalizar*>(d);
  const double s = escalaDoTexto(w);
  const bool largo = e->largo && r->width >= kCabecalhoBase + kCabecalhoPorEscala * s;
  if (largo == e->cabecalhoLargo) return;
  e->cabecalhoLargo = largo;
  auto* fraca = g_new0(GWeakRef, 1);
  g_weak_ref_init(fraca, e->raiz);
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, arrumarCabecalhoAgendado, fraca, +[](gpointer d) {
    g_weak_ref_clear(static_cast<GWeakRef*>(d));
    g_free(d);
  });
}

GtkWidget* campoDeBusca(EstadoPersonalizar& e) {
  GtkWidget* b = gtk_entry_new();
  gtk_widget_set_name(b, "personalizar-busca");
  comClasse(b, "personalizar-busca");
  gtk_entry_set_width_chars(GTK_ENTRY(b), 12);
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(b), GTK_ENTRY_ICON_PRIMARY, "system-search-symbolic");
  gtk_entry_set_icon_activatable(GTK_ENTRY(b), GTK_ENTRY_ICON_PRIMARY, FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(b), GTK_INPUT_PURPOSE_FREE_FORM);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  g_signal_connect(b, "icon-press", G_CALLBACK(+[](GtkEntry* b, GtkEntryIconPosition p, GdkEvent*, gpointer) {
                     if (p == GTK_ENTRY_ICON_SECONDARY) gtk_entry_set_text(b, "");
                   }),
                   nullptr);
  g_signal_connect(b, "changed", G_CALLBACK(+[](GtkEntry* b, gpointer d) {
                     auto* e = static_cast<EstadoPersonalizar*>(d);
                     const bool cheio = *gtk_entry_get_text(b) != '\0';
                     gtk_entry_set_icon_from_icon_name(b, GTK_ENTRY_ICON_SECONDARY,
                                                       cheio ? "window-close-symbolic" : nullptr);
                     if (cheio) gtk_entry_set_icon_tooltip_text(b, GTK_ENTRY_ICON_SECONDARY, t("Limpar"));
                     // The skills hub reads the field on its own.
                     if (e->vista && e->secao == SecaoPersonalizar::plugins)
                       repintarSecaoPlugins(e->vista, e->meusPlugins);
                   }),
                   &e);
  return b;
}

GtkWidget* botaoAdicionar(EstadoPersonalizar& e) {
  GtkWidget* b = gtk_menu_button_new();
  gtk_widget_set_name(b, "personalizar-adicionar");
  comClasse(b, "suggested-action");
  gtk_widget_set_tooltip_text(b, t("Adicionar"));
  atk_object_set_name(gtk_widget_get_accessible(b), t("Adicionar"));
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                     FALSE, 0);
  e.rotuloAdicionar = gtk_label_new(t("Adicionar"));
  gtk_widget_set_no_show_all(e.rotuloAdicionar, TRUE);
  gtk_box_pack_start(GTK_BOX(dentro), e.rotuloAdicionar, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), dentro);

  GtkWidget* pop = gtk_popover_new(b);
  gtk_widget_set_name(pop, "personalizar-adicionar-menu");
  gtk_popover_set_position(GTK_POPOVER(pop), GTK_POS_BOTTOM);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
  struct Entrada {
    const char* valor;
    const char* icone;
    const char* rotulo;
  };
  static const Entrada kEntradas[] = {
      {"link", icones_personalizar::kConexao, "Plugin por link"},
      {"arquivo", "document-open-symbolic", "Plugin de um arquivo"},
      {"mcp", icones_personalizar::kMcp, "Servidor MCP"},
      {"conexao", "contact-new-symbolic", "Conectar uma conta"},
      {"automacoes", "media-playlist-repeat-symbolic", "Automações do Zerezi"},
  };
  EstadoPersonalizar* pe = &e;
  for (const auto& en : kEntradas) {
    const std::string nome = std::string("personalizar-adicionar-") + en.valor;
    GtkWidget* item = gtk::botaoDeLinha(nome.c_str(), en.icone, t(en.rotulo));
    comClasse(item, "personalizar-adicionar-entrada");
    if (GtkWidget* linha = gtk_bin_get_child(GTK_BIN(item)); GTK_IS_CONTAINER(linha)) {
      GList* filhos = gtk_container_get_children(GTK_CONTAINER(linha));
      if (filhos && GTK_IS_IMAGE(filhos->data)) gtk_image_set_pixel_size(GTK_IMAGE(filhos->data), 18);
      g_list_free(filhos);
    }
    const std::string valor = en.valor;
    gtk::aoClicar(item, [pe, pop, valor] {
      gtk_popover_popdown(GTK_POPOVER(pop));
      if (!pe->montada()) return;
      if (valor == "link" || valor == "arquivo")
        pe->tarefas.disparar(instalarEMostrar(pe, valor == "link"), "instalar um plugin");
      else if (valor == "mcp")
        irPara(*pe, SecaoPersonalizar::mcp);
      else if (valor == "conexao")
        irPara(*pe, SecaoPersonalizar::conexoes);
      else
        empilharSobre(*pe, AutomacoesZereziPage(pe->app, false));
    });
    gtk_box_pack_start(GTK_BOX(coluna), item, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(coluna);
  gtk_container_add(GTK_CONTAINER(pop), coluna);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(b), pop);
  return b;
}

void soltar(EstadoPersonalizar& e) {
  for (auto& [fonte, id] : e.ouvintes) fonte->removerOuvinte(id);
  e.ouvintes.clear();
  e.raiz = nullptr;
}

} // namespace pagina_personalizar

GtkWidget* PersonalizarPage(AppState& estado, OpcoesPersonalizarPage opcoes) {
  using namespace pagina_personalizar;
  instalarEstilos();
  auto* e = new EstadoPersonalizar(estado, std::move(opcoes));
  // Installations from here count on this account.
  AcoesDePlugins::estadoDaConta() = &estado;

  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "personalizar");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  e->raiz = raiz;

  GtkWidget* barra = conta_extra::cabecalho(t("Personalizar"), e->opcoes.embutida);
  GtkWidget* agentes = gtk::botaoDeIcone("find-location-symbolic", "personalizar-agentes", t("Agentes encontrados"));
  gtk::aoClicar(agentes, [e] {
    if (e->montada()) empilharSobre(*e, AgentesEncontradosPage(e->app));
  });
  gtk_box_pack_end(GTK_BOX(barra), agentes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), barra, FALSE, FALSE, 0);

  e->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->corpo, "personalizar-corpo");
  gtk_widget_set_vexpand(e->corpo, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), e->corpo, TRUE, TRUE, 0);

  // Compact: the chips, then the installed strip.
  e->topoCompacto = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_no_show_all(e->topoCompacto, TRUE);
  e->abas = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(e->abas, "personalizar-abas");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(e->abas), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_widget_set_size_request(e->abas, -1, 50);
  gtk_container_add(GTK_CONTAINER(e->abas), gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6));
  gtk_box_pack_start(GTK_BOX(e->topoCompacto), e->abas, FALSE, FALSE, 0);
  e->faixa = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(e->faixa, "personalizar-instalados-faixa");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(e->faixa), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_widget_set_size_request(e->faixa, -1, 40);
  gtk_widget_set_no_show_all(e->faixa, TRUE);
  GtkWidget* linhaDaFaixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_container_add(GTK_CONTAINER(e->faixa), linhaDaFaixa);
  AtkObject* af = gtk_widget_get_accessible(e->faixa);
  atk_object_set_role(af, ATK_ROLE_PANEL);
  atk_object_set_name(af, t("Instalados"));
  gtk_box_pack_start(GTK_BOX(e->topoCompacto), e->faixa, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e->corpo), e->topoCompacto, FALSE, FALSE, 0);

  // Wide: the side menu, a divider, the content.
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_vexpand(linha, TRUE);
  e->lado = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(e->lado), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(e->lado, kLarguraDoMenu, -1);
  gtk_widget_set_no_show_all(e->lado, TRUE);
  e->menu = gtk_list_box_new();
  gtk_widget_set_name(e->menu, "personalizar-menu");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(e->menu), GTK_SELECTION_SINGLE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(e->menu), TRUE);
  g_signal_connect(e->menu, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* r, gpointer) {
                     auto* f = static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(r), "zerezi-ao-ativar"));
                     if (f) (*f)();
                   }),
                   nullptr);
  gtk_container_add(GTK_CONTAINER(e->lado), e->menu);
  gtk_widget_show(e->menu);
  gtk_box_pack_start(GTK_BOX(linha), e->lado, FALSE, FALSE, 0);
  e->divisor = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_widget_set_no_show_all(e->divisor, TRUE);
  gtk_box_pack_start(GTK_BOX(linha), e->divisor, FALSE, FALSE, 0);

  e->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(e->conteudo, "personalizar-conteudo");
  gtk_widget_set_margin_start(e->conteudo, 16);
  gtk_widget_set_margin_top(e->conteudo, 8);
  e->cabecalho = gtk_grid_new();
  gtk_widget_set_name(e->cabecalho, "personalizar-cabecalho");
  gtk_grid_set_column_spacing(GTK_GRID(e->cabecalho), 8);
  gtk_grid_set_row_spacing(GTK_GRID(e->cabecalho), 6);
  e->titulo = gtk_label_new("");
  gtk_widget_set_name(e->titulo, "personalizar-titulo");
  gtk_label_set_xalign(GTK_LABEL(e->titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(e->titulo), PANGO_ELLIPSIZE_END);
  atk_object_set_role(gtk_widget_get_accessible(e->titulo), ATK_ROLE_HEADING);
  e->descricao = gtk_label_new("");
  gtk_widget_set_name(e->descricao, "personalizar-descricao");
  gtk_label_set_xalign(GTK_LABEL(e->descricao), 0);
  gtk_label_set_line_wrap(GTK_LABEL(e->descricao), TRUE);
  comClasse(e->descricao, "personalizar-descricao");
  comClasse(e->descricao, "dim-label");
  e->busca = campoDeBusca(*e);
  e->atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "personalizar-atualizar", t("Atualizar"));
  gtk_widget_set_valign(e->atualizar, GTK_ALIGN_CENTER);
  gtk::aoClicar(e->atualizar, [e] {
    if (!e->montada()) return;
    UltimoCatalogoHabilidades::instance().definir({});
    ++e->versao;
    refazer(*e);
  });
  e->adicionar = botaoAdicionar(*e);
  for (GtkWidget* w : {e->titulo, e->busca, e->atualizar, e->adicionar, e->descricao})
    gtk_grid_attach(GTK_GRID(e->cabecalho), w, 0, 0, 1, 1);
  gtk_box_pack_start(GTK_BOX(e->conteudo), e->cabecalho, FALSE, FALSE, 0);
  e->lugarDaVista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_vexpand(e->lugarDaVista, TRUE);
  gtk_box_pack_start(GTK_BOX(e->conteudo), e->lugarDaVista, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), e->conteudo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(e->corpo), linha, TRUE, TRUE, 0);

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-personalizar", e,
                         [](gpointer d) { delete static_cast<EstadoPersonalizar*>(d); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     soltar(*static_cast<EstadoPersonalizar*>(d));
                   }),
                   e);
  g_signal_connect(e->corpo, "size-allocate", G_CALLBACK(aoMedirCorpo), e);
  g_signal_connect(e->conteudo, "size-allocate", G_CALLBACK(aoMedirConteudo), e);
  g_signal_connect(raiz, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* e = static_cast<EstadoPersonalizar*>(d);
                     if (!e->pendente) return;
                     e->pendente = false;
                     agendarRefazer(*e);
                   }),
                   e);
  // Ctrl+F and Super/Meta+F reach the search from anywhere in the page.
  g_signal_connect(raiz, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* k, gpointer d) -> gboolean {
                     const guint mods = k->state & (GDK_CONTROL_MASK | GDK_SUPER_MASK | GDK_META_MASK | GDK_MOD4_MASK);
                     if ((k->keyval != GDK_KEY_f && k->keyval != GDK_KEY_F) || !mods) return FALSE;
                     auto* e = static_cast<EstadoPersonalizar*>(d);
                     gtk_widget_grab_focus(e->busca);
                     return TRUE;
                   }),
                   e);

  for (base::Ouvivel* fonte : std::initializer_list<base::Ouvivel*>{
           &CatalogoPluginsZerezi::instance(), &Mcp::instance(), &UltimoCatalogoHabilidades::instance()})
    e->ouvintes.emplace_back(fonte, fonte->adicionarOuvinte([e] { agendarRefazer(*e); }));

  gtk_widget_show_all(raiz);
  refazer(*e);
  if (UltimoCatalogoHabilidades::instance().valor().empty() && e->secao != SecaoPersonalizar::habilidades)
    e->tarefas.disparar(buscarHabilidadesParaInstalados(&e->app), "habilidades para os instalados");
  return raiz;
}

GtkWidget* PersonalizarPage(AppState& estado, bool embutida) {
  OpcoesPersonalizarPage o;
  o.embutida = embutida;
  return PersonalizarPage(estado, std::move(o));
}

void instalarPaginaDePersonalizar() {
  PaginasDosAjustes::registrar("personalizar",
                               [](AppState& estado, bool embutida) { return PersonalizarPage(estado, embutida); });
  PaginasDosAjustes::registrar("personalizar-conexoes", [](AppState& estado, bool embutida) {
    OpcoesPersonalizarPage o;
    o.secao = SecaoPersonalizar::conexoes;
    o.embutida = embutida;
    return PersonalizarPage(estado, std::move(o));
  });
}

} // namespace zerezi
