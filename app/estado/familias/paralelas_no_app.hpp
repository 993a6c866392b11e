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
#include "core/paralelas/execucao_unica_paralela.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"

namespace zerezi {

struct Canal;
struct PedidoParalelo;
struct Projeto;
class ZiVidu;

// The channel's cipher under a pairing secret, for the sealed answers the
// run-once journal keeps, and the digest of an envelope's ciphertext. The
// channel fills it at start-up; without it no writing request runs.
struct CifraDoCanalParalelo {
  std::function<SeloDoRecibo(const std::string& segredo)> selo;
  std::function<std::string(const std::string& ciphertext)> digest;
};
CifraDoCanalParalelo& cifraDoCanalParalelo();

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
  // Permissions, the person's yes for a writing request, then the request
  // (app/tarefas/paralelas_despacho.cpp). `conferirValidade` throws once the
  // request may no longer go on; `validarCanal` asks the service again.
  base::Tarefa<nlohmann::ordered_json> _atenderParalelaDoCanal(Projeto projeto, std::string conversaId,
                                                               nlohmann::ordered_json pedido,
                                                               std::function<void()> conferirValidade,
                                                               std::string chaveDoDono,
                                                               std::function<base::Tarefa<void>()> validarCanal);
  // A "parallel.git." request on the task's work area (app/tarefas/paralelas_git.cpp).
  base::Tarefa<nlohmann::ordered_json> _gitParaleloDoCanal(Projeto projeto, std::string conversaId,
                                                           PedidoParalelo pedido, std::function<void()> conferir);
};

ParalelasNoApp& paralelasNoApp(AppState& estado);
const ParalelasNoApp& paralelasNoApp(const AppState& estado);

} // namespace zerezi
