#pragma once
// Compiler and linter problems read from terminal output, and the file
// reference under a point of a terminal line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

enum class SeveridadeProblema { erro, aviso, informacao };

struct ProblemaCodigo {
  std::string caminho;
  int linha = 1;
  int coluna = 1;
  std::string mensagem;
  SeveridadeProblema severidade = SeveridadeProblema::erro;
  std::string codigo; // empty when the tool gave none
  bool operator==(const ProblemaCodigo&) const = default;
};

struct ProblemMatcherZerezi {
  // One problem per line of the form "path:line:col - severity: message [code]",
  // in line order; escape sequences are ignored.
  static std::vector<ProblemaCodigo> analisar(std::string_view texto);
};

struct ReferenciaArquivoTerminal {
  std::string caminho;
  int linha = 1; // at least 1
  bool operator==(const ReferenciaArquivoTerminal&) const = default;
};

// The "path.ext:line[:col]" reference of `linha` whose text covers `coluna`
// (in characters), or none.
std::optional<ReferenciaArquivoTerminal> referenciaDeTerminal(std::string_view linha, int coluna);

// The text without the terminal's escape sequences.
std::string semSequenciasDeEscape(std::string_view texto);

} // namespace zerezi
