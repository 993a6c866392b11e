#pragma once
// A change source: listeners added and removed, all told on each change.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base {

class Ouvivel {
public:
  using Ouvinte = std::function<void()>;
  using Id = std::uint64_t;

  virtual ~Ouvivel() = default;

  virtual Id adicionarOuvinte(Ouvinte ouvinte);
  virtual void removerOuvinte(Id id);
  // Calls every listener present when it starts; a listener removed during
  // the round is not called afterwards.
  void notifyListeners();
  std::size_t quantidadeDeOuvintes() const { return ouvintes_.size(); }

private:
  struct Entrada {
    Id id;
    std::shared_ptr<Ouvinte> fn;
  };
  std::vector<Entrada> ouvintes_;
  Id proximo_ = 1;
};

// A change source made of two functions: one adds a listener, the other
// removes it (for state that keeps its own listener list).
class OuvivelPorFuncoes final : public Ouvivel {
public:
  OuvivelPorFuncoes(std::function<Id(Ouvinte)> adicionar, std::function<void(Id)> remover)
      : adicionar_(std::move(adicionar)), remover_(std::move(remover)) {}
  Id adicionarOuvinte(Ouvinte ouvinte) override { return adicionar_(std::move(ouvinte)); }
  void removerOuvinte(Id id) override { remover_(id); }

private:
  std::function<Id(Ouvinte)> adicionar_;
  std::function<void(Id)> remover_;
};

} // namespace base
