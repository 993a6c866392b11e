#include "core/previa/previa_pdf.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zerezi {
namespace {

#define ZEREZI_NUMERO_PDF "([-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"

// The matches of `padrao` over the raw bytes, each with its groups.
std::vector<std::vector<std::string>> achadosPdf(const char* padrao, std::string_view texto) {
  std::vector<std::vector<std::string>> r;
  GRegex* re = g_regex_new(padrao, static_cast<GRegexCompileFlags>(G_REGEX_RAW | G_REGEX_OPTIMIZE),
                           G_REGEX_MATCH_DEFAULT, nullptr);
  if (!re) return r;
  GMatchInfo* m = nullptr;
  g_regex_match_full(re, texto.data(), static_cast<gssize>(texto.size()), 0, G_REGEX_MATCH_DEFAULT, &m, nullptr);
  while (m && g_match_info_matches(m)) {
    std::vector<std::string> grupos;
    for (int i = 1; i < g_match_info_get_match_count(m); ++i) {
      gchar* g = g_match_info_fetch(m, i);
      grupos.emplace_back(g ? g : "");
      g_free(g);
    }
    r.push_back(std::move(grupos));
    g_match_info_next(m, nullptr);
  }
  g_match_info_free(m);
  g_regex_unref(re);
  return r;
}

bool temPdf(const char* padrao, std::string_view texto) { return !achadosPdf(padrao, texto).empty(); }

double numeroPdf(const std::string& s) { return g_ascii_strtod(s.c_str(), nullptr); }

} // namespace

std::optional<double> maiorCaixaPdf(std::string_view t) {
  if (temPdf("/[A-Za-z]*#[0-9A-Fa-f]{2}", t) || t.find("/Encrypt") != std::string_view::npos ||
      t.find("/ObjStm") != std::string_view::npos)
    return std::nullopt;
  const auto caixas = achadosPdf("/(?:MediaBox|CropBox)\\s*\\[\\s*" ZEREZI_NUMERO_PDF "\\s+" ZEREZI_NUMERO_PDF
                                 "\\s+" ZEREZI_NUMERO_PDF "\\s+" ZEREZI_NUMERO_PDF "\\s*\\]",
                                 t);
  // A box in any other form (a reference, an odd spelling) is not bounded.
  if (caixas.empty() || caixas.size() != achadosPdf("/(?:MediaBox|CropBox)\\b", t).size()) return std::nullopt;
  double maior = 0;
  for (const auto& c : caixas) {
    const double w = std::fabs(numeroPdf(c[2]) - numeroPdf(c[0]));
    const double h = std::fabs(numeroPdf(c[3]) - numeroPdf(c[1]));
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return std::nullopt;
    maior = std::max({maior, w, h});
  }
  if (temPdf("/(?:MediaBox|CropBox)\\s+\\d+\\s+\\d+\\s+R", t)) return std::nullopt;
  const auto unidades = achadosPdf("/UserUnit\\s+" ZEREZI_NUMERO_PDF, t);
  if (unidades.size() != achadosPdf("/UserUnit\\b", t).size()) return std::nullopt;
  double unidade = 1;
  for (const auto& u : unidades) {
    const double v = numeroPdf(u[0]);
    if (!std::isfinite(v) || v <= 0 || v > 75000) return std::nullopt;
    unidade = std::max(unidade, v);
  }
  if (temPdf("/UserUnit\\s+\\d+\\s+\\d+\\s+R", t)) return std::nullopt;
  if (maior * unidade > 144000) return std::nullopt;
  return maior * unidade;
}

#undef ZEREZI_NUMERO_PDF

} // namespace zerezi
