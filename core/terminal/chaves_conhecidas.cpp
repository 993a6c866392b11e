#include "core/terminal/chaves_conhecidas.hpp"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace zerezi {

ChavesConhecidas& ChavesConhecidas::instance() {
  static ChavesConhecidas c;
  return c;
}

void ChavesConhecidas::carregar(const std::optional<std::string>& texto, Gravador gravar) {
  gravar_ = std::move(gravar);
  chaves_.clear();
  if (!texto || texto->empty()) return;
  try {
    auto j = nlohmann::json::parse(*texto);
    if (!j.is_object()) throw std::runtime_error("não é um objeto");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it->is_string()) chaves_[it.key()] = it->get<std::string>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[ssh] chaves conhecidas ilegiveis: %s\n", e.what());
    chaves_.clear();
  }
}

std::optional<std::string> ChavesConhecidas::chaveDe(const std::string& alvo) const {
  auto it = chaves_.find(alvo);
  if (it == chaves_.end()) return std::nullopt;
  return it->second;
}

base::Tarefa<void> ChavesConhecidas::confiar(std::string alvo, std::string chave) {
  chaves_[alvo] = std::move(chave);
  if (!gravar_) co_return;
  auto escrita = gravar_(nlohmann::json(chaves_).dump());
  co_await std::move(escrita);
}

} // namespace zerezi
