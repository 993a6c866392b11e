// The general and usage tabs: the period's business summary, and how
// customers used the AI.
#include <gtk/gtk.h>

#include <cstdio>

#include "base/numeros.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/abas_analytics.hpp"
#include "ui/analytics/figuras_das_abas.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::analytics {

namespace geral_uso_detalhe {

namespace fmt = analytics_formatos;
using nlohmann::json;

constexpr auto& em = fmt::mapaEm;
constexpr auto& valor = fmt::membro;
constexpr auto& lista = fmt::listaEm;
constexpr auto& num = fmt::numeroEm;

std::string reaisDe(double v) { return fmt::reais(v); }
std::string compactoDe(double v) { return fmt::compacto(v); }

Kpi comparado(const char* rotulo, const json& figura, std::string escrito, std::string detalhe, bool subirEhBom,
              std::string chave = {}) {
  Kpi k;
  k.rotulo = rotulo;
  k.valor = std::move(escrito);
  k.comparacao = figura;
  k.detalhe = std::move(detalhe);
  k.subirEhBom = subirEhBom;
  k.chave = std::move(chave);
  return k;
}
Kpi simples(const char* rotulo, std::string escrito, std::string detalhe, std::string chave = {}) {
  return comparado(rotulo, json::object(), std::move(escrito), std::move(detalhe), true, std::move(chave));
}

GtkWidget* graficoPorDia(ContextoDaAba& c, const std::string& chave, const std::vector<json>& serie,
                         std::vector<std::string> chaves, std::vector<std::string> nomes, FormatoDoValor formato) {
  return GraficoColunas(porDia(serie, chaves), std::move(nomes), 150, std::move(formato), c.grafico(chave));
}

GtkWidget* coluna(Elementos linhas) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_halign(b, GTK_ALIGN_FILL);
  for (GtkWidget* l : linhas) {
    gtk_widget_set_halign(l, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(b), l, FALSE, FALSE, 0);
  }
  return b;
}

} // namespace geral_uso_detalhe

std::vector<Kpi> kpisGeral(const nlohmann::json& r) {
  using namespace geral_uso_detalhe;
  const json k = em(r, "kpis");
  const auto fig = [&](const char* chave) { return em(k, chave); };
  const auto de = [&](const char* chave) { return valor(fig(chave), "valor"); };

  std::string assinantes;
  for (const json& l : lista(r, "assinantes_por_plano")) {
    if (!assinantes.empty()) assinantes += " · ";
    assinantes += textoDe(valor(l, "plano")) + " " + textoDe(valor(l, "n"));
  }
  if (assinantes.empty()) assinantes = t("nenhum pagante agora");

  const std::string ativos = std::string(t("semana")) + " " + fmt::inteiro(valor(k, "wau")) + " · " + t("mês") + " " +
                             fmt::inteiro(valor(k, "mau"));

  const json margem = valor(k, "margem_centavos");
  const double cambio = num(k, "cambio");
  std::string hintDaMargem = t("câmbio indisponível");
  if (cambio > 0) {
    hintDaMargem = std::string(t("receita bruta − API paga da casa")) + " · US$ 1 = R$ " + base::decimalFixo(cambio, 2);
  }

  return {
      comparado("Receita", fig("receita_centavos"), fmt::reais(de("receita_centavos")),
                t("só compras reais, valor bruto"), true, "kpi-receita"),
      simples("MRR", fmt::reais(valor(k, "mrr_centavos")), t("assinaturas reais ativas, por mês")),
      simples("Assinantes ativos", fmt::inteiro(valor(k, "assinantes")), assinantes, "kpi-assinantes"),
      comparado("Novos pagantes", fig("novos_pagantes"), fmt::inteiro(de("novos_pagantes")), {}, true),
      comparado("Planos que venceram", fig("expirados"), fmt::inteiro(de("expirados")), t("sem compra nova depois"),
                false),
      comparado("Usuários ativos por dia", fig("dau"), fmt::media(de("dau")), ativos, true),
      comparado("Mensagens", fig("mensagens"), fmt::compacto(de("mensagens")), t("respostas da IA a contas reais"),
                true),
      comparado("Tokens", fig("tokens"), fmt::compacto(de("tokens")), {}, true),
      comparado("Visitantes sem conta", fig("visitantes"), fmt::inteiro(de("visitantes")),
                t("aparelhos no modo convidado"), true),
      comparado("Custo de API pago", fig("custo_api_usd"), fmt::dolares(de("custo_api_usd")),
                t("o que sai do caixa por token"), false),
      comparado("Assinaturas (equivalente)", fig("custo_assinatura_usd"), fmt::dolares(de("custo_assinatura_usd")),
                t("Claude/Codex se fossem API"), false),
      simples("Margem", margem.is_null() ? std::string("—") : fmt::reais(margem), hintDaMargem),
  };
}

Elementos abaGeral(const nlohmann::json& r, ContextoDaAba& c) {
  using namespace geral_uso_detalhe;
  const auto serie = lista(r, "serie");
  Elementos porDiaBlocos{
      bloco(t("Receita real por dia"), graficoPorDia(c, "geral-receita", serie, {"receita_centavos"}, {}, reaisDe)),
      bloco(t("Contas ativas por dia"), graficoPorDia(c, "geral-ativos", serie, {"ativos"}, {}, {}),
            t("contas reais com presença ou uso no dia")),
      bloco(t("Mensagens por dia"), graficoPorDia(c, "geral-mensagens", serie, {"mensagens"}, {}, {})),
      bloco(t("Visitantes sem conta por dia"), graficoPorDia(c, "geral-visitantes", serie, {"visitantes"}, {}, {})),
  };

  const auto fora = lista(r, "fora_da_conta");
  const auto receitaFora = lista(r, "receita_fora");
  Elementos linhas;
  if (fora.empty() && receitaFora.empty())
    linhas.push_back(texto(t("Nada de teste ou cortesia neste período."), "analytics-fora-vazio"));
  for (const json& l : fora)
    linhas.push_back(
        linhaClasse(textoDe(valor(l, "classe")), fmt::inteiro(valor(l, "n")) + " " + t("plano(s) ativo(s)")));
  for (const json& l : receitaFora)
    linhas.push_back(linhaClasse(textoDe(valor(l, "classe")), fmt::reais(valor(l, "centavos")) + " " + t("em compras")));
  GtkWidget* foraDaConta = painel(coluna(linhas));
  gtk_widget_set_name(foraDaConta, "analytics-fora-da-conta");

  return {
      GradeKpi(kpisGeral(r)),
      secao(t("Por dia"), {duas(porDiaBlocos)}),
      secao(t("Fora da conta"), {foraDaConta},
            t("Teste da loja, revisão, QA interno, equipe e cortesia não entram em receita nem em assinantes.")),
  };
}

std::vector<Kpi> kpisUso(const nlohmann::json& r) {
  using namespace geral_uso_detalhe;
  double tokens = 0, chamadas = 0;
  for (const json& l : lista(r, "serie")) {
    tokens += num(l, "entrada") + num(l, "saida");
    chamadas += num(l, "chamadas");
  }
  const json v = em(r, "visitantes");
  return {
      simples("Tokens", fmt::compacto(tokens), t("contas reais")),
      simples("Chamadas", fmt::compacto(chamadas), t("respostas da IA")),
      simples("Visitantes sem conta", fmt::inteiro(valor(v, "aparelhos")),
              fmt::compacto(valor(v, "respostas")) + " " + t("respostas") + " · " + fmt::compacto(valor(v, "tokens")) +
                  " " + t("tokens")),
  };
}

std::vector<ItemRanking> rankingDoUso(const nlohmann::json& r, const std::string& nome) {
  using namespace geral_uso_detalhe;
  std::vector<ItemRanking> itens;
  for (const json& l : lista(r, nome.c_str())) {
    ItemRanking i;
    if (nome == "por_modelo") {
      i.rotulo = textoDe(valor(l, "modelo"));
      i.detalhe = textoDe(valor(l, "provedor")) + " · " + fmt::inteiro(valor(l, "contas")) + " " + t("contas") +
                  " · " + fmt::compacto(valor(l, "chamadas")) + " " + t("chamadas");
      i.valor = num(l, "entrada") + num(l, "saida");
    } else if (nome == "por_plano") {
      i.rotulo = textoDe(valor(l, "plano"));
      i.valor = num(l, "tokens");
    } else {
      if (nome == "por_plataforma")
        i.rotulo = fmt::tv(valor(l, "plataforma"));
      else if (nome == "por_modo")
        i.rotulo = fmt::rotuloModo(textoDe(valor(l, "modo")));
      else if (nome == "por_pais")
        i.rotulo = fmt::nomeDoPais(l);
      else
        i.rotulo = textoDe(valor(l, "cidade"));
      i.valor = num(l, "chamadas");
    }
    i.valorTexto = fmt::compacto(i.valor);
    itens.push_back(std::move(i));
  }
  return itens;
}

Elementos abaUso(const nlohmann::json& r, ContextoDaAba& c) {
  using namespace geral_uso_detalhe;
  const auto serie = lista(r, "serie");
  Elementos dia{
      bloco(t("Tokens por dia"),
            graficoPorDia(c, "uso-tokens", serie, {"entrada", "saida"}, {t("entrada"), t("saída")}, compactoDe)),
      bloco(t("Chamadas por dia"), graficoPorDia(c, "uso-chamadas", serie, {"chamadas"}, {}, {})),
  };

  struct Ranking {
    const char* titulo;
    const char* subtitulo;
    const char* lista;
  };
  const Ranking rankings[] = {
      {"Por modelo", nullptr, "por_modelo"},         {"Por plano", "tokens pelo plano atual da conta", "por_plano"},
      {"Por plataforma", "chamadas", "por_plataforma"}, {"Por modo", "chamadas", "por_modo"},
      {"Por país", nullptr, "por_pais"},             {"Por cidade", nullptr, "por_cidade"},
  };
  Elementos ondeEComo;
  for (const Ranking& k : rankings)
    ondeEComo.push_back(
        bloco(t(k.titulo), BarrasRanking(rankingDoUso(r, k.lista)), k.subtitulo ? t(k.subtitulo) : std::string()));

  std::vector<Coluna> horas;
  for (const json& l : lista(r, "por_hora")) horas.push_back(Coluna{textoDe(valor(l, "hora")) + "h", {num(l, "pedidos")}, {}});

  const bool nomes = c.nomes();
  std::vector<ColunaTabela> colunas{
      {"Conta", [](const json& l) -> ChaveDeOrdem { return textoDe(valor(l, "nome")); },
       [nomes](const json& l) {
         std::string s = t("oculto");
         if (nomes) {
           s = textoDe(valor(l, "nome"));
           const std::string email = textoDe(valor(l, "email"));
           if (!email.empty()) s += "\n" + email;
         }
         GtkWidget* w = gtk_label_new(s.c_str());
         gtk_label_set_xalign(GTK_LABEL(w), 0);
         estiloLocal(w, "font-size: 12pt;");
         return w;
       },
       false},
      {"Plano", [](const json& l) -> ChaveDeOrdem { return textoDe(valor(l, "plano")); },
       [](const json& l) { return texto(textoDe(valor(l, "plano"))); }, false},
      {"Tokens", [](const json& l) -> ChaveDeOrdem { return num(l, "tokens"); },
       [](const json& l) { return texto(fmt::compacto(valor(l, "tokens"))); }, true},
      {"Chamadas", [](const json& l) -> ChaveDeOrdem { return num(l, "chamadas"); },
       [](const json& l) { return texto(fmt::inteiro(valor(l, "chamadas"))); }, true},
  };

  return {
      GradeKpi(kpisUso(r)),
      secao(t("Por dia"), {duas(dia)}),
      secao(t("Onde e como"), {duas(ondeEComo)}),
      secao(t("Horários de pico"), {painel(GraficoColunas(std::move(horas), {}, 110, {}, c.grafico("uso-horas")))},
            t("pedidos de clientes por hora (horário de Brasília)")),
      secao(t("Quem mais usou"),
            {TabelaOrdenavel(std::move(colunas), lista(r, "top_usuarios"), "tabela-top", t("Sem dados neste período"),
                             c.tabela("tabela-top"))}),
      secao(t("Velocidade e falhas"), {tabelaDeMotores(json(lista(r, "motores")), c)},
            t("pedidos das contas de clientes ao motor da casa")),
  };
}

} // namespace zerezi::analytics
