#include "base/json_fora.hpp"

#include <nlohmann/json.hpp>

#include "base/texto.hpp"

namespace zerezi::json_fora {

namespace {

using ojson = nlohmann::ordered_json;

void somar(const ojson& v, std::size_t& total) {
  if (total > kLimiteNoLugar) return;
  if (v.is_string()) {
    total += v.get_ref<const std::string&>().size() + 2;
  } else if (v.is_structured()) {
    for (auto it = v.begin(); it != v.end() && total <= kLimiteNoLugar; ++it) {
      if (v.is_object()) total += it.key().size() + 2;
      somar(*it, total);
    }
  } else {
    total += 8;
  }
}

std::string codificar(const ojson& v) { return v.dump(-1, ' ', false, ojson::error_handler_t::replace); }

base::Tarefa<ojson> pronto(ojson valor) { co_return valor; }

base::Tarefa<ojson> decodificarNoTrabalhador(std::string texto) {
  auto trabalho = [t = std::move(texto)] { return ojson::parse(t); };
  ojson valor = co_await base::emTrabalhador(std::move(trabalho));
  co_return valor;
}

} // namespace

std::size_t tamanhoEstimado(const ojson& valor) {
  std::size_t total = 0;
  somar(valor, total);
  return total;
}

base::Tarefa<std::string> jsonEncodeFora(ojson objeto) {
  if (tamanhoEstimado(objeto) <= kLimiteNoLugar) co_return codificar(objeto);
  auto trabalho = [o = std::move(objeto)] { return codificar(o); };
  std::string texto = co_await base::emTrabalhador(std::move(trabalho));
  co_return texto;
}

base::Tarefa<ojson> jsonDecodeFora(std::string texto) {
  // Not a coroutine itself: a small text's error reaches the caller at once.
  if (texto.size() <= kLimiteNoLugar || base::comprimentoUtf16(texto) <= kLimiteNoLugar)
    return pronto(ojson::parse(texto));
  return decodificarNoTrabalhador(std::move(texto));
}

} // namespace zerezi::json_fora
