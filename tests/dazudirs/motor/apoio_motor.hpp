#pragma once
// The companion engine against the fake account service: accounts "a" and
// "b" with their own keys, a settings store in memory and a pinned time zone.
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/dazudirs/comum/motor_na_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_motor {

using J = nlohmann::ordered_json;

inline const char* kChaveB = "chave-b";

class MotorDasDazudirs : public ::testing::Test, public teste_dazudirs::MotorNaConta {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    nuvem.conta(kChaveB);
    zerezi::DazudirsEstado::Ganchos g;
    g.fusoMinutos = [this] { return fuso; };
    entrar(std::move(g));
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
    });
    ouvinte = e.adicionarOuvinte([this] { ++avisos; });
  }

  void TearDown() override {
    e.removerOuvinte(ouvinte);
    sair();
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  std::string chaveDe(const std::string& c) const override {
    return c == "a" ? fakes::DazudirsNaConta::kChave : kChaveB;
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

  int fuso = -180;
  int avisos = 0;
  base::Ouvivel::Id ouvinte = 0;
  zerezi::DazudirsEstado& e = zerezi::DazudirsEstado::instance();
};

} // namespace teste_motor
