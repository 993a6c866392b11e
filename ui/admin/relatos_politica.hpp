#pragma once
// Which support reports are open, concluded, ideas or left to staff, read
// from the report objects exactly as the account service sends them. Every
// member is optional; nothing here fails on a report of an unexpected shape.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::relatos_politica {

// A member as text: texts as they are, numbers and booleans written out,
// absent or null as the empty text.
std::string texto(const nlohmann::json& relato, std::string_view chave);
// `prioridade` lower-cased, "normal" when absent.
std::string prioridade(const nlohmann::json& relato);

bool ideiaDoRelato(const nlohmann::json& relato);
// `aprovado_pelo_dono`, else `aprovado`; only a boolean true counts.
bool aprovadoPeloDono(const nlohmann::json& relato);
bool relatoConcluido(const nlohmann::json& relato);
// Defects in a fix cycle go on to correction without staff.
bool relatoPermiteDecisaoManual(const nlohmann::json& relato);
// Not yet approved by the owner and still left to staff.
bool esperaAval(const nlohmann::json& relato);
// Concluded, and the later check found it resolved or obsolete.
bool fechadoPelaConferencia(const nlohmann::json& relato);

// The reports passing the status key ("abertos", "parciais", "ideias",
// "aguardando", "aprovados", "encerrados", "conferência"; anything else lets
// all through), the priority key ("todas" or a priority) and the search
// text, in their given order.
std::vector<nlohmann::json> filtrarRelatos(const std::vector<nlohmann::json>& relatos, std::string_view status,
                                           std::string_view prioridade, std::string_view busca = {});

} // namespace zerezi::relatos_politica
