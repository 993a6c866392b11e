#pragma once
// The inbox state against the fake account service on loopback, a real
// store in a private data folder (no bus: keys live in their side files),
// and a clock of the test's own that moves only when the test says.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_estado {

using nlohmann::json;

// Waits resume when the test moves the clock past their end.
class Relogio {
public:
  double agora = 1'800'000'000.0;

  zerezi::MensagensEstado::Relogio ligar() {
    return {[this] { return agora; },
            [this](std::chrono::milliseconds ms, base::Cancelamento c) { return esperar(ms, std::move(c)); }};
  }
  base::Tarefa<void> esperar(std::chrono::milliseconds ms, base::Cancelamento c) {
    auto espera = std::make_shared<Espera>();
    espera->fim = agora + static_cast<double>(ms.count()) / 1000.0;
    espera->ms = ms.count();
    esperas_.push_back(espera);
    auto inscricao = c.aoCancelar([espera] { espera->sinal.disparar(); });
    co_await espera->sinal.esperar();
    if (c.cancelado()) throw base::TarefaCancelada();
  }
  // Moves the clock, waking every wait that ends by then.
  void avancar(double segundos) {
    agora += segundos;
    for (auto it = esperas_.begin(); it != esperas_.end();) {
      if ((*it)->fim <= agora + 1e-9) {
        (*it)->sinal.disparar();
        it = esperas_.erase(it);
      } else {
        ++it;
      }
    }
    teste::esvaziar();
  }
  // The pending waits' lengths in ms, oldest first.
  std::vector<long> pendentes() const {
    std::vector<long> r;
    for (const auto& e : esperas_)
      if (!e->sinal.disparado()) r.push_back(e->ms);
    return r;
  }
  bool espera(long ms) const {
    for (auto v : pendentes())
      if (v == ms) return true;
    return false;
  }

private:
  struct Espera {
    double fim = 0;
    long ms = 0;
    base::Sinal sinal;
  };
  std::vector<std::shared_ptr<Espera>> esperas_;
};

class Pasta {
public:
  Pasta() {
    gchar* p = g_dir_make_tmp("estado-mensagens-XXXXXX", nullptr);
    caminho_ = p;
    g_free(p);
  }
  ~Pasta() {
    const gchar* argv[] = {"rm", "-rf", caminho_.c_str(), nullptr};
    g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr);
  }
  const std::string& caminho() const { return caminho_; }

private:
  std::string caminho_;
};

inline constexpr const char* kAparelho = "aparelho-1";
inline constexpr const char* kConta = "whatsapp:1";

class EstadoTeste : public ::testing::Test {
protected:
  void SetUp() override {
    g_setenv("XDG_DATA_HOME", pasta.caminho().c_str(), TRUE);
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/estado-mensagens-bus", TRUE);
    servico.atenderFilaDeMensagens();
    zerezi::ContextoDaContaApi::definirLeitor(
        [this] { return zerezi::ContaEmUso{servico.endereco(), contaAtual, "perfil-zerezi"}; });
    zerezi::MensagensApi::usar([this]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      if (contaAtual.empty()) co_return std::nullopt;
      co_return zerezi::MensagensApi::Credencial{servico.endereco(), "chave-da-conta"};
    });
    servico.responder("GET", "/zu/mensagens/", [this](const fakes::PedidoAoServico&) {
      return fakes::RespostaDoServico{200, respostaDasContas.dump()};
    });
    servico.responderPorPrefixo("GET", "/zu/mensagens/conta/", [](const fakes::PedidoAoServico& p) {
      if (p.caminho.ends_with("/janelas")) return fakes::RespostaDoServico{200, R"({"janelas":{},"humano":{}})"};
      return fakes::RespostaDoServico{200, R"({"atribuicoes":{}})"};
    });
    servico.responderPorPrefixo("POST", "/zu/mensagens/conta/",
                                [](const fakes::PedidoAoServico&) { return fakes::RespostaDoServico{200, "{}"}; });
    estado = std::make_unique<zerezi::MensagensEstado>();
    zerezi::MensagensEstado::Ganchos g;
    g.ouvirConta = [this](std::function<void()> f) { aoMudarConta = std::move(f); };
    g.idDoAparelho = []() -> base::Tarefa<std::string> { co_return kAparelho; };
    g.emPrimeiroPlano = [this] { return emFrente; };
    g.avisosLigados = [] { return true; };
    g.avisar = [this](zerezi::AvisoDeMensagens a) { avisos.push_back(std::move(a)); };
    g.pastaDasChaves = [this] { return pasta.caminho() + "/chaves"; };
    estado->instalar(std::move(g));
    estado->usarRelogio(relogio.ligar());
  }

  void TearDown() override {
    estado->parar();
    contaAtual.clear();
    if (aoMudarConta) aoMudarConta();
    // The held poll is answered; the loop then sees the account is gone.
    servico.soltarEsperasNaFila();
    teste::esperarAte([this] { return !estado->recebendo(); });
    teste::esvaziar();
    base::rodar(zerezi::BancoMensagens::fechar());
    zerezi::MensagensApi::usar({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  // Signs in and waits for the account list, the registration and the first held poll.
  void entrar(const std::string& conta = "dono-1") {
    contaAtual = conta;
    estado->ligar();
    ASSERT_TRUE(teste::esperarAte([this] { return servico.esperasNaFila() == 1; })) << "no held poll";
  }

  std::string publica() const {
    std::string bytes;
    EXPECT_TRUE(zerezi::CriptoMensagens::deTexto(servico.chavePublicaNaFila(kAparelho), bytes));
    return bytes;
  }
  std::string selar(const json& evento, const std::string& aparelho = kAparelho) const {
    return zerezi::CriptoMensagens::selarEnvelope(aparelho, publica(), evento.dump());
  }
  std::int64_t empurrar(const json& entrada) { return servico.empurrarNaFila(kAparelho, entrada.dump()); }

  std::vector<fakes::PedidoAoServico> pedidosDe(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }

  std::shared_ptr<zerezi::BancoMensagens> banco() { return base::rodar(estado->banco()); }

  static json msgDoCliente(const std::string& conversa, const std::string& id, double ts,
                           const std::string& texto = "oi", const std::string& conta = kConta) {
    return json{{"t", "msg"},   {"conta", conta}, {"conversa", conversa},     {"id", id},
                {"ts", ts},     {"texto", texto}, {"origem", "webhook"},      {"nome", "Ana Souza"}};
  }

  Pasta pasta;
  fakes::ServicoDeConta servico;
  Relogio relogio;
  std::string contaAtual;
  bool emFrente = false;
  std::function<void()> aoMudarConta;
  std::vector<zerezi::AvisoDeMensagens> avisos;
  json respostaDasContas = json{{"contas", json::array({{{"id", kConta}, {"canal", "whatsapp"}, {"papel", "responder"}}})}};
  std::unique_ptr<zerezi::MensagensEstado> estado;
};

} // namespace teste_estado
