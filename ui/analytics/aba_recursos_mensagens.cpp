// The feature-use tab and the customer-service inbox's messages tab.
#include <gtk/gtk.h>

#include <cmath>
#include <string>
#include <vector>

#include "textos/idioma.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/analytics/pecas_das_abas.hpp"

namespace zerezi::analytics {

namespace f = analytics_formatos;
using nlohmann::json;

std::vector<Kpi> kpisDosRecursos(const json& resposta) {
  const json& equipe = valorEm(resposta, "equipe");
  const json& iaLocal = valorEm(resposta, "ia_local");
  const json& mensagens = valorEm(resposta, "mensagens");
  return {
      {.rotulo = "Equipes",
       .valor = f::inteiro(valorEm(equipe, "equipes")),
       .detalhe = f::inteiro(valorEm(equipe, "membros")) + " " + t("pessoas")},
      {.rotulo = "Mensagens na Equipe", .valor = f::inteiro(valorEm(equipe, "mensagens"))},
      {.rotulo = "IA local",
       .valor = f::inteiro(valorEm(iaLocal, "respostas")),
       .detalhe = f::inteiro(valorEm(iaLocal, "contas")) + " " + t("contas") + " · " + t("opt-in")},
      {.rotulo = "Mensagens (WhatsApp…)",
       .valor = f::inteiro(valorEm(mensagens, "contas_conectadas")),
       .detalhe = t("números conectados")},
  };
}

std::vector<ColunaTabela> colunasDosCanais() {
  return {
      {"Canal", [](const json& l) { return ordemPorTexto(l, "canal"); },
       [](const json& l) { return texto(textoEm(l, "canal")); }},
      colunaDeInteiros("Recebidas", "recebidas"),
      colunaDeInteiros("Enviadas", "enviadas"),
      colunaDeInteiros("Pela IA", "pela_ia"),
  };
}

Elementos abaRecursos(const json& r, ContextoDaAba& c) {
  std::vector<ColunaTabela> video{
      {"Plano", [](const json& l) -> ChaveDeOrdem { return textoEm(l, "plano"); },
       [](const json& l) { return texto(textoEm(l, "plano")); }},
      colunaDeInteiros("Vídeos", "videos"),
      colunaDeInteiros("Prontos", "prontos"),
      {"Segundos", [](const json& l) { return ordemPorNumero(l, "segundos"); },
       [](const json& l) { return texto(textoEm(l, "segundos") + " s"); }, true},
  };
  std::vector<ItemRanking> funcoes;
  for (const auto& l : f::listaDe(valorEm(r, "recursos")))
    funcoes.push_back({t(textoDe(valorEm(l, "recurso"))), f::numero(valorEm(l, "vezes")),
                       f::inteiro(valorEm(l, "contas")) + " " + t("contas"), f::inteiro(valorEm(l, "vezes"))});
  return {
      GradeKpi(kpisDosRecursos(r)),
      secao(t("Vídeo por plano"), {TabelaOrdenavel(std::move(video), f::listaDe(valorEm(r, "video")), "tabela-video",
                                                   t("Nenhum vídeo neste período."), c.tabela("tabela-video"))}),
      secao(t("Funções usadas"), {painel(BarrasRanking(std::move(funcoes)))},
            t("imagens, 3D, nuvem, plugins — só a contagem")),
      secao(t("Mensagens por canal"),
            {TabelaOrdenavel(colunasDosCanais(), f::listaDe(valorEm(valorEm(r, "mensagens"), "por_canal")),
                             "tabela-mensagens", t("Sem dados neste período"), c.tabela("tabela-mensagens"))}),
  };
}

std::string tempoDeResposta(const json& segundos) {
  if (segundos.is_null()) return "–";
  const double n = f::numero(segundos);
  // The minute test comes before rounding: 59.6 s is "60 s", not "1 min".
  if (n >= 60) return std::to_string(std::llround(n / 60)) + " min";
  return f::inteiro(segundos) + " s";
}

std::vector<Coluna> conexoesPorDia(const std::vector<json>& linhas) {
  std::vector<Coluna> dias;
  std::vector<std::string> chaves;
  for (const auto& l : linhas) {
    const std::string dia = textoEm(l, "dia");
    std::size_t i = 0;
    while (i < chaves.size() && chaves[i] != dia) ++i;
    if (i == chaves.size()) {
      chaves.push_back(dia);
      dias.push_back({f::diaCurto(dia), {0, 0}, {}});
    }
    dias[i].valores[0] += f::numero(valorEm(l, "conectou"));
    dias[i].valores[1] += f::numero(valorEm(l, "desconectou"));
  }
  return dias;
}

std::vector<ColunaTabela> colunasDasMensagens(const std::string& primeiroTitulo) {
  return {
      {primeiroTitulo, [](const json& l) -> ChaveDeOrdem { return textoEm(l, "nome"); },
       [](const json& l) { return texto(t(textoEm(l, "nome"))); }},
      {"Pessoas", [](const json& l) { return ordemPorNumero(l, "pessoas"); },
       [](const json& l) {
         const json& p = valorEm(l, "pessoas");
         return texto(p.is_null() ? "–" : f::inteiro(p));
       },
       true},
      colunaDeInteiros("Recebidas", "recebidas"),
      colunaDeInteiros("Enviadas", "enviadas"),
      {"% IA", [](const json& l) { return ordemPorNumero(l, "pct_ia"); },
       [](const json& l) { return texto(textoEm(l, "pct_ia") + "%"); }, true},
      colunaDeInteiros("Passagens", "passagens"),
  };
}

std::vector<Kpi> kpisDasMensagens(const json& resposta) {
  const json& m = valorEm(resposta, "mensagens");
  const json& total = valorEm(m, "total");
  const json& agentes = valorEm(m, "agentes");
  const json& pct = valorEm(total, "pct_ia");
  return {
      {.rotulo = "Pessoas com Mensagens", .valor = f::inteiro(valorEm(m, "usuarios_com_mensagens"))},
      {.rotulo = "Conversas", .valor = f::inteiro(valorEm(m, "conversas"))},
      {.rotulo = "Recebidas",
       .valor = f::inteiro(valorEm(total, "recebidas")),
       .detalhe = f::inteiro(valorEm(total, "enviadas")) + " " + t("enviadas")},
      // The service's percentage as it wrote it, point and all.
      {.rotulo = "Respondidas pela IA",
       .valor = (pct.is_null() ? "0" : textoDe(pct)) + "%",
       .detalhe = f::inteiro(valorEm(total, "enviadas_ia")) + " " + t("mensagens")},
      {.rotulo = "Passagens para uma pessoa", .valor = f::inteiro(valorEm(total, "passagens"))},
      {.rotulo = "1ª resposta (média)",
       .valor = tempoDeResposta(valorEm(total, "tempo_1a_resposta_s")),
       .detalhe = std::string(t("IA")) + " " + tempoDeResposta(valorEm(total, "tempo_1a_ia_s")) + " · " + t("equipe") +
                  " " + tempoDeResposta(valorEm(total, "tempo_1a_humano_s"))},
      {.rotulo = "Agentes criados",
       .valor = f::inteiro(valorEm(agentes, "total")),
       .detalhe = f::inteiro(valorEm(agentes, "pessoas_com_agente")) + " " + t("pessoas")},
      {.rotulo = "Caixas no automático",
       .valor = f::inteiro(valorEm(agentes, "caixas_automatico")),
       .detalhe = f::inteiro(valorEm(agentes, "caixas_sugerir")) + " " + t("no Sugerir")},
  };
}

Elementos abaMensagens(const json& r, ContextoDaAba& c) {
  const json& m = valorEm(r, "mensagens");
  auto tabela = [&](const char* titulo, const char* chave, const char* nome) {
    return TabelaOrdenavel(colunasDasMensagens(titulo), f::listaDe(valorEm(m, chave)), nome,
                           t("Sem dados neste período"), c.tabela(nome));
  };
  Elementos e{GradeKpi(kpisDasMensagens(r))};
  if (auto dias = conexoesPorDia(f::listaDe(valorEm(m, "conexoes"))); !dias.empty())
    e.push_back(
        secao(t("Conexões e desconexões"), {painel(GraficoColunas(std::move(dias), {t("Conectou"), t("Desconectou")},
                                                                  150, {}, c.grafico("grafico-conexoes")))}));
  e.push_back(secao(t("Por plataforma"), {tabela("Plataforma", "por_canal", "tabela-msg-canal")}));
  std::vector<ItemRanking> motivos;
  for (const auto& l : f::listaDe(valorEm(m, "passagens_por_motivo")))
    motivos.push_back({t(textoDe(valorEm(l, "rotulo"))), f::numero(valorEm(l, "n"))});
  e.push_back(secao(t("Passagens para uma pessoa (motivo)"), {painel(BarrasRanking(std::move(motivos)))}));
  e.push_back(secao(t("Por plano"), {tabela("Plano", "por_plano", "tabela-msg-plano")}));
  e.push_back(secao(t("Por país"), {tabela("País", "por_pais", "tabela-msg-pais")},
                    t("Só números: nenhuma conta, pessoa ou texto de conversa.")));
  return e;
}

} // namespace zerezi::analytics
