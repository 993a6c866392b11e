#pragma once
// A companion's mood, read from what its conversation, its routines and the
// person are doing. One shared watcher per companion; it does work (listens,
// keeps a timer) only while somebody listens to it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/ouvivel.hpp"

namespace zerezi {

struct Dazudir;
class EventoZerezi;

// The drawing code knows all of them; the watcher never picks triste,
// confuso, digitando, carregando or bravo. relogio: a routine is running.
enum class HumorDaDazudir {
  neutro,
  feliz,
  pensando,
  concentrado,
  comemorando,
  triste,
  dormindo,
  acenando,
  confuso,
  relogio,
  digitando,
  carregando,
  descansando,
  rindo,
  curioso,
  preocupado,
  alerta,
  surpreso,
  timido,
  bravo,
  piscando,
  acolhedor,
  bocejando,
};

// The mood's name, as the desktop mascot's data file carries it.
std::string nomeDoHumor(HumorDaDazudir humor);
std::optional<HumorDaDazudir> humorPorNome(std::string_view nome);

// What the mood rules look at, at one instant.
struct SinaisDoHumor {
  bool pausada = false;
  bool pedindo = false;
  bool reacaoAtiva = false;
  HumorDaDazudir reacao = HumorDaDazudir::neutro;
  int ferramentasEmCurso = 0;
  bool gerando = false;
  bool digitando = false;
  bool acolher = false;
  bool rotina = false;
  bool usuarioEscrevendo = false;
  std::chrono::seconds desdeAtividade{0};
  int hora = 12; // local hour, 0..23
};
HumorDaDazudir escolherHumor(const SinaisDoHumor& sinais);

// The reaction to a message the person sent, and whether it sounded sad.
struct ReacaoAMensagem {
  HumorDaDazudir humor = HumorDaDazudir::curioso;
  bool triste = false;
};
ReacaoAMensagem classificarMensagemDoUsuario(std::string_view texto);

class VigiaDoHumor final : public base::Ouvivel {
public:
  using Relogio = std::chrono::system_clock;

  struct MensagemDoUsuario {
    std::string id;
    std::string texto;
    Relogio::time_point criadaEm;
  };

  // What the watcher reads of the application, which sits above this layer;
  // start-up fills it in.
  struct Ganchos {
    // The conversation open in this window; empty when none.
    std::function<std::string()> conversaAberta;
    // The newest message with role "user" of that conversation.
    std::function<std::optional<MensagemDoUsuario>(const std::string& conversaId)> ultimaMensagemDoUsuario;
    std::function<bool(const std::string& conversaId)> conversaGerando;
    // A streaming message of that conversation is live.
    std::function<bool(const std::string& conversaId)> emStreaming;
    // The application state's change source.
    std::function<base::Ouvivel*()> estadoDoApp;
    // The engine's current record of a companion, and its conversation id.
    std::function<std::optional<Dazudir>(const std::string& dazudirId)> porId;
    std::function<std::string(const std::string& dazudirId)> conversaDe;
    // Tests move time.
    std::function<Relogio::time_point()> agora;
  };
  static void usar(Ganchos ganchos);

  // The watcher of dazudir.id, made (asleep) on first request.
  static VigiaDoHumor& compartilhado(const Dazudir& dazudir);
  // The companion was deleted: its watcher leaves the registry and sleeps
  // for good, and goes once the views still listening have let go.
  static void soltar(const std::string& dazudirId);
  // The chat composer's text changed in a conversation: when it is a
  // companion's, its watcher hears whether the person is writing.
  static void textoNoCompositor(const std::string& conversaId, std::string_view texto);

  ~VigiaDoHumor() override;

  // The first listener wakes the watcher, the last one leaving puts it to sleep.
  Id adicionarOuvinte(Ouvinte ouvinte) override;
  void removerOuvinte(Id id) override;

  HumorDaDazudir humor() const { return humor_; }
  const Dazudir& dazudir() const { return *dazudir_; }
  bool acordado() const { return acordado_; }
  // When the pending timer is due; none while asleep.
  std::optional<Relogio::time_point> proximaRevisao() const { return proximaRevisao_; }

  struct Mudancas {
    std::optional<bool> gerando;
    std::optional<bool> digitando;
    std::optional<bool> rotina;
    std::optional<bool> pedindo;
    // Not kept: when absent, the companion's estado decides.
    std::optional<bool> pausada;
  };
  void atualizar(Mudancas mudancas = {});
  // The companion's chat composer, on every change of its text.
  void usuarioDigitando(bool escrevendo);
  void mensagemDoUsuario(std::string_view texto, const std::string& conversaId);
  void reagir(HumorDaDazudir humor, std::chrono::milliseconds duracao = std::chrono::seconds(4));
  // A pat on the mascot.
  void carinho();
  // A listener of the event bus.
  void evento(const EventoZerezi& evento);

private:
  explicit VigiaDoHumor(const Dazudir& dazudir);
  void acordar();
  void adormecer();
  void lerEstado();
  void agendar();
  std::string conversaId() const;

  std::unique_ptr<Dazudir> dazudir_;
  HumorDaDazudir humor_ = HumorDaDazudir::acenando;
  HumorDaDazudir reacao_ = HumorDaDazudir::acenando;
  std::optional<Relogio::time_point> reacaoAte_;
  Relogio::time_point ultimaAtividade_;
  bool acordado_ = false;
  // Released by soltar while views still listened; never wakes again.
  bool solto_ = false;
  unsigned timer_ = 0;
  std::optional<Relogio::time_point> proximaRevisao_;
  std::size_t ouvinteDoBarramento_ = 0;
  bool ouvindoBarramento_ = false;
  Id ouvinteDoApp_ = 0, ouvinteDasAutomacoes_ = 0, ouvinteDoMotor_ = 0;
  base::Ouvivel* appOuvido_ = nullptr;
  std::string ultimaMensagemVista_;
  int ferramentasEmCurso_ = 0;
  int carinhos_ = 0;
  bool gerando_ = false;
  bool digitando_ = false;
  bool rotina_ = false;
  bool pedindo_ = false;
  bool usuarioEscrevendo_ = false;
  bool acolher_ = false;
};

} // namespace zerezi
