#pragma once
// The conversation-list statuses: running, failed, stopped, or waiting for
// the person. Recomputed whenever one of the watched sources changes.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

enum class StatusDaConversa { rodando, parado, falhou, aguardando };

class StatusDasConversas : public base::Ouvivel {
public:
  using EmFoco = std::function<std::optional<std::string>()>;
  using TrabalhoPorConversa = std::function<std::map<std::string, TrabalhoNaLista>()>;

  static StatusDasConversas& instance();

  StatusDasConversas() = default;
  ~StatusDasConversas() override;
  StatusDasConversas(const StatusDasConversas&) = delete;
  StatusDasConversas& operator=(const StatusDasConversas&) = delete;

  // Watches the sources (which must outlive this watch or a later call);
  // a second call replaces the first.
  void vigiar(std::vector<base::Ouvivel*> fontes, EmFoco emFoco, TrabalhoPorConversa trabalho);
  void pararDeVigiar();

  // Runs the operation while the conversation in focus counts as waiting for
  // the person; listeners hear before and after, failure included. Without
  // a conversation in focus it only runs the operation.
  template <typename T>
  base::Tarefa<T> aguardandoEnquanto(base::Tarefa<T> operacao) {
    std::optional<std::string> id = emFoco_ ? emFoco_() : std::nullopt;
    if (!id) co_return co_await std::move(operacao);
    MarcaDeEspera marca(*this, *id);
    co_return co_await std::move(operacao);
  }

  std::map<std::string, StatusDaConversa> estados;
  bool aguardando(const std::string& id) const { return aguardando_.count(id) > 0; }
  void recalcular();

private:
  class MarcaDeEspera {
  public:
    MarcaDeEspera(StatusDasConversas& s, std::string id);
    ~MarcaDeEspera();
    MarcaDeEspera(const MarcaDeEspera&) = delete;
    MarcaDeEspera& operator=(const MarcaDeEspera&) = delete;

  private:
    StatusDasConversas& s_;
    std::string id_;
  };

  std::vector<std::pair<base::Ouvivel*, base::Ouvivel::Id>> inscricoes_;
  EmFoco emFoco_;
  TrabalhoPorConversa trabalho_;
  std::multiset<std::string> aguardando_;
};

} // namespace zerezi
