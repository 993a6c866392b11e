#pragma once
// The page where an inbox's administrator records, or revokes, one WhatsApp
// contact's consent to campaigns. It sends nothing itself: it answers what
// was entered and the conversation's desk sends it, checking it again.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

class PortaAtendimentoConversa;

inline constexpr std::size_t maximoDaFonteDoConsentimento = 120;
inline constexpr std::size_t maximoDaEvidenciaDoConsentimento = 500;

// The form's rule for one field: with consent given, a blank value fails
// with "Preencha os campos obrigatórios." (in the desk's translation); a
// revocation takes blank fields. None when the value passes.
std::optional<std::string> erroDoCampoDeConsentimento(bool consentido, std::string_view valor, std::string_view idioma);

// The page's answer: {contato, finalidade "campanha_whatsapp", fonte,
// evidencia, consentido}, the texts trimmed and cut to their limits.
ValorJson resultadoDoConsentimento(std::string_view contato, std::string_view fonte, std::string_view evidencia,
                                   bool consentido);

// Opens the page ("consentimento-atendimento") over the window; completes
// with its answer, or none when it is left otherwise. The page follows
// `porta`'s changes and shows only the account-changed text once
// `estaAtual` answers false.
base::Tarefa<std::optional<ValorJson>> ConsentimentoAtendimento(PortaAtendimentoConversa& porta,
                                                                std::function<bool()> estaAtual, std::string contato);

} // namespace zerezi
