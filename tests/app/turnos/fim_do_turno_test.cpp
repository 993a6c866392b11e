// What a finished turn sets off after its answer is stored: the desktop
// notice of an answer nobody saw arrive, and the mirror to the account.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/estado/familias/bandeja_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/avisos_gravados.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using namespace std::chrono_literals;
using fakes::RoteiroDaResposta;
using zerezi::MotorDeTurnos;

class FimDoTurno : public teste::TurnosTeste {};

TEST(TituloDoAviso, TheConversationTitleIsCutAfter34Characters) {
  struct Caso {
    std::string titulo, esperado;
  };
  const std::string de34(34, 'a');
  const std::string acentos = std::string(33, 'a') + "éé"; // 35 characters, 37 bytes
  const std::string emoji = std::string(33, 'a') + "😀";    // the emoji takes two UTF-16 units
  const std::vector<Caso> casos = {
      {"", "M — "},
      {de34, "M — " + de34},
      {de34 + "b", "M — " + de34 + "..."},
      {acentos, "M — " + std::string(33, 'a') + "é..."},
      {emoji + "b", "M — " + std::string(33, 'a') + "..."},
  };
  for (const auto& c : casos) EXPECT_EQ(MotorDeTurnos::tituloDoAvisoDeResposta("M", c.titulo), c.esperado) << c.titulo;
}

// Notices raised through a recording stand-in for the notification plug-in.
class AvisoDaResposta : public teste::TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    ASSERT_TRUE(gravados.iniciar());
  }
  void TearDown() override {
    TurnosTeste::TearDown();
    gravados.parar();
  }

  teste::AvisosGravados gravados;
  std::vector<teste::AvisosGravados::Aviso>& avisos = gravados.avisos;
};

TEST_F(AvisoDaResposta, OnlyAnAnswerThatFinishesUnseenRaisesANotice) {
  struct Caso {
    std::string nome;
    bool primeiroPlano;
    bool segundoPlano;
    RoteiroDaResposta roteiro;
  };
  // The one that raises a notice goes last: had an earlier one raised any,
  // it would have arrived before it.
  const std::vector<Caso> casos = {
      {"window in front", true, false, resposta({"Pronto."})},
      {"background conversation", false, true, resposta({"Pronto."})},
      {"failed answer", false, false, RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})")},
      {"cancelled answer", false, false, resposta({"Meta"}, false)},
      {"unseen answer", false, false, resposta({"Resposta ", "final."})},
  };
  std::string avisada;
  for (const auto& caso : casos) {
    auto c = gravarConversa("Planejar a viagem de férias para o litoral", 1000);
    c.segundoPlano = caso.segundoPlano;
    base::rodar(db->upsertConversation(c));
    nucleo(*estado).emPrimeiroPlano = caso.primeiroPlano;
    provedor.responder("POST", "/v1/chat/completions", caso.roteiro);
    base::rodar(motorDeTurnos(*estado).sendEm(c.id(), "Oi"));
    if (caso.nome == "cancelled answer") {
      ASSERT_TRUE(teste::esperarAte([&] {
        auto* v = motorDeTurnos(*estado).respostaVivaDe(c.id());
        return v && v->text() == "Meta";
      }));
      motorDeTurnos(*estado).stopEm(c.id());
    }
    ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 2 && !ocupada(c.id()); })) << caso.nome;
    avisada = c.id();
  }
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos.empty(); }));
  teste::girar(100ms);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].titulo, motorDeTurnos(*estado).rotuloDoModelo("m1") + " — Planejar a viagem de férias para o...");
  EXPECT_EQ(avisos[0].corpo, "Resposta final.");
  EXPECT_EQ(avisos[0].id, zerezi::idDoAvisoDaConversa(avisada));
}

// Signed in to a fake account service that holds the server copies.
class EspelhoDoTurno : public teste::TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    adicionarProvedorDaConta(servico.endereco());
  }
  // Remote ids the service was asked about.
  std::vector<std::string> remotasPedidas(const std::vector<std::string>& remotas) const {
    std::vector<std::string> r;
    for (const auto& id : remotas) {
      for (const auto& p : servico.pedidos()) {
        if (p.caminho.find(id) != std::string::npos) {
          r.push_back(id);
          break;
        }
      }
    }
    return r;
  }

  fakes::ServicoDeConta servico;
};

TEST_F(EspelhoDoTurno, OnlyACompletedAnswerOfAVisibleConversationGoesToItsServerCopy) {
  struct Caso {
    std::string remota;
    bool segundoPlano;
    RoteiroDaResposta roteiro;
  };
  const std::vector<Caso> casos = {
      {"srv-falha", false, RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})")},
      {"srv-fundo", true, resposta({"ok"})},
      {"srv-ok", false, resposta({"ok"})},
  };
  std::vector<std::string> remotas;
  for (const auto& caso : casos) {
    auto c = gravarConversa("Nova conversa", 1000);
    c.remoteId = caso.remota;
    c.revision = 1;
    c.syncState = "synced";
    c.segundoPlano = caso.segundoPlano;
    base::rodar(db->upsertConversation(c));
    provedor.responder("POST", "/v1/chat/completions", caso.roteiro);
    base::rodar(motorDeTurnos(*estado).sendEm(c.id(), "Oi"));
    ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 2 && !ocupada(c.id()); })) << caso.remota;
    remotas.push_back(caso.remota);
  }
  // The mirror is tracked as pending work of the answer until it ends.
  ASSERT_TRUE(teste::esperarAte([&] { return !remotasPedidas({"srv-ok"}).empty(); }));
  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).posRespostaPendentes() == 0; }));
  EXPECT_EQ(remotasPedidas(remotas), std::vector<std::string>{"srv-ok"});
}

TEST_F(FimDoTurno, OnlyACompletedAnswerRefreshesTheTray) {
  auto falha = gravarConversa("Nova conversa", 1000);
  provedor.responder("POST", "/v1/chat/completions",
                     RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})"));
  base::rodar(motorDeTurnos(*estado).sendEm(falha.id(), "Oi"));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(falha.id()).size() == 2 && !ocupada(falha.id()); }));
  teste::girar(100ms);
  EXPECT_FALSE(bandejaDoEstado(*estado).ultimaAtualizacaoDaBandeja);

  auto ok = gravarConversa("Nova conversa", 1000);
  provedor.responder("POST", "/v1/chat/completions", resposta({"ok"}));
  base::rodar(motorDeTurnos(*estado).sendEm(ok.id(), "Oi"));
  EXPECT_TRUE(teste::esperarAte([&] { return bandejaDoEstado(*estado).ultimaAtualizacaoDaBandeja.has_value(); }));
}

} // namespace
