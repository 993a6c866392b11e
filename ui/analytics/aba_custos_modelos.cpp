// The costs tab, the models tab and the two tables they share: the cost per
// model and the engines (the general tab shows the engines too).
#include <gtk/gtk.h>

#include <charconv>
#include <string>
#include <vector>

#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/analytics/pecas_das_abas.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::analytics {

namespace f = analytics_formatos;
using nlohmann::json;

namespace custos_detalhe {

// Two decimals and a point in every language: the exchange rate.
std::string duasCasas(double v) {
  char buf[64];
  auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return erro == std::errc() ? std::string(buf, fim) : std::string("0.00");
}

AdminTone tomDoCusto(const std::string& chave) {
  if (chave == "api") return AdminTone::danger;
  if (chave == "assinatura") return AdminTone::warning;
  return AdminTone::success;
}

GtkWidget* celulaQuemUsou(const json& l) {
  const auto papeis = f::listaDe(valorEm(l, "quem_usou"));
  std::string linhas;
  for (std::size_t i = 0; i < papeis.size() && i < 3; ++i)
    linhas += (i ? "\n" : "") + f::tv(valorEm(papeis[i], "papel")) + " " + f::inteiro(valorEm(papeis[i], "pedidos"));
  return textoPequeno(linhas);
}

GtkWidget* tabelaDeCustos(const std::vector<json>& linhas, const std::string& chaveDoEstado, ContextoDaAba& c) {
  return TabelaOrdenavel(colunasDosCustos(), linhas, "tabela-custos", t("Sem dados neste período"),
                         c.tabela(chaveDoEstado));
}

GtkWidget* fonte(const json& r) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, "custos-fonte");
  GtkWidget* icone = gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_BUTTON);
  estiloLocal(icone, "color: " + adminToneColor(AdminTone::brand) + ";");
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* nota = textoPequeno(f::tv(valorEm(r, "fonte")));
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), nota, TRUE, TRUE, 0);
  return painel(linha);
}

GtkWidget* explicacoes(const json& r) {
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(lista, "custos-explicacao");
  const json& exp = valorEm(r, "explicacao");
  if (exp.is_object()) {
    for (auto it = exp.begin(); it != exp.end(); ++it) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
      GtkWidget* tipo = texto(f::rotuloCusto(it.key()));
      classeDoKit(tipo, "analytics-forte");
      gtk_widget_set_size_request(tipo, 170, -1);
      gtk_widget_set_valign(tipo, GTK_ALIGN_START);
      gtk_box_pack_start(GTK_BOX(linha), tipo, FALSE, FALSE, 0);
      GtkWidget* o = texto(f::tv(it.value()));
      gtk_label_set_line_wrap(GTK_LABEL(o), TRUE);
      gtk_box_pack_start(GTK_BOX(linha), o, TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
    }
  }
  return painel(lista);
}

std::vector<ItemRanking> vezes(const std::vector<json>& linhas, const char* rotulo) {
  std::vector<ItemRanking> itens;
  for (const auto& l : linhas)
    itens.push_back({textoEm(l, rotulo), f::numero(valorEm(l, "vezes")), {}, f::inteiro(valorEm(l, "vezes"))});
  return itens;
}

} // namespace custos_detalhe

std::vector<Kpi> kpisDosCustos(const json& r) {
  using namespace custos_detalhe;
  const json api = f::mapa(valorEm(r, "custo_api_usd"));
  const json assinatura = f::mapa(valorEm(r, "custo_assinatura_usd"));
  const json pedidos = f::mapa(valorEm(r, "pedidos"));
  const double cambio = f::numero(valorEm(r, "cambio"));
  const json& centavos = valorEm(r, "custo_api_centavos");
  const std::string detalheApi = cambio > 0 && !centavos.is_null()
                                     ? "≈ " + f::reais(centavos) + " (US$ 1 = R$ " + duasCasas(cambio) + ")"
                                     : std::string(t("sai do caixa"));
  const json& entrada = valorEm(r, "entrada");
  const json& saida = valorEm(r, "saida");
  return {
      {.rotulo = "Custo de API pago",
       .valor = f::dolares(valorEm(api, "valor")),
       .comparacao = api,
       .detalhe = detalheApi,
       .subirEhBom = false,
       .chave = "kpi-custo-api"},
      {.rotulo = "Assinaturas (equivalente)",
       .valor = f::dolares(valorEm(assinatura, "valor")),
       .comparacao = assinatura,
       .detalhe = t("não é gasto extra: é o plano fixo"),
       .subirEhBom = false},
      {.rotulo = "Pedidos", .valor = f::inteiro(valorEm(pedidos, "valor")), .comparacao = pedidos},
      {.rotulo = "Tokens",
       .valor = f::compacto(f::numero(entrada) + f::numero(saida)),
       .detalhe =
           f::compacto(entrada) + " " + t("entrada (com cache)") + " · " + f::compacto(saida) + " " + t("saída")},
  };
}

std::vector<ColunaTabela> colunasDosCustos() {
  using namespace custos_detalhe;
  return {
      {"Modelo", [](const json& l) { return ordemPorTexto(l, "nome"); },
       [](const json& l) { return duasLinhas(textoEm(l, "nome"), textoEm(l, "provedor")); }},
      {"Custo", [](const json& l) { return ordemPorTexto(l, "custo"); },
       [](const json& l) {
         const std::string chave = textoEm(l, "custo");
         return AdminStatusTag(f::rotuloCusto(chave), tomDoCusto(chave));
       }},
      colunaDeInteiros("Pedidos", "pedidos"),
      {"Entrada", [](const json& l) { return ordemPorNumero(l, "entrada"); },
       [](const json& l) {
         GtkWidget* w = texto(f::compacto(valorEm(l, "entrada")));
         const std::string dica = std::string(t("sem cache")) + ": " + f::inteiro(valorEm(l, "entrada_sem_cache")) +
                                  "\n" + t("cache lido") + ": " + f::inteiro(valorEm(l, "cache_leitura")) + "\n" +
                                  t("cache criado") + ": " + f::inteiro(valorEm(l, "cache_criacao"));
         gtk_widget_set_tooltip_text(w, dica.c_str());
         return w;
       },
       true},
      {"Saída", [](const json& l) { return ordemPorNumero(l, "saida"); },
       [](const json& l) { return texto(f::compacto(valorEm(l, "saida"))); }, true},
      {"US$", [](const json& l) { return ordemPorNumero(l, "custo_usd"); },
       [](const json& l) { return texto(f::dolares(valorEm(l, "custo_usd"))); }, true},
      colunaDeSegundos("Tempo médio", "tempo_medio_s"),
      // Sorted by every role, though the cell lists three.
      {"Quem usou",
       [](const json& l) -> ChaveDeOrdem {
         std::string chave;
         for (const auto& p : f::listaDe(valorEm(l, "quem_usou"))) chave += textoEm(p, "papel");
         return chave;
       },
       celulaQuemUsou},
  };
}

std::vector<ColunaTabela> colunasDosMotores() {
  return {
      {"Motor", [](const json& l) { return ordemPorTexto(l, "motor"); },
       [](const json& l) { return texto(f::tv(valorEm(l, "motor"))); }},
      colunaDeInteiros("Pedidos", "pedidos"),
      // Sorted by the failure rate: 2 of 4 weighs more than 10 of 1,000.
      {"Falhas", [](const json& l) { return ordemPorNumero(l, "taxa_falha"); },
       [](const json& l) { return texto(f::inteiro(valorEm(l, "falhas")) + " (" + textoEm(l, "taxa_falha") + "%)"); },
       true},
      colunaDeSegundos("Tempo médio", "tempo_medio_s"),
      colunaDeSegundos("1ª palavra", "primeira_palavra_s"),
  };
}

std::vector<ColunaTabela> colunasDoBrenlo() {
  return {
      {"Motor", [](const json& l) { return ordemPorTexto(l, "motor"); },
       [](const json& l) { return texto(textoEm(l, "motor")); }},
      colunaDeInteiros("Respondeu", "respondeu"),
      colunaDeInteiros("Falhou", "falhou"),
      colunaDeSegundos("Tempo médio", "tempo_medio_s"),
  };
}

GtkWidget* tabelaDeMotores(const json& motores, ContextoDaAba& c) {
  return TabelaOrdenavel(colunasDosMotores(), f::listaDe(motores), "tabela-motores", t("Sem dados neste período"),
                         c.tabela("tabela-motores"));
}

Elementos abaCustos(const json& r, ContextoDaAba& c) {
  using namespace custos_detalhe;
  std::vector<Coluna> dias;
  for (const auto& l : f::listaDe(valorEm(r, "serie")))
    dias.push_back(
        {f::diaCurto(textoEm(l, "dia")), {f::numero(valorEm(l, "api")), f::numero(valorEm(l, "assinatura"))}, {}});
  std::vector<ItemRanking> papeis;
  for (const auto& l : f::listaDe(valorEm(r, "por_papel")))
    papeis.push_back(
        {f::tv(valorEm(l, "papel")), f::numero(valorEm(l, "pedidos")), {}, f::inteiro(valorEm(l, "pedidos"))});
  GtkWidget* vao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(vao, -1, 12);
  return {
      fonte(r),
      vao,
      GradeKpi(kpisDosCustos(r)),
      secao(t("Custo por dia (US$)"), {painel(GraficoColunas(
                                          std::move(dias), {t("API paga"), t("Assinatura (equivalente)")}, 150,
                                          [](double v) { return f::dolares(v); }, c.grafico("grafico-custos")))}),
      secao(t("Por modelo"), {tabelaDeCustos(f::listaDe(valorEm(r, "modelos")), "tabela-custos", c)}),
      secao(t("Quem usou"), {painel(BarrasRanking(std::move(papeis)))}),
      secao(t("O que é cada custo"), {explicacoes(r)}),
  };
}

Elementos abaModelos(const json& r, ContextoDaAba& c) {
  using namespace custos_detalhe;
  std::vector<ItemRanking> ranking;
  for (const auto& l : f::listaDe(valorEm(r, "ranking"))) {
    const double tokens = f::numero(valorEm(l, "entrada")) + f::numero(valorEm(l, "saida"));
    ranking.push_back({textoEm(l, "modelo"), tokens,
                       textoEm(l, "provedor") + " · " + f::inteiro(valorEm(l, "contas")) + " " + t("contas"),
                       f::compacto(tokens)});
  }
  return {
      secao(t("Ranking das contas"), {painel(BarrasRanking(std::move(ranking)))},
            t("tokens das contas reais; o modo convidado fica de fora")),
      secao(t("Custo por modelo (agentes da casa)"),
            {tabelaDeCustos(f::listaDe(valorEm(r, "custos")), "tabela-custos-casa", c)}),
      secao(t("Brenlo da casa"),
            {duas({bloco(t("Respostas e falhas por motor"),
                         TabelaOrdenavel(colunasDoBrenlo(), f::listaDe(valorEm(r, "brenlo")), "tabela-brenlo",
                                         t("Sem dados neste período"), c.tabela("tabela-brenlo"))),
                   bloco(t("Trocas automáticas"), BarrasRanking(vezes(f::listaDe(valorEm(r, "trocas")), "troca")),
                         t("quando um motor falha e o seguinte assume")),
                   bloco(t("Motivos das falhas"),
                         BarrasRanking(vezes(f::listaDe(valorEm(r, "motivos_falha")), "motivo"))),
                   bloco(t("Motor das contas de clientes"), tabelaDeMotores(valorEm(r, "motores_clientes"), c))})}),
  };
}

} // namespace zerezi::analytics
