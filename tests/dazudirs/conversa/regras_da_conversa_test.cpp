#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/message.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/relatorios.hpp"

using zerezi::ContentPart;
using zerezi::Message;
namespace cc = zerezi::conversa_da_conta;

namespace teste_das_regras_da_conversa {

Message mensagemDeTeste(const std::string& id, const std::string& texto, std::int64_t quando,
                        const std::string& papel = "user", std::optional<std::string> pai = std::nullopt,
                        const std::string& conversa = "velha") {
  Message m(id, conversa, papel, {ContentPart::text(texto)}, quando, quando);
  m.parentId = std::move(pai);
  return m;
}

std::vector<std::string> idsDe(const std::vector<Message>& ms) {
  std::vector<std::string> r;
  for (const auto& m : ms) r.push_back(m.id());
  return r;
}

} // namespace teste_das_regras_da_conversa
using namespace teste_das_regras_da_conversa;

TEST(RegrasDaConversa, IdDaConversaDaDazudir) {
  const std::string longo = "dazudir-" + std::string(101, 'a');
  struct Caso {
    const char* daConta;
    std::string esperado;
  } casos[] = {
      {"  dazudir-abc_1 \n", "dazudir-abc_1"},
      {"dazudir-ab c", "dazudir-d1"},
      {"", "dazudir-d1"},
      {"dazudir-", "dazudir-d1"},
      {"dazudir-a/b", "dazudir-d1"},
      {"outra-abc", "dazudir-d1"},
  };
  for (const auto& c : casos) EXPECT_EQ(cc::idDaConversaDaDazudir("d1", c.daConta), c.esperado) << c.daConta;
  EXPECT_EQ(cc::idDaConversaDaDazudir("d1", longo), "dazudir-d1");
  EXPECT_EQ(cc::idDaConversaDaDazudir("d1", longo.substr(0, 108)), longo.substr(0, 108));
}

TEST(RegrasDaConversa, EhConversaDeDazudir) {
  const std::string de300 = "dazudir-" + std::string(292, 'x');
  struct Caso {
    std::string id;
    bool esperado;
  } casos[] = {
      {de300, true},          {de300 + "x", false},    {"dazudir-a/b", false}, {"dazudir-a\\b", false},
      {"dazudir-a b", false}, {"dazudir-a\tb", false}, {"dazudir-abc", true},  {"conversa-abc", false},
  };
  for (const auto& c : casos) EXPECT_EQ(cc::ehConversaDeDazudir(c.id), c.esperado) << c.id;
}

TEST(RegrasDaConversa, EhLegadoDaDazudir) {
  struct Caso {
    std::string id;
    const char* conta;
    bool esperado;
  } casos[] = {
      {"dazudir-u1-d1-1712345678901", "u1", true},
      {"dazudir-u1-d1-1", "u1", true},
      {"dazudir-u1-d1-12345678901234567", "u1", false},
      {"dazudir-u1-d1-171234567890a", "u1", false},
      {"dazudir-u1-d1-", "u1", false},
      {"dazudir-u1-d1-1712345678901", "", false},
      {"dazudir-u2-d1-1712345678901", "u1", false},
      {"dazudir-u1-d2-1712345678901", "u1", false},
  };
  for (const auto& c : casos) EXPECT_EQ(cc::ehLegadoDaDazudir(c.id, c.conta, "d1"), c.esperado) << c.id;
  EXPECT_FALSE(cc::ehLegadoDaDazudir("dazudir-u1--1", "u1", ""));
}

TEST(RegrasDaConversa, LegadoParaJuntarRenomeiaEDeixaDeForaOQueJaEsta) {
  const std::vector<Message> atuais = {mensagemDeTeste("a1", "oi", 100),
                                       mensagemDeTeste("dazudir-legado-x9", "velho", 50)};
  const std::vector<Message> legado = {
      mensagemDeTeste("l1", "oi", 100),                          // same key as a1: matched to it
      mensagemDeTeste("l2", "oi", 100, "user", "l1"),            // same key again: the one copy is used up, taken over
      mensagemDeTeste("l3", "resposta", 110, "assistant", "l1"), // parent matched to a1
      mensagemDeTeste("dazudir-legado-l4", "já renomeada", 120), // the prefix is not doubled
      mensagemDeTeste("l5", "órfã", 130, "user", "sumiu"),       // parent not among the legacy messages
      mensagemDeTeste("x9", "outro texto", 140),                 // its new id is already in the conversation
  };
  const auto novas = cc::legadoParaJuntar(atuais, "dazudir-d1", legado);
  EXPECT_EQ(idsDe(novas), (std::vector<std::string>{"dazudir-legado-l2", "dazudir-legado-l3", "dazudir-legado-l4",
                                                    "dazudir-legado-l5"}));
  ASSERT_EQ(novas.size(), 4u);
  EXPECT_EQ(novas[0].parentId, std::optional<std::string>("a1"));
  EXPECT_EQ(novas[1].parentId, std::optional<std::string>("a1"));
  EXPECT_EQ(novas[3].parentId, std::nullopt);
  for (const auto& m : novas) {
    EXPECT_EQ(m.conversationId, "dazudir-d1") << m.id();
    EXPECT_EQ(m.syncState, "local") << m.id();
  }
  EXPECT_EQ(novas[1].role, "assistant");
  EXPECT_EQ(novas[1].text(), "resposta");
  EXPECT_EQ(novas[1].createdAt, 110);
}

TEST(RegrasDaConversa, LegadoParaJuntarApontaOFilhoParaONovoIdDoPai) {
  const auto novas = cc::legadoParaJuntar(
      {}, "dazudir-d1", {mensagemDeTeste("p", "pergunta", 1), mensagemDeTeste("f", "resposta", 2, "assistant", "p")});
  ASSERT_EQ(novas.size(), 2u);
  EXPECT_EQ(novas[1].parentId, std::optional<std::string>("dazudir-legado-p"));
}

TEST(RegrasDaConversa, MensagensParaImportar) {
  auto comImagem = mensagemDeTeste("dazudir-legado-img", "", 3000);
  comImagem.parts = {ContentPart::image("image/png", "/tmp/a.png")};
  auto sincronizada = mensagemDeTeste("dazudir-legado-s", "já foi", 4000);
  sincronizada.syncState = "synced";
  const std::vector<Message> mensagens = {
      mensagemDeTeste("dazudir-legado-u", "  pergunta  ", 1999),
      mensagemDeTeste("dazudir-legado-a", "resposta", 2500, "assistant"),
      comImagem,
      sincronizada,
      mensagemDeTeste("dazudir-legado-vazia", "", 5000),
      mensagemDeTeste("dazudir-legado-sis", "regras", 6000, "system"),
      mensagemDeTeste("comum", "não veio de conversa antiga", 7000),
  };
  const auto mapas = cc::mensagensParaImportar(mensagens);
  ASSERT_EQ(mapas.size(), 3u);
  EXPECT_EQ(mapas[0].dump(), R"({"id":"dazudir-legado-u","papel":"user","texto":"pergunta","quando":1})");
  EXPECT_EQ(mapas[1].dump(), R"({"id":"dazudir-legado-a","papel":"assistant","texto":"resposta","quando":2})");
  EXPECT_EQ(mapas[2].dump(), R"({"id":"dazudir-legado-img","papel":"user","texto":"","tem_anexos":true,"quando":3})");
}

TEST(RegrasDaConversa, LocaisQueFicamNaTrocaPelaCopiaDaConta) {
  auto espelhado = mensagemDeTeste("dazudir-relatorio-d1-1", "relatório um", 10, "assistant");
  espelhado.syncState = "synced";
  auto sincronizadoSemEspelho = mensagemDeTeste("dazudir-relatorio-d1-2", "relatório dois", 20, "assistant");
  sincronizadoSemEspelho.syncState = "synced";
  const std::vector<Message> locais = {
      espelhado,
      sincronizadoSemEspelho,
      mensagemDeTeste("dazudir-relatorio-d1-3", "relatório três", 30, "assistant"), // not synced yet
      mensagemDeTeste("dazudir-legado-q", "mesma fala", 40),                        // the copy holds its content
      mensagemDeTeste("dazudir-legado-r", "veio com o mesmo id", 50),
      mensagemDeTeste("comum", "mensagem comum", 60),
      mensagemDeTeste("dazudir-relatorio-d1-1b", "relatório um", 10, "assistant"), // mirrored only under another id
  };
  const std::vector<Message> doRetrato = {
      mensagemDeTeste("srv:dazudir-relatorio-d1-1", "relatório um (cópia)", 11, "assistant"),
      mensagemDeTeste("srv-q", "mesma fala", 40),
      mensagemDeTeste("dazudir-legado-r", "veio com o mesmo id, editada", 51),
  };
  EXPECT_EQ(idsDe(cc::locaisDaDazudirQueFicam(locais, doRetrato)),
            (std::vector<std::string>{"dazudir-relatorio-d1-2", "dazudir-relatorio-d1-3", "dazudir-relatorio-d1-1b"}));
}

TEST(RegrasDosRelatorios, SemNovidadeEMomento) {
  const std::string sessenta = "Nada hoje, mas olhe: [SEM_NOVIDADE] " + std::string(24, '.');
  ASSERT_EQ(sessenta.size(), 60u);
  struct Caso {
    nlohmann::ordered_json relatorio;
    bool semNovidade;
  } casos[] = {
      {{{"texto", "[SEM_NOVIDADE]"}}, true},
      {{{"texto", "  [SEM_NOVIDADE]\n"}}, true},
      {{{"texto", sessenta}}, false},
      {{{"texto", "Novidade: o voo caiu de preço"}}, false},
      {nlohmann::ordered_json::object(), false},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::relatorios::ehSemNovidade(c.relatorio), c.semNovidade) << c.relatorio;

  EXPECT_EQ(zerezi::relatorios::momentoDoRelatorio({{"quando", 0}}, 777), 777);
  EXPECT_EQ(zerezi::relatorios::momentoDoRelatorio({{"quando", -5}}, 777), 777);
  EXPECT_EQ(zerezi::relatorios::momentoDoRelatorio(nlohmann::ordered_json::object(), 777), 777);
  EXPECT_EQ(zerezi::relatorios::momentoDoRelatorio({{"quando", 1712345678}}, 777), 1712345678000);
  EXPECT_EQ(zerezi::relatorios::textoDoRelatorio({{"titulo", "T"}, {"texto", "corpo"}}), "T\n\ncorpo");
}
