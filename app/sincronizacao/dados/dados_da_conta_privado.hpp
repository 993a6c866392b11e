#pragma once
// What the family of the account's other data keeps in memory only.
#include <map>
#include <memory>
#include <string>

#include "app/estado/familias/dados_da_conta.hpp"

namespace zerezi {

struct DadosDaConta::Internos {
  // Conversation owner|conversation id|local message id → server message id.
  std::map<std::string, std::string> idsRemotosDasMensagens;
  // The plan parts last sent per account, provider, address and message.
  std::map<std::string, std::string> resumosEnviados;
  // A memory sync runs while this has not expired: the run's frame holds
  // the mark, so a run that ends in any way, destroyed midway included,
  // lets it go without writing here.
  std::weak_ptr<void> memoriasRodando;
  // Another was asked for meanwhile.
  bool memoriasDeNovo = false;
};

} // namespace zerezi
