#pragma once
// A switch of engine (provider and model) in the middle of an AI task.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class TrocaDeMotor {
public:
  TrocaDeMotor(std::string provedorAnterior, std::string modeloAnterior, std::string provedorNovo,
               std::string modeloNovo, std::string motivo, std::int64_t ocorreuEm);

  // Raises ErroDeRegistro when `ocorreu_em` is present and not a number.
  static TrocaDeMotor fromJson(const nlohmann::ordered_json& objeto);
  nlohmann::ordered_json toJson() const;

  const std::string& provedorAnterior() const { return provedorAnterior_; }
  const std::string& modeloAnterior() const { return modeloAnterior_; }
  const std::string& provedorNovo() const { return provedorNovo_; }
  const std::string& modeloNovo() const { return modeloNovo_; }
  const std::string& motivo() const { return motivo_; }
  std::int64_t ocorreuEm() const { return ocorreuEm_; }

  friend bool operator==(const TrocaDeMotor&, const TrocaDeMotor&) = default;

private:
  std::string provedorAnterior_;
  std::string modeloAnterior_;
  std::string provedorNovo_;
  std::string modeloNovo_;
  std::string motivo_;
  std::int64_t ocorreuEm_;
};

} // namespace zerezi
