#include "core/mcp_eventos/mcp_eventos.hpp"

namespace zerezi {

TipoDeEventoMcp TipoDeEventoMcp::fromJson(const ValorJson&) { return {}; }
AssinaturaDeEventos AssinaturaDeEventos::fromJson(const ValorJson&) { return {}; }
ValorJson AssinaturaDeEventos::toJson() const { return {}; }
PreferenciasDeEventos PreferenciasDeEventos::fromJson(const ValorJson&) { return {}; }
ValorJson PreferenciasDeEventos::toJson() const { return {}; }
AgendaDeRelatorio AgendaDeRelatorio::fromJson(const ValorJson&) { return {}; }
ValorJson AgendaDeRelatorio::toJson() const { return {}; }
std::string AgendaDeRelatorio::descrever(const std::string&) const { return {}; }
RelatorioProgramado RelatorioProgramado::fromJson(const ValorJson&) { return {}; }
ValorJson RelatorioProgramado::toJson() const { return {}; }
std::optional<std::string> horarioDeEventoMcp(std::optional<int>) { return std::nullopt; }
bool mcpCompativelComEventos(const std::vector<std::string>&) { return false; }
std::optional<AgendaDeRelatorio> interpretarAgenda(const std::string&) { return std::nullopt; }
std::string fusoPorDeslocamentoMcp(int) { return "UTC"; }

} // namespace zerezi
