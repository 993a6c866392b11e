#include "ui/relatorio_uso_page/relatorio_uso_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/aparelhos_da_conta/aparelhos_da_conta.hpp"
#include "ui/arquivos_da_midia/arquivo_para_salvar.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/faixa_de_datas.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/relatorio_uso_page/relatorio_uso.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace relatorio_uso_page_detalhe {

using nlohmann::json;
namespace ru = relatorio_uso;
using dialogos::DiaDoCalendario;
using dialogos::FaixaDoCalendario;

constexpr int kPeriodos[] = {7, 30, 90, 365};

struct Ordem {
  const char* chave;
  const char* rotulo;
};
constexpr Ordem kOrdens[] = {{"contas", "Contas"}, {"sessoes", "Sessões"}, {"tokens", "Tokens"}};

struct Secao {
  const char* lista;
  const char* titulo;
};
constexpr Secao kSecoes[] = {
    {"modos", "Modos"}, {"plataformas", "Aparelhos"}, {"paises", "Países"}, {"cidades", "Cidades"}};

struct Pagina {
  explicit Pagina(AppState& e) : estado(e) {}
  AppState& estado;
  int dias = 30;
  std::optional<FaixaDoCalendario> intervalo;
  std::string plano;
  std::string ordem = "contas";
  bool carregando = true;
  std::string erro;
  json relatorio = json::object();
  int carga = 0;          // the latest load; an earlier one that ends after it is dropped
  bool exportando = false; // one save dialog at a time
  bool sincronizando = false; // filters being set from the state, not by the person

  std::vector<std::string> codigosDosPlanos; // the plan filter's options after "Todos os planos"

  GtkWidget* raiz = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* exportar = nullptr;
  GtkWidget* chipsDeDias[std::size(kPeriodos)] = {};
  GtkWidget* chipDoIntervalo = nullptr;
  GtkWidget* planos = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* falha = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* metricas = nullptr;
  GtkWidget* secoes = nullptr;
};

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p);
base::Tarefa<void> escolherIntervalo(std::shared_ptr<Pagina> p);
base::Tarefa<void> exportar(std::shared_ptr<Pagina> p);

void disparar(const std::shared_ptr<Pagina>& p) { base::disparar(carregar(p), "carregar o relatório de uso"); }

std::string diaIso(const DiaDoCalendario& d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.ano, d.mes, d.dia);
  return b;
}

DiaDoCalendario diaDe(GDateTime* t) {
  return {g_date_time_get_year(t), g_date_time_get_month(t), g_date_time_get_day_of_month(t)};
}

// Runs `f` when the person clicks `b`, not when the page sets it.
void aoEscolher(const std::shared_ptr<Pagina>& p, GtkWidget* b, std::function<void(Pagina&)> f) {
  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(b, [fraca, f = std::move(f)] {
    auto p = fraca.lock();
    if (p && !p->sincronizando) f(*p);
  });
}

// The filter row as the state says: the period chip, the interval and the plan.
void sincronizarFiltros(Pagina& p) {
  p.sincronizando = true;
  for (std::size_t i = 0; i < std::size(kPeriodos); ++i)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p.chipsDeDias[i]), !p.intervalo && p.dias == kPeriodos[i]);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p.chipDoIntervalo), p.intervalo.has_value());
  const std::string rotulo =
      p.intervalo ? diaIso(p.intervalo->inicio) + " → " + diaIso(p.intervalo->fim) : std::string(t("Período…"));
  gtk_button_set_label(GTK_BUTTON(p.chipDoIntervalo), rotulo.c_str());
  const auto it = std::find(p.codigosDosPlanos.begin(), p.codigosDosPlanos.end(), p.plano);
  const int ativo = p.plano.empty() || it == p.codigosDosPlanos.end()
                        ? 0
                        : static_cast<int>(it - p.codigosDosPlanos.begin()) + 1;
  gtk_combo_box_set_active(GTK_COMBO_BOX(p.planos), ativo);
  p.sincronizando = false;
}

// The plan options come with each report.
void preencherPlanos(Pagina& p) {
  p.sincronizando = true;
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(p.planos));
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(p.planos), t("Todos os planos"));
  p.codigosDosPlanos.clear();
  const auto planos = p.relatorio.find("planos");
  if (planos != p.relatorio.end() && planos->is_array())
    for (const json& plano : *planos) {
      if (!plano.is_object()) continue;
      p.codigosDosPlanos.push_back(ru::texto(plano, "code"));
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(p.planos), ru::texto(plano, "label").c_str());
    }
  p.sincronizando = false;
  sincronizarFiltros(p);
}

gboolean desenharBarra(GtkWidget* w, cairo_t* cr, gpointer) {
  const double fracao = *static_cast<double*>(g_object_get_data(G_OBJECT(w), "fracao"));
  const double l = gtk_widget_get_allocated_width(w);
  const double a = gtk_widget_get_allocated_height(w);
  GdkRGBA cor{0.2, 0.4, 0.9, 1};
  gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "theme_selected_bg_color", &cor);
  gtk::retanguloArredondado(cr, 0, 0, l, a, a / 2);
  cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.08);
  cairo_fill(cr);
  if (fracao > 0) {
    gtk::retanguloArredondado(cr, 0, 0, std::max(a, l * fracao), a, a / 2);
    cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 1);
    cairo_fill(cr);
  }
  return FALSE;
}

GtkWidget* iconeDaLinha(const std::string& lista, const json& linha) {
  GtkWidget* w;
  if (lista == "modos" || lista == "plataformas") {
    const std::string chave = ru::texto(linha, lista == "modos" ? "modo" : "plataforma");
    const char* icone = lista == "modos" ? ru::iconeDoModo(chave) : iconeDaPlataforma(chave);
    w = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  } else {
    w = gtk_label_new(ru::bandeiraDoPais(ru::texto(linha, "pais")).c_str());
  }
  gtk_widget_set_name(w, "relatorio-linha-icone");
  gtk_widget_set_size_request(w, 26, -1);
  return w;
}

std::string nomeDaLinha(const std::string& lista, const json& linha) {
  if (lista == "modos") return ru::rotuloDoModo(ru::texto(linha, "modo"));
  if (lista == "plataformas") return nomeDaPlataforma(ru::texto(linha, "plataforma"));
  if (lista == "paises") return ru::nomeDoPais(linha);
  return ru::nomeDaCidade(linha);
}

GtkWidget* LinhaDaSecao(const std::string& lista, const json& linha, double fracao, int indice,
                        GtkSizeGroup* colunaDosNumeros) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(caixa, ("relatorio-linha-" + std::to_string(indice)).c_str());
  gtk_box_pack_start(GTK_BOX(caixa), iconeDaLinha(lista, linha), FALSE, FALSE, 0);

  // Name and bar share the width five to four.
  GtkWidget* meio = gtk_grid_new();
  gtk_grid_set_column_homogeneous(GTK_GRID(meio), TRUE);
  gtk_grid_set_column_spacing(GTK_GRID(meio), 10);
  gtk_widget_set_hexpand(meio, TRUE);
  const std::string nome = nomeDaLinha(lista, linha);
  GtkWidget* rotulo = gtk_label_new(nome.c_str());
  gtk_widget_set_name(rotulo, "relatorio-linha-nome");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
  gtk_widget_set_tooltip_text(rotulo, nome.c_str());
  estiloLocal(rotulo, "font-weight: 700;");
  gtk_grid_attach(GTK_GRID(meio), rotulo, 0, 0, 5, 1);
  GtkWidget* barra = gtk_drawing_area_new();
  gtk_widget_set_name(barra, "relatorio-linha-barra");
  gtk_widget_set_size_request(barra, -1, 8);
  gtk_widget_set_valign(barra, GTK_ALIGN_CENTER);
  g_object_set_data_full(G_OBJECT(barra), "fracao", new double(fracao),
                         [](gpointer d) { delete static_cast<double*>(d); });
  g_signal_connect(barra, "draw", G_CALLBACK(desenharBarra), nullptr);
  gtk_grid_attach(GTK_GRID(meio), barra, 5, 0, 4, 1);
  gtk_box_pack_start(GTK_BOX(caixa), meio, TRUE, TRUE, 0);

  const std::string numeros = ru::contasETokens(ru::inteiro(linha, "contas"), ru::inteiro(linha, "tokens"));
  GtkWidget* direita = gtk_label_new(numeros.c_str());
  gtk_widget_set_name(direita, "relatorio-linha-numeros");
  gtk_widget_set_size_request(direita, 150, -1);
  gtk_label_set_xalign(GTK_LABEL(direita), 1);
  // Wider counts widen the column of every row, so the bars stay aligned.
  gtk_size_group_add_widget(colunaDosNumeros, direita);
  gtk_box_pack_start(GTK_BOX(caixa), direita, FALSE, FALSE, 0);
  atk_object_set_name(gtk_widget_get_accessible(caixa), (nome + ": " + numeros).c_str());
  return caixa;
}

GtkWidget* SecaoDoRelatorio(const Pagina& p, const Secao& s, GtkSizeGroup* colunaDosNumeros) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, (std::string("relatorio-") + s.lista).c_str());
  gtk_box_pack_start(GTK_BOX(caixa), AdminSectionTitle(t(s.titulo)), FALSE, FALSE, 0);
  const auto linhas = ru::linhasOrdenadas(p.relatorio, s.lista, p.ordem);
  if (linhas.empty()) {
    GtkWidget* vazio = gtk_label_new(t("Sem dados no período."));
    gtk_widget_set_name(vazio, "relatorio-vazio");
    gtk_label_set_xalign(GTK_LABEL(vazio), 0);
    estiloLocal(vazio, "opacity: 0.7;");
    gtk_box_pack_start(GTK_BOX(caixa), vazio, FALSE, FALSE, 0);
    return caixa;
  }
  const double escala = std::max(1.0, ru::valor(linhas.front(), p.ordem));
  const std::size_t n = std::min(linhas.size(), ru::kLinhasPorSecao);
  for (std::size_t i = 0; i < n; ++i) {
    const double fracao = std::clamp(ru::valor(linhas[i], p.ordem) / escala, 0.0, 1.0);
    gtk_box_pack_start(GTK_BOX(caixa), LinhaDaSecao(s.lista, linhas[i], fracao, static_cast<int>(i), colunaDosNumeros),
                       FALSE, FALSE, 0);
  }
  return caixa;
}

void mostrarSecoes(Pagina& p) {
  gtk::esvaziar(p.secoes);
  GtkSizeGroup* colunaDosNumeros = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);
  for (const Secao& s : kSecoes)
    gtk_box_pack_start(GTK_BOX(p.secoes), SecaoDoRelatorio(p, s, colunaDosNumeros), FALSE, FALSE, 0);
  g_object_unref(colunaDosNumeros); // the labels keep it while they live
  gtk_widget_show_all(p.secoes);
}

void mostrarMetricas(Pagina& p) {
  gtk::esvaziar(p.metricas);
  static const json kVazio = json::object();
  const auto it = p.relatorio.find("totais");
  const json& totais = it != p.relatorio.end() && it->is_object() ? *it : kVazio;
  auto numero = [&](const char* chave) {
    return formatos::formatarNumero(static_cast<double>(ru::inteiro(totais, chave)));
  };
  const std::string periodo = ru::texto(p.relatorio, "de") + " → " + ru::texto(p.relatorio, "ate");
  GtkWidget* grade = AdminMetricGrid({{.icone = "system-users-symbolic",
                                       .valor = numero("contas"),
                                       .rotulo = t("Contas ativas"),
                                       .nota = periodo},
                                      {.icone = "network-workgroup-symbolic",
                                       .valor = numero("sessoes"),
                                       .rotulo = t("Sessões"),
                                       .nota = t("aparelho por dia")},
                                      {.icone = "weather-storm-symbolic",
                                       .valor = numero("chamadas"),
                                       .rotulo = t("Respostas"),
                                       .nota = t("pedidos à IA")},
                                      {.icone = "network-transmit-receive-symbolic",
                                       .valor = numero("tokens"),
                                       .rotulo = t("Tokens"),
                                       .nota = t("entrada + saída")}},
                                     4);
  gtk_box_pack_start(GTK_BOX(p.metricas), grade, FALSE, FALSE, 0);
  gtk_widget_show_all(p.metricas);
}

// Exactly one of: progress, the failure, the report.
void mostrar(Pagina& p) {
  gtk_widget_set_sensitive(p.atualizar, !p.carregando);
  gtk_widget_set_sensitive(p.exportar, !p.carregando && !p.relatorio.empty());
  gtk_widget_set_visible(p.progresso, p.carregando);
  gtk::esvaziar(p.falha);
  const bool comErro = !p.carregando && !p.erro.empty();
  if (comErro) {
    GtkWidget* vazio = AdminEmptyState("network-offline-symbolic", t("Não foi possível carregar o relatório"), p.erro);
    gtk_widget_set_name(vazio, "relatorio-erro");
    gtk_box_pack_start(GTK_BOX(p.falha), vazio, FALSE, FALSE, 0);
    gtk_widget_show_all(vazio);
  }
  gtk_widget_set_visible(p.falha, comErro);
  const bool comRelatorio = !p.carregando && p.erro.empty();
  if (comRelatorio) {
    mostrarMetricas(p);
    mostrarSecoes(p);
  }
  gtk_widget_set_visible(p.conteudo, comRelatorio);
}

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p) {
  CargaAdmin carga(p->raiz, p->carga);
  const int dias = p->dias;
  const std::string de = p->intervalo ? diaIso(p->intervalo->inicio) : "";
  const std::string ate = p->intervalo ? diaIso(p->intervalo->fim) : "";
  const std::string plano = p->plano;
  p->carregando = true;
  p->erro.clear();
  mostrar(*p);
  json resposta;
  std::string falha;
  auto espera = carga.esperar(pedirComClienteDaConta(p->estado,
                                                     [ate, de, dias, plano](const ZiVidu& c) {
                                                       return c.adminRelatorioUso(ate, de, dias, plano);
                                                     }),
                              resposta, falha);
  const FimDaCarga fim = co_await std::move(espera);
  if (fim == FimDaCarga::descartada) co_return;
  if (fim == FimDaCarga::outraConta) {
    // Another account's report is never shown: ask again for the one signed in now.
    p->relatorio = json::object();
    disparar(p);
    co_return;
  }
  p->carregando = false;
  if (fim == FimDaCarga::resposta) {
    p->relatorio = resposta.is_object() ? std::move(resposta) : json::object();
    preencherPlanos(*p);
  } else {
    p->erro = falha;
  }
  mostrar(*p);
}

base::Tarefa<void> escolherIntervalo(std::shared_ptr<Pagina> p) {
  WidgetVivo vivo(p->raiz);
  GDateTime* agora = g_date_time_new_now_local();
  GDateTime* primeiro = g_date_time_add_days(agora, -400);
  dialogos::OpcoesDaFaixa o;
  o.primeiro = diaDe(primeiro);
  o.ultimo = diaDe(agora);
  o.ajuda = t("Escolha o período");
  o.inicial = p->intervalo;
  g_date_time_unref(primeiro);
  g_date_time_unref(agora);
  auto escolha = dialogos::escolherFaixaDeDatas(p->raiz, std::move(o));
  auto faixa = co_await std::move(escolha);
  if (!vivo) co_return;
  if (faixa) {
    p->intervalo = *faixa;
    sincronizarFiltros(*p);
    disparar(p);
  } else {
    sincronizarFiltros(*p); // the chip toggled itself on the click
  }
}

// The file waits in a private folder only until the save dialog is done.
base::Tarefa<void> exportar(std::shared_ptr<Pagina> p) {
  if (p->exportando) co_return;
  WidgetVivo vivo(p->raiz);
  p->exportando = true;
  const std::string nome = ru::nomeDoArquivo(p->relatorio, p->plano);
  std::string csv = ru::csvDoRelatorio(p->relatorio);
  std::unique_ptr<ArquivoParaSalvar> arquivo;
  std::string falha;
  try {
    auto escrita = base::emTrabalhador([nome, csv = std::move(csv)] {
      return std::make_unique<ArquivoParaSalvar>("zerezi-relatorio", nome, csv);
    });
    arquivo = co_await std::move(escrita);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo) co_return;
  if (!arquivo) {
    p->exportando = false;
    avisarNoTopo(vivo.get(), AvisoNoTopo{.texto = falha});
    co_return;
  }
  auto salvar = baixarArquivo(p->estado, vivo.get(), arquivo->caminho(), "text/csv", nome);
  co_await std::move(salvar);
  arquivo.reset();
  if (vivo) p->exportando = false;
}

GtkWidget* chip(const std::string& nome, const std::string& rotulo, const char* icone) {
  GtkWidget* b = gtk_toggle_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome.c_str());
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  estiloLocal(b, "border-radius: 999px; padding: 2px 12px;");
  return b;
}

GtkWidget* linhaDeFiltros(const std::shared_ptr<Pagina>& p) {
  GtkWidget* linha = gtk_flow_box_new();
  gtk_widget_set_name(linha, "relatorio-filtros");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(linha), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(linha), FALSE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(linha), 6);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(linha), 6);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(linha), 12);
  auto por = [&](GtkWidget* w) {
    gtk_widget_set_halign(w, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(linha), w);
    // The flow box's own child takes no focus: Tab goes straight to the control.
    gtk_widget_set_can_focus(gtk_widget_get_parent(w), FALSE);
  };
  for (std::size_t i = 0; i < std::size(kPeriodos); ++i) {
    const int dias = kPeriodos[i];
    GtkWidget* b = chip("relatorio-dias-" + std::to_string(dias), std::to_string(dias) + " " + t("dias"), nullptr);
    p->chipsDeDias[i] = b;
    aoEscolher(p, b, [dias, fraca = std::weak_ptr<Pagina>(p)](Pagina& pg) {
      pg.dias = dias;
      pg.intervalo.reset();
      sincronizarFiltros(pg);
      if (auto p = fraca.lock()) disparar(p);
    });
    por(b);
  }
  p->chipDoIntervalo = chip("relatorio-intervalo", t("Período…"), "x-office-calendar-symbolic");
  aoEscolher(p, p->chipDoIntervalo, [fraca = std::weak_ptr<Pagina>(p)](Pagina&) {
    if (auto p = fraca.lock()) base::disparar(escolherIntervalo(p), "escolher o período do relatório");
  });
  por(p->chipDoIntervalo);
  p->planos = gtk_combo_box_text_new();
  gtk_widget_set_name(p->planos, "relatorio-plano");
  atk_object_set_name(gtk_widget_get_accessible(p->planos), t("Plano"));
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(p->planos), t("Todos os planos"));
  gtk_combo_box_set_active(GTK_COMBO_BOX(p->planos), 0);
  g_signal_connect_data(
      p->planos, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
        auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
        if (!p || p->sincronizando) return;
        const int i = gtk_combo_box_get_active(c);
        if (i < 0) return;
        p->plano = i == 0 || static_cast<std::size_t>(i) > p->codigosDosPlanos.size()
                       ? std::string()
                       : p->codigosDosPlanos[static_cast<std::size_t>(i) - 1];
        disparar(p);
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  por(p->planos);
  return linha;
}

using EscolhaDaOrdem = std::pair<std::weak_ptr<Pagina>, std::string>;

// Changing the order only redraws: the report holds every row.
GtkWidget* linhaDaOrdem(const std::shared_ptr<Pagina>& p) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(linha, "relatorio-ordem");
  GtkWidget* rotulo = gtk_label_new(t("Ordenar por"));
  estiloLocal(rotulo, "opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
  GtkWidget* anterior = nullptr;
  std::weak_ptr<Pagina> fraca = p;
  for (const Ordem& o : kOrdens) {
    GtkWidget* b =
        gtk_radio_button_new_with_label_from_widget(anterior ? GTK_RADIO_BUTTON(anterior) : nullptr, t(o.rotulo));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (std::string("relatorio-ordem-") + o.chave).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), p->ordem == o.chave);
    estiloLocal(b, "border-radius: 999px; padding: 0 10px; font-size: 0.9em;");
    gtk_box_pack_start(GTK_BOX(linha), b, FALSE, FALSE, 0);
    anterior = b;
  }
  // Connected once every chip stands, so building fires nothing.
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(linha));
  int i = 0;
  for (GList* f = filhos->next; f; f = f->next, ++i) {
    const std::string chave = kOrdens[i].chave;
    g_signal_connect_data(
        f->data, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
          if (!gtk_toggle_button_get_active(b)) return;
          auto* par = static_cast<EscolhaDaOrdem*>(d);
          if (auto p = par->first.lock()) {
            p->ordem = par->second;
            mostrarSecoes(*p);
          }
        }),
        new EscolhaDaOrdem(fraca, chave),
        [](gpointer d, GClosure*) { delete static_cast<EscolhaDaOrdem*>(d); },
        GConnectFlags{});
  }
  g_list_free(filhos);
  return linha;
}

} // namespace relatorio_uso_page_detalhe

GtkWidget* RelatorioUsoPage(AppState& estado) {
  using namespace relatorio_uso_page_detalhe;
  auto p = std::make_shared<Pagina>(estado);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "relatorio-uso-pagina");

  GtkWidget* barra = barraDeTituloAdmin(t("Relatórios de uso"), "relatorio-titulo", "relatorio-atualizar",
                                        &p->atualizar);
  p->exportar = gtk::botaoDeIcone("folder-download-symbolic", "relatorio-csv", t("Exportar CSV"));
  gtk_box_pack_end(GTK_BOX(barra), p->exportar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(coluna, "relatorio-uso");
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  gtk_box_pack_start(GTK_BOX(coluna),
                     rotuloAdmin("relatorio-nota",
                                 t("Países, cidades, modos e aparelhos que mais usam o Zerezi. Só somas — nenhuma "
                                   "linha identifica uma conta."),
                                 "opacity: 0.7;"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDeFiltros(p), FALSE, FALSE, 0);
  p->progresso = barraQuePulsa("relatorio-carregando", true);
  gtk_box_pack_start(GTK_BOX(coluna), p->progresso, FALSE, FALSE, 0);
  p->falha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_no_show_all(p->falha, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->falha, FALSE, FALSE, 0);

  p->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_widget_set_name(p->conteudo, "relatorio-conteudo");
  gtk_widget_set_no_show_all(p->conteudo, TRUE);
  p->metricas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->metricas, FALSE, FALSE, 0);
  GtkWidget* ordem = linhaDaOrdem(p);
  gtk_box_pack_start(GTK_BOX(p->conteudo), ordem, FALSE, FALSE, 0);
  p->secoes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 20);
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->secoes, FALSE, FALSE, 0);
  GtkWidget* rodape = gtk_label_new(
      (std::string(t("Localização aproximada pelo IP, sem guardar o IP.")) +
       " IP geolocation by DB-IP (db-ip.com), licensed under CC BY 4.0.")
          .c_str());
  gtk_widget_set_name(rodape, "relatorio-geo");
  gtk_label_set_xalign(GTK_LABEL(rodape), 0);
  gtk_label_set_line_wrap(GTK_LABEL(rodape), TRUE);
  estiloLocal(rodape, "opacity: 0.6; font-size: 0.85em;");
  gtk_box_pack_start(GTK_BOX(p->conteudo), rodape, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->conteudo, FALSE, FALSE, 0);
  gtk_widget_show_all(p->metricas);
  gtk_widget_show_all(ordem);
  gtk_widget_show_all(p->secoes);
  gtk_widget_show(rodape);

  corpoRolavelAdmin(p->raiz, "relatorio-rolagem", coluna, 1040);

  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(p->atualizar, [fraca] {
    if (auto p = fraca.lock()) disparar(p);
  });
  gtk::aoClicar(p->exportar, [fraca] {
    if (auto p = fraca.lock()) base::disparar(exportar(p), "exportar o relatório de uso");
  });
  guardarNaRaiz(p->raiz, "relatorio-uso", p);
  gtk_widget_show_all(p->raiz);
  sincronizarFiltros(*p);
  disparar(p);
  return p->raiz;
}

} // namespace zerezi
