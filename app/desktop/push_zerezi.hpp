#pragma once
// Push notices of the account: the link they open and the notices this
// device sends to the account's other devices while nobody looks at it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Store;
struct MissaoLonga;
enum class EstadoMissaoLonga;

// The kinds of account notice, each with its own stored switch
// ("push_pref_<chave>").
struct TipoDeAviso {
  std::string_view chave;
  std::string_view titulo;
  std::string_view descricao;

  static const TipoDeAviso whatsapp;
  static const TipoDeAviso tarefas;
};

// One notice about a long mission.
struct EventoDeTarefaLonga {
  std::string titulo;
  std::string texto;
  std::string chave;
  std::string link;

  friend bool operator==(const EventoDeTarefaLonga&, const EventoDeTarefaLonga&) = default;
};

// A notice the account's service passes on to this device, checked.
struct AvisoDoServico {
  const TipoDeAviso* tipo = nullptr;
  std::string titulo;
  std::string texto;
  std::string chave;
  std::string link; // a notice destination, or empty
  std::string aparelhoId; // the device it came from, empty when none
};

class PushZerezi : public base::Ouvivel {
public:
  static PushZerezi& instance();

  // Installed by the application state when it wires push; each may be absent.
  std::function<base::Tarefa<nlohmann::json>(std::string metodo, std::string caminho, nlohmann::json corpo)>
      requisitar;
  std::function<std::string()> contaAtual;
  std::function<base::Tarefa<std::optional<std::string>>()> idDoAparelho;
  std::function<bool()> emPrimeiroPlano;
  // Opens a notice's link (installed by the entry point).
  std::function<void(std::string link)> abrirLink;
  // Where the switches and the registration are kept; none: every kind is on.
  Store* store = nullptr;

  // ---- the push session of the signed-in account ----
  enum class Sessao { nuncaAberta, aberta, encerrada };
  void abrirSessao();
  void encerrarSessaoLocal();
  // Queued after the previous step; a failing step never breaks the chain.
  // This desktop has no device token, so a step asks nothing of the service.
  base::Tarefa<void> registrar(bool forcar = false);
  // Ends the local session and clears the stored registration.
  base::Tarefa<void> desregistrar();
  // 16 hex digits of the account's SHA-256 while the session is open for the
  // signed-in account; the push requests are refused without it.
  std::optional<std::string> contaConfirmadaDosAvisos() const;
  Sessao sessao() const { return sessao_; }
  const std::string& contaDaSessao() const { return contaDaSessao_; }
  // Grows at every opening and ending, so work in flight for the previous
  // session drops what is left of it.
  std::int64_t contadorDaSessao() const { return contador_; }

  // With a current session and the application not in front: a local
  // notice and the same notice sent to the other devices. Never fails.
  base::Tarefa<void> avisarDoAparelho(std::string chave, std::string link, std::string texto, std::string titulo);

  bool ligado(const TipoDeAviso& tipo) const;

  // ---- notices received from the account (its event stream's "push") ----
  // With a current session: a notice of a kind that is on, not sent by this
  // very device, shown here as a desktop notice whose click opens its link.
  // Never fails.
  base::Tarefa<void> receberDoServico(nlohmann::json dados);
  // Shows a received notice; absent, the desktop notices show it.
  std::function<base::Tarefa<void>(AvisoDoServico)> mostrarRecebido;

  // 4400..4899, one per notice key.
  static std::int64_t idDoAviso(std::string_view chave);
  static std::string hashDaConta(std::string_view conta);

  // Tests start from a fresh session.
  void _reiniciar();

private:
  struct Cadeia;
  std::string contaAgora() const;

  Sessao sessao_ = Sessao::nuncaAberta;
  std::string contaDaSessao_;
  std::int64_t contador_ = 0;
  std::shared_ptr<Cadeia> cadeia_;
};

namespace push {

// The service's notice made safe to show: a known kind, trimmed texts of
// bounded length, a link only when it names a destination; none otherwise.
std::optional<AvisoDoServico> lerAvisoDoServico(const nlohmann::json& dados);

// A conversation id that can travel in a link: a UUID of version 1 to 8.
bool _uuidDoAviso(std::string_view id);

// The notice for a mission's change, or none when nothing worth telling changed.
std::optional<EventoDeTarefaLonga> eventoDaTarefaLonga(std::optional<EstadoMissaoLonga> anterior,
                                                       const MissaoLonga& missao,
                                                       const std::string& tituloDaConversa);

} // namespace push

} // namespace zerezi
