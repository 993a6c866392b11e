#pragma once
// Desktop notices of this process (the local-notification plug-in).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

namespace motor {
class CanalDeMetodo;
class Mensageiro;
}

namespace zerezi {

// The person a notice comes from.
struct RemetenteDoAviso {
  std::string nome;
  std::string chave; // the avatar's cache key
  std::optional<std::string> foto; // the photo's bytes
};

class Notificacoes {
public:
  static Notificacoes& instance();

  // The engine's application endpoint; without it the process's engine is used.
  void usarMensageiro(const motor::Mensageiro& m);

  // Connects to the notification service under `nomeDoAplicativo`; false
  // when there is none (notices are then dropped).
  base::Tarefa<bool> iniciar(std::string nomeDoAplicativo);
  bool iniciadas() const { return iniciadas_; }

  // Raises a notice; one of the same id replaces the earlier one. Failures
  // are logged and dropped.
  base::Tarefa<void> avisar(std::string titulo, std::string corpo, std::int64_t id = 0);
  // The same with buttons: (key, translated label); a click reaches aoAgir.
  base::Tarefa<void> avisar(std::string titulo, std::string corpo, std::int64_t id,
                            std::vector<std::pair<std::string, std::string>> acoes);
  // A person's notice: with a raster photo it goes through the host's
  // notices with a picture, else (or when that fails) as a plain one. A tap
  // runs `aoTocar`, else aoTocar(id). Nothing for a blank text or when the
  // person turned desktop notices off; their contents hidden, it says
  // "Mensagem nova" under the product's name.
  base::Tarefa<void> avisar(std::string texto, std::string titulo, std::int64_t id, RemetenteDoAviso remetente,
                            std::function<void()> aoTocar);
  base::Tarefa<void> fechar(std::int64_t id = 0);
  // The update notice (defined beside the updater); true when it was shown.
  base::Tarefa<bool> avisarAtualizacao(std::string botao, std::string corpo, std::string titulo,
                                       std::function<void()> aoTocar = {});
  // Closes every notice raised so far: none of the account that leaves stays up.
  base::Tarefa<void> limparDaConta();

  // The person's choices for desktop notices; unset, notices show whole.
  struct Preferencias {
    std::function<bool()> ativas;
    std::function<bool()> ocultarConteudo;
  };
  void usarPreferencias(Preferencias preferencias) { preferencias_ = std::move(preferencias); }

  // Where the pictures of notices are kept: the user's cache of the app.
  static std::string pastaDasFotos();

  // Called when the person clicks one of our notices, with its id.
  std::function<void(std::int64_t id)> aoTocar;
  // Called when the person clicks one of a notice's buttons, with its key.
  // Without it, a button counts as a click on the notice.
  std::function<void(std::int64_t id, const std::string& acao)> aoAgir;

private:
  base::Tarefa<bool> _avisarComFoto(const std::string& titulo, const std::string& texto, std::int64_t id,
                                    const RemetenteDoAviso& remetente);
  void _tocou(std::int64_t id);

  bool iniciadas_ = false;
  std::set<std::int64_t> abertas_;
  Preferencias preferencias_;
  std::unique_ptr<motor::CanalDeMetodo> canalComFoto_;
  // The latest notice with a picture of each id, and the taps of people's notices.
  std::map<std::int64_t, std::string> marcas_;
  std::map<std::int64_t, std::function<void()>> toques_;
};

} // namespace zerezi
