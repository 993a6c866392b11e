// How much of the model's window a conversation uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/presets/tom_personalidade.hpp"
#include "app/sincronizacao/conversas/medido_local.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/cerebro/cerebro.hpp"
#include "data/preferencias/store.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "tests/app/uso/apoio_uso.hpp"

namespace {

using zerezi::AcaoDaIa;
using zerezi::ContentPart;
using zerezi::Message;

class Uso : public teste::UsoTeste {
protected:
  // The system text every usage counts before the conversation's own: the
  // default personality's, 644 UTF-16 units / 3.4, rounded up.
  static constexpr std::int64_t kPersonalidade = 190;

  // The maker's provider, active, with the given model entries.
  void provedorDaCasa(const nlohmann::ordered_json& info, const std::string& modelo = "zerezi-1") {
    zerezi::ProviderProfile p("casa");
    p.name = "Zerezi";
    p.baseUrl = provedor.endereco() + "/v1";
    p.model = modelo;
    p.builtin = true;
    p.modelInfo = info;
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->setActiveProvider("casa"));
  }

  static Message mensagem(const std::string& papel, const std::string& texto, std::int64_t criada = 1) {
    return Message("m" + std::to_string(criada), "c", papel, {ContentPart::text(texto)}, criada, criada);
  }
};

TEST(EstimativaDeTokens, CharactersInUtf16UnitsOver3Point4RoundedUp) {
  struct Caso {
    std::string texto;
    std::int64_t tokens;
  };
  const std::vector<Caso> casos = {
      {"", 0},
      {std::string(34, 'a'), 10},
      {std::string(35, 'a'), 11},
      {"é", 1},
      {std::string(16, 'a') + "😀", 6}, // the emoji is two units: 18 / 3.4
      {std::string(102000, 'a'), 30000},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::estimarTokens(c.texto), c.tokens) << c.texto.size();
}

TEST_F(Uso, EachComponentOfARealConversationIsCounted) {
  auto c = abrir();
  c.systemPrompt = "  Responda sempre em português.  ";
  base::rodar(db->upsertConversation(c));
  nucleo(*estado).current->systemPrompt = c.systemPrompt;
  // The provider carries the same text: counted once.
  provedoresEMotores(*estado).providers[0].systemPrompt = "Responda sempre em português.";
  respostas[teste::Pedido::turno] = resposta({"A capital da França ", "é Paris."});
  base::rodar(motorDeTurnos(*estado).send("Qual é a capital da França?", {}));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 2 && !ocupada(c.id()); }));

  // Rows around the turn that count differently.
  gravarMensagem(c, "summary", "Resumo: falamos de geografia.", 10);
  auto antiga = gravarMensagem(c, "user", std::string(340, 'x'), 11);
  antiga.compacted = true;
  base::rodar(db->upsertMessage(antiga));
  auto falhou = gravarMensagem(c, "assistant", std::string(3400, 'f'), 12);
  falhou.status = "failed";
  base::rodar(db->upsertMessage(falhou));
  auto naFila = gravarMensagem(c, "user", std::string(3400, 'q'), 13);
  naFila.status = "queued";
  base::rodar(db->upsertMessage(naFila));
  gravarMensagem(c, "user", zerezi::blocoDeContextoInterno(std::string(3400, 'i'), "nota"), 14);
  Message anexos(zerezi::NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("Veja os anexos")}, 15, 15);
  ContentPart::Campos doc;
  doc.type = "doc";
  doc.nome = " relatorio.pdf ";
  anexos.parts.push_back(ContentPart(doc));
  anexos.parts.push_back(ContentPart::image("image/png", "C:\\fotos\\praia.png"));
  anexos.parts.push_back(ContentPart::image("image/png", "/tmp/biblioteca/praia.png"));
  base::rodar(db->upsertMessage(anexos));
  Message ferramentas(zerezi::NucleoDoEstado::newId(), c.id(), "assistant", {ContentPart::text("Feito.")}, 16, 16);
  ferramentas.acoes = {AcaoDaIa({.ferramenta = "ler_arquivo", .rotulo = "  Ler notas  "}),
                       AcaoDaIa({.ferramenta = " buscar "}), AcaoDaIa({.ferramenta = "ler_arquivo", .rotulo = "Ler notas"})};
  base::rodar(db->upsertMessage(ferramentas));
  reabrirConversa(c);

  // Tokens are UTF-16 units / 3.4, rounded up.
  const auto u = usoDoContexto(*estado).usoContextoDetalhadoDe(nucleo(*estado).messages);
  const std::int64_t vivas = 8 + 9 + 5 + 2; // the question 27 units, the answer 28, "Veja os anexos" 14, "Feito." 6
  EXPECT_EQ(u.mensagens, vivas);
  EXPECT_EQ(u.nMensagens, 4);
  EXPECT_EQ(u.nResumidas, 1);
  EXPECT_EQ(u.resumo, 9); // 29 units
  EXPECT_EQ(u.sistema, kPersonalidade + 9); // the shared "Responda sempre em português." is 29 units
  EXPECT_EQ(u.total, 232); // 9 + 24 + 199
  EXPECT_FALSE(u.medido);
  EXPECT_EQ(u.arquivos, (std::vector<std::string>{"relatorio.pdf", "praia.png"}));
  EXPECT_EQ(u.nArquivos, 2);
  EXPECT_EQ(u.ferramentas, (std::vector<std::string>{"Ler notas", "buscar"}));
  EXPECT_EQ(u.nFerramentas, 2);
  // Not the maker's provider: no window, but the breakdown stands.
  EXPECT_EQ(u.janela, 0);
  EXPECT_EQ(u.fracao, 0);
  EXPECT_EQ(u.livres, 0);

  // The short usage counts the plain text of every live row, of any status.
  const auto curto = usoDoContexto(*estado).usoContexto();
  // 3400 units each for the failed and the queued row, 3598 for the internal block with its frame.
  EXPECT_EQ(curto.total, vivas + 1000 + 1000 + 1059);
  EXPECT_EQ(curto.janela, 0);
}

TEST_F(Uso, AReportedSizeRaisesTheSystemShareButNeverLowersTheTotal) {
  auto c = abrir();
  std::vector<Message> ms = {mensagem("summary", std::string(6800, 's'), 1), mensagem("user", std::string(51000, 'u'), 2),
                             mensagem("assistant", std::string(51000, 'a'), 3)};
  for (auto& m : ms) m.conversationId = c.id();
  const auto semRelato = usoDoContexto(*estado).usoContextoDetalhadoDe(ms, &c);
  ASSERT_EQ(semRelato.resumo, 2000);
  ASSERT_EQ(semRelato.mensagens, 30000);
  ASSERT_EQ(semRelato.sistema, kPersonalidade);

  struct Caso {
    std::int64_t relatado, sistema, total;
  };
  const std::vector<Caso> casos = {
      // 16500 above the estimate of 32190: all of it goes to the system share.
      {48690, 16690, 48690},
      // Below the estimate: the estimate stands.
      {20000, 190, 32190},
  };
  for (const auto& caso : casos) {
    ms[2].registrarTokensContexto(caso.relatado);
    const auto u = usoDoContexto(*estado).usoContextoDetalhadoDe(ms, &c);
    EXPECT_TRUE(u.medido) << caso.relatado;
    EXPECT_EQ(u.sistema, caso.sistema) << caso.relatado;
    EXPECT_EQ(u.total, caso.total) << caso.relatado;
  }
}

TEST_F(Uso, ContextSizesPastTwoToThe31FitInTheCounts) {
  provedorDaCasa({{"grande", {{"context_window", 3000000000LL}}}, {"enorme", {{"context_window", 6000000000LL}}}});
  auto c = abrir();
  std::vector<Message> ms = {mensagem("user", "Oi", 1), mensagem("assistant", "Olá", 2)};
  for (auto& m : ms) m.conversationId = c.id();
  ms[1].registrarTokensContexto(5000000000LL);

  auto u = usoDoContexto(*estado).usoContextoDetalhadoDe(ms, &c, std::string("grande"));
  EXPECT_EQ(u.sistema, 2147483648LL); // the reported share of system text is capped
  EXPECT_EQ(u.total, 5000000000LL);
  EXPECT_EQ(u.janela, 3000000000LL);
  EXPECT_EQ(u.fracao, 1.0);
  EXPECT_EQ(u.livres, 0);

  u = usoDoContexto(*estado).usoContextoDetalhadoDe(ms, &c, std::string("enorme"));
  EXPECT_EQ(u.janela, 6000000000LL);
  EXPECT_EQ(u.livres, 1000000000LL);
  EXPECT_NEAR(u.fracao, 5.0 / 6.0, 1e-9);
  EXPECT_EQ(usoDoContexto(*estado).janelaContextoDoModelo("enorme"), 6000000000LL);
}

TEST_F(Uso, TheWindowOfAMakersModelIsTheFirstUsableCandidate) {
  provedorDaCasa({
      {"texto-zero", {{"context_window", "0"}, {"meta", {{"n_ctx", 8192}}}}},
      {"limites", {{"context_length", -5}, {"limits", {{"context", "128000"}}}}},
      {"fracionado", {{"context_length", 32768.9}}},
      {"sem-mapas", {{"limits", "x"}, {"meta", 7}}},
      {"lixo", {{"context_window", "12k"}, {"limits", {{"context_length", true}}}}},
      {"plano", "não é mapa"},
      {"zerezi-1", {{"context_window", 65536}}},
  });
  struct Caso {
    std::string modelo;
    std::optional<std::int64_t> janela;
  };
  const std::vector<Caso> casos = {
      {"texto-zero", 8192}, {"limites", 128000},       {"fracionado", 32768}, {"sem-mapas", std::nullopt},
      {"lixo", std::nullopt}, {"plano", std::nullopt}, {"ausente", std::nullopt},
      {"", 65536}, // the provider's default model
      {" zerezi-1 ", 65536},
  };
  abrir();
  for (const auto& caso : casos)
    EXPECT_EQ(usoDoContexto(*estado).janelaContextoDoModelo(caso.modelo), caso.janela) << caso.modelo;

  // Another active provider: no window at all.
  base::rodar(store->setActiveProvider("p1"));
  EXPECT_EQ(usoDoContexto(*estado).janelaContextoDoModelo("zerezi-1"), std::nullopt);
}

TEST_F(Uso, OnlyTheMakersOwnAgentsManageTheirContext) {
  provedorDaCasa({{"forcado", {{"forca_zu", true}}}, {"falso", {{"forca_zu", "true"}}}});
  abrir();
  struct Caso {
    std::string modelo;
    bool gerencia;
  };
  const std::vector<Caso> casos = {
      {"forcado", true},         {"falso", false},           {"Brenlo", true},
      {"ZU Suporte", true},      {"tamsel_operador", true},  {"tamsel_operador.tamsel-operador", true},
      {"zerezi-zu", true},       {"zerezi-1", false},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(usoDoContexto(*estado).modeloGerenciaOProprioContexto(caso.modelo), caso.gerencia) << caso.modelo;
  base::rodar(store->setActiveProvider("p1"));
  EXPECT_FALSE(usoDoContexto(*estado).modeloGerenciaOProprioContexto("brenlo"));
}

TEST_F(Uso, TheTextMeasureCountsMentionsAndFollowsChangedParts) {
  Message m = mensagem("user", std::string(34, 'a'));
  const auto simples = motorDeTurnos(*estado)._medidaDoTexto(m);
  EXPECT_EQ(simples.tokens, 10);
  EXPECT_FALSE(simples.interno);

  m.parts.push_back(ContentPart::metadado(R"({"tipo":"arquivo","rotulo":"notas.md","contexto":"conteúdo das notas"})",
                                          "mencao"));
  const auto comMencao = motorDeTurnos(*estado)._medidaDoTexto(m);
  EXPECT_GT(comMencao.tokens, simples.tokens);
  // A copy of the row shares its parts and is answered from memory.
  Message copia = m;
  EXPECT_EQ(motorDeTurnos(*estado)._medidaDoTexto(copia).tokens, comMencao.tokens);

  // Mentions of an answer are not the person's: not counted.
  Message resposta = m;
  resposta.role = "assistant";
  EXPECT_EQ(motorDeTurnos(*estado)._medidaDoTexto(resposta).tokens, 10);

  m.parts = {ContentPart::text(zerezi::blocoDeContextoInterno("nota", "x"))};
  EXPECT_TRUE(motorDeTurnos(*estado)._medidaDoTexto(m).interno);
}

TEST_F(Uso, ToolOutputsOfLiveRowsAreCounted) {
  Message viva = mensagem("assistant", "ok", 1);
  viva.acoes = {AcaoDaIa({.ferramenta = "t", .diff = std::string(34, 'd'), .saida = std::string(35, 's')}),
                AcaoDaIa({.ferramenta = "t"})};
  Message compactada = viva;
  compactada.compacted = true;
  EXPECT_EQ(zerezi::UsoDoContexto::_tokensDasFerramentas({viva, compactada}), 21);
}

TEST(MedidoLocal, PairsByIdElseByPositionAndRole) {
  zerezi::MedidoLocal medido({Message("u", "c", "user", {}, 1, 1), Message("a", "c", "assistant", {}, 2, 2)});
  const Message* primeiro = medido.casar("srv-1", "user");
  ASSERT_NE(primeiro, nullptr);
  EXPECT_EQ(primeiro->id(), "u");
  // At the cursor sits the assistant message: a user match fails, and the cursor moves on.
  EXPECT_EQ(medido.casar("srv-2", "user"), nullptr);
  EXPECT_EQ(medido.casar("srv-3", "assistant"), nullptr);
  // An id match is found wherever the cursor is.
  ASSERT_NE(medido.casar("a", "user"), nullptr);
  EXPECT_EQ(medido.casar("a", "user")->id(), "a");
}

} // namespace
