#include "app/bandeja/freio_da_bandeja.hpp"

namespace zerezi::bandeja {

bool FreioDeRecusa::podeTentar(const std::string& chave, std::int64_t agoraMs) {
  if (chave != chave_) {
    chave_ = chave;
    recusas_ = 0;
    liberacao_.reset();
    return true;
  }
  if (recusas_ > 2) return false;
  if (liberacao_ && agoraMs < *liberacao_) return false;
  return true;
}

void FreioDeRecusa::registrar(const std::string& chave, std::int64_t agoraMs, std::optional<int> status, bool falhou) {
  if (chave != chave_) return;
  if (!falhou) {
    recusas_ = 0;
    liberacao_.reset();
    return;
  }
  if (status != 401 && status != 403) return;
  ++recusas_;
  if (recusas_ == 1) liberacao_ = agoraMs + 600'000;
  else if (recusas_ == 2) liberacao_ = agoraMs + 3'600'000;
  else liberacao_.reset();
}

} // namespace zerezi::bandeja
