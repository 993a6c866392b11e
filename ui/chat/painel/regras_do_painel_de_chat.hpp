#pragma once
// The rules of the compact chat panel that need no screen: which messages
// it draws, which header buttons it offers and what a refused floating
// window says.
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/abrir_janela_flutuante.hpp"
#include "core/area_trabalho/paineis_da_bancada.hpp"

namespace zerezi {

class Message;

namespace painel_de_chat {

// Of a stored message and the live answer, the one to draw.
const Message& mensagemMaisAvancadaVisual(const Message& guardada, const Message& viva);

// The loaded messages without the queued ones, the live answer merged in
// (or appended), by creation time.
std::vector<const Message*> mensagensNaTela(const std::vector<Message>& carregadas, const Message* viva);

// A conversation in the code context (or not), waiting for its folder (or not).
struct ContextoDoPainel {
  bool codigo = false;
  bool aguardandoLugar = false;
};

// The header's buttons for a conversation in that context.
struct BotoesDoPainel {
  bool projeto = false;
  std::vector<std::string> laterais; // side-panel keys, in order
};
BotoesDoPainel botoesDoPainel(ContextoDoPainel contexto);

// The side panels this build can show beside the list.
bool lateralDisponivel(const std::string& chave);

// One button of the panel's header: "Projeto" (action "projeto") or a side
// panel (action its key), with the activity behind it.
struct BotaoDoCabecalho {
  std::string chave; // element key
  std::string acao;
  const char* icone = "";
  std::string dica;
  bool aberto = false;
  AtividadeDoPainel atividade;
  bool operator==(const BotaoDoCabecalho&) const = default;
};

// The buttons that show, in order, for the side panels this build has.
std::vector<BotaoDoCabecalho> botoesDoCabecalho(ContextoDoPainel contexto,
                                                const std::optional<std::string>& lateralAberto,
                                                const area_trabalho::EntradaDaAtividade& atividade);

// The notice of a floating window that did not open (translated); none when it opened.
std::optional<std::string> avisoDaJanelaFlutuante(ResultadoJanelaFlutuante resultado);

} // namespace painel_de_chat
} // namespace zerezi
