#include "equipe/telas/ajustes_da_equipe.hpp"

#include <charconv>

#include "equipe/telas/uso_da_equipe.hpp"

namespace zerezi::ajustes {

int silencioAtual(const nlohmann::json& detalhe, std::int64_t agora) {
  auto s = detalhe.is_object() ? detalhe.find("silenciada") : detalhe.end();
  if (!detalhe.is_object() || s == detalhe.end() || !s->is_boolean() || !s->get<bool>()) return 0;
  const std::int64_t ate = uso::inteiroDe(detalhe, "silenciada_ate");
  if (ate == -1) return -1;
  if (ate > agora + 28800) return 168;
  return 8;
}

std::string valorDaPermissao(const nlohmann::json& detalhe, std::string_view chave) {
  if (!detalhe.is_object()) return "admins";
  auto p = detalhe.find("permissoes");
  if (p == detalhe.end() || !p->is_object()) return "admins";
  auto v = p->find(chave);
  return v != p->end() && v->is_string() && v->get<std::string>() == "todos" ? "todos" : "admins";
}

std::string aparado(std::string_view texto) {
  constexpr std::string_view kBrancos = " \t\r\n";
  const auto a = texto.find_first_not_of(kBrancos);
  if (a == std::string_view::npos) return {};
  const auto z = texto.find_last_not_of(kBrancos);
  return std::string(texto.substr(a, z - a + 1));
}

std::optional<std::int64_t> lerTeto(std::string_view texto) {
  const std::string t = aparado(texto);
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  std::int64_t n = 0;
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (erro != std::errc{} || fim != t.data() + t.size()) return std::nullopt;
  return n;
}

} // namespace zerezi::ajustes
