#include "core/tarefas/tarefas_painel.hpp"

#include "data/registros/message.hpp"

namespace zerezi::tarefas_painel {

bool execucaoEstaViva(const Message& m) {
  if (m.status != "streaming" || !m.execucao) return false;
  const std::string& e = m.execucao->etapa;
  return e == "analisando" || e == "planejando" || e == "executando" || e == "verificando" || e == "revisando" ||
         e == "recuperando";
}

} // namespace zerezi::tarefas_painel
