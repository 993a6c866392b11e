// The accesses and companion tabs: how people reach the product, and how
// many companions exist and what they run. Counts only.
#include <gtk/gtk.h>

#include <optional>

#include "textos/idioma.hpp"
#include "ui/analytics/abas_analytics.hpp"
#include "ui/analytics/figuras_das_abas.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"

namespace zerezi::analytics {

namespace acessos_dazudirs_detalhe {

namespace fmt = analytics_formatos;
using nlohmann::json;

constexpr auto& em = fmt::mapaEm;
constexpr auto& valor = fmt::membro;
constexpr auto& lista = fmt::listaEm;
constexpr auto& num = fmt::numeroEm;

Kpi cartao(const char* rotulo, const json& v, std::string detalhe, json comparacao = json::object()) {
  Kpi k;
  k.rotulo = rotulo;
  k.valor = fmt::inteiro(v);
  k.comparacao = std::move(comparacao);
  k.detalhe = std::move(detalhe);
  return k;
}

GtkWidget* cabecalho(const std::string& s, bool numerica) {
  GtkWidget* l = gtk_label_new(s.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), numerica ? 1 : 0);
  classeDoKit(l, "analytics-cabecalho");
  return l;
}

// The weekly retention of new accounts; not sortable, scrolls sideways.
GtkWidget* tabelaDeCoortes(const std::vector<json>& coortes) {
  GtkWidget* grade = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grade), 16);
  gtk_grid_set_row_spacing(GTK_GRID(grade), 6);
  gtk_grid_attach(GTK_GRID(grade), cabecalho(t("Semana"), false), 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grade), cabecalho(t("Contas"), true), 1, 0, 1, 1);
  for (int s = 1; s <= 4; ++s)
    gtk_grid_attach(GTK_GRID(grade), cabecalho(std::string(t("Sem.")) + " " + std::to_string(s), true), 1 + s, 0, 1,
                    1);
  int linha = 1;
  for (const json& c : coortes) {
    GtkWidget* semana = texto(fmt::diaCurto(textoDe(valor(c, "semana"))), "tabela-coortes-semana");
    gtk_grid_attach(GTK_GRID(grade), semana, 0, linha, 1, 1);
    GtkWidget* contas = texto(fmt::inteiro(valor(c, "contas")), "tabela-coortes-contas");
    gtk_label_set_xalign(GTK_LABEL(contas), 1);
    gtk_grid_attach(GTK_GRID(grade), contas, 1, linha, 1, 1);
    const json retencao = valor(c, "retencao");
    for (std::size_t s = 0; s < 4; ++s) {
      std::optional<double> v;
      if (retencao.is_array() && s < retencao.size() && !retencao[s].is_null()) v = fmt::numero(retencao[s]);
      GtkWidget* celula = celulaRetencao(v);
      gtk_widget_set_halign(celula, GTK_ALIGN_END);
      gtk_grid_attach(GTK_GRID(grade), celula, 2 + static_cast<int>(s), linha, 1, 1);
    }
    ++linha;
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "tabela-coortes");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), grade);
  return rolagem;
}

} // namespace acessos_dazudirs_detalhe

std::vector<Kpi> kpisAcessos(const nlohmann::json& r) {
  using namespace acessos_dazudirs_detalhe;
  const json logins = em(r, "logins");
  return {
      cartao("Entradas em aparelho", valor(logins, "valor"), t("login novo num aparelho"), logins),
      cartao("Contas novas", valor(r, "contas_novas"), t("reais")),
      cartao("Aparelhos ativos", valor(r, "aparelhos_ativos"), {}),
  };
}

std::vector<ItemRanking> entradasPorPlataforma(const nlohmann::json& r) {
  using namespace acessos_dazudirs_detalhe;
  std::vector<ItemRanking> itens;
  for (const json& l : lista(r, "logins_por_plataforma"))
    itens.push_back({.rotulo = fmt::tv(valor(l, "plataforma")),
                     .valor = num(l, "n"),
                     .detalhe = {},
                     .valorTexto = fmt::inteiro(valor(l, "n"))});
  return itens;
}

Elementos abaAcessos(const nlohmann::json& r, ContextoDaAba& c) {
  using namespace acessos_dazudirs_detalhe;
  const auto serie = lista(r, "serie");
  GtkWidget* classes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(classes, "analytics-contas-por-classe");
  for (const json& l : lista(r, "contas_por_classe"))
    gtk_box_pack_start(GTK_BOX(classes), linhaClasse(textoDe(valor(l, "classe")), fmt::inteiro(valor(l, "n"))), FALSE,
                       FALSE, 0);

  std::vector<ColunaTabela> versoes{
      {"Plataforma", [](const json& l) -> ChaveDeOrdem { return textoDe(valor(l, "plataforma")); },
       [](const json& l) { return texto(fmt::tv(valor(l, "plataforma"))); }, false},
      {"Versão", [](const json& l) -> ChaveDeOrdem { return textoDe(valor(l, "versao")); },
       [](const json& l) { return texto(textoDe(valor(l, "versao"))); }, false},
      {"Aparelhos", [](const json& l) -> ChaveDeOrdem { return num(l, "aparelhos"); },
       [](const json& l) { return texto(fmt::inteiro(valor(l, "aparelhos"))); }, true},
  };

  return {
      GradeKpi(kpisAcessos(r)),
      secao(t("Por dia"),
            {duas({
                bloco(t("Entradas em aparelho por dia"),
                      GraficoColunas(porDia(serie, {"logins"}), {}, 150, {}, c.grafico("acessos-logins"))),
                bloco(t("Contas novas por dia"),
                      GraficoColunas(porDia(serie, {"contas_novas"}), {}, 150, {}, c.grafico("acessos-contas"))),
                bloco(t("Entradas por plataforma"), BarrasRanking(entradasPorPlataforma(r))),
                bloco(t("Contas por classe"), classes),
            })}),
      secao(t("Versões do app em uso"),
            {TabelaOrdenavel(std::move(versoes), lista(r, "versoes"), "tabela-versoes", t("Sem dados neste período"),
                             c.tabela("tabela-versoes"))},
            t("aparelhos vistos nos últimos 30 dias")),
      secao(t("Retenção por semana de cadastro"), {tabelaDeCoortes(lista(r, "coortes"))},
            t("% das contas reais criadas na semana que voltaram 1, 2, 3 e 4 semanas depois")),
  };
}

std::vector<Kpi> kpisDazudirs(const nlohmann::json& r) {
  using namespace acessos_dazudirs_detalhe;
  const json d = em(r, "dazudirs");
  const json p = em(d, "periodo");
  const json rotinas = em(d, "rotinas");
  const auto par = [&](const char* ok, const char* erro) {
    return fmt::inteiro(valor(p, ok)) + " " + t("rodaram") + " · " + fmt::inteiro(valor(p, erro)) + " " +
           t("com erro");
  };
  return {
      cartao("Dazudirs", valor(d, "total"), fmt::inteiro(valor(d, "contas")) + " " + t("contas")),
      cartao("Ativas", valor(d, "ativas"), fmt::inteiro(valor(d, "pausadas")) + " " + t("pausadas")),
      cartao("Criadas no período", valor(p, "criadas"), fmt::inteiro(valor(p, "excluidas")) + " " + t("excluídas")),
      cartao("Objetivos", valor(d, "objetivos"), {}),
      cartao("Rotinas no PC", valor(rotinas, "pc"), par("pc_ok", "pc_erro")),
      cartao("Rotinas na nuvem", valor(rotinas, "nuvem"), par("nuvem_ok", "nuvem_erro")),
  };
}

std::vector<ItemRanking> aparenciasEscolhidas(const nlohmann::json& r) {
  using namespace acessos_dazudirs_detalhe;
  std::vector<ItemRanking> itens;
  for (const json& l : lista(em(r, "dazudirs"), "aparencias"))
    itens.push_back({.rotulo = textoDe(valor(l, "aparencia")), .valor = num(l, "dazudirs")});
  return itens;
}

Elementos abaDazudirs(const nlohmann::json& r, ContextoDaAba& c) {
  using namespace acessos_dazudirs_detalhe;
  const json d = em(r, "dazudirs");
  Elementos e{GradeKpi(kpisDazudirs(r))};
  const auto dias = lista(d, "dias");
  if (!dias.empty()) {
    GtkWidget* grafico = GraficoColunas(porDia(dias, {"pc", "nuvem", "criadas"}),
                                        {t("No PC"), t("Na nuvem"), t("Criadas")}, 150, {}, c.grafico("dazudirs-dias"));
    e.push_back(secao(t("Rotinas por dia"), {painel(grafico)}));
  }
  e.push_back(secao(t("Aparências escolhidas"), {painel(BarrasRanking(aparenciasEscolhidas(r)))},
                    t("Só números: nenhuma conta, pessoa ou texto.")));
  return e;
}

} // namespace zerezi::analytics
