#pragma once
// What the usage report page reads out of a report: its sections' rows in
// the chosen order, the names and icons of modes and countries, the row
// texts, and the CSV file with its name. No GTK here.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::relatorio_uso {

// Rows shown per section; the CSV holds them all.
inline constexpr std::size_t kLinhasPorSecao = 20;

// A count as the page writes it: a number with its fraction dropped, 0 for
// anything else.
long long inteiro(const nlohmann::json& mapa, std::string_view chave);
// The value as received, for the bars and the order; 0 when not a number.
double valor(const nlohmann::json& mapa, std::string_view chave);
// A text field; numbers as their JSON text, anything else empty.
std::string texto(const nlohmann::json& mapa, std::string_view chave);

// The map rows of `relatorio[lista]`, largest `ordem` first (equal ones in
// the order received).
std::vector<nlohmann::json> linhasOrdenadas(const nlohmann::json& relatorio, std::string_view lista,
                                            std::string_view ordem);

// Two regional indicator letters for a two-letter code, else "🌐".
std::string bandeiraDoPais(std::string_view codigo);
// "pais_nome" in the interface language, then English, then Portuguese;
// otherwise the row's "pais".
std::string nomeDoPais(const nlohmann::json& linha);
// City, region when it says more, and country, joined by ", ".
std::string nomeDaCidade(const nlohmann::json& linha);

// A theme icon name and the label of a mode key; unknown keys get a
// circle and are shown as received.
const char* iconeDoModo(std::string_view modo);
std::string rotuloDoModo(std::string_view modo);

// "1 conta · 1.234.567 tk".
std::string contasETokens(long long contas, long long tokens);

// One text cell, made safe for a spreadsheet.
std::string celulaCsv(std::string_view valor);
// The whole report: BOM, a header of 13 columns, every row of every
// section in the order received, CRLF after each row.
std::string csvDoRelatorio(const nlohmann::json& relatorio);
// "zerezi-relatorio-<de>-<ate>[-<plano>].csv"; a part that is not a plain
// day or word is left out.
std::string nomeDoArquivo(const nlohmann::json& relatorio, std::string_view plano);

} // namespace zerezi::relatorio_uso
