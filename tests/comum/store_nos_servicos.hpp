#pragma once
// Hands a test's store to the process-wide services the test uses, for the
// guard's lifetime, and takes it back after: the next test starts with
// services that hold no store and refuse to be read until handed one.
#include <memory>
#include <tuple>

#include "data/preferencias/store.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace teste {

// A store that read no settings file, its secrets in memory: for a test whose
// services read settings only to find none.
inline std::unique_ptr<zerezi::Store> storeSemArquivo() {
  auto cofre = std::make_shared<CofreNaMemoria::Estado>();
  return std::make_unique<zerezi::Store>(std::make_unique<CofreNaMemoria>(cofre));
}

template <typename... Servicos>
class StoreNosServicos {
public:
  explicit StoreNosServicos(zerezi::Store& store, Servicos&... servicos) : servicos_(servicos...) {
    (servicos.usar(store), ...);
  }
  ~StoreNosServicos() {
    std::apply([](auto&... s) { (s.soltar(), ...); }, servicos_);
  }
  StoreNosServicos(const StoreNosServicos&) = delete;
  StoreNosServicos& operator=(const StoreNosServicos&) = delete;

private:
  std::tuple<Servicos&...> servicos_;
};

} // namespace teste
