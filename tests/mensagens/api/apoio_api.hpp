#pragma once
// The inbox client's tests against the fake account service: one signed-in
// account ("u1") whose key the fake accepts, switched or signed out at will.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_api {

class BaseDaApi : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    servico.atenderMensagens();
    endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
    });
    zerezi::MensagensApi::usar([this]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      ++leiturasDaChave;
      if (conta.empty()) co_return std::nullopt;
      if (aoLerChave) aoLerChave();
      co_return zerezi::MensagensApi::Credencial{endereco, chave};
    });
    zerezi::MensagensApi::usarNome([this] { return nome; });
  }
  void TearDown() override {
    zerezi::MensagensApi::esquecer();
    zerezi::MensagensApi::usar({});
    zerezi::MensagensApi::usarNome({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    zerezi::Idioma::aplicar("pt");
  }

  // The failure of a task, or none when it succeeded.
  template <typename T>
  static std::exception_ptr falhaDe(base::Tarefa<T> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }
  // The person's text of a task's failure; empty when it succeeded.
  template <typename T>
  static std::string textoDaFalha(base::Tarefa<T> tarefa) {
    auto f = falhaDe(std::move(tarefa));
    return f ? zerezi::textoDoErroDeMensagens(f) : std::string();
  }

  fakes::ServicoDeConta servico;
  std::string endereco;
  std::string conta = "u1";
  std::string chave = "chave-da-conta";
  std::string nome = "Ana";
  int leiturasDaChave = 0;
  std::function<void()> aoLerChave;
};

} // namespace teste_api
