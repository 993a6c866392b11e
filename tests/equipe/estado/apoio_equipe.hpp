#pragma once
// The team client and state against the fake account service on loopback:
// accounts signed in and out at will, each with its own key, the key reads
// counted, and the application state's notifications raised by the test.
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_equipe {

using nlohmann::json;

constexpr const char* kAcesso = "/zu/equipe/acesso";

class BaseDaEquipe : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, provedor};
    });
    zerezi::EquipeApi::usarChave([this](std::string p) -> base::Tarefa<std::string> {
      ++leiturasDaChave;
      provedoresLidos.push_back(p);
      auto it = chaves.find(conta);
      co_return it == chaves.end() ? std::string() : it->second;
    });
    zerezi::EquipeApi::esquecer();
  }

  void TearDown() override {
    auto& estado = zerezi::EquipeEstado::instance();
    estado.dispose();
    estado.usar({});
    for (auto id : ouvintesDoEstado) estado.removerOuvinte(id);
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  // The state's hooks over this fixture: the account, the application
  // state's notifications (raised with `app.notifyListeners()`) and the
  // active-team preference.
  void ligarOEstado() {
    zerezi::EquipeEstado::instance().usar({
        .contaAtual = [this]() -> std::optional<std::string> {
          if (conta.empty()) return std::nullopt;
          return conta;
        },
        .ouvirConta = [this](std::function<void()> f) { app.adicionarOuvinte(std::move(f)); },
        .lerEquipeAtiva = [this] { return preferencia; },
        .gravarEquipeAtiva = [this](std::string id) -> base::Tarefa<void> {
          gravadas.push_back(id);
          if (gravarFalha) throw std::runtime_error("disco cheio");
          preferencia = id;
          co_return;
        },
    });
    ouvintesDoEstado.push_back(zerezi::EquipeEstado::instance().adicionarOuvinte([this] { ++avisosDoEstado; }));
  }

  // GET /acesso answers, by the bearer key, the body of `acessoPorChave`;
  // an unknown key gets 401.
  void atenderAcesso() {
    servico.responder("GET", kAcesso, [this](const fakes::PedidoAoServico& p) {
      const std::string chave = p.cabecalho("Authorization").value_or("");
      for (const auto& [k, corpo] : acessoPorChave) {
        if (chave == "Bearer " + k) return fakes::RespostaDoServico{200, corpo, {}, atrasoPorChave[k]};
      }
      return fakes::RespostaDoServico{401, R"({"error":{"type":"nao_autorizado","message":"Chave?"}})"};
    });
  }

  int pedidosDeAcesso() const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.caminho == kAcesso;
    return n;
  }

  // The failure of a task, or none when it succeeded.
  template <typename T> static std::exception_ptr falhaDe(base::Tarefa<T> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }

  fakes::ServicoDeConta servico;
  std::string endereco;
  std::string conta = "u1";
  std::string provedor = "conta-zerezi";
  std::map<std::string, std::string> chaves{{"u1", "chave-1"}, {"u2", "chave-2"}};
  int leiturasDaChave = 0;
  std::vector<std::string> provedoresLidos;

  base::Ouvivel app;
  std::optional<std::string> preferencia;
  std::vector<std::string> gravadas;
  bool gravarFalha = false;
  int avisosDoEstado = 0;
  std::vector<base::Ouvivel::Id> ouvintesDoEstado;
  std::map<std::string, std::string> acessoPorChave;
  std::map<std::string, std::chrono::milliseconds> atrasoPorChave;
};

} // namespace teste_equipe
