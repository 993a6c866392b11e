#pragma once
// Parallel tasks a paired device asks for through the executor channel: each
// request checked against the pairing, the account and the device, run at
// most once through the journal, and answered.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"

namespace zerezi {

struct Canal;
struct Projeto;
class ZiVidu;

class ParalelasNoApp : public FamiliaDoEstado<ParalelasNoApp> {
public:
  // A worker on a branch of its own, in a new git work area of the
  // conversation's project; `revalidarGit` runs inside the area's creation,
  // under the repository lock.
  base::Tarefa<Tarefa> iniciarTarefaParalela(std::string conversaId, std::string instrucao, std::string titulo,
                                             std::function<base::Tarefa<void>()> revalidarGit = {});
  // The "parallel.list" answer.
  nlohmann::ordered_json estadoParalelasDaConversa(const std::string& conversaId) const;
  // The answer of one "parallel." operation (app/tarefas/paralelas_no_app.cpp).
  base::Tarefa<nlohmann::ordered_json> _atenderParalelaUmaVez(ZiVidu& cliente, Canal canal, std::int64_t expiraEm,
                                                              std::string operacaoId, std::string ciphertext,
                                                              Projeto projeto, std::string conversaId,
                                                              nlohmann::ordered_json pedido, std::string chaveDoDono);
};

ParalelasNoApp& paralelasNoApp(AppState& estado);
const ParalelasNoApp& paralelasNoApp(const AppState& estado);

} // namespace zerezi
