#include "ui/analytics/formatos/arquivo_csv.hpp"

namespace zerezi::arquivo_csv {

namespace {

bool digito(char c) { return c >= '0' && c <= '9'; }

// "-12", "3.50", "1e5": what a caller means by a numeric cell. Anything else
// written as one is treated as text, so it cannot sneak a formula in.
bool pareceNumero(std::string_view v) {
  std::size_t i = 0;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  bool algum = false, ponto = false;
  for (; i < v.size(); ++i) {
    if (digito(v[i])) {
      algum = true;
    } else if (v[i] == '.' && !ponto) {
      ponto = true;
    } else if ((v[i] == 'e' || v[i] == 'E') && algum) {
      ++i;
      if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
      if (i == v.size()) return false;
      for (; i < v.size(); ++i)
        if (!digito(v[i])) return false;
      return true;
    } else {
      return false;
    }
  }
  return algum;
}

// What a spreadsheet reads as the start of a formula.
bool comecaFormula(std::string_view v) {
  if (v.empty()) return false;
  switch (v.front()) {
  case '=':
  case '+':
  case '-':
  case '@':
  case '\t':
  case '\r': return true;
  default: return false;
  }
}

} // namespace

std::string celula(std::string_view valor, bool numerica) {
  const bool formula = !(numerica && pareceNumero(valor)) && comecaFormula(valor);
  const bool aspas = formula || valor.find_first_of("\",;\n\r") != std::string_view::npos;
  if (!aspas) return std::string(valor);
  std::string r;
  r.reserve(valor.size() + 4);
  r += '"';
  if (formula) r += '\'';
  for (char c : valor) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

bool diaValido(std::string_view dia) {
  if (dia.size() != 10 || dia[4] != '-' || dia[7] != '-') return false;
  for (std::size_t i = 0; i < dia.size(); ++i)
    if (i != 4 && i != 7 && !digito(dia[i])) return false;
  return true;
}

bool palavraSimples(std::string_view plano) {
  if (plano.empty()) return false;
  for (char c : plano)
    if (!(digito(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-')) return false;
  return true;
}

} // namespace zerezi::arquivo_csv
