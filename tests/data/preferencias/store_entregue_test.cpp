#include "data/preferencias/store_entregue.hpp"

#include <memory>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "apoio.hpp"
#include "data/preferencias/store.hpp"

namespace {

using zerezi::ServicoSemStore;
using zerezi::Store;
using zerezi::StoreEntregue;

std::unique_ptr<Store> novoStore() {
  auto cofre = std::make_shared<teste::CofreNaMemoria::Estado>();
  return std::make_unique<Store>(std::make_unique<teste::CofreNaMemoria>(cofre));
}

// What a service holding a hand-over reads after each step of its life.
TEST(StoreEntregue, AServiceReadsOnlyTheStoreItHoldsAndRefusesOnceItIsGone) {
  auto primeiro = novoStore();
  auto segundo = novoStore();
  StoreEntregue entregue("Servico");
  struct Caso {
    const char* passo;
    std::function<void()> fazer;
    Store* esperado; // null: the read is refused
  };
  const Caso casos[] = {
      {"never handed one", [] {}, nullptr},
      {"handed one", [&] { entregue.usar(*primeiro); }, primeiro.get()},
      {"handed another", [&] { entregue.usar(*segundo); }, segundo.get()},
      {"its earlier store freed", [&] { primeiro.reset(); }, segundo.get()},
      {"taken back", [&] { entregue.soltar(); }, nullptr},
      {"handed it again", [&] { entregue.usar(*segundo); }, segundo.get()},
      {"its store freed", [&] { segundo.reset(); }, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.passo);
    c.fazer();
    EXPECT_EQ(entregue.atual(), c.esperado);
    EXPECT_EQ(entregue.entregue(), c.esperado != nullptr);
    if (c.esperado) {
      EXPECT_EQ(&*entregue, c.esperado);
    } else {
      EXPECT_THROW(*entregue, ServicoSemStore);
    }
  }
}

// A hand-over that ends before its store leaves the store nothing to touch.
TEST(StoreEntregue, AHandOverThatEndsFirstIsForgottenByTheStore) {
  auto store = novoStore();
  {
    StoreEntregue curta("Curta");
    curta.usar(*store);
  }
  StoreEntregue longa("Longa");
  longa.usar(*store);
  store.reset();
  EXPECT_FALSE(longa.entregue());
}

} // namespace
