#include "mensagens/estado/mensagens_api.hpp"

namespace zerezi {

MensagensApi& MensagensApi::instance() {
  static MensagensApi api;
  return api;
}

base::Tarefa<std::optional<MensagensApi::Credencial>> MensagensApi::credencial() {
  if (!fonte_) co_return std::nullopt;
  // A copy: the source may be replaced while this waits.
  Fonte fonte = fonte_;
  auto leitura = fonte();
  auto c = co_await std::move(leitura);
  if (!c || c->endereco.empty() || c->chave.empty()) co_return std::nullopt;
  co_return c;
}

} // namespace zerezi
