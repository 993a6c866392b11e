#pragma once
// The stall watchdog: a 250 ms tick on the main loop.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class VigiaDeTravamento {
public:
  static constexpr std::chrono::milliseconds kTique{250};

  static VigiaDeTravamento& instance();
  VigiaDeTravamento() = default;
  ~VigiaDeTravamento();

  // The state snapshot a stall report carries.
  std::function<nlohmann::json()> retrato;
  // Told when the main loop came back after more than 2 s away, with how
  // long it was gone.
  std::function<void(std::chrono::milliseconds)> aoTravar;
  static constexpr std::chrono::milliseconds kTravamento{2000};
  // One tick at `agoraMs` (the monotonic clock); the loop calls it.
  void tique(std::int64_t agoraMs);

  // Once; later calls do nothing.
  void iniciar();
  bool iniciado() const { return fonte_ != 0; }
  std::uint64_t tiques() const { return tiques_; }

  // Where the application now is ("laco", "pedido", "sync"), with the
  // watchdog clock's time, so a later stall report can name it.
  void marcar(std::string_view passo) noexcept;
  const std::string& passo() const { return passo_; }
  std::int64_t marcadoEmMs() const { return marcadoEmMs_; }

private:
  unsigned fonte_ = 0;
  std::uint64_t tiques_ = 0;
  std::string passo_;
  std::int64_t marcadoEmMs_ = 0;
  std::int64_t ultimoTiqueMs_ = 0;
};

} // namespace zerezi
