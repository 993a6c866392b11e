#pragma once
// Keeps background requests from hammering a service with a key it keeps
// refusing. One key is watched at a time; callers ask before each attempt
// and report each outcome. No timers and no input or output here.
#include <array>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace zerezi {

class FreioDeRecusa {
public:
  using Instante = std::chrono::system_clock::time_point;

  // The waits after the first and the second refusal.
  explicit FreioDeRecusa(std::array<std::chrono::seconds, 2> esperas = {std::chrono::seconds(600),
                                                                        std::chrono::seconds(3600)});

  bool podeTentar(const std::string& chave, Instante agora);
  // Without `falha` a success; with it the error the request raised. Only an
  // LlmException of status 401 or 403 counts as a refusal.
  void registrar(const std::string& chave, Instante agora, std::exception_ptr falha = nullptr);
  // None when no release is due (free, or stopped after three refusals).
  std::optional<Instante> liberaEm() const;
  void _zerar();

  const std::optional<std::string>& chave() const { return chave_; }
  int recusas() const { return recusas_; }

private:
  std::array<std::chrono::seconds, 2> esperas_;
  std::optional<std::string> chave_;
  int recusas_ = 0;
  std::optional<Instante> liberacao_;
};

} // namespace zerezi
