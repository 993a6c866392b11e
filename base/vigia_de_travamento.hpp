#pragma once
// The stall watchdog: a 250 ms tick on the main loop. A tick that comes
// seconds late is a stall; what the loop was doing around it is captured here
// and handed, 1.3 s later, to whoever diagnoses and reports it.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// What the watchdog saw of one late tick.
struct LacunaDoLaco {
  std::chrono::milliseconds atraso{0}; // gap minus the expected tick
  std::string etapa;                   // the last marked step
  std::optional<std::int64_t> etapaAposMs; // step time minus the previous tick
  int quadros = 0;                     // frames ended within the gap
  std::string vida;                    // "resumed", "inactive", … ; empty when unknown
  std::int64_t piorMontagemMs = 0;     // worst frame times around the gap
  std::int64_t piorDesenhoMs = 0;
};

class VigiaDeTravamento {
public:
  static constexpr std::chrono::milliseconds kTique{250};
  static constexpr std::chrono::milliseconds kTravamento{2000};
  static constexpr std::chrono::seconds kLongeDemais{60};
  static constexpr std::chrono::seconds kJanelaDosQuadros{10};
  static constexpr std::chrono::milliseconds kEsperaDoRelato{1300};
  static constexpr std::chrono::milliseconds kAntesDaLacuna{500};

  static VigiaDeTravamento& instance();
  VigiaDeTravamento();
  ~VigiaDeTravamento();
  VigiaDeTravamento(const VigiaDeTravamento&) = delete;
  VigiaDeTravamento& operator=(const VigiaDeTravamento&) = delete;

  // The state snapshot a stall report carries.
  std::function<nlohmann::json()> retrato;
  // Told at once when a late tick is examined, with the delay.
  std::function<void(std::chrono::milliseconds)> aoTravar;
  // Told 1.3 s after the last late tick, with what it captured and the worst
  // frame times meanwhile; a later stall before then replaces an earlier one.
  std::function<void(const LacunaDoLaco&)> aoRelatar;
  // Whether screen readers are served; filled by the screens.
  std::function<bool()> acessibilidade;
  // The clock, in microseconds; tests set their own.
  std::function<std::int64_t()> relogio;

  // Once; later calls do nothing.
  void iniciar();
  bool iniciado() const { return fonte_ != 0; }
  std::uint64_t tiques() const { return tiques_; }

  // One tick at `agoraMs` on the watchdog's clock; the timer calls bater.
  void tique(std::int64_t agoraMs) { bater(agoraMs * 1000); }
  void bater(std::int64_t agoraUs);

  // The screens tell of each frame: when it ended, and how long its build
  // (update and layout) and its raster (paint) took.
  void registrarFimDeQuadro(std::int64_t us);
  void registrarTempos(std::int64_t us, std::int64_t montagemMs, std::int64_t desenhoMs);
  // The window's life-cycle state changed ("resumed", "inactive", "hidden").
  void mudouCicloDeVida(std::string_view nome);
  const std::string& vida() const { return vida_; }
  // Frames that ended in the last 10 s.
  std::size_t quadrosRecentes() const { return fimDosQuadros_.size(); }

  // Where the application now is ("laco", "pedido", "sync"), with the
  // watchdog clock's time, so a later stall report can name it.
  void marcar(std::string_view passo) noexcept;
  const std::string& passo() const { return passo_; }
  std::int64_t marcadoEmMs() const { return marcadoEmUs_ ? *marcadoEmUs_ / 1000 : 0; }

  // The watchdog's clock now, in microseconds.
  std::int64_t agora() const;

  // The report due, when one waits.
  bool relatoPendente() const { return pendente_ != 0; }

private:
  struct Tempos {
    std::int64_t us;
    std::int64_t montagemMs;
    std::int64_t desenhoMs;
  };
  void agendar(LacunaDoLaco lacuna, std::int64_t inicioDaJanelaUs);
  void relatarPendente();

  unsigned fonte_ = 0;
  unsigned pendente_ = 0;
  std::uint64_t tiques_ = 0;
  std::string passo_;
  std::optional<std::int64_t> marcadoEmUs_;
  std::int64_t ultimoUs_ = 0;
  bool comecou_ = false;
  std::optional<std::int64_t> mudancaDeVidaUs_;
  std::string vida_;
  std::deque<std::int64_t> fimDosQuadros_;
  std::deque<Tempos> quadrosRecentes_;
  LacunaDoLaco lacuna_;
  std::int64_t inicioDaJanelaUs_ = 0;
};

} // namespace zerezi
