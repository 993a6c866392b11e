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
#include "core/tarefas/status_na_lista.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

// The conversations that wait for the person: a paused task of the
// signed-in account, a mission paused, at its limit or waiting for a new
// instruction (visible conversations only). A failure midway gives what was
// collected.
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

  // Runs the operation while the conversation of the current zone counts as
  // waiting for the person; listeners hear before and after, failure
  // included. Outside any conversation it only runs the operation: a prompt
  // with no conversation of its own must not mark the one on screen.
  template <typename T>
  base::Tarefa<T> aguardandoEnquanto(base::Tarefa<T> operacao) {
    const std::optional<std::string> id = conversaDaZona();
    if (!id) co_return co_await std::move(operacao);
    MarcaDeEspera marca(*this, *id);
    co_return co_await std::move(operacao);
  }

  // The row statuses (no `nenhum` entries) and the work map they came from.
  std::map<std::string, StatusNaLista> estados;
  std::map<std::string, TrabalhoNaLista> trabalho;
  bool aguardando(const std::string& id) const { return aguardando_.count(id) > 0; }
  void recalcular();
  // Applies one new picture of the work (W), the open conversation (A) and
  // who needs the person (N) to the memory of what was seen; true when it
  // changed.
  bool observar(const std::map<std::string, TrabalhoNaLista>& trabalho, const std::string& atual,
                const std::set<std::string>& precisam);
  // One conversation's status: an unseen failure, then an open prompt, then
  // running work, then an unseen need of the person, then an unseen end.
  StatusNaLista de(const std::string& id, TrabalhoNaLista trabalho, bool precisa) const;
  // The row statuses for that picture.
  std::map<std::string, StatusNaLista> todos(const std::map<std::string, TrabalhoNaLista>& trabalho,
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
  std::set<std::string> precisam_;
  // A prompt opened or closed: the statuses of the last picture again.
  void aoMudarEspera();
  // A burst of changes makes one re-read, once the current work yields.
  unsigned releitura_ = 0;
  void agendarReleitura();
};

} // namespace zerezi
