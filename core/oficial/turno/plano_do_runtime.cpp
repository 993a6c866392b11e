#include "core/oficial/turno/plano_do_runtime.hpp"

namespace zerezi {

bool runtimeOficialSuportaPlano(const std::string& runtimeId, bool remoto) { return runtimeId == "codex" && !remoto; }

std::string mensagemRuntimePlanoIndisponivel(const std::string& runtimeId) {
  if (runtimeId == "claude") {
    return "O Plano com a assinatura Claude Code ainda não tem isolamento de políticas gerenciadas auditado. Use uma "
           "API ou IA local.";
  }
  if (runtimeId == "codex") return "Este sistema ainda não tem isolamento de leitura auditado para o Plano deste cliente.";
  return "Este cliente oficial ainda não oferece investigação com isolamento de leitura verificável no Zerezi. Escolha "
         "outro provedor para criar o plano; a execução só começa após sua aprovação.";
}

} // namespace zerezi
