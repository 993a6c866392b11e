#pragma once
// The usage page's arithmetic, kept apart from its widgets: the window the
// person picked, the daily series cut to it, the reset and short-number texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::uso {

enum class Janela { dia, semana, mes, personalizado };

// A calendar day in local time; `mes` 1..12.
struct Dia {
  int ano = 1970;
  int mes = 1;
  int dia = 1;
  friend auto operator<=>(const Dia&, const Dia&) = default;
};

struct FaixaDeDias {
  Dia inicio;
  Dia fim;
};

// "2025-03-07", as the service keys its days.
std::string chaveDoDia(const Dia& d);
// Today on the local clock.
Dia hoje();
// Seconds since the epoch of the day's local midnight.
std::int64_t meiaNoiteLocal(const Dia& d);
// `d` moved by `segundos` on the local clock, at midnight.
Dia diaDeslocado(const Dia& d, std::int64_t segundos);

// 1, 7, 30; a custom range counts elapsed whole days of 86,400 s plus one,
// so a day the clock moves forward shortens it; 7 with no range stored.
int diasDaJanela(Janela j, const std::optional<FaixaDeDias>& faixa);
// "hoje", "7 dias", "30 dias", "<n> dias"; translated.
std::string nomeDaJanela(Janela j, const std::optional<FaixaDeDias>& faixa);

// The days of a series that fall in the window, in their order.
std::vector<nlohmann::json> recorte(const std::vector<nlohmann::json>& serie, Janela j,
                                    const std::optional<FaixaDeDias>& faixa);

// The integer part of a number; 0 for anything else.
std::int64_t n(const nlohmann::json* valor);
std::int64_t n(const nlohmann::json& mapa, const char* chave);
// The objects of a list member; empty when it is not a list.
std::vector<nlohmann::json> lista(const nlohmann::json& mapa, const char* chave);
// A member's text form: strings as they are, numbers written, else empty.
std::string texto(const nlohmann::json& mapa, const char* chave);

// "amanhã", "em 3 dias", "em 5h 12min", or none below one second.
std::optional<std::string> reiniciaEm(const nlohmann::json& mapa, const char* chave);
// "999", "1,5 mil", "2,3 mi" in the interface language.
std::string abreviado(std::int64_t valor);

// A model's brand mark: colour (0xAARRGGBB), icon name and initials.
struct Marca {
  std::uint32_t cor = 0xFF64748B;
  std::optional<std::string> icone;
  std::string iniciais;
};
Marca marcaDoNome(const std::string& nome);
// With the row's icon key, which may replace the icon and the colour.
Marca marcaDoModelo(const std::string& nome, const std::string& chaveDoIcone);

} // namespace zerezi::uso
