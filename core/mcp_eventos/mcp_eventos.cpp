#include "core/mcp_eventos/mcp_eventos.hpp"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

using Json = nlohmann::ordered_json;

namespace {

[[noreturn]] void eventosInvalidos() { throw ErroDeFormato(kEventosMcpInvalidos); }

// The key's value, null when absent (a record's optional fields read alike).
const Json& campoEventos(const Json& objeto, const char* chave) {
  static const Json nulo;
  const auto it = objeto.find(chave);
  return it == objeto.end() ? nulo : *it;
}

std::string umDeEventos(const Json& valor, std::initializer_list<const char*> aceitos) {
  std::string texto = eventos_mcp::_texto(valor);
  for (const char* a : aceitos)
    if (texto == a) return texto;
  eventosInvalidos();
}

Json listaDeInteiros(const std::vector<int>& valores) {
  Json lista = Json::array();
  for (int v : valores) lista.push_back(v);
  return lista;
}

Json horarioOuNulo(std::optional<int> minutos) {
  const auto texto = horarioDeEventoMcp(minutos);
  return texto ? Json(*texto) : Json(nullptr);
}

} // namespace

namespace eventos_mcp {

std::string _texto(const Json& valor) {
  if (!valor.is_string()) eventosInvalidos();
  std::string texto = valor.get<std::string>();
  if (base::aparar(texto).empty()) eventosInvalidos();
  return texto;
}

std::vector<std::string> _textos(const Json& valor) {
  if (!valor.is_array()) eventosInvalidos();
  std::vector<std::string> textos;
  textos.reserve(valor.size());
  for (const auto& v : valor) textos.push_back(_texto(v));
  return textos;
}

std::int64_t _inteiro(const Json& valor, std::int64_t minimo, std::int64_t maximo) {
  if (!valor.is_number_integer()) eventosInvalidos();
  if (valor.is_number_unsigned() && valor.get<std::uint64_t>() > static_cast<std::uint64_t>(maximo))
    eventosInvalidos();
  const auto n = valor.get<std::int64_t>();
  if (n < minimo || n > maximo) eventosInvalidos();
  return n;
}

std::optional<int> _horario(const Json& valor) {
  if (valor.is_null()) return std::nullopt;
  if (valor.is_number_integer()) return static_cast<int>(_inteiro(valor, 0, 1439));
  if (!valor.is_string()) eventosInvalidos();
  static const base::Regex forma(R"(^([01]\d|2[0-3]):[0-5]\d$)");
  const std::string texto = valor.get<std::string>();
  if (!forma.testar(texto)) eventosInvalidos();
  return std::stoi(texto.substr(0, 2)) * 60 + std::stoi(texto.substr(3, 2));
}

std::string _descricao(const Json& valor) {
  if (valor.is_null()) return {};
  if (!valor.is_string()) eventosInvalidos();
  return valor.get<std::string>();
}

} // namespace eventos_mcp

using namespace eventos_mcp;

const Json& objetoEventoMcp(const Json& valor) {
  if (!valor.is_object()) eventosInvalidos();
  return valor;
}

TipoDeEventoMcp TipoDeEventoMcp::fromJson(const ValorJson& json) {
  const Json& o = objetoEventoMcp(json.json());
  TipoDeEventoMcp t;
  t.id = _texto(campoEventos(o, "id"));
  t.nome = _texto(campoEventos(o, "nome"));
  t.descricao = _descricao(campoEventos(o, "descricao"));
  t.severidadePadrao = umDeEventos(campoEventos(o, "severidade_padrao"), {"info", "aviso", "critico"});
  return t;
}

AssinaturaDeEventos AssinaturaDeEventos::fromJson(const ValorJson& json) {
  const Json& o = objetoEventoMcp(json.json());
  AssinaturaDeEventos a;
  a.id = _texto(campoEventos(o, "id"));
  a.conexaoSlug = _texto(campoEventos(o, "conexao_slug"));
  a.tipos = _textos(campoEventos(o, "tipos"));
  if (a.tipos.empty()) eventosInvalidos();
  a.estado = umDeEventos(campoEventos(o, "estado"), {"ativa", "invalida"});
  return a;
}

ValorJson AssinaturaDeEventos::toJson() const {
  return Json{{"id", id}, {"conexao_slug", conexaoSlug}, {"tipos", tipos}, {"estado", estado}};
}

PreferenciasDeEventos PreferenciasDeEventos::fromJson(const ValorJson& json) {
  const Json& o = objetoEventoMcp(json.json());
  PreferenciasDeEventos p;
  if (const Json& v = campoEventos(o, "tipos_desligados"); !v.is_null()) p.tiposDesligados = _textos(v);
  if (const Json& v = campoEventos(o, "silenciado_ate"); !v.is_null()) {
    if (!v.is_number()) eventosInvalidos();
    const double segundos = v.get<double>();
    if (!std::isfinite(segundos) || segundos < 0 || segundos > 8640000000000.0) eventosInvalidos();
    if (segundos != 0) p.silenciadoAteMs = static_cast<std::int64_t>(std::llround(segundos * 1000.0));
  }
  p.descansoInicio = _horario(campoEventos(o, "descanso_inicio"));
  p.descansoFim = _horario(campoEventos(o, "descanso_fim"));
  if (const Json& v = campoEventos(o, "destinatarios"); v.is_array()) {
    for (const auto& nome : _textos(v)) p.destinatarios[nome] = true;
  } else if (v.is_object()) {
    for (const auto& [nome, ligado] : v.items()) {
      if (base::aparar(nome).empty() || !ligado.is_boolean()) eventosInvalidos();
      p.destinatarios[nome] = ligado.get<bool>();
    }
  } else if (!v.is_null()) {
    eventosInvalidos();
  }
  return p;
}

ValorJson PreferenciasDeEventos::toJson() const {
  Json destinos = Json::object();
  for (const auto& [nome, ligado] : destinatarios) destinos[nome] = ligado;
  Json silencio = silenciadoAteMs ? Json(static_cast<double>(*silenciadoAteMs) / 1000.0) : Json(0);
  return Json{{"tipos_desligados", tiposDesligados},
              {"silenciado_ate", std::move(silencio)},
              {"descanso_inicio", horarioOuNulo(descansoInicio)},
              {"descanso_fim", horarioOuNulo(descansoFim)},
              {"destinatarios", std::move(destinos)}};
}

AgendaDeRelatorio AgendaDeRelatorio::fromJson(const ValorJson& json) {
  const Json& o = objetoEventoMcp(json.json());
  AgendaDeRelatorio a;
  a.freq = umDeEventos(campoEventos(o, "freq"), {"diaria", "semanal", "mensal"});
  const Json& dias = campoEventos(o, "dias_semana");
  if (!dias.is_array()) eventosInvalidos();
  for (const auto& d : dias) a.diasSemana.push_back(static_cast<int>(_inteiro(d, 0, 6)));
  if (a.freq == "semanal" && a.diasSemana.empty()) eventosInvalidos();
  if (const Json& dia = campoEventos(o, "dia_mes"); !dia.is_null()) a.diaMes = static_cast<int>(_inteiro(dia, 1, 31));
  if (a.freq == "mensal" && !a.diaMes) eventosInvalidos();
  a.hora = static_cast<int>(_inteiro(campoEventos(o, "hora"), 0, 23));
  a.minuto = static_cast<int>(_inteiro(campoEventos(o, "minuto"), 0, 59));
  return a;
}

ValorJson AgendaDeRelatorio::toJson() const {
  return Json{{"freq", freq},
              {"dias_semana", listaDeInteiros(diasSemana)},
              {"dia_mes", diaMes ? Json(*diaMes) : Json(nullptr)},
              {"hora", hora},
              {"minuto", minuto}};
}

RelatorioProgramado RelatorioProgramado::fromJson(const ValorJson& json) {
  const Json& o = objetoEventoMcp(json.json());
  RelatorioProgramado r;
  r.id = _texto(campoEventos(o, "id"));
  r.conexaoSlug = _texto(campoEventos(o, "conexao_slug"));
  r.nome = _texto(campoEventos(o, "nome"));
  r.pedido = _texto(campoEventos(o, "pedido"));
  r.agenda = AgendaDeRelatorio::fromJson(objetoEventoMcp(campoEventos(o, "agenda")));
  r.fuso = _texto(campoEventos(o, "fuso"));
  r.pausado = umDeEventos(campoEventos(o, "estado"), {"ativa", "pausada"}) == "pausada";
  if (const Json& m = campoEventos(o, "motivo"); !m.is_null()) r.motivo = _descricao(m);
  return r;
}

ValorJson RelatorioProgramado::toJson() const {
  return Json{{"id", id},
              {"conexao_slug", conexaoSlug},
              {"nome", nome},
              {"pedido", pedido},
              {"agenda", agenda.toJson().json()},
              {"fuso", fuso},
              {"estado", pausado ? "pausada" : "ativa"},
              {"motivo", motivo ? Json(*motivo) : Json(nullptr)}};
}

std::optional<std::string> horarioDeEventoMcp(std::optional<int> minutos) {
  if (!minutos) return std::nullopt;
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02d:%02d", *minutos / 60, *minutos % 60);
  return std::string(texto);
}

bool mcpCompativelComEventos(const std::vector<std::string>& nomes) {
  for (const char* precisa : {"notificacoes_assinar", "notificacoes_cancelar", "eventos_listar", "eventos_tipos"}) {
    bool tem = false;
    for (const auto& n : nomes) tem = tem || n == precisa;
    if (!tem) return false;
  }
  return true;
}

} // namespace zerezi
