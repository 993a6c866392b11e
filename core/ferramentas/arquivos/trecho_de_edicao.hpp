#pragma once
// The text machinery under the AI's edits: finding an exact excerpt in a
// file's text (line breaks of any kind count as equal), replacing it, and the
// line-number prefix the read tool puts in front of each line. Pure.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/projetos/arquivos_do_projeto.hpp"

namespace zerezi {

struct TrechoLocalizado {
  std::string encontrado; // the first occurrence as the file holds it, else the excerpt
  std::string dica;
  std::vector<std::pair<std::size_t, std::size_t>> intervalos; // [inicio, fim) in bytes
  std::string substituto;
  int ocorrencias = 0;
  bool tirouNumeracao = false;
};

// Throws std::invalid_argument for an empty excerpt.
TrechoLocalizado localizarTrechoDeEdicao(const std::string& conteudo, const std::string& antigo,
                                         const std::string& novo);
std::string aplicarTrechoDeEdicao(const std::string& conteudo, const TrechoLocalizado& trecho, bool todas = false);

// The excerpt finder `Projetos::editar` uses.
TrechoDeEdicao trechoDeEdicaoDasFerramentas();

namespace numero_de_linha {
// Each line as its number right-aligned in 6 columns (wider for wider
// numbers), a TAB and the line; joined with LF.
std::string numerarLinhas(const std::vector<std::string>& linhas, long long primeira = 1);
// The text without the prefixes; none unless every line carries one, the
// numbers rise by one and some line is padded.
std::optional<std::string> semNumeroDeLinha(const std::string& texto);
// Three lines or more, trailing empty ones aside, all in read numbering.
bool pareceNumeracaoDeLeitura(const std::string& texto);
} // namespace numero_de_linha

} // namespace zerezi
