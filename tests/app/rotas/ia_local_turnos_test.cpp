// Conversations on "Zerezi Local" through the real transport to a local
// engine (our stand-in of the inference server), with the service's route
// check in front of every turn.
#include <filesystem>
#include <fstream>

#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/provedores/ganchos_da_ia_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/fakes/llama_server_falso.hpp"

namespace {

using namespace std::chrono_literals;
using zerezi::EstadoDoMotor;
using zerezi::IaLocal;

class IaLocalNosTurnos : public teste::TurnosTeste {
protected:
  void SetUp() override {
    teste::TurnosTeste::SetUp();
    // The fallback of the maker's service is the fake provider.
    auto& p1 = provedoresEMotores(*estado).providers.front();
    p1.presetId = "zerezi";
    modelos_ = raiz_ + "/modelos";
    std::filesystem::create_directories(modelos_);
    modelo_ = modelos_ + "/Pequeno-Q4_K_M.gguf";
    // The scan knows a model by its magic; the stand-in never reads it.
    teste::escreverArquivo(modelo_, "GGUF");

    ia_ = std::make_unique<IaLocal>();
    ia_->ganchos = zerezi::ganchosDaIaLocal(*estado);
    ia_->pastasConhecidas = zerezi::PastasConhecidas{.home = raiz_ + "/casa", .ambiente = {}};
    const std::string trabalho = raiz_ + "/ia_local";
    ia_->fabricaDoMotor = [trabalho] {
      zerezi::MotorLocal::Opcoes o;
      o.executavelForcado = fakes::caminhoDoLlamaServer();
      o.pastaDeTrabalho = trabalho;
      o.passoDaCarga = 50ms;
      o.prazoDeCarga = 20s;
      o.esperaDoTerm = 1s;
      o.esperaDoKill = 1s;
      return std::make_unique<zerezi::MotorLocal>(o);
    };
    ia_->fabricaDoAnalisador = [] {
      return zerezi::AnalisadorDoComputador(
          [](std::string, std::vector<std::string>) -> base::Tarefa<std::optional<std::string>> { co_return std::nullopt; },
          [](const std::string& caminho) -> std::optional<std::string> {
            if (caminho == "/proc/meminfo") return "MemTotal: 33554432 kB\nMemAvailable: 25165824 kB\n";
            if (caminho == "/proc/cpuinfo") return "model name : Teste\nflags : avx2\ncpu cores : 8\n";
            return std::nullopt;
          });
    };
    zerezi::MotorDeTurnos::provedoresQueSaemDoAr().insert(IaLocal::kProvedor);
    zerezi::MotorDeTurnos::desvioDoMotor() = [this](zerezi::ProviderProfile p, std::string m) {
      return ia_->_desvioNaGeracao(std::move(p), std::move(m));
    };
    base::rodar(ia_->iniciar(raiz_ + "/suporte"));
    ia_->config().pastaDeModelos = modelos_;
  }

  void TearDown() override {
    zerezi::MotorDeTurnos::desvioDoMotor() = nullptr;
    zerezi::MotorDeTurnos::provedoresQueSaemDoAr().erase(IaLocal::kProvedor);
    teste::TurnosTeste::TearDown();
    if (ia_) base::rodar(ia_->encerrar());
    ia_.reset();
  }

  void roteiro(const nlohmann::json& j) { fakes::escreverRoteiroDoLlama(modelo_, j.dump()); }

  zerezi::Conversation naLocal(const std::string& titulo = "Local") {
    auto c = abrir(titulo);
    c.providerId = IaLocal::kProvedor;
    c.model = "pequeno-q4_k_m";
    base::rodar(db->upsertConversation(c));
    nucleo(*estado).current = c;
    return c;
  }

  std::string portaDoPerfil() const {
    for (const auto& p : provedoresEMotores(*estado).providers)
      if (p.id() == IaLocal::kProvedor) return p.baseUrl;
    return {};
  }

  // Answers asked of the cloud; as the house's service it is also asked for usage.
  int pedidosDeResposta() const {
    int n = 0;
    for (const auto& p : provedor.pedidos())
      if (p.metodo == "POST" && p.caminho == "/v1/chat/completions") ++n;
    return n;
  }

  // The engine's log opens every start with "=== <time> llama-server …".
  int iniciosNoRegistro() const {
    std::ifstream f(ia_->pastaDaIaLocal().value_or("") + "/motor.log");
    int n = 0;
    for (std::string linha; std::getline(f, linha);)
      if (linha.rfind("=== ", 0) == 0 && linha.find(" llama-server ") != std::string::npos) ++n;
    return n;
  }

  std::unique_ptr<IaLocal> ia_;
  std::string modelos_;
  std::string modelo_;
};

TEST_F(IaLocalNosTurnos, AnAnswerStreamsFromTheLocalEngineAndFollowsItToANewPort) {
  roteiro({{"resposta", "Olá do modelo local."}});
  base::rodar(ia_->ativar());
  ASSERT_EQ(ia_->motor().estado(), EstadoDoMotor::ligado) << ia_->motor().erro();
  const std::string antes = portaDoPerfil();
  EXPECT_EQ(antes, ia_->motor().baseUrl());
  auto c = naLocal();

  base::rodar(motorDeTurnos(*estado).send("Oi", {}));
  EXPECT_EQ(linhas(c.id()).back().text(), "Olá do modelo local.");
  EXPECT_EQ(pedidosDeResposta(), 0);
  // The key lives only in memory.
  EXPECT_EQ(zerezi::ProvedoresEMotores::chavesDaSessao().at(IaLocal::kProvedor), ia_->motor().chave());
  EXPECT_FALSE(base::rodar(store->readKey(IaLocal::kProvedor)));

  // The engine comes back on another port while its old one is held.
  const int velha = *ia_->motor().porta();
  base::rodar(ia_->motor().desligar(true));
  GSocket* ocupante = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* endereco = g_inet_socket_address_new(lo, static_cast<guint16>(velha));
  ASSERT_TRUE(g_socket_bind(ocupante, endereco, FALSE, nullptr));
  ASSERT_TRUE(g_socket_listen(ocupante, nullptr));
  base::rodar(ia_->ligarMotor());
  ASSERT_EQ(ia_->motor().estado(), EstadoDoMotor::ligado) << ia_->motor().erro();
  EXPECT_NE(*ia_->motor().porta(), velha);
  EXPECT_EQ(portaDoPerfil(), ia_->motor().baseUrl());
  base::rodar(motorDeTurnos(*estado).send("Ainda aí?", {}));
  EXPECT_EQ(linhas(c.id()).back().text(), "Olá do modelo local.");
  EXPECT_EQ(linhas(c.id()).back().status, "completed");
  g_object_unref(endereco);
  g_object_unref(lo);
  g_socket_close(ocupante, nullptr);
  g_object_unref(ocupante);

  // Switched off: no engine process is left.
  base::rodar(ia_->desativar());
  EXPECT_EQ(ia_->motor().estado(), EstadoDoMotor::desligado);
  EXPECT_EQ(portaDoPerfil(), "");
}

TEST_F(IaLocalNosTurnos, ABrokenEngineHandsTheTurnToTheCloudOnlyWhenTheFallbackIsOn) {
  roteiro({{"resposta", "Local."}});
  base::rodar(ia_->ativar());
  ASSERT_EQ(ia_->motor().estado(), EstadoDoMotor::ligado) << ia_->motor().erro();
  auto c = naLocal();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Da nuvem."}));

  // The engine breaks and cannot come back: its model is gone.
  std::filesystem::remove(modelo_);
  base::rodar(ia_->motor().desligar(true));
  base::rodar(motorDeTurnos(*estado).send("Oi", {}));
  EXPECT_EQ(linhas(c.id()).back().status, "failed");
  EXPECT_EQ(linhas(c.id()).back().error,
            "O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa.");
  EXPECT_EQ(pedidosDeResposta(), 0);

  ia_->config().nuvemQuandoNaoAguentar = true;
  base::rodar(motorDeTurnos(*estado).send("E agora?", {}));
  EXPECT_EQ(linhas(c.id()).back().text(), "Da nuvem.");
  ASSERT_EQ(pedidosDeResposta(), 1);
  for (const auto& p : provedor.pedidos()) {
    if (p.caminho == "/v1/chat/completions") {
      EXPECT_EQ(nlohmann::json::parse(p.corpo)["model"], "m1");
    }
  }
  // The conversation keeps its own engine for when it is back.
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->providerId, IaLocal::kProvedor);
}

TEST_F(IaLocalNosTurnos, ThreeConversationsSendingWhileTheEngineStartsAllGetAnswers) {
  roteiro({{"resposta", "Pronto."}, {"carga_ms", 1200}});
  ia_->config().ativo = true;
  ia_->config().modeloAtivo = modelo_;
  base::rodar(ia_->atualizarModelosNoPc());
  // The first start registers the profile; the engine is then stopped so
  // every turn below finds it down and asks for it at once.
  base::rodar(ia_->ligarMotor());
  ASSERT_EQ(ia_->motor().estado(), EstadoDoMotor::ligado) << ia_->motor().erro();
  base::rodar(ia_->motor().desligar(true));
  const int inicios = iniciosNoRegistro();

  std::vector<std::string> ids;
  for (const char* titulo : {"Um", "Dois", "Três"}) ids.push_back(naLocal(titulo).id());
  base::EscopoDeTarefas escopo;
  for (const auto& id : ids) escopo.disparar(motorDeTurnos(*estado).sendEm(id, "Oi"), "envio");
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        for (const auto& id : ids) {
          const auto ms = linhas(id);
          if (ms.size() < 2 || (ms.back().status != "completed" && ms.back().status != "failed")) return false;
        }
        return true;
      },
      30s));
  for (const auto& id : ids) {
    EXPECT_EQ(linhas(id).back().status, "completed") << linhas(id).back().error.value_or("");
    EXPECT_EQ(linhas(id).back().text(), "Pronto.");
  }
  // One restart served all three.
  EXPECT_EQ(iniciosNoRegistro(), inicios + 1);
}

} // namespace
