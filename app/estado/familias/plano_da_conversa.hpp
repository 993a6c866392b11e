#pragma once
// Plan mode of a conversation, scheduled-report commands typed in a chat,
// and delivering a result into another chat.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "core/aviso_conversa/fala_no_aviso.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class FilaRemota;
struct ClienteDoPlano;

class PlanoDaConversa : public FamiliaDoEstado<PlanoDaConversa> {
public:
  // ---- plan mode ----
  // Conversations in plan mode; in memory only, so every one is out of it
  // after a restart.
  std::set<std::string> conversasEmModoPlano;
  // "chat:<id>" while an edit or an approval of that conversation runs.
  std::set<std::string> operacoesDePlano;

  bool modoPlanoEm(const std::string& conversaId) const;
  // Switching on may be refused (ErroDeEstado, translated); off never fails.
  base::Tarefa<void> definirModoPlano(std::string conversaId, bool ligar);
  // An empty or oversized text, or a second call while one runs, is ignored.
  base::Tarefa<void> editarPlano(std::string conversaId, std::string mensagemId, std::string texto);
  // Records the approval on the account and starts (or queues) the execution
  // without waiting for it. `recuperar` carries out again a plan already
  // approved for this device.
  base::Tarefa<void> aprovarPlano(std::string conversaId, std::string mensagemId, bool recuperar = false);
  // Approved plans of this device that never got an answer are carried out.
  base::Tarefa<void> _recuperarPlanosAprovados(std::string conversaId);
  // The same in the background, ended with the state: it reads the database
  // and would otherwise resume into a state already gone.
  void recuperarPlanosAprovadosDepois(std::string conversaId);
  base::Tarefa<void> _gravarPlano(Message mensagem, PlanoDoTurno plano);
  // The approved plan goes to the shared queue's executor instead of running here.
  base::Tarefa<void> _aprovarPelaFila(ClienteDoPlano cliente, Message mensagem, PlanoDoTurno aprovado,
                                      std::optional<Message> existente, std::vector<Message> atuais,
                                      std::shared_ptr<FilaRemota> remota);
  // Some assistant message of the list descends from `mensagem`.
  static bool _planoJaTemResposta(const std::vector<Message>& lista, const Message& mensagem);
  // Lower-case hex SHA-256 of the text: the plan's revision on the service.
  static std::string _hashDoPlano(const std::string& texto);
  // The first "plano" part of a message, read.
  static std::optional<PlanoDoTurno> planoDe(const Message& mensagem);
  // What the plan's card and switch show for a failed action: the sentence
  // of a state error, else the failure's own text, translated.
  static std::string mensagemDoErro(std::exception_ptr falha);
  // The question of a turn that plans: its parts with the "pedido" mark.
  static void marcarPedidoDePlano(std::vector<ContentPart>& partes);
  // End of a plan-mode turn: the answer becomes the draft plan, or fails when
  // the plan is too long.
  static void _resultadoDoPlano(Message& resposta);
  // A plan-mode turn, once its answer row exists: the account again, then
  // ErroDeEstado for a ZU or found-agents conversation and for an official
  // client whose runtime cannot plan on this project.
  void _conferirMotorDoPlano(const Conversation& conversa, const ProviderProfile& perfil,
                             const std::string& contaEsperada);

  // ---- scheduled-report commands ----
  // True when the text was such a command and the exchange was written.
  // `antesDaPergunta` (an edit's cut) runs only once the command is taken and
  // the conversation is free; false means it did not run.
  base::Tarefa<bool> _relatorioPeloChat(Conversation conversa, std::string texto,
                                        std::function<base::Tarefa<void>()> antesDaPergunta = {});

  // ---- delivery to another chat ----
  // A text for the model: "ok:<title>" when delivered, else why not.
  base::Tarefa<std::string> _entregarEmOutroChat(std::string alvo, std::string mensagem, std::string atualId);
  // Lends the delivery to the tools (at start-up).
  void instalarEntregaEmOutroChat();
  // The permission ceiling a delivered message carries (the sending turn's
  // settings); empty for a message of the person.
  static std::map<std::string, std::string> tetoDoRecado(const Message& mensagem);

  // The last forwarding of each notice conversation, by conversation id.
  std::map<std::string, EncaminhamentoDoAviso> encaminhamentosDosAvisos;

private:
  base::EscopoDeTarefas tarefasDoPlano_;
};

// The family inside the one state, for callers that include only this header.
PlanoDaConversa& planoDaConversa(AppState& estado);
const PlanoDaConversa& planoDaConversa(const AppState& estado);

} // namespace zerezi
