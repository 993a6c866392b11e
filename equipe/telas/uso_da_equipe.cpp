#include "equipe/telas/uso_da_equipe.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace zerezi::uso {

namespace uso_da_equipe_detalhe {

// `n` / `divisor` rounded half away from zero, for n ≥ 0.
std::int64_t arredondado(std::int64_t n, std::int64_t divisor) {
  return n / divisor + (n % divisor >= (divisor + 1) / 2 ? 1 : 0);
}

std::string comUmaCasa(std::int64_t decimos) {
  return std::to_string(decimos / 10) + "." + std::to_string(decimos % 10);
}

std::string chaveDoDia(const std::tm& dia) {
  char mesEDia[32];
  std::snprintf(mesEDia, sizeof mesEDia, "-%02d-%02d", dia.tm_mon + 1, dia.tm_mday);
  return std::to_string(dia.tm_year + 1900) + mesEDia;
}

std::string rotuloDoDia(const std::tm& dia) {
  char r[32];
  std::snprintf(r, sizeof r, "%02d/%02d", dia.tm_mday, dia.tm_mon + 1);
  return r;
}

} // namespace uso_da_equipe_detalhe

std::string numeroCurto(std::int64_t n) {
  using namespace uso_da_equipe_detalhe;
  if (n >= 1000000) return comUmaCasa(arredondado(n, 100000)) + " mi";
  if (n >= 10000) return std::to_string(arredondado(n, 1000)) + " mil";
  if (n >= 1000) return comUmaCasa(arredondado(n, 100)) + " mil";
  return std::to_string(n);
}

std::int64_t inteiroDe(const nlohmann::json& entrada, std::string_view campo) {
  if (!entrada.is_object()) return 0;
  auto it = entrada.find(campo);
  if (it == entrada.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                       : std::int64_t(u);
  }
  if (it->is_number_float()) {
    const double d = std::trunc(it->get<double>());
    if (!std::isfinite(d)) return 0;
    return std::int64_t(std::clamp(d, -9.2e18, 9.2e18));
  }
  return 0;
}

std::string textoDe(const nlohmann::json& entrada, std::string_view campo) {
  if (!entrada.is_object()) return {};
  auto it = entrada.find(campo);
  if (it == entrada.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::vector<nlohmann::json> listaDe(const nlohmann::json* relatorio, std::string_view chave) {
  std::vector<nlohmann::json> r;
  if (!relatorio || !relatorio->is_object()) return r;
  auto it = relatorio->find(chave);
  if (it == relatorio->end() || !it->is_array()) return r;
  for (const auto& e : *it)
    if (e.is_object()) r.push_back(e);
  return r;
}

GraficoDosDias graficoDosDias(const std::vector<nlohmann::json>& porDia, std::time_t agora) {
  using namespace uso_da_equipe_detalhe;
  std::map<std::string, std::int64_t> tabela;
  for (const auto& e : porDia) tabela[textoDe(e, "dia")] = inteiroDe(e, "prompts");
  GraficoDosDias g;
  for (const auto& [dia, n] : tabela)
    if (n != 0) g.vazio = false;
  for (int k = kDiasDoGrafico - 1; k >= 0; --k) {
    const std::time_t t = agora - std::time_t(k) * 86400;
    std::tm local{};
    localtime_r(&t, &local);
    DiaDoGrafico d{chaveDoDia(local), rotuloDoDia(local), 0};
    if (auto it = tabela.find(d.chave); it != tabela.end()) d.pedidos = it->second;
    g.maximo = std::max(g.maximo, d.pedidos);
    g.dias.push_back(std::move(d));
  }
  return g;
}

int alturaDaBarra(std::int64_t pedidos, std::int64_t maximo) {
  if (maximo <= 0) return kAlturaMinimaDaBarra;
  const double h = double(pedidos) / double(maximo) * kAlturaMaximaDaBarra;
  return int(std::clamp(h, double(kAlturaMinimaDaBarra), double(kAlturaMaximaDaBarra)));
}

double larguraDoPreenchimento(std::int64_t valor, std::int64_t maximo, double largura) {
  if (valor < 1 || largura <= 0) return 0;
  const double fracao = maximo <= 0 ? 0 : std::clamp(double(valor) / double(maximo), 0.0, 1.0);
  return std::min(largura, std::max(4.0, fracao * largura));
}

} // namespace zerezi::uso
