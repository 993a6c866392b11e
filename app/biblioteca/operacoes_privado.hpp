#pragma once
// Helpers shared by the library operations' sources.
#include <cstdint>
#include <optional>
#include <string>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi::biblioteca {

// Noted before an operation's first wait: a change of list account, of the
// store's account generation or (optionally) of the signed-in account makes
// whatever comes back belong to someone else.
struct GuardaDaConta {
  AppState* estado = nullptr;
  std::string conta;
  std::int64_t geracao = 0;
  bool comContaId = false;
  std::optional<std::string> contaId;

  static GuardaDaConta de(AppState& s, bool comContaId = false) {
    GuardaDaConta g;
    g.estado = &s;
    g.conta = sincronizacaoDaConta(s).contaDasConversas();
    g.geracao = nucleo(s).store.geracaoDaConta();
    g.comContaId = comContaId;
    if (sincronizacaoDaConta(s).conta) g.contaId = sincronizacaoDaConta(s).conta->id;
    return g;
  }

  bool vale() const {
    if (sincronizacaoDaConta(*estado).contaDasConversas() != conta || nucleo(*estado).store.geracaoDaConta() != geracao)
      return false;
    if (!comContaId) return true;
    std::optional<std::string> agora;
    if (sincronizacaoDaConta(*estado).conta) agora = sincronizacaoDaConta(*estado).conta->id;
    return agora == contaId;
  }
};

// A conversation without owner belongs to every list account.
bool pertence(const Conversation& c, const std::string& contaDaLista);



} // namespace zerezi::biblioteca
