#pragma once
// What the application state keeps of the prompt queues: the local queue of
// each conversation, and the queues shared between the account's devices.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "core/filas/estado_filas_prompts.hpp"
#include "core/filas/previsao_da_fila.hpp"

namespace zerezi {

class ChatCompartilhado;
class ContentPart;
class Conversation;
class FilaRemota;
class Message;
class ZiVidu;
struct PlanoDoTurno;
enum class ResultadoEnvio;

// A failed item of a shared queue, as the queue panel lists it.
struct FalhaDaFila {
  std::string id;
  std::string motivo;
};

struct OpcoesDoPreparo {
  bool criarFila = false;
  bool atualizar = false;
};

class FilasDoEstado : public FamiliaDoEstado<FilasDoEstado> {
public:
  FilasDoEstado();
  ~FilasDoEstado();

  // ---- the local queue (filas_do_estado.cpp, fila_local.cpp) ----
  // Waiting prompts per conversation, the head first; map order is the
  // order in which the entries were created (ordemDasFilas).
  std::map<std::string, std::vector<Message>> filas;
  std::vector<std::string> ordemDasFilas;
  // Why a queue stands still; no entry means it runs.
  std::map<std::string, ParadaDaFila> paradas;
  bool drenando = false;
  // A scheduling asked for while a drain ran: that drain makes one more pass.
  bool _drenarDeNovo = false;
  // The account's queue state: shared queues, keys, samples, generation.
  EstadoFilasPrompts estadoFilas;
  std::size_t filaMaxima = 15;

  const std::vector<Message>& filaDe(const std::string& id) const;
  // filaDe of the open conversation.
  const std::vector<Message>& fila() const;
  // The stop record, or none while the queue is empty or runs.
  std::optional<ParadaDaFila> filaParadaDe(const std::string& id) const;
  // Not empty and not stopped.
  bool _temFilaAndando(const std::string& id) const;
  // Forgets every queue in memory (a change of owner).
  void limparFilasDaMemoria();
  // Rebuilds an opened conversation's queue from its stored queued messages.
  base::Tarefa<void> _restaurarFila(std::string id);

  base::Tarefa<ResultadoEnvio> _enfileirar(Conversation conversa, std::string texto, std::vector<ContentPart> anexos);
  base::Tarefa<void> _reenfileirarAguardandoVaga(Conversation conversa, Message mensagem);
  void _pausarFila(const std::string& id, MotivoDaParada motivo, const std::string& detalhe);
  void _agendarFila();
  base::Tarefa<void> _drenar();
  bool _deveAguardarVagaDaMissao(const Conversation& conversa);
  base::Tarefa<void> _reordenarFila(Conversation conversa);
  base::Tarefa<void> _persistirOrdemDaFila(std::string id);
  // The conversation's messages: the open list for the open one, else the stored rows.
  base::Tarefa<std::vector<Message>> _mensagensDaConversaNaFila(std::string id);
  // Sends one operation of the person to the shared queue and applies the answer.
  base::Tarefa<void> _operarNaFilaCompartilhada(std::string id, std::shared_ptr<FilaRemota> remota, std::string acao,
                                                nlohmann::json corpo);
  // Notes a new entry of `filas` in ordemDasFilas; the drain walks that order.
  void _notarOrdemDaFila(const std::string& id);
  std::vector<std::string> _idsDasFilasEmOrdem();

  // ---- what the person does with a queue (controle_da_fila.cpp) ----
  base::Tarefa<void> desativarFilaEm(std::string id);
  base::Tarefa<void> retomarFilaEm(std::string id);
  bool pararFilaEmErro(const std::string& id) const;
  base::Tarefa<void> definirPararFilaEmErro(std::string id, bool valor);
  // 1-based place in its conversation's queue; 0 when not there.
  std::size_t posicaoNaFila(const Message& mensagem) const;
  // `para` counts positions before the removal: one place down is (i, i + 2).
  base::Tarefa<bool> reordenarFilaEm(std::string id, std::size_t de, std::size_t para);
  base::Tarefa<bool> moverMensagemDaFilaParaBaixo(std::string id, std::string mensagemId);
  base::Tarefa<bool> removerDaFilaEm(std::string id, std::string mensagemId);
  base::Tarefa<bool> editarMensagemNaFila(std::string id, std::string mensagemId, std::string texto);
  // True when the prompt left at once (or was sent to the shared queue).
  base::Tarefa<bool> redirecionarMensagemDaFila(std::string id, std::string mensagemId);
  // The text that explains why a prompt could not go to the shared queue.
  std::optional<std::string> indisponibilidadeDaFila(const std::string& id, bool enfileirar) const;
  std::vector<FalhaDaFila> falhasDaFila(const std::string& id) const;
  std::shared_ptr<FilaRemota> _filaRemotaDoItem(const std::string& id, const std::string& itemId) const;

  // ---- how long a queue takes (estimativa_da_fila.cpp) ----
  std::optional<PrevisaoDaFila> previsaoDaFila(const std::string& id,
                                               const std::optional<std::string>& item = std::nullopt);
  std::vector<Message> itensRodandoNaFila(const std::string& id) const;
  base::Tarefa<void> _registrarDuracaoDaFila(Conversation conversa, std::optional<Message> resposta,
                                             std::uint64_t geracao);
  void _carregarHistoricoDaFila();
  base::Tarefa<void> _salvarAmostraDaFila(AmostraDeDuracao amostra);
  base::Tarefa<void> _publicarPrevisoesDaFila(std::string id, std::shared_ptr<FilaRemota> remota);

  // ---- the shared-queue engine (motor_compartilhado.cpp) ----
  // Started after every device registration: the 3-s poll and one cycle now.
  void iniciarFilasCompartilhadas();
  base::Tarefa<void> prepararFilaCompartilhada(Conversation conversa, OpcoesDoPreparo opcoes = {});
  std::shared_ptr<FilaRemota> filaCompartilhadaDe(const std::string& id) const;
  base::Tarefa<void> configurarFilaCompartilhada(std::string id, std::string acao,
                                                 std::optional<bool> avisar = std::nullopt);
  // The account's event stream reports a change of the shared queue `id`.
  base::Tarefa<void> _filaMudouPeloEvento(std::string id);
  base::Tarefa<void> _consultarFilasCompartilhadas();
  base::Tarefa<void> _descobrirFilasCompartilhadas();
  void _vigiarLeasesDaFila();
  void _atualizarObrigatoriedadeDaFila(const Conversation& conversa,
                                       std::optional<std::shared_ptr<FilaRemota>> remota = std::nullopt,
                                       std::optional<nlohmann::json> vinculo = std::nullopt);
  // The engine's own runs (a poll cycle, discovery), kept out of
  // estadoFilas.temporizadores(): limpar() destroys that scope, and may be
  // reached from inside such a run.
  base::EscopoDeTarefas tarefasDoMotor;

  // ---- queue keys between the devices (chaves_compartilhadas.cpp) ----
  base::Tarefa<void> _prepararVinculoDaFila(Conversation conversa, const ZiVidu& cliente, std::string aparelhoId,
                                            std::function<bool()> vivo, bool criar);
  base::Tarefa<void> _sincronizarChavesDaFila();

  // ---- sealed shared items (itens_compartilhados.cpp) ----
  base::Tarefa<ResultadoEnvio> _enfileirarCompartilhada(Conversation conversa, std::string texto,
                                                        std::vector<ContentPart> partes);
  base::Tarefa<ResultadoEnvio> _enfileirarMensagemCompartilhada(Conversation conversa, Message mensagem);
  base::Tarefa<void> _enfileirarPlanoCompartilhado(Conversation conversa, PlanoDoTurno plano,
                                                   std::optional<Message> mensagem, std::string mensagemRemotaId,
                                                   std::string revisao);
  // {"nonce", "ciphertext"}.
  base::Tarefa<nlohmann::json> _selarItemDaFila(Conversation conversa, Message mensagem);
  base::Tarefa<nlohmann::json> _abrirItemDaFila(Conversation conversa, std::string itemId, nlohmann::json payload);
  base::Tarefa<bool> _editarMensagemCompartilhada(std::string id, std::string itemId, std::string texto);
  base::Tarefa<void> _executarItemCompartilhado(Conversation conversa, Message mensagem,
                                                std::shared_ptr<FilaRemota> remota);
  base::Tarefa<bool> _materializarPlanoDaFila(Conversation conversa, Message mensagem);
  bool _leaseDoPlanoViva(const std::string& id, const std::string& itemId) const;
  void _conferirSuporteAoPlanoNaFila(const FilaRemota& remota) const;
  base::Tarefa<void> _conferirFilaDoPlano(Conversation conversa, std::shared_ptr<FilaRemota> remota);
  base::Tarefa<std::shared_ptr<FilaRemota>> _prepararFilaDoPlano(Conversation conversa);
  // The secret items of the conversation's pairing are sealed under (the
  // item prefix and the content key); none without a channel or key.
  std::optional<std::string> _segredoDoItem(const std::string& id) const;

  // ---- the shared queue in the conversation (aplicar_fila.cpp) ----
  base::Tarefa<void> _aplicarFilaCompartilhada(std::string id, std::shared_ptr<FilaRemota> remota);
  base::Tarefa<void> _migrarEsperaLocalDaFila(Conversation conversa, std::shared_ptr<FilaRemota> remota);
  void _lembrarItensRemotosDaFila(const std::string& id, const FilaRemota& remota);
  bool _itemFoiRemotoDaFila(const std::string& id, const std::string& mensagemId) const;
  static std::vector<std::string> _requisitosDaMensagemNaFila(const Message& mensagem);

  // ---- a team room's shared AI chat (chat_compartilhado_no_app.cpp) ----
  // Makes `chat` the state's shared-chat link and gives it what it needs of
  // the application; desligar takes both back before the state goes.
  void ligarChatCompartilhado(ChatCompartilhado& chat);
  void desligarChatCompartilhado();
  base::Tarefa<ResultadoEnvio> _enviarCompartilhada(Conversation conversa, std::string texto,
                                                    std::vector<ContentPart> partes);
  base::Tarefa<std::optional<Message>> gerarPedidoCompartilhado(Conversation conversa, Message pedido);
  base::Tarefa<void> ajustarConversaCompartilhada(std::string id, std::optional<std::vector<std::string>> mcps,
                                                  std::optional<std::string> modelo,
                                                  std::optional<std::string> raciocinio,
                                                  std::optional<std::string> web);
};

// The family inside the one state, for callers that include only this header.
FilasDoEstado& filasDoEstado(AppState& estado);
const FilasDoEstado& filasDoEstado(const AppState& estado);

} // namespace zerezi
