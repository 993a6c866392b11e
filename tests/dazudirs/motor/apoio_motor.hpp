#pragma once
// The companion engine against the fake account service: accounts "a" and
// "b" with their own keys, a settings store in memory and a pinned time zone.
#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/dazudirs_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_motor {

using J = nlohmann::ordered_json;

inline const char* kChaveB = "chave-b";

class MotorDasDazudirs : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    nuvem.conta(kChaveB);
    endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
    });
    zerezi::MensagensApi::usar([this]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      if (conta.empty()) co_return std::nullopt;
      co_return zerezi::MensagensApi::Credencial{endereco, conta == "a" ? fakes::DazudirsNaConta::kChave : kChaveB};
    });
    limparMotor();
    zerezi::DazudirsEstado::Ganchos g;
    g.contaAtual = [this] { return conta; };
    g.lerPreferencia = [this](std::string chave) -> base::Tarefa<std::optional<std::string>> {
      auto it = store.find(chave);
      if (it == store.end()) co_return std::nullopt;
      co_return it->second;
    };
    g.gravarPreferencia = [this](std::string chave, std::string valor) -> base::Tarefa<void> {
      store[chave] = std::move(valor);
      co_return;
    };
    g.fusoMinutos = [this] { return fuso; };
    e.usar(std::move(g));
    ouvinte = e.adicionarOuvinte([this] { ++avisos; });
  }

  void TearDown() override {
    e.removerOuvinte(ouvinte);
    limparMotor();
    e.usar({});
    zerezi::MensagensApi::esquecer();
    zerezi::MensagensApi::usar({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  static void limparMotor() {
    auto& m = zerezi::DazudirsEstado::instance();
    m._limpar();
    m.contaAtual.reset();
    m.cargasEmCurso.clear();
    m.etapas = {};
  }

  // The requests the fake received with that method and path.
  int pedidosDe(const std::string& metodo, const std::string& caminho) const {
    int n = 0;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) ++n;
    return n;
  }
  J corpoDoUltimo(const std::string& metodo, const std::string& caminho) const {
    J corpo;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) corpo = J::parse(p.corpo);
    return corpo;
  }

  template <typename T>
  static std::exception_ptr falhaDe(base::Tarefa<T> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }

  std::vector<std::string> nomes() const {
    std::vector<std::string> r;
    for (const auto& d : e.dazudirs) r.push_back(d.nome);
    return r;
  }
  std::vector<std::string> objetivos(const std::string& id) const {
    std::vector<std::string> r;
    if (auto d = e.porId(id))
      for (const auto& o : d->objetivos) r.push_back(o.texto);
    return r;
  }

  fakes::ServicoDeConta servico;
  fakes::DazudirsNaConta nuvem{servico};
  std::string endereco;
  std::string conta = "a";
  std::map<std::string, std::string> store;
  int fuso = -180;
  int avisos = 0;
  base::Ouvivel::Id ouvinte = 0;
  zerezi::DazudirsEstado& e = zerezi::DazudirsEstado::instance();
};

} // namespace teste_motor
