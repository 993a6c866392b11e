#pragma once
// The brake on usage requests after the service refused a key: it waits
// 600 s after the first refusal, 3,600 s after the second and stops asking
// from the third, until the key changes or a request succeeds.
#include <cstdint>
#include <optional>
#include <string>

namespace zerezi::bandeja {

class FreioDeRecusa {
public:
  // A new key resets the brake and may go.
  bool podeTentar(const std::string& chave, std::int64_t agoraMs);
  // Without an HTTP status: success, the brake clears. With 401 or 403: one
  // more refusal. Other failures change nothing. Another key is ignored.
  void registrar(const std::string& chave, std::int64_t agoraMs, std::optional<int> statusDoErro = std::nullopt,
                 bool falhou = false);

  int recusas() const { return recusas_; }
  std::optional<std::int64_t> liberacaoMs() const { return liberacao_; }

private:
  std::string chave_;
  int recusas_ = 0;
  std::optional<std::int64_t> liberacao_;
};

} // namespace zerezi::bandeja
