#pragma once
// The service credential of the inbox's account context.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class MensagensApi {
public:
  struct Credencial {
    std::string endereco;
    std::string chave;
  };
  using Fonte = std::function<base::Tarefa<std::optional<Credencial>>()>;

  static MensagensApi& instance();

  // Where the credential comes from; set by the application state. Without
  // one there is no account context.
  void usar(Fonte fonte) { fonte_ = std::move(fonte); }

  // The address and key of the current account, or none without an account or key.
  base::Tarefa<std::optional<Credencial>> credencial();

private:
  Fonte fonte_;
};

} // namespace zerezi
