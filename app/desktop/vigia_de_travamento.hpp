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
  ~VigiaDeTravamento();

  // The state snapshot a stall report carries.
  std::function<nlohmann::json()> retrato;

  // Once; later calls do nothing.
  void iniciar();
  bool iniciado() const { return fonte_ != 0; }
  std::uint64_t tiques() const { return tiques_; }

  // Where the application now is ("sync", "laco", "pedido"), so that a later
  // stall report names it. Returns at once.
  void marcar(std::string_view passo);
  const std::string& passo() const { return passo_; }
  std::chrono::milliseconds marcadoEm() const { return marcadoEm_; }

private:
  unsigned fonte_ = 0;
  std::uint64_t tiques_ = 0;
  std::string passo_;
  std::chrono::milliseconds marcadoEm_{0};
};

} // namespace zerezi
