#pragma once
// The numbers of a conversation's queue panel: its header, the estimate
// label, the list's height and where a dragged prompt lands.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace zerezi {

class AppState;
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

} // namespace fila_do_chat

// The estimate label of a queue, or of one prompt when `item` is given.
std::string rotuloPrevisaoDaFila(AppState& estado, const std::string& id,
                                 const std::optional<std::string>& item = std::nullopt);

} // namespace zerezi
