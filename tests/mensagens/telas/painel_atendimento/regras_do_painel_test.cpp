// What the desk panel shows and sends, decided apart from its widgets, and
// the consent page's answer.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/telas/atendimento_da_conversa.hpp"
#include "mensagens/telas/consentimento_atendimento.hpp"

namespace {

using nlohmann::ordered_json;
using zerezi::RetratoAtendimento;
using zerezi::ValorJson;
namespace adc = zerezi::atendimento_da_conversa;

RetratoAtendimento retrato(const char* conversas, bool admin = true) {
  auto j = ordered_json::parse(std::string(R"({"config":{"csat_canais":["whatsapp"],"equipes":[]},"conversas":)") +
                               conversas + R"(,"respostas":[{"id":"r1"}],"macros":[],"etiquetas":[]})");
  j["pode_administrar"] = admin;
  return RetratoAtendimento::deMapa(ValorJson(j));
}

TEST(RegrasDoPainel, WhatEachDeskStateShows) {
  using C = adc::Controles;
  auto sem = [](C c) { return c; };
  C vazio;
  C soCatalogo = sem({.respostas = true, .macros = true, .atalhos = true});
  C aberta = {.resumo = true, .respostas = true, .macros = true, .consentimento = true, .prioridade = true,
              .equipe = true, .etiquetas = true, .adiar = true, .resolver = true, .atalhos = true};
  C adiada = aberta;
  adiada.reativar = true;
  C resolvida = {.resumo = true, .respostas = true, .macros = true, .consentimento = true, .prioridade = true,
                 .equipe = true, .etiquetas = true, .reabrir = true, .avaliacao = true, .atalhos = true};
  C semAvaliacao = resolvida;
  semAvaliacao.avaliacao = false;
  semAvaliacao.consentimento = false;
  C semAdmin = aberta;
  semAdmin.consentimento = false;
  C nota = {.resumo = true, .mencionar = true};
  C ocupado = aberta;
  ocupado.atalhos = false;

  struct Caso {
    const char* nome;
    std::optional<RetratoAtendimento> r;
    const char* conta;
    bool emNota, podeResponder, ocupado;
    C esperado;
  };
  const std::vector<Caso> casos = {
      {"not loaded", std::nullopt, "whatsapp:1", false, true, false, vazio},
      {"a role that may not reply", retrato(R"([{"id":"c1"}])"), "whatsapp:1", false, false, false, vazio},
      {"a conversation the desk does not know", retrato("[]"), "whatsapp:1", false, true, false, soCatalogo},
      {"open", retrato(R"([{"id":"c1","estado":"aberta"}])"), "whatsapp:1", false, true, false, aberta},
      {"postponed", retrato(R"([{"id":"c1","estado":"adiada","adiada":true}])"), "whatsapp:1", false, true, false,
       adiada},
      {"postponed only as text", retrato(R"([{"id":"c1","adiada":"true"}])"), "whatsapp:1", false, true, false, aberta},
      {"resolved, rated channel", retrato(R"([{"id":"c1","estado":"resolvida"}])"), "whatsapp:1", false, true, false,
       resolvida},
      {"resolved, channel without ratings nor consent", retrato(R"([{"id":"c1","estado":"resolvida"}])"),
       "telegram:1", false, true, false, semAvaliacao},
      {"one who does not administer", retrato(R"([{"id":"c1"}])", false), "whatsapp:1", false, true, false, semAdmin},
      {"writing a note", retrato(R"([{"id":"c1"}])"), "whatsapp:1", true, true, false, nota},
      {"busy", retrato(R"([{"id":"c1"}])"), "whatsapp:1", false, true, true, ocupado},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(adc::controles(c.r, c.conta, "c1", c.emNota, c.podeResponder, c.ocupado), c.esperado);
  }
}

TEST(RegrasDoPainel, LabelsToggleAndMacroLinesNameTheirTargets) {
  const ValorJson registro(ordered_json::parse(R"({"etiquetas":["a", 5, "b"]})"));
  EXPECT_EQ(adc::alternarEtiqueta(registro, "a"), (std::vector<std::string>{"5", "b"}));
  EXPECT_EQ(adc::alternarEtiqueta(registro, "5"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(adc::alternarEtiqueta(registro, "c"), (std::vector<std::string>{"a", "5", "b", "c"}));
  EXPECT_EQ(adc::alternarEtiqueta(ValorJson(ordered_json::object()), "c"), (std::vector<std::string>{"c"}));

  const auto r = RetratoAtendimento::deMapa(ValorJson(ordered_json::parse(
      R"({"etiquetas":[{"id":"vip","nome":"VIP"},{"id":"x","name":"Xis"}],"respostas":[{"id":"r1","nome":"Olá"}]})")));
  const std::vector<zerezi::PessoaAtendimentoConversa> pessoas = {{"p1", "Bia"}};
  struct Caso {
    const char* acao;
    const char* idioma;
    const char* linha;
  };
  for (const auto& c : std::vector<Caso>{
           {R"({"tipo":"etiquetar","etiqueta":"vip"})", "pt", "Etiquetar · VIP"},
           {R"({"tipo":"etiquetar","etiqueta":"x"})", "pt", "Etiquetar · Xis"},
           {R"({"tipo":"etiquetar","etiqueta":"sumiu"})", "pt", "Etiquetar"},
           {R"({"tipo":"responder","resposta":"r1"})", "pt", "Responder · Olá"},
           {R"({"tipo":"atribuir","agente":"p1"})", "pt", "Atribuir · Bia"},
           {R"({"tipo":"resolver"})", "pt", "Resolver"},
           {R"({"tipo":"outro","etiqueta":"vip"})", "pt", "Resolver"},
           {R"({"tipo":"etiquetar","etiqueta":"vip"})", "en", "Label · VIP"},
       }) {
    SCOPED_TRACE(c.acao);
    EXPECT_EQ(adc::linhaDaAcao(ValorJson(ordered_json::parse(c.acao)), r, pessoas, c.idioma), c.linha);
  }
}

TEST(RegrasDoPainel, PostponingTimes) {
  EXPECT_EQ(adc::adiarAte(adc::Adiamento::mensagem, 1000), 0);
  EXPECT_EQ(adc::adiarAte(adc::Adiamento::hora, 1000), 4600);
  EXPECT_EQ(adc::adiarAte(adc::Adiamento::amanha, 1000), 87400);

  const std::time_t agora = std::time(nullptr);
  std::tm hoje{};
  localtime_r(&agora, &hoje);
  const int ano = hoje.tm_year + 1900, mes = hoje.tm_mon + 1, dia = hoje.tm_mday;
  EXPECT_FALSE(adc::momentoFuturo(ano, mes, dia, 0, 0, agora + 86400)) << "a moment already past";
  const auto amanha = adc::momentoFuturo(ano, mes, dia, hoje.tm_hour, hoje.tm_min, agora - 3600);
  ASSERT_TRUE(amanha);
  std::tm volta{};
  const std::time_t t = static_cast<std::time_t>(*amanha);
  localtime_r(&t, &volta);
  EXPECT_EQ(volta.tm_hour, hoje.tm_hour) << "the chosen time is read on the local clock";
  EXPECT_EQ(volta.tm_min, hoje.tm_min);
}

TEST(RegrasDoPainel, ConsentAnswerIsTrimmedCutAndOrdered) {
  const auto r = zerezi::resultadoDoConsentimento("5511", "  site  ", std::string(600, 'e'), true);
  ASSERT_EQ(r.json().size(), 5u);
  std::vector<std::string> chaves;
  for (const auto& [k, v] : r.json().items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"contato", "finalidade", "fonte", "evidencia", "consentido"}));
  EXPECT_EQ(r.json()["finalidade"], "campanha_whatsapp");
  EXPECT_EQ(r.json()["fonte"], "site");
  EXPECT_EQ(r.json()["evidencia"].get<std::string>().size(), 500u);

  EXPECT_EQ(zerezi::erroDoCampoDeConsentimento(true, "  ", "pt"), "Preencha os campos obrigatórios.");
  EXPECT_FALSE(zerezi::erroDoCampoDeConsentimento(false, "", "pt")) << "a revocation takes empty fields";
  EXPECT_FALSE(zerezi::erroDoCampoDeConsentimento(true, "x", "pt"));
}

} // namespace
