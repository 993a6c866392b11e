#include "llm/entorno/freio_de_recusa.hpp"

#include "rede/llm_exception.hpp"

namespace zerezi {

FreioDeRecusa::FreioDeRecusa(std::array<std::chrono::seconds, 2> esperas) : esperas_(esperas) {}

bool FreioDeRecusa::podeTentar(const std::string& chave, Instante agora) {
  if (chave_ != chave) {
    chave_ = chave;
    _zerar();
    return true;
  }
  if (recusas_ > 2) return false;
  if (liberacao_) return agora >= *liberacao_;
  return true;
}

void FreioDeRecusa::registrar(const std::string& chave, Instante agora, std::exception_ptr falha) {
  // A late answer for an older key leaves the current count alone.
  if (chave_ && *chave_ != chave) return;
  chave_ = chave;
  if (!falha) {
    _zerar();
    return;
  }
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException& e) {
    const auto s = e.status();
    if (!s || (*s != 401 && *s != 403)) return;
    ++recusas_;
    if (recusas_ <= 2) {
      liberacao_ = agora + esperas_[static_cast<std::size_t>(recusas_ - 1)];
    } else {
      liberacao_.reset();
    }
  } catch (...) {
    // Network failures, time-outs and other errors neither count nor reset.
  }
}

std::optional<FreioDeRecusa::Instante> FreioDeRecusa::liberaEm() const {
  if (recusas_ >= 3) return std::nullopt;
  return liberacao_;
}

void FreioDeRecusa::_zerar() {
  recusas_ = 0;
  liberacao_.reset();
}

} // namespace zerezi
