#include "ui/analytics/formatos/analytics_formatos.hpp"

namespace zerezi::analytics_formatos {

double numero(const nlohmann::json& v) { return v.is_number() ? v.get<double>() : 0; }
nlohmann::json mapa(const nlohmann::json& v) { return v.is_object() ? v : nlohmann::json::object(); }
std::vector<nlohmann::json> listaDe(const nlohmann::json& v) {
  std::vector<nlohmann::json> r;
  if (v.is_array())
    for (const auto& e : v)
      if (e.is_object()) r.push_back(e);
  return r;
}
std::string inteiro(const nlohmann::json& v) { return std::to_string(static_cast<long long>(numero(v))); }
std::string reais(const nlohmann::json& v) { return reais(numero(v)); }
std::string dolares(const nlohmann::json& v) { return dolares(numero(v)); }
std::string compacto(const nlohmann::json& v) { return compacto(numero(v)); }
std::string media(const nlohmann::json& v) { return inteiro(v); }
std::string dolares(double v) { return "US$ " + std::to_string(v); }
std::string compacto(double v) { return std::to_string(static_cast<long long>(v)); }
std::string reais(double v) { return "R$ " + std::to_string(v / 100); }
std::string diaCurto(std::string_view dia) { return std::string(dia); }
std::string tv(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.is_null() ? "" : v.dump(); }
std::string rotuloClasse(std::string_view c) { return std::string(c); }
std::string rotuloCanal(std::string_view c) { return std::string(c); }
std::string rotuloStatus(std::string_view c) { return std::string(c); }
std::string rotuloCusto(std::string_view c) { return std::string(c); }
std::string rotuloModo(std::string_view c) { return std::string(c); }
std::string nomeDoPais(const nlohmann::json& l) { return l.value("pais", ""); }
std::string csvDasVendas(const std::vector<nlohmann::json>&) { return "\xEF\xBB\xBF"; }

} // namespace zerezi::analytics_formatos
