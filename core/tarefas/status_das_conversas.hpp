#pragma once
// The conversation-list statuses: running, failed, stopped, or waiting for
// the person. Recomputed whenever one of the watched sources changes.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "base/zona.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

// A row's status: work running, work that ended while the conversation was
// not open and not seen since (`parado`), a failure not seen yet, or a call
// for the person. A conversation with none has no entry.
enum class StatusDaConversa { rodando, parado, falhou, aguardando };

// The conversations that need the person: a paused task of the signed-in
// account, a paused mission.
std::set<std::string> conversasQuePrecisamDeVoce();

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

  // Runs the body with the conversation id riding along with it and every
  // continuation, so a prompt raised deep inside a tool call counts for the
  // conversation that made the call, whichever one the window shows.
  template <typename F>
  static auto naConversa(std::string id, F corpo) -> decltype(corpo()) {
    return base::rodarNaZona(zonaDaConversa(std::move(id)), std::move(corpo));
  }
  // The conversation of the work running now, none outside `naConversa`.
  static std::optional<std::string> conversaDaZona();

  // Runs the operation while the conversation of the current zone (else the
  // one in focus) counts as waiting for the person; listeners hear before
  // and after, failure included. Without either it only runs the operation.
  template <typename T>
  base::Tarefa<T> aguardandoEnquanto(base::Tarefa<T> operacao) {
    std::optional<std::string> id = conversaDaZona();
    if (!id) id = emFoco_ ? emFoco_() : std::nullopt;
    if (!id || id->empty()) co_return co_await std::move(operacao);
    MarcaDeEspera marca(*this, *id);
    co_return co_await std::move(operacao);
  }

  std::map<std::string, StatusDaConversa> estados;
  bool aguardando(const std::string& id) const { return aguardando_.count(id) > 0; }
  void recalcular();
  // Applies one new picture of the work (W), the open conversation (A) and
  // who needs the person (N) to the memory of what was seen; true when it
  // changed.
  bool observar(const std::map<std::string, TrabalhoNaLista>& trabalho, const std::string& atual,
                const std::set<std::string>& precisam);
  // The row statuses for that picture.
  std::map<std::string, StatusDaConversa> todos(const std::map<std::string, TrabalhoNaLista>& trabalho,
                                               const std::set<std::string>& precisam) const;

  std::map<std::string, TrabalhoNaLista> trabalhoAnterior;
  std::set<std::string> concluidasNaoVistas;
  std::set<std::string> falhasVistas;
  std::set<std::string> precisamVistas;

private:
  static std::shared_ptr<const base::Zona> zonaDaConversa(std::string id);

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
  // A burst of changes makes one re-read, once the current work yields.
  unsigned releitura_ = 0;
  void agendarReleitura();
};

} // namespace zerezi
