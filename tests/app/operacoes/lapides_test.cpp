// Deletions reported by the service, tombstones that keep them deleted, the
// repeat of a refused deletion and copies missing on the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aplicacao_remota.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/operacoes/apoio.hpp"

namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using zerezi::AppState;
using zerezi::Conversation;
using zerezi::LlmException;
using zerezi::ZuConversation;
using zerezi::ZuDeletedConversation;

class LapidesTest : public teste::ComServico {
protected:
  std::optional<Conversation> ler(const std::string& id) { return base::rodar(db->getConversation(id)); }

  ZuConversation remota(const std::string& id, const std::string& clientId = "") {
    ZuConversation c;
    c.id = id;
    c.clientId = clientId;
    c.title = "Do servidor";
    c.revision = 3;
    c.createdAt = 1000;
    c.updatedAt = 2000;
    c.messagesJson = R"([{"role":"user","content":"oi"}])";
    return c;
  }

  // Answers in turn, the last one repeated.
  static fakes::ServicoDeConta::Manipulador emSequencia(std::vector<RespostaDoServico> respostas) {
    auto n = std::make_shared<std::size_t>(0);
    return [respostas, n](const PedidoAoServico&) {
      const auto& r = respostas[std::min(*n, respostas.size() - 1)];
      ++*n;
      return r;
    };
  }

  std::vector<std::string> resumo() const {
    std::vector<std::string> r;
    for (const auto& p : servico.pedidos()) {
      r.push_back(p.metodo + " " + p.caminho + (p.cabecalho("If-Match") ? " @" + *p.cabecalho("If-Match") : ""));
    }
    return r;
  }

  static LlmException recusa(const std::string& mensagem) {
    return LlmException::http(409, json({{"error", {{"message", mensagem}}}}).dump());
  }
};

TEST_F(LapidesTest, ADeletionOfAConversationNotHereKeepsLaterCopiesOutEvenAfterARestart) {
  const std::int64_t agora = zerezi::NucleoDoEstado::_agoraSeg();
  EXPECT_FALSE(base::rodar(sincronizacaoDaConta(*estado).aplicarExclusaoRemota({"srv-1", "loc-1", agora - 500})));
  EXPECT_FALSE(base::rodar(sincronizacaoDaConta(*estado).aplicarExclusaoRemota({"srv-2", "", 0})));
  EXPECT_FALSE(base::rodar(sincronizacaoDaConta(*estado).aplicarExclusaoRemota({"", "loc-3", agora})));

  auto l = store->conversasApagadas();
  EXPECT_EQ(l.size(), 3u);
  EXPECT_EQ(l["c:loc-1"], agora - 500);
  EXPECT_EQ(l["r:srv-1"], agora - 500);
  EXPECT_GE(l["r:srv-2"], agora);
  EXPECT_FALSE(l.contains("c:loc-3"));

  reabrir();
  // The same server id, or another one created from the same local id.
  for (const auto& c : {remota("srv-1"), remota("srv-9", "loc-1"), remota("srv-2", "loc-2")}) {
    base::rodar(aplicacaoRemota(*estado).aplicarConversaDaConta(nullptr, c));
    EXPECT_FALSE(base::rodar(db->byRemoteId(c.id))) << c.id;
  }
  EXPECT_FALSE(ler("loc-1"));
  EXPECT_FALSE(ler("loc-2"));

  // Another conversation still comes in.
  base::rodar(aplicacaoRemota(*estado).aplicarConversaDaConta(nullptr, remota("srv-4")));
  EXPECT_TRUE(base::rodar(db->byRemoteId("srv-4")));
}

TEST_F(LapidesTest, ADeletionReachesASyncingCopyByEitherIdAndSparesOneKeptOffTheAccount) {
  auto porRemoto = gravarRemota("Por remoto", "srv-a", 2);
  auto porCliente = gravarConversa("Por cliente", 1000);
  auto soAqui = gravarRemota("Só aqui", "srv-c", 2);
  soAqui.sincroniza = false;
  base::rodar(db->upsertConversation(soAqui));

  EXPECT_TRUE(base::rodar(sincronizacaoDaConta(*estado).aplicarExclusaoRemota({"srv-a", "", 0})));
  EXPECT_TRUE(base::rodar(sincronizacaoDaConta(*estado).aplicarExclusaoRemota({"srv-b", porCliente.id(), 0})));
  EXPECT_FALSE(base::rodar(sincronizacaoDaConta(*estado).aplicarExclusaoRemota({"srv-c", soAqui.id(), 0})));

  EXPECT_FALSE(ler(porRemoto.id()));
  EXPECT_FALSE(ler(porCliente.id()));
  EXPECT_TRUE(ler(soAqui.id()));
  auto l = store->conversasApagadas();
  EXPECT_TRUE(l.contains("c:" + porRemoto.id()));
  EXPECT_TRUE(l.contains("r:srv-a"));
  EXPECT_TRUE(l.contains("c:" + porCliente.id()));
  EXPECT_TRUE(l.contains("r:srv-b"));
  EXPECT_FALSE(l.contains("r:srv-c"));
  EXPECT_FALSE(l.contains("c:" + soAqui.id()));
  // Applied here only: nothing asked of the service.
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(LapidesTest, TheRepeatedDeletionUsesTheRevisionOfEachRefusalAndRaisesTheSecond) {
  entrarNaConta();
  auto cliente = base::rodar(sincronizacaoDaConta(*estado).clienteDaConta());
  ASSERT_TRUE(cliente);
  servico.responder("DELETE", "/zu/conversations/srv-1", emSequencia({conflito("revisão 6"), conflito("revisão 7")}));
  try {
    base::rodar(sincronizacaoDaConta(*estado)._apagarRemotaReaplicando(*cliente, "srv-1", recusa("revisão 5")));
    FAIL() << "the second refusal should pass on";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.status(), 409);
    EXPECT_EQ(zerezi::revisaoDoConflito(e), 7);
  }
  EXPECT_EQ(resumo(), (std::vector<std::string>{"DELETE /zu/conversations/srv-1 @5", "DELETE /zu/conversations/srv-1 @6"}));
}

TEST_F(LapidesTest, TheRepeatFetchesAMissingRevisionAndStopsAtOnceOnOtherFailures) {
  entrarNaConta();
  auto cliente = base::rodar(sincronizacaoDaConta(*estado).clienteDaConta());
  ASSERT_TRUE(cliente);

  // No revision in the refusal, and the copy is already gone: done.
  servico.responder("GET", "/zu/conversations/srv-1", responde(404, {{"error", {{"message", "sumiu"}}}}));
  base::rodar(sincronizacaoDaConta(*estado)._apagarRemotaReaplicando(*cliente, "srv-1", recusa("Revisão 12")));
  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/conversations/srv-1"}));

  servico.esquecerPedidos();
  servico.responder("GET", "/zu/conversations/srv-2", responde(200, {{"id", "srv-2"}, {"revision", 9}}));
  servico.responder("DELETE", "/zu/conversations/srv-2", responde(500, {{"error", {{"message", "fora do ar"}}}}));
  try {
    base::rodar(sincronizacaoDaConta(*estado)._apagarRemotaReaplicando(*cliente, "srv-2", recusa("mudou")));
    FAIL() << "a server failure should pass on";
  } catch (const LlmException& e) {
    EXPECT_EQ(e.status(), 500);
  }
  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/conversations/srv-2", "DELETE /zu/conversations/srv-2 @9"}));
}

TEST_F(LapidesTest, AMissingCopyIsMarkedUntilUnmarkedAndUnmarkingKeepsTheOthers) {
  const std::int64_t agora = zerezi::NucleoDoEstado::_agoraSeg();
  base::rodar(store->setConversasAusentesNoServidor({{"velha", agora - 31 * 86400}, {"outra", agora - 10}}));
  base::rodar(sincronizacaoDaConta(*estado)._marcarRemotaAusente("srv-1"));
  base::rodar(sincronizacaoDaConta(*estado)._marcarRemotaAusente(""));
  EXPECT_TRUE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv-1"));
  EXPECT_FALSE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor(""));
  auto r = store->conversasAusentesNoServidor();
  EXPECT_FALSE(r.contains("velha")); // dropped by the mark
  EXPECT_FALSE(r.contains(""));

  base::rodar(store->setConversasAusentesNoServidor({{"velha", agora - 31 * 86400}, {"srv-1", agora}, {"outra", agora - 10}}));
  EXPECT_FALSE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("velha"));
  base::rodar(sincronizacaoDaConta(*estado)._desmarcarRemotaAusente("srv-1"));
  base::rodar(sincronizacaoDaConta(*estado)._desmarcarRemotaAusente("nenhuma"));
  EXPECT_FALSE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv-1"));
  EXPECT_EQ(store->conversasAusentesNoServidor(),
            (std::map<std::string, std::int64_t>{{"velha", agora - 31 * 86400}, {"outra", agora - 10}}));
}

} // namespace
