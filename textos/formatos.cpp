#include "textos/formatos.hpp"

#include "base/texto.hpp"
#include "textos/idioma.hpp"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace zerezi::formatos {
namespace {

enum class Convencao { pt, en, es, ja };

Convencao convencaoDe(std::string_view codigo) {
  if (codigo.empty()) codigo = Idioma::atual();
  if (codigo == "en") return Convencao::en;
  if (codigo == "es") return Convencao::es;
  if (codigo == "ja") return Convencao::ja;
  return Convencao::pt;
}

bool virgulaDecimal(Convencao c) { return c == Convencao::pt || c == Convencao::es; }

// Integer digits grouped by three from the right.
std::string agrupar(std::string_view digitos, char separador) {
  std::string saida;
  saida.reserve(digitos.size() + digitos.size() / 3);
  for (std::size_t i = 0; i < digitos.size(); ++i) {
    if (i > 0 && (digitos.size() - i) % 3 == 0) saida.push_back(separador);
    saida.push_back(digitos[i]);
  }
  return saida;
}

std::string juntar(std::string_view inteiros, std::string_view decimais, Convencao c) {
  bool virgula = virgulaDecimal(c);
  std::string saida = agrupar(inteiros, virgula ? '.' : ',');
  if (!decimais.empty()) {
    saida.push_back(virgula ? ',' : '.');
    saida.append(decimais);
  }
  return saida;
}

// The digits of |valor| with `casas` decimals, rounding the exact binary
// value half up (printf's own rounding sends ties to even).
std::pair<std::string, std::string> digitosFixos(double valor, int casas) {
  // Every finite double has an exact decimal expansion of at most 1074
  // fractional digits and 309 integer ones.
  static constexpr int kPrecisaoExata = 1080;
  // to_chars: printf would write the locale's decimal comma, not the point.
  std::string exato(400 + kPrecisaoExata, '\0');
  const auto r = std::to_chars(exato.data(), exato.data() + exato.size(), std::fabs(valor),
                               std::chars_format::fixed, kPrecisaoExata);
  exato.resize(static_cast<std::size_t>(r.ptr - exato.data()));
  auto ponto = exato.find('.');
  std::string inteiros = exato.substr(0, ponto);
  std::string fracao = exato.substr(ponto + 1);

  std::string numero = inteiros + fracao.substr(0, static_cast<std::size_t>(casas));
  if (fracao[static_cast<std::size_t>(casas)] >= '5') {
    std::size_t i = numero.size();
    while (i > 0) {
      --i;
      if (numero[i] == '9') {
        numero[i] = '0';
      } else {
        ++numero[i];
        break;
      }
      if (i == 0) numero.insert(numero.begin(), '1');
    }
  }
  std::size_t tamanhoInteiro = numero.size() - static_cast<std::size_t>(casas);
  return {numero.substr(0, tamanhoInteiro), numero.substr(tamanhoInteiro)};
}

std::string doisDigitos(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u", v % 100);
  return b;
}

struct Calendario {
  std::int64_t ano;
  unsigned mes, dia, hora, minuto;
};

std::string escreverData(const Calendario& c, OpcoesDeData opcoes) {
  std::string ano = std::to_string(c.ano);
  std::string mes = doisDigitos(c.mes);
  std::string dia = doisDigitos(c.dia);
  std::string texto;
  switch (convencaoDe({})) {
  case Convencao::pt:
  case Convencao::es:
    texto = dia + "/" + mes + (opcoes.incluirAno ? "/" + ano : "");
    break;
  case Convencao::en:
    texto = mes + "/" + dia + (opcoes.incluirAno ? "/" + ano : "");
    break;
  case Convencao::ja:
    texto = (opcoes.incluirAno ? ano + "/" : "") + mes + "/" + dia;
    break;
  }
  if (opcoes.incluirHora) texto += " · " + doisDigitos(c.hora) + ":" + doisDigitos(c.minuto);
  return texto;
}

} // namespace

std::string formatarNumero(double valor, OpcoesDeNumero opcoes) {
  if (std::isnan(valor)) return "NaN";
  if (std::isinf(valor)) return valor < 0 ? "-Infinity" : "Infinity";
  int casas = std::clamp(opcoes.casas, 0, 20);
  auto [inteiros, decimais] = digitosFixos(valor, casas);
  std::string texto = juntar(inteiros, decimais, convencaoDe(opcoes.codigoIdioma));
  // A negative amount keeps its sign even when it rounds to zero.
  return valor < 0 ? "-" + texto : texto;
}

std::string formatarDinheiro(std::int64_t centavos, OpcoesDeDinheiro opcoes) {
  std::string codigo = base::aparar(opcoes.moeda);
  gchar* maiusculas = g_utf8_strup(codigo.data(), static_cast<gssize>(codigo.size()));
  codigo = maiusculas;
  g_free(maiusculas);
  if (codigo.empty()) codigo = "BRL";
  std::string simbolo = codigo == "BRL" ? "R$" : codigo;

  Convencao c = convencaoDe({});
  // Whole cents as integers: exact for every amount, the most negative too.
  std::uint64_t absoluto = centavos < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(centavos)
                                        : static_cast<std::uint64_t>(centavos);
  std::string numero = juntar(std::to_string(absoluto / 100), doisDigitos(unsigned(absoluto % 100)), c);

  bool espaco = virgulaDecimal(c) || base::comprimentoUtf16(simbolo) > 5;
  std::string texto = simbolo + (espaco ? " " : "") + numero;
  return centavos < 0 ? "-" + texto : texto;
}

std::string formatarData(std::chrono::local_seconds data, OpcoesDeData opcoes) {
  using namespace std::chrono;
  auto dias = floor<days>(data);
  year_month_day ymd{dias};
  hh_mm_ss hora{floor<minutes>(data - dias)};
  return escreverData({int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
                       unsigned(hora.hours().count()), unsigned(hora.minutes().count())},
                      opcoes);
}

std::string formatarDataEpoch(std::int64_t segundos, OpcoesDeDataEpoch opcoes) {
  if (segundos < 1) return std::string(opcoes.vazio);
  std::time_t instante = static_cast<std::time_t>(segundos);
  std::tm local{};
  if (!localtime_r(&instante, &local)) return std::string(opcoes.vazio);
  // Straight from the calendar fields: years past the range of
  // std::chrono::year still come out right.
  return escreverData({std::int64_t(local.tm_year) + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday),
                       unsigned(local.tm_hour), unsigned(local.tm_min)},
                      {.incluirAno = opcoes.incluirAno, .incluirHora = opcoes.incluirHora});
}

std::optional<double> parsearNumeroLocalizado(std::string_view texto) {
  std::string aparado = base::aparar(texto);
  std::string limpo;
  for (char ch : aparado)
    if ((ch >= '0' && ch <= '9') || ch == ',' || ch == '.' || ch == '-') limpo.push_back(ch);
  if (limpo.empty()) return std::nullopt;

  std::string numero;
  bool virgula = virgulaDecimal(convencaoDe({}));
  for (char ch : limpo) {
    if (virgula && ch == '.') continue;
    if (!virgula && ch == ',') continue;
    numero.push_back(virgula && ch == ',' ? '.' : ch);
  }

  // A whole or decimal number: an optional leading minus, digits, at most one
  // point, at least one digit.
  std::size_t i = numero.starts_with('-') ? 1 : 0;
  bool algumDigito = false, ponto = false;
  for (std::size_t k = i; k < numero.size(); ++k) {
    if (numero[k] == '.') {
      if (ponto) return std::nullopt;
      ponto = true;
    } else if (numero[k] == '-') {
      return std::nullopt;
    } else {
      algumDigito = true;
    }
  }
  if (!algumDigito) return std::nullopt;
  return g_ascii_strtod(numero.c_str(), nullptr); // not the C locale's separator
}

} // namespace zerezi::formatos
