#pragma once
// The records of MCP events and scheduled reports as the account service
// keeps them, with the checks their JSON must pass: every failure is the
// format error "Eventos MCP: dados inválidos.".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/registros/valor_json.hpp"

namespace zerezi {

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

} // namespace zerezi
