#pragma once
// The records of MCP events and scheduled reports as the account service
// keeps them, with the checks their JSON must pass: every failure is the
// format error "Eventos MCP: dados inválidos.".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

inline constexpr const char* kEventosMcpInvalidos = "Eventos MCP: dados inválidos.";

// The checks every field read from the service or a server goes through;
// each refusal is ErroDeFormato(kEventosMcpInvalidos).
namespace eventos_mcp {
std::string _texto(const nlohmann::ordered_json& valor);   // not blank once trimmed; kept untrimmed
std::vector<std::string> _textos(const nlohmann::ordered_json& valor);
std::int64_t _inteiro(const nlohmann::ordered_json& valor, std::int64_t minimo, std::int64_t maximo);
// null, 0..1439 or "HH:MM" → minutes after midnight.
std::optional<int> _horario(const nlohmann::ordered_json& valor);
std::string _descricao(const nlohmann::ordered_json& valor);
} // namespace eventos_mcp
const nlohmann::ordered_json& objetoEventoMcp(const nlohmann::ordered_json& valor);

struct TipoDeEventoMcp {
  std::string id;
  std::string nome;
  std::string descricao;
  std::string severidadePadrao; // "info", "aviso" or "critico"
  static TipoDeEventoMcp fromJson(const ValorJson& json);
};

struct AssinaturaDeEventos {
  std::string id;
  std::string conexaoSlug;
  std::vector<std::string> tipos;
  std::string estado; // "ativa" or "invalida"
  static AssinaturaDeEventos fromJson(const ValorJson& json);
  ValorJson toJson() const;
};

struct PreferenciasDeEventos {
  std::vector<std::string> tiposDesligados;
  std::optional<std::int64_t> silenciadoAteMs; // UTC, ms since the epoch
  std::optional<int> descansoInicio;           // minutes after midnight
  std::optional<int> descansoFim;
  std::map<std::string, bool> destinatarios;
  static PreferenciasDeEventos fromJson(const ValorJson& json);
  ValorJson toJson() const;
};

// When a report runs. Weekdays 0 (Monday) to 6 (Sunday).
struct AgendaDeRelatorio {
  std::string freq; // "diaria", "semanal" or "mensal"
  std::vector<int> diasSemana;
  std::optional<int> diaMes;
  int hora = 0;
  int minuto = 0;
  static AgendaDeRelatorio fromJson(const ValorJson& json);
  ValorJson toJson() const;
  // In the language code given ("pt", "en", "es", "ja"; others as "pt").
  std::string descrever(const std::string& idioma) const;
};

struct RelatorioProgramado {
  std::string id;
  std::string conexaoSlug;
  std::string nome;
  std::string pedido;
  AgendaDeRelatorio agenda;
  std::string fuso;
  bool pausado = false;
  std::optional<std::string> motivo;
  static RelatorioProgramado fromJson(const ValorJson& json);
  ValorJson toJson() const;
};

// "HH:MM", or none.
std::optional<std::string> horarioDeEventoMcp(std::optional<int> minutos);
// The server's tool names (without the "mcp__<slug>__" prefix) include the
// four event tools.
bool mcpCompativelComEventos(const std::vector<std::string>& nomes);
// The schedule a text describes, or none.
std::optional<AgendaDeRelatorio> interpretarAgenda(const std::string& texto);
// A fixed-offset zone name for an offset from UTC in minutes.
std::string fusoPorDeslocamentoMcp(int minutos);

// Trimmed, lower-cased and folded through normalizacoesDeAgendaMcp(), so
// "Terça", "TERÇA" and the full-width forms read alike.
std::string _normalizar(const std::string& texto);
// Code point → its plain replacement (accents dropped, digits of every
// script as ASCII, compatibility forms unfolded).
const std::map<char32_t, std::string>& normalizacoesDeAgendaMcp();

// Where the device names its time zone; tests point it at a folder of their own.
struct LugaresDoFusoMcp {
  std::string localtime = "/etc/localtime";
  std::string timezone = "/etc/timezone";
};
// The device's IANA zone name (read off the main loop); a fixed-offset name
// when the system names none.
base::Tarefa<std::string> fusoDoAparelhoMcp(LugaresDoFusoMcp lugares = {});

} // namespace zerezi
