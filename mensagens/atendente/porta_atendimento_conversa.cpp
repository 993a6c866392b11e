#include "mensagens/atendente/porta_atendimento_conversa.hpp"

#include <array>
#include <utility>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/atendente/atendimento_modelos.hpp"
#include "mensagens/estado/mensagens_api.hpp"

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

// A part that must be an object when the service sends it.
nlohmann::ordered_json objeto(const nlohmann::ordered_json& mapa, const char* chave) {
  if (mapa.is_object()) {
    auto it = mapa.find(chave);
    if (it != mapa.end() && !it->is_null()) {
      if (!it->is_object()) throw ErroDeFormatoMensagens("atendimento_formato");
      return *it;
    }
  }
  return nlohmann::ordered_json::object();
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

bool chaveDeTentativaValida(std::string_view chave) {
  if (chave.size() != 24) return false;
  for (char c : chave)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

RetratoAtendimento RetratoAtendimento::deMapa(const ValorJson& valor) {
  const auto& m = valor.json();
  RetratoAtendimento r;
  r.config = pad::objeto(m, "config");
  r.empresa = pad::objeto(m, "empresa");
  r.podeAdministrar = m.is_object() && m.value("pode_administrar", nlohmann::ordered_json()).is_boolean() &&
                      m["pode_administrar"].get<bool>();
  auto lista = [&m](const char* chave) {
    if (!m.is_object()) return nlohmann::ordered_json::array();
    auto it = m.find(chave);
    return it == m.end() ? nlohmann::ordered_json::array() : atendimento_modelos::mapas(*it);
  };
  r.respostas = lista("respostas");
  r.macros = lista("macros");
  r.etiquetas = lista("etiquetas");
  r.artigos = lista("artigos");
  r.conversas = lista("conversas");
  r.empresas = lista("empresas");
  r.anexos = lista("anexos");
  return r;
}

std::vector<ValorJson> RetratoAtendimento::atalhos(std::string_view texto) const {
  std::vector<ValorJson> r;
  if (texto.empty() || texto[0] != '/') return r;
  // Any blank ends the shortcut: the person is writing a message by then.
  const std::string valido = base::utf8Leniente(texto);
  for (const char* p = valido.c_str(); *p; p = g_utf8_next_char(p))
    if (g_unichar_isspace(g_utf8_get_char(p)) || g_utf8_get_char(p) == 0xFEFF) return r;
  const std::string prefixo = base::minusculas(texto.substr(1));
  for (const auto& e : respostas.json()) {
    if (r.size() >= kAtalhos) break;
    if (!e.is_object()) continue;
    auto it = e.find("atalho");
    const std::string atalho = it == e.end() ? std::string() : atendimento_modelos::textoDoId(*it);
    if (atalho.starts_with(prefixo)) r.emplace_back(e);
  }
  return r;
}

std::optional<ValorJson> RetratoAtendimento::conversa(std::string_view contato) const {
  for (const auto& e : conversas.json()) {
    if (!e.is_object()) continue;
    auto it = e.find("id");
    if (it != e.end() && atendimento_modelos::textoDoId(*it) == contato) return ValorJson(e);
  }
  return std::nullopt;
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
