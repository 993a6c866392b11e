#pragma once
// Teams: the person's teams and open invitations.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

// One team as the person sees it, from one object of the access answer.
struct ResumoEquipe {
  std::string id;
  std::string nome;
  std::string papel = "membro"; // "dono", "admin" or "membro"
  std::int64_t membros = 0;
  std::int64_t naoLidas = 0;
  std::string foto; // the logo's path under the service's base address
  std::string cor;  // "#RRGGBB"; empty for the automatic colour
  std::string descricao;
  std::int64_t online = 0;
  std::map<std::string, std::string> permissoes; // action -> "admins" | "todos"

  // Throws on a `membros` that is no number or a `permissoes` that is no
  // object.
  static ResumoEquipe deJson(const nlohmann::json& objeto);
  bool souAdmin() const;
  // cria_canal defaults to "admins", any other action to "todos".
  bool pode(std::string_view acao) const;
};

// One open invitation addressed to the person.
struct ConviteEquipe {
  std::string id;
  std::string equipeNome;
  std::string convidadoPor;
  std::string token;

  static ConviteEquipe deJson(const nlohmann::json& objeto);
};

// The person's teams and open invitations, loaded from GET /acesso every
// 180 s and on every change of the signed-in account; views listen.
class EquipeEstado : public base::Ouvivel {
public:
  static EquipeEstado& instance();

  // What the state needs of the application, which sits above this layer;
  // the start-up fills it before ligar().
  struct Ganchos {
    // The signed-in account's id; none when nobody is signed in.
    std::function<std::optional<std::string>()> contaAtual;
    // Calls the function on every change of the application state.
    std::function<void(std::function<void()>)> ouvirConta;
    // The "equipe_ativa" preference, read and written.
    std::function<std::optional<std::string>()> lerEquipeAtiva;
    std::function<base::Tarefa<void>(std::string)> gravarEquipeAtiva;
  };
  void usar(Ganchos ganchos);

  // Starts the state once: the account check now and on every change, and
  // the 180-second refresh.
  void ligar();
  bool ligado() const { return ligado_; }
  // Refreshes from the service; never fails towards the caller.
  base::Tarefa<void> carregar();
  // Forgets the account's teams (and EquipeApi's key and connection).
  void limpar();
  // Makes the team active, at once, and keeps it in the preference.
  base::Tarefa<void> escolher(std::string id);

  bool visivel() const { return visivel_; }
  const std::vector<ResumoEquipe>& equipes() const { return equipes_; }
  const std::vector<ConviteEquipe>& convites() const { return convites_; }
  const std::optional<std::string>& equipeAtivaId() const { return equipeAtivaId_; }
  // The chosen team, else the first; none without teams.
  const ResumoEquipe* ativa() const;
  // Unread messages of every team plus the open invitations, for badges.
  std::int64_t naoLidas() const;
  // The signed-in account's id, empty when signed out (through the hook).
  std::string contaAtual() const;

  // Stops the refresh, silences the account listener and returns to the
  // start values; ligar() may then start again.
  void dispose();

  // For tests and the least callers: replaces the list and notifies.
  void definirEquipes(std::vector<ResumoEquipe> equipes);

private:
  void conferirConta();

  bool ligado_ = false;
  bool visivel_ = false;
  std::vector<ResumoEquipe> equipes_;
  std::vector<ConviteEquipe> convites_;
  std::optional<std::string> equipeAtivaId_;
  std::optional<std::string> contaVista_;
  unsigned relogio_ = 0;
  // Bumped by dispose(): listeners handed out before it stay silent.
  std::uint64_t vezDoOuvinte_ = 0;
  Ganchos ganchos_;
};

} // namespace zerezi
