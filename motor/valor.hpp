#pragma once
// The values a channel carries: the standard codec's kinds and nothing else.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace motor {

class Valor;
using Bytes = std::vector<std::uint8_t>;
using Lista = std::vector<Valor>;
using Mapa = std::map<std::string, Valor>;

class Valor {
public:
  enum class Tipo { nulo, booleano, inteiro, real, texto, bytes, lista, mapa };

  Valor() = default;
  Valor(std::nullptr_t) {}
  Valor(bool b) : v_(b) {}
  Valor(int i) : v_(static_cast<std::int64_t>(i)) {}
  Valor(std::int64_t i) : v_(i) {}
  Valor(double d) : v_(d) {}
  Valor(const char* s) : v_(std::string(s)) {}
  Valor(std::string s) : v_(std::move(s)) {}
  Valor(Bytes b) : v_(std::move(b)) {}
  Valor(Lista l) : v_(std::move(l)) {}
  Valor(Mapa m) : v_(std::move(m)) {}

  Tipo tipo() const { return static_cast<Tipo>(v_.index()); }
  bool nulo() const { return tipo() == Tipo::nulo; }
  bool eBooleano() const { return tipo() == Tipo::booleano; }
  bool eInteiro() const { return tipo() == Tipo::inteiro; }
  bool eReal() const { return tipo() == Tipo::real; }
  bool eNumero() const { return eInteiro() || eReal(); }
  bool eTexto() const { return tipo() == Tipo::texto; }
  bool eBytes() const { return tipo() == Tipo::bytes; }
  bool eLista() const { return tipo() == Tipo::lista; }
  bool eMapa() const { return tipo() == Tipo::mapa; }

  // Accessors throw std::bad_variant_access on the wrong kind: callers check first.
  bool booleano() const { return std::get<bool>(v_); }
  std::int64_t inteiro() const { return std::get<std::int64_t>(v_); }
  double real() const { return std::get<double>(v_); }
  double numero() const { return eInteiro() ? static_cast<double>(inteiro()) : real(); }
  const std::string& texto() const { return std::get<std::string>(v_); }
  const Bytes& bytes() const { return std::get<Bytes>(v_); }
  const Lista& lista() const { return std::get<Lista>(v_); }
  const Mapa& mapa() const { return std::get<Mapa>(v_); }
  Bytes& bytes() { return std::get<Bytes>(v_); }
  Lista& lista() { return std::get<Lista>(v_); }
  Mapa& mapa() { return std::get<Mapa>(v_); }

  // The value under `chave` of a map, or nullptr when this is no map or lacks it.
  const Valor* em(const std::string& chave) const;

  bool operator==(const Valor& outro) const = default;

private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Lista, Mapa> v_;
};

} // namespace motor
