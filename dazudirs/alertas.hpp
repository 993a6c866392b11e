#pragma once
// A companion's alerts: at most one visible per account and companion, each
// shown once (the seen history in the settings store refuses it afterwards),
// no more often than the companion's interval, and delivered into its
// conversation when the person opens it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace base {
class Sinal;
}

namespace zerezi {

class ArmazemDePreferencias;
class Message;

// The position indexes the balloon phrases.
enum class TipoDeAlertaDaDazudir { recomendacao, lembrete, atencao };

struct AlertaDaDazudir {
  std::string conta; // never empty in a valid alert
  std::string dazudirId;
  std::string evidencia;
  std::string texto; // what is delivered into the conversation
  std::chrono::system_clock::time_point quando;
  TipoDeAlertaDaDazudir tipo = TipoDeAlertaDaDazudir::atencao;

  // SHA-256 of conta, NUL, dazudirId, NUL, evidencia: the same evidence
  // always gives the same alert.
  std::string id() const;
  std::string mensagemId() const { return "dazudir-alerta-" + id(); }
};

struct OpcoesDosAlertas {
  bool ativos = false;
  int minutos = 30;
  // minutos within 5..1440.
  std::chrono::minutes intervalo() const;
};

// "dazudirs-alertas-v1:" + SHA-256 of account, NUL, companion.
std::string chaveDosAlertasDaDazudir(std::string_view conta, std::string_view dazudirId);

// The balloon's short phrase in an interface language ("pt", "en", "es",
// "ja"; any other reads as "en").
std::string textoDoBalaoDaDazudir(TipoDeAlertaDaDazudir tipo, std::string_view idioma);

class AlertasDaDazudir : public base::Ouvivel {
public:
  static AlertasDaDazudir& instance();

  // The settings store, opened when an offer needs it; tests move time.
  struct Ganchos {
    std::function<base::Tarefa<ArmazemDePreferencias*>()> preferencias;
    std::function<std::chrono::system_clock::time_point()> agora;
  };
  void usar(Ganchos ganchos);

  AlertasDaDazudir();
  ~AlertasDaDazudir() override;

  std::optional<AlertaDaDazudir> atual(const std::string& conta, const std::string& dazudirId) const;
  // True when the alert became the visible one. Offers run one after the
  // other; contaAtual and opcoes are asked again after every wait, so an
  // account switch or the balloons turned off stops an offer on its way.
  base::Tarefa<bool> oferecer(AlertaDaDazudir alerta, std::function<std::string()> contaAtual,
                              std::function<OpcoesDosAlertas()> opcoes);
  // Keeps the visible alert only while it is among the candidates and at
  // most 48 hours old.
  void conferirVisivel(const std::string& conta, const std::string& dazudirId,
                       const std::vector<AlertaDaDazudir>& alertas);
  // Only the same alert: a stale dismissal leaves a newer one in place.
  void dispensar(const AlertaDaDazudir& alerta);
  // The signed-in account changed.
  void limparVisiveis();

  static constexpr std::size_t kMaximoDeVistos = 512;
  static constexpr std::chrono::hours kIdadeMaxima{48};

private:
  base::Tarefa<bool> oferecerNaVez(AlertaDaDazudir alerta, std::function<std::string()> contaAtual,
                                   std::function<OpcoesDosAlertas()> opcoes);
  std::chrono::system_clock::time_point agora() const;

  Ganchos ganchos_;
  std::map<std::string, AlertaDaDazudir> visiveis_;
  // The end of the last offer in the chain.
  std::shared_ptr<base::Sinal> cauda_;
};

// The message that delivers an alert into its companion's conversation.
Message mensagemDoAlertaDaDazudir(const AlertaDaDazudir& alerta, const std::string& conversaId,
                                  std::int64_t agoraMs);

// One delivery: the conversation made sure to exist, the alert's message
// written there once, the companion opened. The caller supplies the steps.
struct EntregaDoAlerta {
  std::function<bool()> valido;
  // The companion's conversation id; empty when it cannot be used.
  std::function<base::Tarefa<std::string>()> conversa;
  std::function<base::Tarefa<bool>(std::string conversaId, std::string mensagemId)> existe;
  std::function<base::Tarefa<void>(std::string conversaId, AlertaDaDazudir alerta)> inserir;
  std::function<base::Tarefa<void>(std::string conversaId)> abrir;

  // True when delivered and still valid at the end. Deliveries of the same
  // alert share one run (the later caller's steps are not used).
  base::Tarefa<bool> entregar(AlertaDaDazudir alerta) const;
};

// What a delivery with no screen at hand reads of the application; start-up
// fills it in.
struct GanchosDaEntrega {
  // The owner key of local conversations.
  std::function<std::string()> contaDasConversas;
  // The signed-in account's id (empty when signed out) and a token that
  // changes whenever its record is replaced.
  std::function<std::string()> contaAtual;
  std::function<std::uint64_t()> geracaoDaConta;
  // The companion's conversation, made sure to exist; its id.
  std::function<base::Tarefa<std::string>(std::string dazudirId)> garantirConversa;
  // The conversation's owner key; none when the record is missing.
  std::function<base::Tarefa<std::optional<std::string>>(std::string conversaId)> donoDaConversa;
  std::function<base::Tarefa<std::vector<std::string>>(std::string conversaId)> idsDasMensagens;
  std::function<base::Tarefa<void>(Message mensagem)> gravarMensagem;
  // Whether the engine knows the companion and it is not paused.
  std::function<bool(const std::string& dazudirId)> dazudirAtiva;
  std::function<std::chrono::system_clock::time_point()> agora;
};
void usarGanchosDaEntrega(GanchosDaEntrega ganchos);
const GanchosDaEntrega& ganchosDaEntregaDosAlertas();

// Delivers with no screen: abrir(dazudirId) shows the companion;
// destinoValido, when given, tells whether the destination still exists.
// Dismisses the alert once delivered.
base::Tarefa<bool> entregarAlertaDaDazudirSemContexto(AlertaDaDazudir alerta,
                                                      std::function<base::Tarefa<void>(std::string)> abrir,
                                                      std::function<bool()> destinoValido = {});

} // namespace zerezi
