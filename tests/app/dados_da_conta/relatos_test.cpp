// The aggregate reports of coding turns and answer ratings.
#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "core/governanca/conclusao/auditoria_da_tarefa.hpp"
#include "core/governanca/conclusao/avaliacao_resposta.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/app/dados_da_conta/apoio.hpp"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using zerezi::AcaoDaIa;
using zerezi::AuditoriaDaTarefa;
using zerezi::DadosDaConta;
using zerezi::ExecucaoDaTarefa;
using zerezi::Message;
using zerezi::ProviderAccess;
using zerezi::ProviderKind;
using zerezi::ProviderProfile;

constexpr std::int64_t kDezDias = 10LL * 24 * 3600 * 1000;

class RelatosTest : public teste::ComConta {
protected:
  void SetUp() override {
    ComConta::SetUp();
    servico.responder("POST", "/zu/telemetry/coding", responde(200, json::object()));
  }

  static Message resposta(const std::string& conversa) {
    Message m("r1", conversa, "assistant", {zerezi::ContentPart::text("feito")}, 1, 2);
    m.model = "modelo-x";
    m.status = "completed";
    m.tokensIn = 100;
    m.tokensOut = 20;
    m.duracaoMs = kDezDias;
    AcaoDaIa::Campos ok;
    ok.ferramenta = "editar";
    AcaoDaIa::Campos falhou;
    falhou.ferramenta = "rodar";
    falhou.ok = false;
    m.acoes = {AcaoDaIa(ok), AcaoDaIa(falhou)};
    m.execucao = ExecucaoDaTarefa::fromJson(std::string(
        R"({"etapa":"concluida","trocas_de_motor":[{"motivo":"a"},{"motivo":"b"}],
            "comprovante":{"estado":"concluida","verificacoes":["ctest"," ","make"],"falhas":["x"]}})"));
    return m;
  }

  // The bodies received, in order and as sent.
  std::vector<std::string> corpos() const {
    std::vector<std::string> r;
    for (const auto& p : pedidosA("POST", "/zu/telemetry/coding")) r.push_back(p.corpo);
    return r;
  }

  static ProviderProfile perfil(const std::string& id, ProviderKind kind, std::optional<std::string> preset,
                                ProviderAccess acesso = ProviderAccess::api, std::string runtime = "") {
    ProviderProfile p(id);
    p.kind = kind;
    p.presetId = std::move(preset);
    p.access = acesso;
    p.runtimeId = std::move(runtime);
    return p;
  }
};

TEST_F(RelatosTest, TheCodingEvidenceGoesWithItsKeysInOrderOnlyWithConsent) {
  AuditoriaDaTarefa auditoria;
  auditoria.verificacoes = {"ctest", "ninja", "ctest"};
  const auto perfilDoTurno = perfil("p", ProviderKind::anthropic, " meu-preset ");

  base::rodar(
      dadosDaConta(*estado)._sincronizarEvidenciaCoding(resposta("c1"), "modelo-x", perfilDoTurno, 3, auditoria));
  EXPECT_TRUE(corpos().empty()) << "metricas_coding_sincronizadas is off";

  base::rodar(store->setMetricasCodingSincronizadas(true));
  base::rodar(
      dadosDaConta(*estado)._sincronizarEvidenciaCoding(resposta("c1"), "modelo-x", perfilDoTurno, 3, auditoria));

  const ordered_json esperado = {{"consent", true},
                                 {"platform", "linux"},
                                 {"version", zerezi::registry::versaoDoApp()},
                                 {"build", zerezi::registry::buildDoApp()},
                                 {"provider", "meu-preset"},
                                 {"model", "modelo-x"},
                                 {"status", "completed"},
                                 {"tools", 2},
                                 {"tests", 2},
                                 {"failures", 1},
                                 {"fallbacks", 2},
                                 {"duration_ms", kDezDias},
                                 {"turns", 3},
                                 {"tokens", 120}};
  EXPECT_EQ(corpos(), (std::vector<std::string>{esperado.dump()}));

  sincronizacaoDaConta(*estado).conta.reset();
  base::rodar(
      dadosDaConta(*estado)._sincronizarEvidenciaCoding(resposta("c1"), "modelo-x", perfilDoTurno, 3, auditoria));
  EXPECT_EQ(corpos().size(), 1u) << "nothing without a signed-in account";
}

TEST_F(RelatosTest, TheProviderLabel) {
  const ProviderProfile oficialSemRuntime = perfil("a", ProviderKind::openai, "x", ProviderAccess::contaOficial);
  const ProviderProfile oficial = perfil("b", ProviderKind::openai, "x", ProviderAccess::contaOficial, " cli-1 ");
  const ProviderProfile semPreset = perfil("c", ProviderKind::gemini, std::nullopt);
  EXPECT_EQ(DadosDaConta::rotuloDoProvedor(&oficialSemRuntime), "conta-openai");
  EXPECT_EQ(DadosDaConta::rotuloDoProvedor(&oficial), "conta-cli-1");
  EXPECT_EQ(DadosDaConta::rotuloDoProvedor(&semPreset), "gemini");
  EXPECT_EQ(DadosDaConta::rotuloDoProvedor(nullptr), "unknown");
}

// Ratings used to go with consent true whatever the person chose.
TEST_F(RelatosTest, ARatingIsSentOnlyWithThePersonsConsent) {
  auto c = gravarConversa("Avaliada", 1000);
  base::rodar(dadosDaConta(*estado)._sincronizarAvaliacaoResposta(resposta(c.id()), "up", "", "", ""));
  EXPECT_TRUE(corpos().empty());

  base::rodar(store->setCompartilharAvaliacoes(true));
  base::rodar(dadosDaConta(*estado)._sincronizarAvaliacaoResposta(resposta(c.id()), "up", "", "", ""));
  ASSERT_EQ(corpos().size(), 1u);
  EXPECT_EQ(json::parse(corpos()[0])["consent"], true);
}

TEST_F(RelatosTest, TheRatingEvent) {
  base::rodar(store->setCompartilharAvaliacoes(true));
  ProviderProfile doChat = perfil("p-chat", ProviderKind::openai, "zerezi");
  provedoresEMotores(*estado).providers.push_back(doChat);
  auto c = gravarConversa("Avaliada", 1000);
  c.providerId = "p-chat";
  c.codigo = true;
  base::rodar(db->upsertConversation(c));

  base::rodar(dadosDaConta(*estado)._sincronizarAvaliacaoResposta(resposta(c.id()), "down", "", "Looped ", ""));
  const auto e = json::parse(corpos().back());
  const std::vector<std::string> chaves = {"consent", "platform", "version", "build", "provider", "model", "mode",
                                           "status",  "tools",    "tests",   "failures", "fallbacks", "duration_ms",
                                           "turns",   "tokens",   "rating",  "reason"};
  std::vector<std::string> naOrdem;
  const auto comoVeio = ordered_json::parse(corpos().back());
  for (const auto& [k, v] : comoVeio.items()) naOrdem.push_back(k);
  EXPECT_EQ(naOrdem, chaves);
  EXPECT_EQ(e["provider"], "zerezi");
  EXPECT_EQ(e["mode"], "code");
  EXPECT_EQ(e["tests"], 2) << "blank verifications of the proof do not count";
  EXPECT_EQ(e["failures"], 1) << "the proof's unresolved failure, not the failed action counted again";
  EXPECT_EQ(e["duration_ms"], 604800000) << "clamped to seven days";
  EXPECT_EQ(e["turns"], 0);
  EXPECT_EQ(e["reason"], "looped");

  c.providerId = "removido";
  base::rodar(db->upsertConversation(c));
  base::rodar(dadosDaConta(*estado)._sincronizarAvaliacaoResposta(resposta(c.id()), "up", "down", "", "unclear"));
  const auto troca = json::parse(corpos().back());
  EXPECT_EQ(troca["provider"], "unknown");
  EXPECT_EQ(troca["rating"], "up");
  EXPECT_FALSE(troca.contains("reason"));
  EXPECT_EQ(troca["previous_rating"], "down");
  EXPECT_EQ(troca["previous_reason"], "unclear");

  // A key pasted into a model's name never leaves the computer.
  Message comChave = resposta(c.id());
  comChave.model = "meu-modelo api_key=qz-Hw4Tn8Kp2Rv6Ym9Lc3Xf7Bd5Gj1Ms0Qe";
  base::rodar(dadosDaConta(*estado)._sincronizarAvaliacaoResposta(comChave, "up", "", "", ""));
  EXPECT_EQ(corpos().back().find("Hw4Tn8Kp2Rv6Ym9"), std::string::npos) << corpos().back();
  EXPECT_NE(corpos().back().find("meu-modelo"), std::string::npos);
}

TEST(AvaliacaoResposta, ReasonsStatusesAndClamps) {
  namespace ar = zerezi::avaliacao_resposta;
  EXPECT_EQ(ar::normalizarMotivoAvaliacao(" Tool_Failed "), "tool_failed");
  EXPECT_EQ(ar::normalizarMotivoAvaliacao("chato"), "");

  Message m("m", "c", "assistant", {}, 1, 1);
  m.status = "streaming";
  m.tokensIn = 900000000;
  m.tokensOut = 900000000;
  m.duracaoMs = -5;
  ar::DadosDaAvaliacao d;
  d.consentimento = true;
  d.avaliacao = "down";
  d.motivo = "fora da lista";
  d.anterior = "up";
  d.motivoAnterior = "looped";
  const auto e = ar::eventoDeAvaliacaoResposta(m, d);
  EXPECT_EQ(e["status"], "completed");
  EXPECT_EQ(e["tokens"], 1000000000);
  EXPECT_EQ(e["duration_ms"], 0);
  EXPECT_EQ(e["tests"], 0);
  EXPECT_EQ(e["fallbacks"], 0);
  EXPECT_FALSE(e.contains("reason"));
  EXPECT_EQ(e["previous_rating"], "up");
  EXPECT_FALSE(e.contains("previous_reason")) << "only a previous down carries its reason";

  const std::pair<const char*, const char*> modos[] = {{"code", "code"}, {"zu", "zu"}, {"vibe", "chat"}, {"", "chat"}};
  for (const auto& [dado, enviado] : modos) {
    d.modo = dado;
    EXPECT_EQ(ar::eventoDeAvaliacaoResposta(m, d)["mode"], enviado) << dado;
  }

  d.avaliacao = "meh";
  try {
    ar::eventoDeAvaliacaoResposta(m, d);
    ADD_FAILURE() << "a rating other than up or down is refused";
  } catch (const std::invalid_argument& e) {
    const std::string texto = e.what();
    EXPECT_NE(texto.find("rating"), std::string::npos) << texto;
    EXPECT_NE(texto.find("use up ou down"), std::string::npos) << texto;
    EXPECT_NE(texto.find("meh"), std::string::npos) << texto;
  }
}

} // namespace
