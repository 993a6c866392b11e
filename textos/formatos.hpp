#pragma once
// Numbers, money and dates written the way the interface language expects
// (Idioma::atual unless a caller names a language), and numbers read back.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi::formatos {

struct OpcoesDeNumero {
  int casas = 0;                  // decimal places, clamped to 0..20
  std::string_view codigoIdioma;  // empty: the interface language
};

struct OpcoesDeDinheiro {
  std::string_view moeda = "BRL";
};

struct OpcoesDeData {
  bool incluirAno = true;
  bool incluirHora = false;
};

struct OpcoesDeDataEpoch {
  bool incluirAno = true;
  bool incluirHora = false;
  std::string_view vazio = "—";
};

// Rounded half away from zero on the exact value, as fixed-point text is.
std::string formatarNumero(double valor, OpcoesDeNumero opcoes = {});
std::string formatarDinheiro(std::int64_t centavos, OpcoesDeDinheiro opcoes = {});
std::string formatarData(std::chrono::local_seconds data, OpcoesDeData opcoes = {});
// The local date and time of `segundos` since the epoch; `vazio` below 1.
std::string formatarDataEpoch(std::int64_t segundos, OpcoesDeDataEpoch opcoes = {});
std::optional<double> parsearNumeroLocalizado(std::string_view texto);

} // namespace zerezi::formatos
