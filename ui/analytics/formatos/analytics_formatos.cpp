#include "ui/analytics/formatos/analytics_formatos.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "base/numeros.hpp"
#include "base/texto.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/formatos/arquivo_csv.hpp"

namespace zerezi::analytics_formatos {

namespace {

// Half away from zero, and never a "-0".
double arredondar(double v) { return std::round(v) + 0.0; }

std::string comCasas(double v, int casas) { return formatos::formatarNumero(v, {.casas = casas}); }

// A value's own text: a text as it is, null empty, anything else as JSON.
std::string textoDe(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null() || v.is_discarded()) return {};
  return v.dump();
}

std::string campo(const nlohmann::json& linha, const char* chave) {
  auto it = linha.find(chave);
  return it == linha.end() ? std::string() : textoDe(*it);
}

template <std::size_t N>
std::string rotuloDe(const std::pair<const char*, const char*> (&tabela)[N], std::string_view chave) {
  for (const auto& [k, rotulo] : tabela)
    if (chave == k) return Idioma::texto(std::string_view(rotulo));
  return Idioma::texto(chave);
}

// Cents as "1234.50": a point and no grouping in every language.
std::string valorDoCsv(double centavos) {
  if (!(std::fabs(centavos) < 9e18)) return base::decimalFixo(std::isfinite(centavos) ? centavos / 100 : 0.0, 2);
  const long long c = std::llround(centavos);
  const unsigned long long a = c < 0 ? 0ULL - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%llu.%02llu", c < 0 ? "-" : "", a / 100, a % 100);
  return buf;
}

} // namespace

double numero(const nlohmann::json& v) { return v.is_number() ? v.get<double>() : 0; }

nlohmann::json mapa(const nlohmann::json& v) { return v.is_object() ? v : nlohmann::json::object(); }

std::vector<nlohmann::json> listaDe(const nlohmann::json& v) {
  std::vector<nlohmann::json> r;
  if (v.is_array())
    for (const auto& e : v)
      if (e.is_object()) r.push_back(e);
  return r;
}

nlohmann::json membro(const nlohmann::json& r, const char* chave) {
  return r.is_object() && r.contains(chave) ? r[chave] : nlohmann::json();
}

nlohmann::json mapaEm(const nlohmann::json& r, const char* chave) { return mapa(membro(r, chave)); }

std::vector<nlohmann::json> listaEm(const nlohmann::json& r, const char* chave) { return listaDe(membro(r, chave)); }

double numeroEm(const nlohmann::json& r, const char* chave) { return numero(membro(r, chave)); }

std::string inteiro(const nlohmann::json& v) { return comCasas(arredondar(numero(v)), 0); }
std::string reais(const nlohmann::json& v) { return reais(numero(v)); }
std::string dolares(const nlohmann::json& v) { return dolares(numero(v)); }
std::string compacto(const nlohmann::json& v) { return compacto(numero(v)); }

std::string media(const nlohmann::json& v) {
  const double n = numero(v);
  return n == std::trunc(n) ? comCasas(arredondar(n), 0) : comCasas(n, 1);
}

std::string dolares(double v) { return "US$ " + comCasas(std::isfinite(v) ? v : 0, 2); }

std::string compacto(double n) {
  if (!std::isfinite(n)) n = 0;
  const double a = std::fabs(n);
  if (a >= 1e9) return comCasas(n / 1e9, 1) + " " + Idioma::texto(std::string_view("bi"));
  if (a >= 1e6) return comCasas(n / 1e6, 1) + " " + Idioma::texto(std::string_view("mi"));
  if (a >= 1e4) return comCasas(arredondar(n / 1e3), 0) + " " + Idioma::texto(std::string_view("mil"));
  return comCasas(arredondar(n), 0);
}

std::string reais(double centavos) {
  if (!std::isfinite(centavos)) centavos = 0;
  // Past the range of whole cents the amount is meaningless anyway.
  const double limite = 9.2e18;
  const double c = std::fmax(-limite, std::fmin(limite, centavos));
  return formatos::formatarDinheiro(std::llround(c));
}

std::string diaCurto(std::string_view dia) {
  std::vector<std::string_view> partes;
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t fim = dia.find('-', inicio);
    partes.push_back(dia.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio));
    if (fim == std::string_view::npos) break;
    inicio = fim + 1;
  }
  if (partes.size() != 3) return std::string(dia);
  return std::string(partes[2]) + "/" + std::string(partes[1]);
}

std::string tv(const nlohmann::json& v) { return Idioma::texto(textoDe(v)); }

std::string rotuloClasse(std::string_view chave) {
  static const std::pair<const char*, const char*> kTabela[] = {
      {"real", "Real"},
      {"equipe", "Equipe"},
      {"teste_loja", "Teste da loja"},
      {"revisao_loja", "Revisão da loja"},
      {"qa_interno", "QA interno"},
      {"cortesia", "Cortesia"},
      {"visitante", "Visitante (sem conta)"},
  };
  return rotuloDe(kTabela, chave);
}

std::string rotuloCanal(std::string_view chave) {
  static const std::pair<const char*, const char*> kTabela[] = {
      {"apple", "Apple"}, {"google", "Google Play"}, {"pix", "Pix"}, {"cartao", "Cartão"}, {"cortesia", "Cortesia"},
  };
  return rotuloDe(kTabela, chave);
}

// The statuses are their own labels.
std::string rotuloStatus(std::string_view chave) { return Idioma::texto(chave); }

std::string rotuloCusto(std::string_view chave) {
  static const std::pair<const char*, const char*> kTabela[] = {
      {"api", "API paga"}, {"assinatura", "Assinatura (equivalente)"}, {"gratis", "Grátis"}, {"local", "GPU da casa"},
  };
  return rotuloDe(kTabela, chave);
}

std::string rotuloModo(std::string_view chave) {
  static const std::pair<const char*, const char*> kTabela[] = {
      {"chat", "Chat"}, {"code", "Code"}, {"zerezi", "Zerezi (agente)"}, {"ia_local", "IA local"}, {"api", "API"},
  };
  return rotuloDe(kTabela, chave);
}

std::string nomeDoPais(const nlohmann::json& linha) {
  const nlohmann::json l = mapa(linha);
  const nlohmann::json nomes = mapa(l.contains("nome") ? l["nome"] : nlohmann::json());
  std::string idioma = Idioma::atual();
  if (idioma != "en" && idioma != "ja") idioma = "pt";
  auto it = nomes.find(idioma);
  if (it == nomes.end() || it->is_null()) it = nomes.find("pt");
  std::string nome = it == nomes.end() ? std::string() : base::aparar(textoDe(*it));
  if (!nome.empty()) return nome;
  return campo(l, "pais");
}

std::string csvDasVendas(const std::vector<nlohmann::json>& compras) {
  std::string csv = "\xEF\xBB\xBF" "data;nome;email;produto;canal;valor;classe;status;motivo\n";
  csv.reserve(csv.size() + compras.size() * 120);
  for (const nlohmann::json& bruta : compras) {
    const nlohmann::json& c = bruta.is_object() ? bruta : nlohmann::json::object();
    const auto valor = c.find("valor_centavos");
    const std::string celulas[] = {
        arquivo_csv::celula(campo(c, "dia")),
        arquivo_csv::celula(campo(c, "nome")),
        arquivo_csv::celula(campo(c, "email")),
        arquivo_csv::celula(campo(c, "produto")),
        arquivo_csv::celula(rotuloCanal(campo(c, "canal"))),
        arquivo_csv::celula(valorDoCsv(valor == c.end() ? 0 : numero(*valor)), true),
        arquivo_csv::celula(rotuloClasse(campo(c, "classe"))),
        arquivo_csv::celula(rotuloStatus(campo(c, "status"))),
        arquivo_csv::celula(campo(c, "motivo")),
    };
    for (std::size_t i = 0; i < std::size(celulas); ++i) {
      if (i) csv += ';';
      csv += celulas[i];
    }
    csv += '\n';
  }
  return csv;
}

} // namespace zerezi::analytics_formatos
