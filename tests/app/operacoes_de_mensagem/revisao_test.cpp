// Changes of a server conversation sent with the revision last seen.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/conversation.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/operacoes/apoio.hpp"

namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using zerezi::ZiVidu;
using zerezi::ZuConversation;

class RevisaoDaConversa : public teste::ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    entrarNaConta();
    servico.responder("GET", "/zu/conversations/srv-1", responde(200, {{"id", "srv-1"}, {"revision", 7}}));
  }

  ZiVidu cliente() {
    auto c = base::rodar(sincronizacaoDaConta(*estado).clienteDaConta());
    if (!c) throw std::runtime_error("no account client");
    return *c;
  }

  struct Resultado {
    std::optional<ZuConversation> conversa;
    int desistencias = 0;
  };
  // The engine change of "srv-1" known at `revisao`.
  Resultado trocarMotor(std::int64_t revisao, std::function<bool()> aindaValido = {}) {
    ZiVidu z = cliente();
    auto enviar = [z](std::optional<std::int64_t> r) { return z.patchModel("srv-1", "m2", r); };
    auto ler = [z]() -> base::Tarefa<std::optional<std::int64_t>> {
      ZiVidu c = z;
      auto leitura = c.get("srv-1");
      ZuConversation atual = co_await std::move(leitura);
      co_return atual.revision;
    };
    auto desistencias = std::make_shared<int>(0);
    Resultado r;
    r.conversa = base::rodar(sincronizacaoDaConta(*estado)._patchComRevisao(
        "srv-1", enviar, revisao, ler, "motor", std::move(aindaValido), [desistencias] { ++*desistencias; }));
    r.desistencias = *desistencias;
    return r;
  }

  std::vector<std::string> resumo() const {
    std::vector<std::string> r;
    for (const auto& p : servico.pedidos()) {
      auto im = p.cabecalho("If-Match");
      r.push_back(p.metodo + (im ? " @" + *im : ""));
    }
    return r;
  }

  static fakes::ServicoDeConta::Manipulador emSequencia(std::vector<RespostaDoServico> respostas) {
    auto n = std::make_shared<std::size_t>(0);
    return [respostas, n](const PedidoAoServico&) {
      const auto& r = respostas[std::min(*n, respostas.size() - 1)];
      ++*n;
      return r;
    };
  }
  static RespostaDoServico feito(std::int64_t revisao) { return responde(200, {{"id", "srv-1"}, {"revision", revisao}}); }
};

TEST_F(RevisaoDaConversa, TheKnownRevisionGoesAsTheExpectedOneAndNoneBeforeTheFirst) {
  struct Caso {
    std::int64_t conhecida;
    std::string enviado;
  };
  for (const auto& caso : std::vector<Caso>{{0, "PATCH"}, {-1, "PATCH"}, {5, "PATCH @5"}}) {
    servico.esquecerPedidos();
    servico.responder("PATCH", "/zu/conversations/srv-1", feito(9));
    auto r = trocarMotor(caso.conhecida);
    ASSERT_TRUE(r.conversa) << caso.conhecida;
    EXPECT_EQ(r.conversa->revision, 9);
    EXPECT_EQ(resumo(), std::vector<std::string>{caso.enviado}) << caso.conhecida;
    EXPECT_EQ(json::parse(servico.pedidos()[0].corpo)["model"], "m2");
  }
}

TEST_F(RevisaoDaConversa, AConflictIsRetriedOnceWithTheServersRevision) {
  // Named in the refusal: taken as it is, the server is not asked.
  servico.responder("PATCH", "/zu/conversations/srv-1", emSequencia({conflito("revisao ( 12)"), feito(13)}));
  auto r = trocarMotor(3);
  EXPECT_EQ(resumo(), (std::vector<std::string>{"PATCH @3", "PATCH @12"}));
  ASSERT_TRUE(r.conversa);
  EXPECT_EQ(r.conversa->revision, 13);

  // Not named: read from the server.
  servico.esquecerPedidos();
  servico.responder("PATCH", "/zu/conversations/srv-1", emSequencia({conflito(), feito(8)}));
  r = trocarMotor(3);
  EXPECT_EQ(resumo(), (std::vector<std::string>{"PATCH @3", "GET", "PATCH @7"}));
  ASSERT_TRUE(r.conversa);
  EXPECT_EQ(r.conversa->revision, 8);
  EXPECT_EQ(r.desistencias, 0);
}

TEST_F(RevisaoDaConversa, ASecondConflictGivesUpAndAMissingCopyIsMarkedInstead) {
  servico.responder("PATCH", "/zu/conversations/srv-1", conflito());
  auto r = trocarMotor(3);
  EXPECT_FALSE(r.conversa);
  EXPECT_EQ(r.desistencias, 1);
  EXPECT_EQ(resumo(), (std::vector<std::string>{"PATCH @3", "GET", "PATCH @7"}));
  EXPECT_FALSE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv-1"));

  servico.esquecerPedidos();
  servico.responder("PATCH", "/zu/conversations/srv-1",
                    emSequencia({conflito(), responde(404, {{"error", {{"message", "não existe"}}}})}));
  r = trocarMotor(3);
  EXPECT_FALSE(r.conversa);
  EXPECT_EQ(r.desistencias, 0) << "a copy gone is no conflict to give up on";
  EXPECT_TRUE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv-1"));
}

TEST_F(RevisaoDaConversa, OtherFailuresYieldNothingAndMarkNothing) {
  servico.responder("PATCH", "/zu/conversations/srv-1", responde(500, {{"error", {{"message", "caiu"}}}}));
  auto r = trocarMotor(3);
  EXPECT_FALSE(r.conversa);
  EXPECT_EQ(r.desistencias, 0);
  EXPECT_EQ(resumo(), std::vector<std::string>{"PATCH @3"});
  EXPECT_FALSE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv-1"));
}

TEST_F(RevisaoDaConversa, AnUpdateNoLongerValidSendsNothingMoreAndStoresNothing) {
  auto c = gravarRemota("Conversa", "srv-1", 3);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  bool valido = true;
  servico.responder("PATCH", "/zu/conversations/srv-1", [&](const PedidoAoServico&) {
    valido = false;
    return conflito();
  });
  auto r = trocarMotor(3, [&] { return valido; });
  EXPECT_FALSE(r.conversa);
  EXPECT_EQ(r.desistencias, 0);
  EXPECT_EQ(resumo(), std::vector<std::string>{"PATCH @3"});

  base::rodar(sincronizacaoDaConta(*estado)._guardarRevisao(c.id(), 9, [&] { return valido; }));
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->revision, 3);
  EXPECT_EQ(nucleo(*estado).current->revision, 3);

  valido = true;
  base::rodar(sincronizacaoDaConta(*estado)._guardarRevisao(c.id(), 9, [&] { return valido; }));
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->revision, 9);
  EXPECT_EQ(nucleo(*estado).current->revision, 9);
}

} // namespace
