#pragma once
// Every line a bridge channel yields, read by one detached task until it ends.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"

namespace teste_da_ponte {

struct Coletor {
  std::vector<std::string> linhas;
  bool terminou = false;

  static base::Tarefa<void> ler(std::shared_ptr<zerezi::CanalDaPonte> canal, std::shared_ptr<Coletor> c) {
    for (;;) {
      auto t = canal->proximaLinha();
      std::optional<std::string> l = co_await std::move(t);
      if (!l) break;
      c->linhas.push_back(std::move(*l));
    }
    c->terminou = true;
  }
  static std::shared_ptr<Coletor> de(std::shared_ptr<zerezi::CanalDaPonte> canal) {
    auto c = std::make_shared<Coletor>();
    base::disparar(ler(std::move(canal), c), "test: reading lines");
    return c;
  }
};

} // namespace teste_da_ponte
