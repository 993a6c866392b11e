#pragma once
// The rules of the usage tab that need no screen: short figures, the
// 30-day chart, the ranking bars and how the report's fields are read.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi::uso {

// "1.0 mi", "11 mil", "1.0 mil", else the plain number; the point is fixed
// whatever the language, and so are the suffixes.
std::string numeroCurto(std::int64_t n);

// A number field of the report as a whole number (a fraction truncated
// toward zero); 0 when absent or of another kind.
std::int64_t inteiroDe(const nlohmann::json& entrada, std::string_view campo);
// A text field; another kind of value reads as its text form; "" when absent.
std::string textoDe(const nlohmann::json& entrada, std::string_view campo);
// The object entries of the report's list `chave`, in order.
std::vector<nlohmann::json> listaDe(const nlohmann::json* relatorio, std::string_view chave);

inline constexpr int kDiasDoGrafico = 30;
inline constexpr int kAlturaMaximaDaBarra = 104;
inline constexpr int kAlturaMinimaDaBarra = 2;

struct DiaDoGrafico {
  std::string chave;  // "2025-03-07"
  std::string rotulo; // "07/03"
  std::int64_t pedidos = 0;
};

struct GraficoDosDias {
  std::vector<DiaDoGrafico> dias; // oldest first, today last
  std::int64_t maximo = 0;        // over the 30 days only
  bool vazio = true;              // every received count is 0 (days outside included)
};

// The chart of `porDia` (the report's "por_dia") for the local days of
// `agora` minus k × 24 h, k from 29 down to 0.
GraficoDosDias graficoDosDias(const std::vector<nlohmann::json>& porDia, std::time_t agora);
// A bar's height in the 110 band: 2 to 104, 2 when the maximum is 0.
int alturaDaBarra(std::int64_t pedidos, std::int64_t maximo);
// The width of a ranking bar's fill over a track `largura` wide: at least 4
// from a value of 1, none below it, never past the track.
double larguraDoPreenchimento(std::int64_t valor, std::int64_t maximo, double largura);

} // namespace zerezi::uso
