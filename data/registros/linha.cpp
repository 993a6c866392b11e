#include "data/registros/linha.hpp"

#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/registros/leitura_json_private.hpp"

namespace zerezi {
namespace {

[[noreturn]] void tipoErrado(std::string_view coluna, std::string_view esperado) {
  throw ErroDeRegistro("coluna '" + std::string(coluna) + "' com valor de tipo errado (esperado " +
                       std::string(esperado) + ")");
}

std::string formaDeTexto(const ValorDeLinha& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return leitura::formaDeTexto(nlohmann::ordered_json(*d));
  if (auto* b = std::get_if<Bytes>(&v))
    return base::utf8Leniente(std::string_view(reinterpret_cast<const char*>(b->data()), b->size()));
  return {};
}

} // namespace

const ValorDeLinha* valorDaColuna(const Linha& linha, std::string_view coluna) {
  auto it = linha.find(coluna);
  if (it == linha.end() || std::holds_alternative<std::monostate>(it->second)) return nullptr;
  return &it->second;
}

VistaDeValor vistaDe(const ValorDeLinha* v) {
  if (!v) return std::monostate{};
  return std::visit(
      [](const auto& x) -> VistaDeValor {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) return std::string_view(x);
        else if constexpr (std::is_same_v<T, Bytes>) return std::span<const std::uint8_t>(x);
        else return x;
      },
      *v);
}

std::optional<std::string> textoDoValor(const VistaDeValor& v, std::string_view coluna) {
  auto s = vistaDoValor(v, coluna);
  return s ? std::optional<std::string>(std::in_place, *s) : std::nullopt;
}

std::optional<std::string_view> vistaDoValor(const VistaDeValor& v, std::string_view coluna) {
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  if (auto* s = std::get_if<std::string_view>(&v)) return *s;
  tipoErrado(coluna, "texto");
}

std::optional<std::int64_t> inteiroDoValor(const VistaDeValor& v, std::string_view coluna) {
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  tipoErrado(coluna, "inteiro");
}

std::optional<std::int64_t> numeroInteiroDoValor(const VistaDeValor& v, std::string_view coluna) {
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) {
    if (auto n = leitura::inteiroDeReal(*d)) return n;
  }
  tipoErrado(coluna, "número");
}

bool booleanoDoValor(const VistaDeValor& v, std::string_view coluna, bool padrao) {
  auto n = inteiroDoValor(v, coluna);
  return n ? *n == 1 : padrao;
}

std::optional<std::string> textoDaColuna(const Linha& linha, std::string_view coluna) {
  return textoDoValor(vistaDe(valorDaColuna(linha, coluna)), coluna);
}

std::optional<std::int64_t> inteiroDaColuna(const Linha& linha, std::string_view coluna) {
  return inteiroDoValor(vistaDe(valorDaColuna(linha, coluna)), coluna);
}

std::optional<std::int64_t> numeroInteiroDaColuna(const Linha& linha, std::string_view coluna) {
  return numeroInteiroDoValor(vistaDe(valorDaColuna(linha, coluna)), coluna);
}

std::optional<double> realDaColuna(const Linha& linha, std::string_view coluna) {
  const ValorDeLinha* v = valorDaColuna(linha, coluna);
  if (!v) return std::nullopt;
  if (auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(v)) return *d;
  tipoErrado(coluna, "número");
}

std::optional<std::string> formaDeTextoDaColuna(const Linha& linha, std::string_view coluna) {
  const ValorDeLinha* v = valorDaColuna(linha, coluna);
  if (!v) return std::nullopt;
  return formaDeTexto(*v);
}

bool booleanoDaColuna(const Linha& linha, std::string_view coluna, bool padrao) {
  return booleanoDoValor(vistaDe(valorDaColuna(linha, coluna)), coluna, padrao);
}

ValorDeLinha valorDeLinha(const std::optional<std::string>& texto) {
  if (!texto) return std::monostate{};
  return *texto;
}

ValorDeLinha valorDeLinha(const std::optional<std::int64_t>& numero) {
  if (!numero) return std::monostate{};
  return *numero;
}

ValorDeLinha valorDeLinha(const std::optional<double>& numero) {
  if (!numero) return std::monostate{};
  return *numero;
}

ValorDeLinha valorDeBooleano(bool valor) { return std::int64_t{valor ? 1 : 0}; }

nlohmann::json linhaParaJson(const Linha& linha) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [coluna, valor] : linha) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            j[coluna] = nullptr;
          } else if constexpr (std::is_same_v<T, Bytes>) {
            j[coluna] = nlohmann::json::array();
            for (auto b : v) j[coluna].push_back(b);
          } else {
            j[coluna] = v;
          }
        },
        valor);
  }
  return j;
}

Linha linhaDeJson(const nlohmann::json& objeto) {
  if (!objeto.is_object()) throw ErroDeRegistro("linha não é um objeto JSON");
  Linha linha;
  for (auto it = objeto.begin(); it != objeto.end(); ++it) {
    const auto& v = it.value();
    ValorDeLinha& destino = linha[it.key()];
    if (v.is_null()) {
      destino = std::monostate{};
    } else if (v.is_boolean()) {
      destino = valorDeBooleano(v.get<bool>());
    } else if (v.is_number_unsigned()) {
      auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        destino = static_cast<double>(u);
      else
        destino = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
      destino = v.get<std::int64_t>();
    } else if (v.is_number_float()) {
      destino = v.get<double>();
    } else if (v.is_string()) {
      destino = v.get<std::string>();
    } else if (v.is_array()) {
      Bytes bytes;
      bytes.reserve(v.size());
      for (const auto& b : v) {
        if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
          tipoErrado(it.key(), "bytes");
        bytes.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
      }
      destino = std::move(bytes);
    } else {
      tipoErrado(it.key(), "valor de coluna");
    }
  }
  return linha;
}

} // namespace zerezi
