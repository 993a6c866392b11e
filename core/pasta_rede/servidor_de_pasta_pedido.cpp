// The parts of a peer's request read before any operation: paths on their
// text alone, parameters and the pairing body.
#include <glib.h>

#include <algorithm>
#include <charconv>

#include "core/pasta_rede/servidor_de_pasta_privado.hpp"

namespace zerezi::servidor_pasta {
namespace {

std::vector<std::string> pedidoSegmentos(const std::string& caminho) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i <= caminho.size()) {
    auto fim = caminho.find('/', i);
    if (fim == std::string::npos) fim = caminho.size();
    if (fim > i) r.push_back(caminho.substr(i, fim - i));
    i = fim + 1;
  }
  return r;
}

} // namespace

std::optional<std::string> dentro(const std::string& raiz, const std::string& valor) {
  std::string caminho = valor.empty() ? raiz : (valor.front() == '/' ? valor : raiz + "/" + valor);
  std::vector<std::string> pilha;
  for (auto& s : pedidoSegmentos(caminho)) {
    if (s == ".") continue;
    if (s == "..") {
      if (!pilha.empty()) pilha.pop_back();
      continue;
    }
    pilha.push_back(std::move(s));
  }
  std::string normal;
  for (const auto& s : pilha) normal += "/" + s;
  if (normal.empty()) normal = "/";
  if (!sob(normal, raiz)) return std::nullopt;
  return normal;
}

bool sob(const std::string& caminho, const std::string& raiz) {
  if (caminho == raiz) return true;
  if (raiz == "/") return !caminho.empty() && caminho.front() == '/';
  return caminho.size() > raiz.size() && caminho.compare(0, raiz.size(), raiz) == 0 && caminho[raiz.size()] == '/';
}

std::string relativo(std::string caminho, std::string base) {
  std::replace(caminho.begin(), caminho.end(), '\\', '/');
  std::replace(base.begin(), base.end(), '\\', '/');
  if (base.empty() || base.back() != '/') base += '/';
  return caminho.starts_with(base) ? caminho.substr(base.size()) : caminho;
}

std::optional<long long> inteiro(const std::string& texto) {
  long long v = 0;
  const char* fim = texto.data() + texto.size();
  const char* inicio = texto.data();
  if (inicio != fim && *inicio == '+') ++inicio;
  auto [p, ec] = std::from_chars(inicio, fim, v);
  if (ec != std::errc() || p != fim || inicio == fim) return std::nullopt;
  return v;
}

std::string valido(std::string_view bytes) {
  // An empty body may come without a buffer, which GLib refuses.
  if (bytes.empty()) return {};
  gchar* v = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string r = v;
  g_free(v);
  return r;
}

std::string codigoDoPareamento(const std::vector<std::uint8_t>& corpo) {
  const std::string texto = valido(std::string_view(reinterpret_cast<const char*>(corpo.data()), corpo.size()));
  const auto j = nlohmann::json::parse(texto, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("codigo")) return {};
  const auto& c = j["codigo"];
  return c.is_string() ? c.get<std::string>() : c.dump();
}

} // namespace zerezi::servidor_pasta
