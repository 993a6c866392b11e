#pragma once
// The desk requests a conversation's adapter must refuse before anything
// reaches the service, shared by the tests in the main process and by the
// messages-window stand-in that asks them from a process of its own.
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "mensagens/atendente/porta_atendimento_conversa.hpp"

namespace teste_controle {

inline const std::string kChaveDaTentativa = "0123456789abcdef01234567";

// Each refusal, the code the main process gives it, and nothing sent.
struct Recusa {
  const char* nome;
  const char* caixa;
  std::function<base::Tarefa<void>(zerezi::PortaAtendimentoConversa&)> op;
  const char* codigo;
  bool semAdmin = false;
};

inline const std::vector<Recusa>& recusas() {
  using zerezi::EstadoAtendimentoConversa;
  using zerezi::PrioridadeAtendimentoConversa;
  static const std::vector<Recusa> r = {
      {"a saved reply not offered", "whatsapp:1", [](auto& p) { return p.enviarResposta("r9", kChaveDaTentativa); },
       "recurso_nao_oferecido"},
      {"a macro with an upper-case key", "whatsapp:1",
       [](auto& p) { return p.aplicarMacro("m1", "0123456789ABCDEF01234567"); }, "recurso_nao_oferecido"},
      {"a macro with a 23-digit key", "whatsapp:1",
       [](auto& p) { return p.aplicarMacro("m1", kChaveDaTentativa.substr(1)); }, "recurso_nao_oferecido"},
      {"a team not offered", "whatsapp:1", [](auto& p) { return p.equipe("t9"); }, "equipe_nao_oferecida"},
      {"one label not offered among offered ones", "whatsapp:1",
       [](auto& p) {
         return p.etiquetas({"vip", "nova"});
       },
       "etiqueta_nao_oferecida"},
      {"a negative postponement", "whatsapp:1", [](auto& p) { return p.estado(EstadoAtendimentoConversa::adiada, -5); },
       "agendamento_invalido"},
      {"a date on an open conversation", "whatsapp:1",
       [](auto& p) { return p.estado(EstadoAtendimentoConversa::aberta, 5); }, "agendamento_invalido"},
      {"a rating on a channel not listed", "whatsapp:1", [](auto& p) { return p.pedirAvaliacao(); },
       "avaliacao_indisponivel"},
      {"consent without its source", "whatsapp:1",
       [](auto& p) { return p.registrarConsentimento(true, "ticket", "  "); }, "consentimento_invalido"},
      {"consent with a source of 121 characters", "whatsapp:1",
       [](auto& p) { return p.registrarConsentimento(false, "", std::string(121, 'a')); }, "consentimento_invalido"},
      {"consent with evidence of 501 characters", "whatsapp:1",
       [](auto& p) { return p.registrarConsentimento(false, std::string(501, 'a'), ""); }, "consentimento_invalido"},
      {"consent outside WhatsApp", "messenger:2", [](auto& p) { return p.registrarConsentimento(false, "", ""); },
       "consentimento_invalido"},
      {"consent by one who does not administer", "whatsapp:1",
       [](auto& p) { return p.registrarConsentimento(true, "ticket", "site"); }, "consentimento_invalido", true},
      {"a read-only role opening the desk", "telegram:3", [](auto& p) { return p.abrir(); }, "atendimento_encerrado"},
      {"a read-only role setting a priority", "telegram:3",
       [](auto& p) { return p.prioridade(PrioridadeAtendimentoConversa::alta); }, "atendimento_encerrado"},
  };
  return r;
}

} // namespace teste_controle
