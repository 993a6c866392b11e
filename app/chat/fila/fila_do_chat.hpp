#pragma once
// The numbers of a conversation's queue panel: its header, the estimate
// label, the list's height and where a dragged prompt lands.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class AppState;
class Message;
struct PrevisaoDaFila;

namespace fila_do_chat {

inline constexpr int kLarguraEstreita = 600;
inline constexpr int kAlturaPorPrompt = 50;
inline constexpr int kAlturaMaxNaLinha = 160;
inline constexpr int kAlturaMaxNaFolha = 380;
inline constexpr std::size_t kFalhasMostradas = 2;
inline constexpr int kLarguraMaxDoMiolo = 920;

// Below 600 pixels the panel is one line that opens the sheet.
inline bool estreita(int largura) { return largura < kLarguraEstreita; }
int alturaDaLista(std::size_t prompts, bool folha);
// The insertion index that leaves a prompt dragged from `de` exactly at
// `novo` (the index it was dropped at).
std::size_t destinoDoArrasto(std::size_t de, std::size_t novo);
// "3/15 na fila", with " · Em pausa" while the queue is stopped.
std::string textoDoCabecalho(std::size_t prompts, std::size_t limite, bool pausada);
// Whole minutes of a remaining time, rounded up, at least 1.
long long minutosRestantes(std::chrono::milliseconds restante);
// The estimate as shown; `agora` gives the end time in local hours.
std::string textoDaPrevisao(const std::optional<PrevisaoDaFila>& previsao, std::chrono::system_clock::time_point agora);

// A queue label shows its position text only when wide and not compact.
inline constexpr int kLarguraDaPosicao = 390;
inline bool mostraPosicao(bool compacto, int largura) { return !compacto && largura >= kLarguraDaPosicao; }
// "Próxima na fila" for the first (or a prompt no longer queued), else
// "Na fila · <n>".
std::string rotuloDaPosicao(std::size_t posicao);
// The run-now button: a shared queue runs the prompt on the other device.
std::string rotuloDeOrientar(bool compartilhada);

// One entry of the label's menu; `valor` is what choosing it answers.
struct EntradaDoMenuDaFila {
  std::string icone;
  bool perigo = false;
  std::string rotulo; // translated
  std::string valor;
};
// Edit, open beside (local queues only), resume or pause, move down, cancel.
struct FilaNoMenu {
  bool compartilhada = false;
  bool desativada = false;
};
std::vector<EntradaDoMenuDaFila> entradasDoMenuDaFila(FilaNoMenu fila);

} // namespace fila_do_chat

// 1-based place of a queued message in its conversation's queue; 0 when it
// is no longer there.
std::size_t posicaoNaFila(const AppState& estado, const Message& mensagem);
// The most prompts the conversation's queue holds: its shared queue's limit
// when it has one, else the local limit.
std::optional<std::size_t> limiteCompartilhadoDaFila(const AppState& estado, const std::string& id);
std::size_t limiteDaFila(const AppState& estado, const std::string& id);
// Whether the conversation's queue is shared between the account's devices.
bool temFilaCompartilhada(const AppState& estado, const std::string& id);

// Takes a waiting prompt of a conversation whose prompts need not go through
// a shared queue into a new conversation "Nova conversa" with the same
// settings and MCP choices, where it is answered at once; the new id, or
// none when the prompt is no longer waiting.
base::Tarefa<std::optional<std::string>> abrirMensagemDaFilaEmNovoChat(AppState& estado, std::string id,
                                                                       std::string mensagemId);

// The estimate label of a queue, or of one prompt when `item` is given.
std::string rotuloPrevisaoDaFila(AppState& estado, const std::string& id,
                                 const std::optional<std::string>& item = std::nullopt);

} // namespace zerezi
