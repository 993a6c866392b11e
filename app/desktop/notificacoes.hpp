#pragma once
// The one place the application raises desktop notices from. A notice goes
// with its sender's picture through the desktop host when it can, else as a
// plain notice through the local-notification plug-in.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/desktop/avatar_do_aviso.hpp"
#include "base/tarefa.hpp"

namespace motor {
class CanalDeMetodo;
class Mensageiro;
}

namespace zerezi {

class Notificacoes {
public:
  static Notificacoes& instance();

  static constexpr std::int64_t kIdSemId = 4300;
  // The update notice outlives an account change.
  static constexpr std::int64_t kIdDaAtualizacao = 4410;

  // 5000..8999, one per conversation id, so a newer notice replaces the older.
  static std::int64_t idDaConversa(std::string_view id);
  // The sender of a notice that names none, and of one whose content is hidden.
  static RemetenteDoAviso remetentePadrao();
  static RemetenteDoAviso remetenteOculto();

  // The engine's application endpoint; without it the process's engine is used.
  void usarMensageiro(const motor::Mensageiro& m);
  // The plain notices' channel alone, wired on first use.
  void _ligarAvisosLocais(const motor::Mensageiro& m);

  // Connects to the notification service under `nomeDoAplicativo`; false
  // when there is none (plain notices are then dropped).
  base::Tarefa<bool> iniciar(std::string nomeDoAplicativo);
  bool iniciadas() const { return iniciadas_; }

  struct OpcoesDoAviso {
    std::function<void()> aoTocar; // else the default click action
    std::int64_t id = kIdSemId;
    std::optional<RemetenteDoAviso> remetente; // else remetentePadrao()
  };
  // Raises a notice; a later one of the same id (or limpar, or
  // limparDaConta) supersedes it. Never fails: a notice that cannot be shown
  // is dropped. Nothing for a blank text or when desktop notices are off;
  // with content hidden it says "Mensagem nova" under the product's name.
  base::Tarefa<void> avisar(std::string texto, std::string titulo, OpcoesDoAviso opcoes);
  // The same, title first; id 0 is the id of notices without one.
  base::Tarefa<void> avisar(std::string titulo, std::string corpo, std::int64_t id = 0);
  // A plain notice with buttons: (key, translated label); a click reaches aoAgir.
  base::Tarefa<void> avisar(std::string titulo, std::string corpo, std::int64_t id,
                            std::vector<std::pair<std::string, std::string>> acoes);
  // A person's notice; a click runs `aoTocar`, else the default action.
  base::Tarefa<void> avisar(std::string texto, std::string titulo, std::int64_t id, RemetenteDoAviso remetente,
                            std::function<void()> aoTocar);
  // Closes the notice of that id, with a picture or plain.
  base::Tarefa<void> limpar(std::int64_t id);
  base::Tarefa<void> fechar(std::int64_t id = 0) { return limpar(id == 0 ? kIdSemId : id); }
  // The update notice (defined beside the updater); true when it was shown.
  base::Tarefa<bool> avisarAtualizacao(std::string botao, std::string corpo, std::string titulo,
                                       std::function<void()> aoTocar = {});
  // Closes every notice of the account that leaves and drops every picture
  // and public photo kept for it; work still under way for it shows nothing.
  base::Tarefa<void> limparDaConta();

  // The platform's background service, vibration and sound; the desktop has
  // none of them, so these calls only fail quietly here.
  base::Tarefa<void> iniciarServico(std::string titulo);
  base::Tarefa<void> pararServico();
  base::Tarefa<void> vibrar();
  base::Tarefa<void> tocarSom();
  bool servicoIniciado() const { return servicoIniciado_; }

  // The person's choices for desktop notices; unset, notices show whole.
  struct Preferencias {
    std::function<bool()> ativas;
    std::function<bool()> ocultarConteudo;
  };
  void usarPreferencias(Preferencias preferencias) { preferencias_ = std::move(preferencias); }

  // The default click action, installed by the main window's start-up:
  // called with the notice's id when a notice without an action of its own
  // is clicked.
  std::function<void(std::int64_t id)> aoTocar;
  // Called when the person clicks one of a notice's buttons, with its key.
  // Without it, a button counts as a click on the notice.
  std::function<void(std::int64_t id, const std::string& acao)> aoAgir;

private:
  // A plain notice's click, valid while its id's sequence is still `sequencia`.
  struct Toque {
    std::uint64_t sequencia = 0;
    std::function<void()> acao;
  };
  bool _atual(std::int64_t id, std::uint64_t geracao, std::uint64_t sequencia) const;
  std::function<void()> _acaoDoToque(std::int64_t id, std::function<void()> aoTocar);
  void _tocou(std::int64_t id, const std::string& acao);
  base::Tarefa<bool> _mostrarSimples(std::string titulo, std::string corpo, std::int64_t id,
                                     std::vector<std::pair<std::string, std::string>> acoes);
  base::Tarefa<void> _fecharSimples(std::int64_t id);
  base::Tarefa<bool> _chamarServico(std::string metodo, std::string titulo = {});

  bool iniciadas_ = false;
  bool servicoIniciado_ = false;
  std::uint64_t geracao_ = 0;
  std::map<std::int64_t, std::uint64_t> sequencias_;
  std::set<std::int64_t> simples_; // ids with a plain notice on screen
  // What a click on each id's plain notice runs.
  std::map<std::int64_t, Toque> toques_;
  Preferencias preferencias_;
  std::unique_ptr<motor::CanalDeMetodo> canalDoServico_;
};

} // namespace zerezi
