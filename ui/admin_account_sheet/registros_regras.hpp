#pragma once
// How the account sheet's record tabs read the service's replies and rows:
// counts, dates, the state words and colours, the receipt text, and one
// page's reply folded into a tab's state.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi::registros {

// A member's text form: a text as it is, a missing or null member the empty
// text, anything else its JSON text.
std::string texto(const nlohmann::json& linha, const char* chave);
// A number's whole part; a text read as a whole number; else `padrao`.
std::int64_t inteiro(const nlohmann::json& valor, std::int64_t padrao = 0);
// A member read as seconds since the epoch; 0 when missing or not a number.
std::int64_t segundos(const nlohmann::json& linha, const char* chave);

// A count as the interface language writes it (0 for what is no count).
std::string numero(const nlohmann::json& valor);
// The object entries of a list, in order; anything else gives none.
std::vector<nlohmann::json> mapas(const nlohmann::json& valor);
// Date and time, "—" below 1.
std::string data(std::int64_t s);
// The age of `s`: "agora", "5 min", "3 h", "2 d", then the date alone.
std::string quando(std::int64_t s, std::optional<std::int64_t> agora = std::nullopt);

// Colours as CSS values, theme ones where the look follows the theme.
inline constexpr const char* kCorPrimaria = "@theme_selected_bg_color";
inline constexpr const char* kCorDeErro = "@error_color";
inline constexpr const char* kCorApagada = "@insensitive_fg_color";
inline constexpr const char* kCorTerciaria = "#7D5260"; // GTK themes name no tertiary colour
inline constexpr const char* kVerde = "#15803D";
inline constexpr const char* kAmbar = "#B45309";

struct Aparencia {
  std::string rotulo; // translated
  std::string cor;
  std::string icone;
};
// An invoice's state word and colour, by `status` compared exactly.
Aparencia estadoDaFatura(const std::string& status);
// A history event's colour, icon and label, by `categoria` compared exactly.
Aparencia visualDoHistorico(const std::string& categoria);
// The colour of a history event's state text.
std::string corDoEstadoDoHistorico(const std::string& estado);
// The invoice id as its row shows it: its first 10 characters.
std::string idCurto(const std::string& id);
// The five lines a receipt copies.
std::string textoDoRecibo(const nlohmann::json& recibo, const std::string& moeda);

enum class Tipo { conversas, historico, faturas };

// A tab's state that a reply replaces.
struct Pagina {
  std::vector<nlohmann::json> linhas;
  int pagina = 1;
  int paginas = 1;
  std::int64_t total = 0;
  nlohmann::json resumo = nlohmann::json::object();     // conversations
  nlohmann::json contagens = nlohmann::json::object();  // history, invoices
  std::string moeda = "BRL";                            // invoices
  nlohmann::json assinatura = nlohmann::json::object(); // invoices
};
void aplicarResposta(Pagina& p, Tipo tipo, const nlohmann::json& resposta);

} // namespace zerezi::registros
