#include "mensagens/atendente/porta_atendimento_conversa.hpp"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

namespace zerezi {

namespace porta_atendimento_detalhe {

constexpr std::array<std::pair<PrioridadeAtendimentoConversa, std::string_view>, 4> kPrioridades{{
    {PrioridadeAtendimentoConversa::baixa, "baixa"},
    {PrioridadeAtendimentoConversa::normal, "normal"},
    {PrioridadeAtendimentoConversa::alta, "alta"},
    {PrioridadeAtendimentoConversa::urgente, "urgente"},
}};
constexpr std::array<std::pair<EstadoAtendimentoConversa, std::string_view>, 3> kEstados{{
    {EstadoAtendimentoConversa::aberta, "aberta"},
    {EstadoAtendimentoConversa::resolvida, "resolvida"},
    {EstadoAtendimentoConversa::adiada, "adiada"},
}};

nlohmann::ordered_json parte(const nlohmann::ordered_json& mapa, const char* chave, bool objeto) {
  if (mapa.is_object()) {
    auto it = mapa.find(chave);
    if (it != mapa.end() && (objeto ? it->is_object() : it->is_array())) return *it;
  }
  return objeto ? nlohmann::ordered_json::object() : nlohmann::ordered_json::array();
}

} // namespace porta_atendimento_detalhe

namespace pad = porta_atendimento_detalhe;

std::string_view nomeDe(PrioridadeAtendimentoConversa valor) {
  for (const auto& [v, n] : pad::kPrioridades)
    if (v == valor) return n;
  return {};
}

std::string_view nomeDe(EstadoAtendimentoConversa valor) {
  for (const auto& [v, n] : pad::kEstados)
    if (v == valor) return n;
  return {};
}

std::optional<PrioridadeAtendimentoConversa> prioridadeAtendimentoDeNome(std::string_view nome) {
  for (const auto& [v, n] : pad::kPrioridades)
    if (n == nome) return v;
  return std::nullopt;
}

std::optional<EstadoAtendimentoConversa> estadoAtendimentoDeNome(std::string_view nome) {
  for (const auto& [v, n] : pad::kEstados)
    if (n == nome) return v;
  return std::nullopt;
}

RetratoAtendimento RetratoAtendimento::deMapa(const ValorJson& valor) {
  const auto& m = valor.json();
  RetratoAtendimento r;
  r.config = pad::parte(m, "config", true);
  r.podeAdministrar = m.is_object() && m.value("pode_administrar", nlohmann::ordered_json()).is_boolean() &&
                      m["pode_administrar"].get<bool>();
  r.conversas = pad::parte(m, "conversas", false);
  r.respostas = pad::parte(m, "respostas", false);
  r.macros = pad::parte(m, "macros", false);
  r.etiquetas = pad::parte(m, "etiquetas", false);
  r.artigos = pad::parte(m, "artigos", false);
  r.anexos = pad::parte(m, "anexos", false);
  r.empresas = pad::parte(m, "empresas", false);
  r.empresa = pad::parte(m, "empresa", true);
  return r;
}

RetratoAtendimento RetratoAtendimento::daConversa(std::string_view conversaId) const {
  RetratoAtendimento r;
  const auto& c = config.json();
  auto cfg = nlohmann::ordered_json::object();
  cfg["equipes"] = pad::parte(c, "equipes", false);
  cfg["csat_canais"] = pad::parte(c, "csat_canais", false);
  r.config = std::move(cfg);
  r.podeAdministrar = podeAdministrar;
  auto lista = nlohmann::ordered_json::array();
  for (const auto& item : conversas.json()) {
    if (!item.is_object()) continue;
    auto it = item.find("id");
    if (it != item.end() && it->is_string() && it->get<std::string>() == conversaId) {
      lista.push_back(item);
      break;
    }
  }
  r.conversas = std::move(lista);
  r.respostas = respostas;
  r.macros = macros;
  r.etiquetas = etiquetas;
  r.artigos = nlohmann::ordered_json::array();
  r.anexos = nlohmann::ordered_json::array();
  r.empresas = nlohmann::ordered_json::array();
  r.empresa = nlohmann::ordered_json::object();
  return r;
}

} // namespace zerezi
