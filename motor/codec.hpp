#pragma once
// The standard method codec: values, method calls and their answers as bytes.
// Every message crosses a channel encoded, so each side holds its own copy.
#include <span>
#include <stdexcept>
#include <string>

#include "motor/valor.hpp"

namespace motor {

struct ErroDeCodec : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ChamadaDeMetodo {
  std::string metodo;
  Valor argumento;
};

// The answer to a call: success with one value, an error, or "not implemented".
struct Resposta {
  enum class Tipo { sucesso, erro, naoImplementado };
  Tipo tipo = Tipo::naoImplementado;
  Valor valor;           // success
  std::string codigo;    // error
  std::string mensagem;  // error
  Valor detalhes;        // error

  static Resposta sucesso(Valor v = {});
  static Resposta erro(std::string codigo, std::string mensagem, Valor detalhes = {});
  static Resposta naoImplementada();
  bool ok() const { return tipo == Tipo::sucesso; }
};

namespace codec {
Bytes codificar(const Valor& v);
Valor decodificar(std::span<const std::uint8_t> bytes);  // throws ErroDeCodec

Bytes codificarChamada(const ChamadaDeMetodo& chamada);
ChamadaDeMetodo decodificarChamada(std::span<const std::uint8_t> bytes);

// "Not implemented" travels as an empty message, as does a call nobody handled.
Bytes codificarResposta(const Resposta& r);
Resposta decodificarResposta(std::span<const std::uint8_t> bytes);
} // namespace codec

} // namespace motor
