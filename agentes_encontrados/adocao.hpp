#pragma once
// Adopting a found agent: its folder becomes a known project, its profile is
// saved and a new conversation opens with its rules, on that folder and, for
// a configured MCP server, with that server on. Every step checks again that
// the account is the same and that the destination is reachable from here.
// Failures are reason words: "conta", "destino", "ssh_desconectado", "mcp",
// "provedor", "nome_ambiguo", besides the profile store's own.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

struct AgenteEncontrado;
struct PerfilAgente;

namespace agentes_encontrados {

// What adoption saves of an entry, for that account key.
PerfilAgente perfilDoAgente(const AgenteEncontrado& agente, const std::string& conta);

// Makes the entry's folder a known project, without opening it; nothing for
// an entry without one. Another project of the same name elsewhere:
// "nome_ambiguo", before anything is written.
base::Tarefa<void> registrarDestinoEncontrado(AgenteEncontrado agente);

// Opens the profile's conversation and stores the profile. Steps already
// done stay done when a later one fails.
base::Tarefa<void> usarPerfilEncontrado(PerfilAgente perfil);

} // namespace agentes_encontrados
} // namespace zerezi
