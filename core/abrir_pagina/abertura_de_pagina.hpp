#pragma once
// What the model asked to open in the browser, written as free text: a web
// address, a local server without scheme, a project file, a "file:" address
// or a Windows path. Also the refusal texts that go back to the model (not
// translated: they are addressed to the model).
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

enum class TipoDeAbertura { vazio, web, local, invalido };

struct EnderecoDeAbertura {
  std::string texto;   // the address as parsed
  std::string esquema; // lower case
  std::string host;    // without the brackets of an IPv6 literal
  int porta = -1;      // -1: the scheme's default
};

struct PedidoDeAbertura {
  TipoDeAbertura tipo = TipoDeAbertura::vazio;
  std::optional<EnderecoDeAbertura> uri;
  std::string caminho;

  // The address points at this computer.
  bool loopback() const;
};

class AberturaDePagina {
public:
  // Never fails: every text ends in one of the four kinds.
  static PedidoDeAbertura classificar(const std::string& alvo);
  // Whether something accepts a TCP connection there within 1.5 s.
  static base::Tarefa<bool> servidorLocalResponde(EnderecoDeAbertura endereco);

  static std::string enderecoInvalido(const std::string& alvo);
  static std::string arquivoInexistente(const std::string& caminho);
  static std::string servidorParado(const EnderecoDeAbertura& endereco);
  static std::string erroDaExtensao(const std::string& codigo);
};

} // namespace zerezi
