#include "ui/admin_hub_page/contadores_do_hub.hpp"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/admin/relatos_politica.hpp"

namespace zerezi::admin_hub {

namespace {

using nlohmann::json;

// A member that must be a list when present; absent or null reads as empty.
const json& lista(const json& resposta, const char* chave) {
  static const json vazia = json::array();
  if (!resposta.is_object()) throw std::runtime_error(t("O serviço respondeu num formato inesperado."));
  auto it = resposta.find(chave);
  if (it == resposta.end() || it->is_null()) return vazia;
  if (!it->is_array()) throw std::runtime_error(t("O serviço respondeu num formato inesperado."));
  return *it;
}

std::int64_t inteiro(const json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d)) return 0;
    return static_cast<std::int64_t>(std::trunc(d));
  }
  return 0;
}

} // namespace

ContadoresDoHub contadoresDasRespostas(const json& contas, const json& faturas, const json& relatos,
                                       const json& atividade) {
  ContadoresDoHub c;
  c.contasRecentes = static_cast<std::int64_t>(lista(contas, "data").size());
  const json& doServico = lista(relatos, "relatos");
  // The charges list is read leniently: only pending maps count.
  if (faturas.is_object() && faturas.contains("data") && faturas["data"].is_array())
    for (const json& f : faturas["data"]) {
      if (!f.is_object()) continue;
      auto s = f.find("status");
      if (s != f.end() && s->is_string() && (*s == "pending" || *s == "waiting")) ++c.cobrancasPendentes;
    }
  std::vector<json> mapas;
  for (const json& r : doServico)
    if (r.is_object()) mapas.push_back(r);
  c.relatosAguardando =
      static_cast<std::int64_t>(relatos_politica::filtrarRelatos(mapas, "aguardando", "todas", "").size());
  if (atividade.is_object())
    if (auto r = atividade.find("resumo"); r != atividade.end() && r->is_object())
      if (auto o = r->find("usuarios_online"); o != r->end()) c.usuariosOnline = inteiro(*o);
  return c;
}

int colunasDaGrade(int largura) { return largura >= 920 ? 2 : 1; }

double larguraDoAtalho(int largura, int colunas) {
  if (colunas < 1) colunas = 1;
  return (largura - (colunas - 1) * static_cast<double>(kEspacoDaGrade)) / colunas;
}

} // namespace zerezi::admin_hub
