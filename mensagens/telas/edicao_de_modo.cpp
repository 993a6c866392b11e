#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"

#include "mensagens/telas/editor_de_modo.hpp"

namespace zerezi {

namespace edicao_de_modo_detalhe {

using Json = nlohmann::ordered_json;

// Ids and labels are texts; anything else is kept in its JSON form.
std::string comoTexto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

const Json& campo(const Json& o, const char* chave) {
  static const Json nada;
  if (!o.is_object()) return nada;
  auto it = o.find(chave);
  return it == o.end() ? nada : *it;
}

bool verdadeiro(const Json& v) { return v.is_boolean() && v.get<bool>(); }

// The whole text must be a number, as the time picker's parse takes it.
std::optional<int> numero(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int n = 0;
  auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (erro != std::errc() || fim != s.data() + s.size()) return std::nullopt;
  return n;
}

} // namespace edicao_de_modo_detalhe

EdicaoDeModo EdicaoDeModo::de(const EntradaDoEditorDeModo& entrada) {
  using namespace edicao_de_modo_detalhe;
  EdicaoDeModo e;
  e.paraPadrao = entrada.paraPadrao;
  e.temAgentes = !entrada.agentes.empty();
  e.modo = entrada.paraPadrao ? "desligado" : "padrao";
  if (entrada.config) {
    const Json& c = entrada.config->json();
    // Stored settings without a mode are off, as everywhere they are read.
    const Json& modo = campo(c, "modo");
    e.modo = modo.is_null() ? std::string("desligado") : comoTexto(modo);
    e.agente = comoTexto(campo(c, "agente"));
    const Json& escopo = campo(c, "escopo");
    if (const Json& v = campo(escopo, "conversas"); !v.is_null()) e.conversas = comoTexto(v);
    if (const Json& v = campo(escopo, "lista"); v.is_array())
      for (const auto& x : v) e.lista.insert(comoTexto(x));
    e.soNovos = verdadeiro(campo(escopo, "so_novos"));
    if (const Json& v = campo(escopo, "etiquetas"); v.is_array())
      for (const auto& x : v) e.etiquetas.push_back(comoTexto(x));
    const Json& horario = campo(escopo, "horario");
    e.horarioLigado = verdadeiro(campo(horario, "ligado"));
    if (const Json& v = campo(horario, "dias"); v.is_array()) {
      e.dias.clear();
      for (const auto& x : v)
        if (x.is_number()) e.dias.insert(static_cast<int>(x.get<double>()));
    }
    if (const Json& v = campo(horario, "inicio"); !v.is_null()) e.inicio = comoTexto(v);
    if (const Json& v = campo(horario, "fim"); !v.is_null()) e.fim = comoTexto(v);
    if (const std::string f = comoTexto(campo(horario, "fuso")); !f.empty()) e.fuso = f;
    if (const Json& v = campo(escopo, "canais"); v.is_array())
      for (const auto& x : v) e.canais.insert(comoTexto(x));
  }
  if (e.agente.empty() && !entrada.agentes.empty()) e.agente = comoTexto(campo(entrada.agentes.front().json(), "id"));
  return e;
}

bool EdicaoDeModo::podeSalvar() const { return !usaAgente() || (temAgentes && !agente.empty()); }

bool EdicaoDeModo::adicionarEtiqueta(std::string_view texto) {
  using namespace edicao_de_modo_detalhe;
  const std::string bruto = base::aparar(texto);
  // Labels are compared as the service stores them: lower case, accents too.
  gchar* baixo = g_utf8_strdown(bruto.c_str(), static_cast<gssize>(bruto.size()));
  std::string e = baixo ? baixo : "";
  g_free(baixo);
  if (e.empty() || std::find(etiquetas.begin(), etiquetas.end(), e) != etiquetas.end()) return false;
  etiquetas.push_back(std::move(e));
  return true;
}

ValorJson EdicaoDeModo::resultado() const {
  using namespace edicao_de_modo_detalhe;
  Json escopo = Json::object();
  escopo["conversas"] = conversas;
  escopo["lista"] = Json(std::vector<std::string>(lista.begin(), lista.end()));
  escopo["so_novos"] = soNovos;
  escopo["etiquetas"] = Json(etiquetas);
  escopo["canais"] = Json(std::vector<std::string>(canais.begin(), canais.end()));
  if (horarioLigado)
    escopo["horario"] = Json{{"ligado", true},
                             {"dias", Json(std::vector<int>(dias.begin(), dias.end()))},
                             {"inicio", inicio},
                             {"fim", fim},
                             {"fuso", base::aparar(fuso)}};
  Json r = Json::object();
  r["modo"] = modo;
  r["agente"] = usaAgente() ? agente : std::string();
  r["escopo"] = std::move(escopo);
  return ValorJson(std::move(r));
}

std::pair<int, int> horaDoTexto(std::string_view texto) {
  using namespace edicao_de_modo_detalhe;
  const auto hora = texto.size() >= 2 ? numero(texto.substr(0, 2)) : std::nullopt;
  const auto minuto = texto.size() >= 4 ? numero(texto.substr(3)) : std::nullopt;
  return {hora.value_or(9), minuto.value_or(0)};
}

std::string textoDaHora(int hora, int minuto) {
  char s[16];
  std::snprintf(s, sizeof s, "%02d:%02d", hora, minuto);
  return s;
}

} // namespace zerezi
