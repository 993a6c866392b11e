#pragma once
// SSH connections the account service holds on its servers: the sessions it
// reports, handing a connection over (its private key goes to the account's
// vault, readable by every device of the account), taking it back and
// attaching to a held session. Every flow stops at its next step once the
// signed-in account changes.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/familias/projetos_remotos.hpp"
#include "base/tarefa.hpp"
#include "core/terminal/servidor.hpp"

namespace zerezi {

class AppState;
struct Projeto;

// The service's answer to the session list as an object of sessions by
// `conexao_id` and by "endpoint:user@host:port"; later sessions win a key.
nlohmann::json sessoesDaNuvemPorChave(const nlohmann::json& resposta);

// The key the person confirmed for the upload.
struct ChaveParaANuvem {
  std::string chavePem;
  std::string senha;
};

struct GanchosDaNuvem {
  // Shows an already translated notice.
  std::function<void(std::string)> avisar;
  // Shows `destino` ("user@host:port"), says that the account's devices can
  // read the key back, and answers the key only once the person confirms.
  std::function<base::Tarefa<std::optional<ChaveParaANuvem>>(std::string destino, CredencialSshNuvem)>
      confirmarChave;
  // Opens the cloud terminal of `conexaoId`; completes when it is closed.
  std::function<base::Tarefa<void>(std::string conexaoId, std::string titulo)> abrirSessao;
  // A plain SSH connection, when no account service is in use.
  std::function<base::Tarefa<void>(Projeto)> conectarDireto;
  // The list should be drawn again.
  std::function<void()> mudou;
};

class ConexoesNaNuvem {
public:
  ConexoesNaNuvem(AppState& estado, GanchosDaNuvem ganchos);
  ~ConexoesNaNuvem();
  ConexoesNaNuvem(const ConexoesNaNuvem&) = delete;
  ConexoesNaNuvem& operator=(const ConexoesNaNuvem&) = delete;

  // The sessions by key, for the places list; replaced by each refresh.
  const nlohmann::json* sessoes() const { return sessoes_.get(); }
  bool carregando() const { return carregando_; }
  // An account other than the one seen last: its sessions go at once.
  bool contaMudou();

  // The account's sessions asked again; only the newest answer counts, and a
  // failure empties them.
  base::Tarefa<void> olhar();
  bool liberada(const Projeto& projeto) const;
  // The held session of a cloud-held project; none for any other, or while
  // its reference is ambiguous. Valid until the next refresh.
  const nlohmann::json* sessaoDe(const Projeto& projeto) const;
  base::Tarefa<void> porNaNuvem(Projeto projeto);
  // True only when the service let go of it and the project is this device's again.
  base::Tarefa<bool> tirarDaNuvem(Projeto projeto, bool calado = false);
  base::Tarefa<void> anexar(Projeto projeto, nlohmann::json sessao);

private:
  GuardaDaContaRemota guarda() const;
  std::optional<std::string> contaId() const;
  base::Tarefa<void> trocarDono(Projeto projeto, std::string dono);
  void avisar(const char* texto) const;

  AppState& estado_;
  GanchosDaNuvem ganchos_;
  std::shared_ptr<nlohmann::json> sessoes_;
  int geracao_ = 0;
  bool carregando_ = false;
  std::optional<std::string> contaVista_;
};

} // namespace zerezi
