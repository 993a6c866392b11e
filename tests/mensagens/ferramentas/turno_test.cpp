// The inbox tools inside real chat turns: the fake provider asks for them in
// each wire format, the executor routes the calls, the results reach the
// next request, and a confirmed send leaves once.
#include <gtest/gtest.h>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "tests/app/turnos/rodadas_do_modelo.hpp"
#include "tests/mensagens/ferramentas/apoio_ferramentas_de_mensagens.hpp"

namespace {

using nlohmann::json;
using teste::ChamadaDoModelo;
using teste::kAgora;
using teste::kMeiaNoite;
using teste::kZap;

class TurnoComMensagens : public teste::FerramentasDeMensagensTeste {
protected:
  void SetUp() override {
    FerramentasDeMensagensTeste::SetUp();
    conversa(kZap, "5511999990001", "Ana Souza", kAgora - 60);
    mensagem(kZap, "5511999990001", "a1", kMeiaNoite + 9 * 3600, "Cade meu pedido?");
  }

  struct Formato {
    zerezi::ProviderKind kind;
    std::string base, caminho, modelo;
    fakes::RoteiroDaResposta (*rodada)(const std::vector<ChamadaDoModelo>&);
    fakes::RoteiroDaResposta (*final)();
  };
  static std::vector<Formato> formatos() {
    return {
        {zerezi::ProviderKind::openai, "/v1", "/v1/chat/completions", "gpt-x", teste::rodadaOpenAi, teste::finalOpenAi},
        {zerezi::ProviderKind::anthropic, "/v1/", "/v1/messages", "claude-x", teste::rodadaAnthropic,
         teste::finalAnthropic},
        {zerezi::ProviderKind::gemini, "/v1beta/", "/v1beta/models/gemini-x:streamGenerateContent", "gemini-x",
         teste::rodadaGemini, teste::finalGemini},
    };
  }

  // A conversation on a provider of that format; its id.
  std::string conversaNo(const Formato& f) {
    zerezi::ProviderProfile p("p-" + f.modelo);
    p.kind = f.kind;
    p.baseUrl = provedor.endereco() + f.base;
    p.model = f.modelo;
    estado->providers.push_back(p);
    base::rodar(store->writeKey(p.id(), "chave"));
    auto c = gravarConversa("Nova conversa", 1000);
    c.providerId = p.id();
    base::rodar(db->upsertConversation(c));
    return c.id();
  }

  // Asks and waits for the answer to be stored; the answer.
  zerezi::Message perguntar(const std::string& conversa, const std::string& texto) {
    base::rodar(estado->sendEm(conversa, texto));
    EXPECT_TRUE(teste::esperarAte([&] { return linhas(conversa).size() == 2 && !ocupada(conversa); }));
    return linhas(conversa).back();
  }

  static bool contem(const std::string& texto, const std::string& trecho) {
    return texto.find(trecho) != std::string::npos;
  }
};

TEST_F(TurnoComMensagens, TheSixToolsRunFromEveryWireFormatAndTheSendLeavesOnce) {
  const json ana{{"conversa", "Ana"}};
  std::size_t enviosAntes = 0;
  for (const auto& f : formatos()) {
    SCOPED_TRACE(f.modelo);
    provedor.esquecerPedidos();
    const std::string c = conversaNo(f);
    provedor.responderEmSequencia(
        "POST", f.caminho,
        {f.rodada({{"c1", "mensagens_listar_conversas", json::object()},
                   {"c2", "mensagens_ler_conversa", ana},
                   {"c3", "mensagens_buscar", {{"consulta", "pedido"}}},
                   {"c4", "mensagens_do_dia", json::object()},
                   {"c5", "mensagens_rascunhar", {{"conversa", "Ana"}, {"texto", "Rascunho do " + f.modelo}}},
                   {"c6", "mensagens_enviar", {{"conversa", "Ana"}, {"texto", "Sai hoje, " + f.modelo}}}}),
         f.final()});
    const auto r = perguntar(c, "quem me mandou mensagem hoje?");
    EXPECT_EQ(r.status, "completed") << r.error.value_or("");

    const auto& pedidos = provedor.pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_TRUE(contem(pedidos[0].corpo, "\"mensagens_enviar\"")) << "the tools were offered";
    const std::string& resultados = pedidos[1].corpo;
    for (const char* trecho :
         {"- Ana Souza (id 5511999990001, conta whatsapp:1", "Conversa com Ana Souza (id 5511999990001",
          "- Ana Souza (id 5511999990001): 01/01 09:00 Ana Souza: Cade meu pedido?",
          "## Ana Souza (id 5511999990001, conta whatsapp:1)", "Rascunho pronto na conversa com Ana Souza",
          "Enviada para Ana Souza ("})
      EXPECT_TRUE(contem(resultados, trecho)) << trecho << "\n" << resultados;

    const auto corpos = envios();
    ASSERT_EQ(corpos.size(), enviosAntes + 1);
    EXPECT_EQ(corpos.back()["texto"], "Sai hoje, " + f.modelo);
    EXPECT_EQ(corpos.back()["pela_ia"], true);
    enviosAntes = corpos.size();
    EXPECT_EQ(base::rodar(banco()->conversa(kZap, "5511999990001"))->rascunho, "Rascunho do " + f.modelo);
  }
  // One confirmation per send, each showing the exact text.
  std::size_t confirmacoes = 0;
  for (const auto& p : perguntas)
    if (contem(p, "[CONFIRMAÇÃO OBRIGATÓRIA — mensagem para um contato]")) ++confirmacoes;
  EXPECT_EQ(confirmacoes, formatos().size());
}

TEST_F(TurnoComMensagens, ASendTheModelRepeatsLeavesOnceAndARefusedOneNever) {
  const auto f = formatos()[0];
  const json envio{{"conversa", "5511999990001"}, {"texto", "Seu pedido sai hoje."}};
  provedor.responderEmSequencia(
      "POST", f.caminho,
      {f.rodada({{"e1", "mensagens_enviar", envio}}), f.rodada({{"e2", "mensagens_enviar", envio}}), f.final()});
  const std::string c = conversaNo(f);
  EXPECT_EQ(perguntar(c, "manda para a Ana que sai hoje").status, "completed");
  EXPECT_EQ(envios().size(), 1u);
  EXPECT_EQ(perguntas.size(), 1u);
  ASSERT_EQ(provedor.pedidos().size(), 3u);
  EXPECT_TRUE(contem(provedor.pedidos()[2].corpo, "AÇÃO JÁ EXECUTADA E CONFIRMADA. Não repita."));

  // Refused: the model learns nothing left, and nothing did.
  provedor.esquecerPedidos();
  responder = false;
  provedor.responderEmSequencia("POST", f.caminho, {f.rodada({{"e3", "mensagens_enviar", envio}}), f.final()});
  const std::string outra = conversaNo(f);
  EXPECT_EQ(perguntar(outra, "manda de novo").status, "completed");
  EXPECT_EQ(envios().size(), 1u);
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_TRUE(contem(provedor.pedidos()[1].corpo, "A pessoa n"));
  EXPECT_TRUE(contem(provedor.pedidos()[1].corpo, "o confirmou. Nada foi enviado."));
}

TEST_F(TurnoComMensagens, WithoutAConnectedAccountNoInboxToolIsOfferedAndTheChatGoesOn) {
  caixa->contas = "[]";
  carregar();
  const auto f = formatos()[0];
  provedor.responder("POST", f.caminho, teste::finalOpenAiCom("Nenhuma caixa conectada."));
  const std::string c = conversaNo(f);
  const auto r = perguntar(c, "quem me mandou mensagem hoje?");
  EXPECT_EQ(r.status, "completed");
  EXPECT_EQ(r.text(), "Nenhuma caixa conectada.");
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  EXPECT_FALSE(contem(provedor.pedidos()[0].corpo, "mensagens_"));
}

TEST_F(TurnoComMensagens, APlanningTurnIsOfferedNoInboxTool) {
  const auto c = gravarConversa("Plano", 1000);
  const auto& perfil = estado->providers.front();
  auto inbox = [&](bool plano) {
    std::size_t n = 0;
    for (const auto& f : zerezi::listaDeFerramentas(*estado)._ferramentasDaRota(perfil, perfil.model, c, plano))
      if (f.nome.starts_with("mensagens_")) ++n;
    return n;
  };
  EXPECT_EQ(inbox(false), 6u);
  EXPECT_EQ(inbox(true), 0u);
}

} // namespace
