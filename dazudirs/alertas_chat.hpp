#pragma once
// Alerts are derived, not received: while the chat page is on screen, each
// relevant change (debounced) runs one pass over the signed-in account's
// companions, reading each one's activity and latest answer, and offers the
// candidates to the alert store, newest first, until one becomes visible.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "dazudirs/alertas.hpp"

namespace zerezi {

struct Dazudir;
class Message;

// The candidates of a companion for the account `conta`, from its activity
// and its conversation's messages (oldest first), newest first. The texts
// of activity alerts follow the interface language.
std::vector<AlertaDaDazudir> alertasDeEvidenciasDaDazudir(const std::string& conta,
                                                          const std::vector<Message>& mensagens,
                                                          const Dazudir& dazudir);

class AvaliacaoDosAlertasDaDazudir {
public:
  // What a pass reads of the application; the chat page's alert source
  // fills it in.
  struct Ganchos {
    // The signed-in account's id, empty when signed out, and a token that
    // changes whenever its record is replaced.
    std::function<std::string()> contaAtual;
    std::function<std::uint64_t()> geracaoDaConta;
    // The owner key of local conversations.
    std::function<std::string()> contaDasConversas;
    std::function<std::vector<Dazudir>()> dazudirs;
    std::function<std::optional<std::string>(const std::string& dazudirId)> conversaDe;
    std::function<base::Tarefa<void>(std::string conta, std::string dazudirId)> carregarPresenca;
    std::function<OpcoesDosAlertas(const std::string& conta, const std::string& dazudirId)> opcoes;
    // The conversation's owner key; none when the record is missing.
    std::function<base::Tarefa<std::optional<std::string>>(std::string conversaId)> donoDaConversa;
    std::function<base::Tarefa<std::vector<Message>>(std::string conversaId)> mensagens;
    // The open conversation's id and its last message (id, status, and
    // updatedAt when completed), as one text.
    std::function<std::string()> assinaturaDaAberta;
    // Whether the alert source is on screen.
    std::function<bool()> naTela;
  };

  explicit AvaliacaoDosAlertasDaDazudir(Ganchos ganchos);
  ~AvaliacaoDosAlertasDaDazudir();
  AvaliacaoDosAlertasDaDazudir(const AvaliacaoDosAlertasDaDazudir&) = delete;
  AvaliacaoDosAlertasDaDazudir& operator=(const AvaliacaoDosAlertasDaDazudir&) = delete;

  // On every change of the watched state.
  void mudou();
  // The source came on screen: a change that waited for it runs now.
  void mostrada();

  // Everything that can alter a pass's outcome, as one text.
  std::string assinatura() const;

  bool passando() const { return passando_; }
  bool esperando() const { return timer_ != 0; }
  int passes() const { return passes_; }
  // Tests shorten it.
  std::chrono::milliseconds espera{500};
  // Tests hear each pass end.
  std::function<void()> aoTerminarPasse;

private:
  void armar();
  void iniciarPasse();
  base::Tarefa<void> passe();

  Ganchos ganchos_;
  std::string conta_;
  std::optional<std::string> assinatura_;
  bool passando_ = false;
  bool pendente_ = false;
  unsigned timer_ = 0;
  int passes_ = 0;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
