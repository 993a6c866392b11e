// The language as the person chose it in the settings.
#include "textos/idioma.hpp"

#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

Store*& storeDoIdioma() {
  static Store* store = nullptr;
  return store;
}

} // namespace

void Idioma::iniciar(Store& store) {
  storeDoIdioma() = &store;
  definir(store.idioma());
}

base::Tarefa<void> Idioma::trocar(std::string codigo) {
  if (Store* store = storeDoIdioma()) {
    auto escrita = store->setIdioma(codigo);
    co_await std::move(escrita);
  }
  definir(codigo);
}

} // namespace zerezi
