#pragma once
// Links of the `zerezi://` scheme and conversation links of the web site,
// received from the command line and from the host's channel
// "varnoque.zu/deep_links", recognised and handed to the handlers the entry
// point gives.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "motor/mensageiro.hpp"

namespace motor {
class CanalDeMetodo;
}

namespace zerezi {

class AppState;

// Where the maker's web site shows a conversation: https://<host>/c/<id>.
inline constexpr const char* kHostDoSite = "zerezi.ai";

struct PareamentoExecutorDoLink {
  std::string pareamento; // "pair-" and 32 lowercase hex digits
  std::string secret;     // 32 to 96 characters
  std::string conversation; // a UUID

  friend bool operator==(const PareamentoExecutorDoLink&, const PareamentoExecutorDoLink&) = default;
};

std::optional<std::string> conversaIdDoLink(std::string_view link);
std::optional<PareamentoExecutorDoLink> pareamentoExecutorDoLink(std::string_view link);
bool ehLinkDeAtualizacao(std::string_view link);

class DeepLinks {
public:
  using AbrirConversa = std::function<base::Tarefa<bool>(std::string id)>;
  using Parear = std::function<base::Tarefa<bool>(PareamentoExecutorDoLink pedido)>;
  using AoTerminar = std::function<void(bool)>;
  // Asks the person whether this computer may execute for the conversation
  // named `nomeDaConversa`; false when there is nobody to ask.
  using ConfirmarPareamento =
      std::function<base::Tarefa<bool>(PareamentoExecutorDoLink pedido, std::string nomeDaConversa)>;

  // The main process's one receiver.
  static DeepLinks& instance();

  DeepLinks();
  ~DeepLinks();
  DeepLinks(const DeepLinks&) = delete;
  DeepLinks& operator=(const DeepLinks&) = delete;

  // Once; later calls do nothing. Listens on the channel, then hands the
  // first conversation or pairing link among `argumentos` to receber and
  // waits for it, then the links that arrived before this call.
  base::Tarefa<void> iniciar(AbrirConversa abrirConversa, Parear parear, std::vector<std::string> argumentos,
                             AoTerminar depoisDeAbrir, AoTerminar depoisDeParear);

  // Conversation and pairing links run one after the other, in arrival
  // order; this completes when this link's turn is over.
  base::Tarefa<void> receber(std::optional<std::string> link);

  bool iniciado() const { return iniciado_; }

  // The engine endpoint to listen on; without it, the running engine's.
  void usarMensageiro(motor::Mensageiro mensageiro);

  // Opening the update page and notice destinations belongs to the tray and
  // notice code; they plug in here.
  std::function<void()> abrirVersaoNova;
  std::function<void(std::string link)> abrirLinkDoAviso;

  // Asked before every pairing; the default shows a dialog over the root
  // navigator's window.
  ConfirmarPareamento confirmarPareamento;
  // A pairing link when the start gave no pairing handler: nothing is asked,
  // and this tells the person so.
  std::function<void()> pareamentoIndisponivel;
  // The conversation's title when this computer has it, else the id. The
  // default reads the state's database (`estado`, else the process's state).
  std::function<base::Tarefa<std::string>(std::string id)> nomeDaConversa;
  AppState* estado = nullptr;

private:
  struct Vez;
  base::Tarefa<void> naVez(std::function<base::Tarefa<void>()> trabalho);
  base::Tarefa<void> abrirNaVez(std::string id);
  base::Tarefa<void> parearComConfirmacao(PareamentoExecutorDoLink pedido);
  base::Tarefa<std::string> nomeNoBanco(std::string id);

  bool iniciado_ = false;
  AbrirConversa abrirConversa_;
  Parear parear_;
  AoTerminar depoisDeAbrir_;
  AoTerminar depoisDeParear_;
  std::vector<std::string> antesDoInicio_;
  std::shared_ptr<Vez> ultimaVez_;
  std::optional<motor::Mensageiro> mensageiro_;
  std::unique_ptr<motor::CanalDeMetodo> canal_;
  base::EscopoDeTarefas escopo_;
};

// The dialog behind the default confirmation.
base::Tarefa<bool> perguntarPareamentoNaTela(PareamentoExecutorDoLink pedido, std::string nomeDaConversa);

} // namespace zerezi
