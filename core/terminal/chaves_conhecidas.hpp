#pragma once
// The SSH host keys the person trusted, by "host:porta".
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class ChavesConhecidas {
public:
  static ChavesConhecidas& instance();

  using Gravador = std::function<base::Tarefa<void>(std::string)>;

  // Unreadable text is only logged; the list then starts empty.
  void carregar(const std::optional<std::string>& texto, Gravador gravar = nullptr);
  std::optional<std::string> chaveDe(const std::string& alvo) const;
  base::Tarefa<void> confiar(std::string alvo, std::string chave);
  const std::map<std::string, std::string>& todas() const { return chaves_; }

private:
  std::map<std::string, std::string> chaves_;
  Gravador gravar_;
};

} // namespace zerezi
