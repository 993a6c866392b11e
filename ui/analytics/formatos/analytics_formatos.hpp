#pragma once
// How the analytics pages read the service's loosely typed figures and write
// them: numbers, money, compact counts, days, labels and country names, in
// the interface language. No state, no GTK.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi::analytics_formatos {

// A number's value, 0 for null; any other kind also reads as 0, so a stray
// value never breaks a tab.
double numero(const nlohmann::json& v);
// A copy of an object, else an empty object.
nlohmann::json mapa(const nlohmann::json& v);
// The object elements of an array, in order; anything else gives none.
std::vector<nlohmann::json> listaDe(const nlohmann::json& v);
// The member `chave` of an object, else null; then read as above.
nlohmann::json membro(const nlohmann::json& r, const char* chave);
nlohmann::json mapaEm(const nlohmann::json& r, const char* chave);
std::vector<nlohmann::json> listaEm(const nlohmann::json& r, const char* chave);
double numeroEm(const nlohmann::json& r, const char* chave);

std::string inteiro(const nlohmann::json& v);
std::string reais(const nlohmann::json& centavos);
std::string dolares(const nlohmann::json& v);
std::string compacto(const nlohmann::json& v);
std::string media(const nlohmann::json& v);
// The charts' value formats take the column's number.
std::string dolares(double v);
std::string compacto(double v);
std::string reais(double centavos);
// "2024-05-07" gives "07/05"; anything else comes back unchanged.
std::string diaCurto(std::string_view dia);
// The value's text, translated; null gives "".
std::string tv(const nlohmann::json& v);

std::string rotuloClasse(std::string_view chave);
std::string rotuloCanal(std::string_view chave);
std::string rotuloStatus(std::string_view chave);
std::string rotuloCusto(std::string_view chave);
std::string rotuloModo(std::string_view chave);

// The row's "nome" in the interface language ("pt" for "es" and as the
// fallback), trimmed; its "pais" when that is blank.
std::string nomeDoPais(const nlohmann::json& linha);

// The purchases as the sales CSV: BOM, ";" between cells, LF after every row.
std::string csvDasVendas(const std::vector<nlohmann::json>& compras);

} // namespace zerezi::analytics_formatos
