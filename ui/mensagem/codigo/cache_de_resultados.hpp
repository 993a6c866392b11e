#pragma once
// A bounded memory of results by key, ordered from the least to the most
// recently used; past its limit the least recently used goes.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zerezi {

template <typename Valor> class CacheDeResultados {
public:
  explicit CacheDeResultados(std::size_t limite) : limite_(limite) {}

  // The value under `chave`, which becomes the most recently used; nullptr
  // when absent. The pointer lasts until the next guardar().
  Valor* achar(const std::string& chave) {
    auto it = indice_.find(chave);
    if (it == indice_.end()) return nullptr;
    ordem_.splice(ordem_.end(), ordem_, it->second);
    return &it->second->second;
  }

  // Stores (or replaces) the value as the most recently used, then drops the
  // least recently used ones beyond the limit.
  void guardar(const std::string& chave, Valor valor) {
    auto it = indice_.find(chave);
    if (it != indice_.end()) {
      it->second->second = std::move(valor);
      ordem_.splice(ordem_.end(), ordem_, it->second);
    } else {
      ordem_.emplace_back(chave, std::move(valor));
      indice_.emplace(chave, std::prev(ordem_.end()));
    }
    while (ordem_.size() > limite_) {
      indice_.erase(ordem_.front().first);
      ordem_.pop_front();
    }
  }

  bool contem(const std::string& chave) const { return indice_.count(chave) != 0; }
  std::size_t tamanho() const { return ordem_.size(); }
  std::size_t limite() const { return limite_; }

  // From the least to the most recently used.
  std::vector<std::string> chaves() const {
    std::vector<std::string> r;
    r.reserve(ordem_.size());
    for (const auto& [chave, _] : ordem_) r.push_back(chave);
    return r;
  }

  void limpar() {
    indice_.clear();
    ordem_.clear();
  }

private:
  using Ordem = std::list<std::pair<std::string, Valor>>;
  std::size_t limite_;
  Ordem ordem_;
  std::unordered_map<std::string, typename Ordem::iterator> indice_;
};

} // namespace zerezi
