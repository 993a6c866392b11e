#pragma once
// The process's companion engine signed in against the fake account service:
// the account `conta` names, its key on the fake, a settings store in memory
// the test reads and writes. A fixture derives from it beside its gtest base.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/tarefa.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "tests/fakes/dazudirs_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_dazudirs {

class MotorNaConta {
protected:
  MotorNaConta() = default;
  MotorNaConta(const MotorNaConta&) = delete;
  MotorNaConta& operator=(const MotorNaConta&) = delete;
  virtual ~MotorNaConta() = default;

  // `g` brings the test's other hooks; the account and the store are these.
  void entrar(zerezi::DazudirsEstado::Ganchos g = {}) {
    endereco = servico.endereco();
    zerezi::MensagensApi::usar([this]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      if (conta.empty()) co_return std::nullopt;
      co_return zerezi::MensagensApi::Credencial{endereco, chaveDe(conta)};
    });
    limparMotor();
    g.contaAtual = [this] { return conta; };
    g.lerPreferencia = [this](std::string chave) -> base::Tarefa<std::optional<std::string>> {
      auto it = guardado.find(chave);
      if (it == guardado.end()) co_return std::nullopt;
      co_return it->second;
    };
    g.gravarPreferencia = [this](std::string chave, std::string valor) -> base::Tarefa<void> {
      guardado[chave] = std::move(valor);
      co_return;
    };
    zerezi::DazudirsEstado::instance().usar(std::move(g));
  }

  void sair() {
    limparMotor();
    zerezi::DazudirsEstado::instance().usar({});
    zerezi::MensagensApi::esquecer();
    zerezi::MensagensApi::usar({});
  }

  // The engine as a new process starts it. The settings store is the test's,
  // so a test restarts the engine over what it saved.
  static void limparMotor() {
    auto& m = zerezi::DazudirsEstado::instance();
    m._limpar();
    m.contaAtual.reset();
    m.cargasEmCurso.clear();
    m.relatoriosEmCurso.reset();
    m.atividadeEmCurso.reset();
    m.etapas = {};
  }

  // The key the fake knows an account by.
  virtual std::string chaveDe(const std::string& /*conta*/) const { return fakes::DazudirsNaConta::kChave; }

  // The requests the fake received with that method and path.
  int pedidosDe(const std::string& metodo, const std::string& caminho) const {
    int n = 0;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) ++n;
    return n;
  }

  fakes::ServicoDeConta servico;
  fakes::DazudirsNaConta nuvem{servico};
  std::string endereco;
  std::string conta = "a";
  std::map<std::string, std::string> guardado;
};

} // namespace teste_dazudirs
