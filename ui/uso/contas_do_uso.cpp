#include "ui/uso/contas_do_uso.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "llm/entorno/marca_provedor.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"

namespace zerezi::uso {

using nlohmann::json;

std::string chaveDoDia(const Dia& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.ano, d.mes, d.dia);
  return buf;
}

namespace {

Dia diaDe(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

} // namespace

Dia hoje() { return diaDe(std::time(nullptr)); }

std::int64_t meiaNoiteLocal(const Dia& d) {
  std::tm tm{};
  tm.tm_year = d.ano - 1900;
  tm.tm_mon = d.mes - 1;
  tm.tm_mday = d.dia;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

Dia diaDeslocado(const Dia& d, std::int64_t segundos) {
  // Noon keeps a shift of whole days clear of the hour the clock moves.
  const std::time_t meioDia = static_cast<std::time_t>(meiaNoiteLocal(d) + 12 * 3600 + segundos);
  return diaDe(meioDia);
}

int diasDaJanela(Janela j, const std::optional<FaixaDeDias>& faixa) {
  switch (j) {
  case Janela::dia:
    return 1;
  case Janela::semana:
    return 7;
  case Janela::mes:
    return 30;
  case Janela::personalizado:
    break;
  }
  if (!faixa) return 7;
  const std::int64_t decorrido = meiaNoiteLocal(faixa->fim) - meiaNoiteLocal(faixa->inicio);
  return static_cast<int>(decorrido / 86400) + 1;
}

std::string nomeDaJanela(Janela j, const std::optional<FaixaDeDias>& faixa) {
  switch (j) {
  case Janela::dia:
    return t("hoje");
  case Janela::semana:
    return t("7 dias");
  case Janela::mes:
    return t("30 dias");
  case Janela::personalizado:
    break;
  }
  return std::to_string(diasDaJanela(j, faixa)) + " " + t("dias");
}

std::vector<json> recorte(const std::vector<json>& serie, Janela j, const std::optional<FaixaDeDias>& faixa) {
  if (serie.empty()) return serie;
  if (j == Janela::personalizado && faixa) {
    const std::string de = chaveDoDia(faixa->inicio), ate = chaveDoDia(faixa->fim);
    std::vector<json> r;
    for (const json& d : serie) {
      const std::string dia = texto(d, "dia");
      if (dia >= de && dia <= ate) r.push_back(d);
    }
    return r;
  }
  const auto k = static_cast<std::size_t>(std::clamp<int>(diasDaJanela(j, faixa), 1, static_cast<int>(serie.size())));
  return {serie.end() - static_cast<std::ptrdiff_t>(k), serie.end()};
}

std::int64_t n(const json* valor) {
  if (!valor) return 0;
  if (valor->is_number_integer()) return valor->get<std::int64_t>();
  if (valor->is_number_float()) {
    const double d = valor->get<double>();
    return std::isfinite(d) ? static_cast<std::int64_t>(std::trunc(d)) : 0;
  }
  return 0;
}

std::int64_t n(const json& mapa, const char* chave) {
  if (!mapa.is_object()) return 0;
  auto it = mapa.find(chave);
  return it == mapa.end() ? 0 : n(&*it);
}

std::vector<json> lista(const json& mapa, const char* chave) {
  std::vector<json> r;
  if (!mapa.is_object()) return r;
  auto it = mapa.find(chave);
  if (it == mapa.end() || !it->is_array()) return r;
  for (const json& e : *it)
    if (e.is_object()) r.push_back(e);
  return r;
}

std::string texto(const json& mapa, const char* chave) {
  if (!mapa.is_object()) return {};
  auto it = mapa.find(chave);
  if (it == mapa.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::optional<std::string> reiniciaEm(const json& mapa, const char* chave) {
  const std::int64_t s = n(mapa, chave);
  if (s < 1) return std::nullopt;
  if (s >= 86400) {
    const long long d = std::llround(static_cast<double>(s) / 86400.0);
    if (d <= 1) return std::string(t("amanhã"));
    return std::string(t("em")) + " " + std::to_string(d) + " " + t("dias");
  }
  const std::int64_t h = s / 3600, m = (s % 3600) / 60;
  if (h > 0) return std::string(t("em")) + " " + std::to_string(h) + "h " + std::to_string(m) + "min";
  return std::string(t("em")) + " " + std::to_string(m) + "min";
}

std::string abreviado(std::int64_t valor) {
  if (valor < 1000) return std::to_string(valor);
  if (valor >= 1000000)
    return formatos::formatarNumero(static_cast<double>(valor) / 1e6, {.casas = 1}) + " " + t("mi");
  return formatos::formatarNumero(static_cast<double>(valor) / 1e3, {.casas = 1}) + " " + t("mil");
}

Marca marcaDoNome(const std::string& nome) {
  const std::string m = base::minusculas(nome);
  auto tem = [&](const char* s) { return m.find(s) != std::string::npos; };
  if (tem("zerezi") || tem("tamsel") || tem("brenlo")) return {0xFF2563EB, "starred-symbolic", "VK"};
  if (tem("claude")) return {0xFFD97757, std::nullopt, "CL"};
  if (tem("gpt") || tem("openai")) return {0xFF10A37F, std::nullopt, "GP"};
  if (tem("gemini")) return {0xFF8E7CFF, std::nullopt, "GE"};
  if (tem("qwen")) return {0xFF6D28D9, std::nullopt, "QW"};
  if (tem("muse")) return {0xFF0EA5E9, std::nullopt, "MU"};
  if (tem("llama") || tem("meta")) return {0xFF1877F2, std::nullopt, "LL"};
  if (tem("zai") || tem("glm")) return {0xFFEA580C, std::nullopt, "ZA"};
  if (tem("bonsai")) return {0xFF16A34A, std::nullopt, "BO"};
  std::string letras;
  for (char c : nome) {
    if (letras.size() == 2) break;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      letras.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return {0xFF64748B, std::nullopt, letras.empty() ? "??" : letras};
}

Marca marcaDoModelo(const std::string& nome, const std::string& chaveDoIcone) {
  Marca m = marcaDoNome(nome);
  if (auto icone = uso_modelos::iconeDoModeloDeUso(chaveDoIcone)) {
    m.icone = *icone;
    if (chaveDoIcone == "operador" || chaveDoIcone == "brenlo") m.cor = 0xFF2563EB;
    else if (chaveDoIcone == "local") m.cor = 0xFF0F766E;
  }
  return m;
}

} // namespace zerezi::uso
