#pragma once
// A JSON object read as its text arrives in pieces, so that a tool call's
// arguments are a value when the last piece comes instead of being parsed
// whole then (a file written through a tool is one string of megabytes).
// Only the plain forms arguments use are read: an object at the top,
// strings with the short escapes, integers that fit, true, false, null.
// Anything else (a \u escape, a fraction, a repeated key, a byte out of
// place) ends the reading; the caller then parses the whole text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi {

// JSON's own white space, nothing more.
inline bool espacoJson(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class JsonEmPedacos {
public:
  // The work is proportional to the piece.
  void acrescentar(std::string_view pedaco);
  // The object, when the text so far is exactly one whole object this
  // reader took; moves it out.
  std::optional<nlohmann::ordered_json> tomar();

private:
  enum class Passo : std::uint8_t {
    inicio,
    chaveOuFim, // after "{"
    chave,      // after "," in an object
    doisPontos,
    valor,
    valorOuFim, // after "["
    virgulaOuFim,
    texto,
    escape,
    literal,
    numero,
    fim,
    desistiu,
  };

  void caractere(char c);
  // One run of plain string bytes from `i`; answers where it stopped.
  std::size_t corrida(std::string_view p, std::size_t i);
  // Whole UTF-8 inside strings, as the whole parse demands.
  bool byteUtf8(unsigned char b);
  void abrirValor(char c);
  nlohmann::ordered_json& novoValor();
  void fecharTexto();
  bool fecharNumero();
  void fecharAberto();
  void aposValor();

  Passo passo_ = Passo::inicio;
  nlohmann::ordered_json raiz_;
  // The containers still open, outermost first; only the innermost grows.
  std::vector<nlohmann::ordered_json*> abertos_;
  std::string chave_;
  bool lendoChave_ = false;
  std::string* texto_ = nullptr; // the string value being read
  std::string numero_;
  std::string_view literal_;
  std::size_t literalLido_ = 0;
  std::uint8_t faltam_ = 0; // continuation bytes still due
  unsigned char minimo_ = 0x80, maximo_ = 0xBF;
};

} // namespace zerezi
