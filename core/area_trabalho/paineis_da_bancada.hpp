#pragma once
// The workbench's side panels as the chat header offers them: which may show
// for a conversation, what each one's button says and how it marks what goes
// on behind it. No widgets here.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/registros/modo_da_conversa.hpp"

namespace zerezi {

enum class Painel { projeto, arquivo, biblioteca, resumo, terminal, navegador, tarefas };

// In the order the header shows them.
inline constexpr Painel kTodosOsPaineis[] = {Painel::projeto,  Painel::arquivo,   Painel::biblioteca, Painel::resumo,
                                             Painel::terminal, Painel::navegador, Painel::tarefas};

struct AtividadeDoPainel {
  bool ocupado = false;
  std::size_t tarefasRodando = 0;
  bool terminalLigado = false;
  bool terminalConectando = false;
  bool terminalFalhou = false;
  bool falhaNaoVista = false;
  bool operator==(const AtividadeDoPainel&) const = default;
};

namespace area_trabalho {

// "projeto", "arquivo", ...: the name in element keys and the stored layout.
const char* nomeDoPainel(Painel painel);
std::optional<Painel> painelDoNome(const std::string& nome);

// The project and terminal panels belong to code conversations outside ZU
// mode; the others show for every conversation.
bool painelPermitido(Painel painel, ModoDaConversa modo);

// What goes on in the open conversation, as the header reads it.
struct EntradaDaAtividade {
  std::vector<std::string> ferramentasRodando; // tool names of the live answer
  std::size_t tarefasRodando = 0;              // including one for a live task execution
  std::size_t comandosRodando = 0;             // command tasks
  std::size_t falhasNaoVistas = 0;
  bool terminalLigado = false;
  bool terminalConectando = false;
  std::optional<std::string> falhaDoTerminal;
  bool abaCarregando = false; // the in-app browser loads a tab
};

AtividadeDoPainel calcularAtividadeDoPainel(Painel painel, const EntradaDaAtividade& e);

// One button of the header row.
struct BotaoDaBancada {
  Painel painel;
  std::string chave; // "painel-" and the panel's name
  const char* icone = "";
  std::string dica;
  bool aberto = false;
  AtividadeDoPainel atividade;
  bool operator==(const BotaoDaBancada&) const = default;
};

struct EntradaDaBancada {
  bool modoCodigo = false;
  bool modoZu = false;
  std::optional<Painel> lateralAberto; // the side panel shown beside the chat, when one is open
  bool docaAberta = false;             // the terminal dock
  EntradaDaAtividade atividade;
};

std::vector<BotaoDaBancada> botoesDaBancada(const EntradaDaBancada& e);

// How one button draws its state.
enum class CorDoBotao { erro, primaria, verde, aberto, apagada };
enum class MarcaDoBotao { nenhuma, contador, falhaNaoVista, pontoDoTerminal };

struct AparenciaDoBotao {
  CorDoBotao cor = CorDoBotao::apagada;
  bool anel = false; // the progress ring
  std::string dica;
  MarcaDoBotao marca = MarcaDoBotao::nenhuma;
  std::string contador; // the count badge's text
};

AparenciaDoBotao aparenciaDoBotao(const std::string& dica, bool aberto, const AtividadeDoPainel& a);

} // namespace area_trabalho
} // namespace zerezi
