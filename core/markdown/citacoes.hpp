#pragma once
// Citation markers of an answer made into links to its sources, and the
// textual bibliography at its end either taken as sources or dropped when
// it only repeats the structured ones.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/registros/web_source.hpp"

namespace zerezi {

// Bare markers "[n]" (1 ≤ n ≤ sources) outside code made into "[n](link)".
std::string markdownComCitacoesInline(std::string_view texto, const std::vector<WebSource>& fontes);

// The sources of a trailing "Fontes:" list of links, and the text before
// it; no sources and the text unchanged when the tail is anything else.
std::pair<std::vector<WebSource>, std::string> separarBibliografiaTextual(std::string_view texto);

// The text without a trailing sources section whose every line carries a
// reference mark, when structured sources stand in for it.
std::string textoSemBibliografiaDuplicada(std::string_view texto, const std::vector<WebSource>& fontes);

// The number of a link drawn as a citation ("2" or "[2]" pointing at the
// address of source 2); 0 for an ordinary link.
int numeroDaCitacao(std::string_view rotulo, std::string_view destino, const std::vector<WebSource>& fontes);

std::string rotuloDaFonteInline(const WebSource& fonte, int numero);
// More than 24 code points: the first 23 and "…".
std::string rotuloCurtoDaFonte(std::string_view rotulo);
// The host without "www."; the link itself when it does not parse.
std::string hostDaFonte(std::string_view link);
// The width of every source card for the width available.
double larguraDoCartaoFonte(double disponivel, bool pequenos);

} // namespace zerezi
