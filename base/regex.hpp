#pragma once
// Regular expressions over UTF-8 text, PCRE2 underneath, read the way
// JavaScript reads a pattern with the u flag: \uXXXX and \u{...} escapes,
// `$` only at the very end unless multiline, `[]` matching nothing and `[^]`
// anything, an unset backreference matching empty, \d \w \s \b ASCII-only.
// Offsets are byte offsets into the subject. Ill-formed UTF-8 in a subject
// never fails a search; no character matches it.
//
// A Regex is immutable after construction: share it freely, across threads too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class ErroDeRegex : public std::runtime_error {
public:
  ErroDeRegex(const std::string& mensagem, std::size_t deslocamento)
      : std::runtime_error(mensagem), deslocamento_(deslocamento) {}
  // Where in the pattern compiling failed; for a search that failed (a limit
  // reached), where in the subject it began.
  std::size_t deslocamento() const noexcept { return deslocamento_; }

private:
  std::size_t deslocamento_;
};

struct OpcoesDeRegex {
  bool ignorarCaixa = false; // i
  bool multilinha = false;   // m
  bool pontoTudo = false;    // s
  // Bounds for a pattern that comes from outside: PCRE2's match and depth
  // limits (0 keeps PCRE2's own). A search that reaches one fails with ErroDeRegex.
  std::uint32_t limiteDePassos = 0;
  std::uint32_t limiteDeProfundidade = 0;
};

struct Trecho {
  std::size_t inicio = 0;
  std::size_t fim = 0;
  std::string texto;
};

namespace detalhe {
struct PadraoCompilado;
}

class Correspondencia {
public:
  std::size_t inicio() const { return grupos_[0]->inicio; }
  std::size_t fim() const { return grupos_[0]->fim; }
  const std::string& texto() const { return grupos_[0]->texto; }

  // Capturing groups in the pattern, the whole match not counted.
  std::size_t grupos() const { return grupos_.size() - 1; }
  // 0 is the whole match; empty for a group that took no part in it. No such
  // group throws std::out_of_range.
  const std::optional<Trecho>& grupo(std::size_t numero) const;
  const std::optional<Trecho>& grupo(std::string_view nome) const;

private:
  friend class Regex;
  std::vector<std::optional<Trecho>> grupos_;
  std::shared_ptr<const detalhe::PadraoCompilado> padrao_;
};

enum class Ocorrencias { primeira, todas };

class Regex {
public:
  // Throws ErroDeRegex with PCRE2's message and the offset in the pattern.
  explicit Regex(std::string_view padrao, OpcoesDeRegex opcoes = {});

  bool testar(std::string_view texto) const;
  // The first match starting at or after byte `inicio`.
  std::optional<Correspondencia> buscar(std::string_view texto, std::size_t inicio = 0) const;
  // Every match, left to right; after an empty match the search moves on by
  // one character, as JavaScript's matchAll does.
  std::vector<Correspondencia> todas(std::string_view texto) const;
  // `substituicao` as in JavaScript's replace: $1..$99, $<nome>, $&, $`, $'
  // and $$; a group that took no part gives the empty string.
  std::string substituir(std::string_view texto, std::string_view substituicao,
                         Ocorrencias quais = Ocorrencias::todas) const;

  std::size_t grupos() const;

private:
  std::shared_ptr<const detalhe::PadraoCompilado> p_;
};

} // namespace base
