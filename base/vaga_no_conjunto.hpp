#pragma once
// A key held in a set for as long as an operation runs: one operation per key
// at a time. Only the holder that put the key there takes it away, so a call
// turned back never frees the key while the first one still runs.
#include <set>
#include <string>
#include <utility>

namespace base {

class VagaNoConjunto {
public:
  VagaNoConjunto(std::set<std::string>& chaves, std::string chave) : chaves_(chaves), chave_(std::move(chave)) {
    dono_ = chaves_.insert(chave_).second;
  }
  ~VagaNoConjunto() {
    if (dono_) chaves_.erase(chave_);
  }
  VagaNoConjunto(const VagaNoConjunto&) = delete;
  VagaNoConjunto& operator=(const VagaNoConjunto&) = delete;
  // False when another operation held the key already.
  bool dono() const { return dono_; }

private:
  std::set<std::string>& chaves_;
  std::string chave_;
  bool dono_ = false;
};

} // namespace base
