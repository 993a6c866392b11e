// The service with a real engine process: the stand-in inference server.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/ia_local/servico/servico_falso.hpp"

using namespace std::chrono_literals;

namespace servico_motor_teste {

using namespace servico_teste;

struct ComMotor : Servico {
  std::string modelos = pasta.caminho + "/modelos";
  std::string modelo = modelos + "/qwen-teste-q4_k_m.gguf";

  explicit ComMotor(std::uint32_t contextoTreinado = 32768, const std::string& roteiro = R"({"carga_ms": 300})",
                    bool ligadaAoAbrir = false) {
    fs::create_directories(modelos);
    if (ligadaAoAbrir)
      escreverConfig(nlohmann::json{{"ativo", true}, {"pastaDeModelos", modelos}}.dump());
    teste::escreverArquivo(modelo, gguf(contextoTreinado));
    fakes::escreverRoteiroDoLlama(modelo, roteiro);
    ia.fabricaDoMotor = [] {
      MotorLocal::Opcoes o;
      o.executavelForcado = fakes::caminhoDoLlamaServer();
      o.portaPreferida = 0;
      o.passoDaCarga = 50ms;
      o.prazoDeCarga = 20s;
      o.esperaDoTerm = 2s;
      o.esperaDoKill = 2s;
      return std::make_unique<MotorLocal>(std::move(o));
    };
    ia.passoDaEsperaDoMotor = 20ms;
    base::rodar(ia.iniciar(pasta.caminho));
    ia.config().pastaDeModelos = modelos;
  }
  ~ComMotor() { base::rodar(ia.encerrar()); }
};

TEST(IaLocalComMotor, ConcurrentChecksShareOneRestartAndAllGetTheEngine) {
  ComMotor s;
  s.ia.config().ativo = true;
  base::rodar(s.ia.atualizarModelosNoPc());
  ASSERT_EQ(s.ia.modelosNoPc().size(), 1u);

  // Every distinct start shows up as a `ligando` of its own counter.
  std::set<std::uint64_t> partidas;
  s.ia.motor().adicionarOuvinte([&] {
    if (s.ia.motor().estado() == EstadoDoMotor::ligando) partidas.insert(s.ia.motor().geracao());
  });

  ProviderProfile antigo = provedor(IaLocal::kProvedor);
  antigo.baseUrl = "http://127.0.0.1:1/v1";
  std::vector<std::optional<RotaDeMotor>> rotas;
  int prontas = 0;
  for (int i = 0; i < 3; ++i) {
    auto checar = [](IaLocal& ia, ProviderProfile p, std::vector<std::optional<RotaDeMotor>>& rotas,
                     int& prontas) -> base::Tarefa<void> {
      auto checagem = ia._desvioNaGeracao(std::move(p), "qwen");
      auto rota = co_await std::move(checagem);
      rotas.push_back(std::move(rota));
      ++prontas;
    };
    base::disparar(checar(s.ia, antigo, rotas, prontas), "checagem");
  }
  ASSERT_TRUE(teste::esperarAte([&] { return prontas == 3; }, 30s));

  EXPECT_EQ(s.ia.motor().estado(), EstadoDoMotor::ligado);
  EXPECT_EQ(partidas.size(), 1u);
  for (const auto& r : rotas) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->recusa, "");
    EXPECT_EQ(r->perfil.id(), IaLocal::kProvedor);
    EXPECT_EQ(r->perfil.baseUrl, s.ia.motor().baseUrl());
    EXPECT_EQ(r->modelo, s.ia.modelosNoPc()[0].apelido());
  }
  EXPECT_EQ(s.estado.chaves.at(IaLocal::kProvedor), s.ia.motor().chave());

  // Running: the profile at the engine's address goes on unchanged, a stale
  // one follows the engine to its port.
  const ProviderProfile atual = s.estado.provedores.at(0);
  EXPECT_FALSE(base::rodar(s.ia._desvioNaGeracao(atual, atual.model)));
  const auto movida = base::rodar(s.ia._desvioNaGeracao(antigo, "qwen"));
  ASSERT_TRUE(movida);
  EXPECT_EQ(movida->perfil.baseUrl, s.ia.motor().baseUrl());
  EXPECT_EQ(movida->recusa, "");
}

TEST(IaLocalComMotor, SwitchingOnLowersTheContextToTheTrainedOneAndADeadEngineWarnsItsConversations) {
  ComMotor s(4096);
  s.estado.conversasLocais = {"c1", "aberta"};
  base::rodar(s.ia.ativar());
  ASSERT_EQ(s.ia.motor().estado(), EstadoDoMotor::ligado) << s.ia.motor().erro();
  EXPECT_EQ(s.ia.config().contexto, 4096);
  ASSERT_TRUE(s.ia.motor().pedido());
  EXPECT_EQ(s.ia.motor().pedido()->contexto, 4096);
  const auto gravada =
      ConfigIaLocal::fromJson(nlohmann::json::parse(teste::lerArquivo(s.pastaDaIa() + "/config.json")));
  EXPECT_TRUE(gravada.ativo);
  EXPECT_EQ(gravada.contexto, 4096);
  EXPECT_EQ(gravada.modeloAtivo, s.modelo);
  ASSERT_EQ(s.estado.provedores.size(), 1u);
  EXPECT_TRUE(s.estado.avisos.empty());

  const int pid = std::stoi(teste::lerArquivo(s.pastaDaIa() + "/motor.pid"));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(teste::esperarAte([&] { return s.ia.motor().estado() == EstadoDoMotor::erro; }, 10s));
  EXPECT_EQ(s.estado.avisos, (std::map<std::string, std::string>{{"c1", kParou}, {"aberta", kParou}}));
  EXPECT_GE(s.estado.notificacoes, 1);
}

TEST(IaLocalComMotor, SwitchedOnAtTheLastRunTheEngineComesUpAtOpen) {
  ComMotor s(32768, R"({"carga_ms": 300})", true);
  ASSERT_TRUE(teste::esperarAte([&] { return !s.estado.provedores.empty(); }, 20s)) << s.ia.motor().erro();
  EXPECT_EQ(s.ia.motor().estado(), EstadoDoMotor::ligado);
  EXPECT_EQ(s.estado.provedores[0].baseUrl, s.ia.motor().baseUrl());
  EXPECT_EQ(s.ia.config().modeloAtivo, s.modelo);
}

TEST(IaLocalComMotor, AStartThatFailsPostsNoNoticeAndSwitchesBackOff) {
  ComMotor s(32768, R"({"falha": "carregar"})");
  s.estado.conversasLocais = {"c1"};
  EXPECT_THROW(base::rodar(s.ia.ativar()), std::exception);
  EXPECT_EQ(s.ia.motor().estado(), EstadoDoMotor::erro);
  EXPECT_FALSE(s.ia.config().ativo);
  EXPECT_TRUE(s.estado.avisos.empty());
  EXPECT_TRUE(s.estado.provedores.empty());
}

} // namespace servico_motor_teste
