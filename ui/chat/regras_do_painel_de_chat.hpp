#pragma once
// The rules of the compact chat panel that need no screen: which messages
// it draws, which header buttons it offers and what a refused floating
// window says.
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/abrir_janela_flutuante.hpp"

namespace zerezi {

class Message;

namespace painel_de_chat {

// Of a stored message and the live answer, the one to draw.
const Message& mensagemMaisAvancadaVisual(const Message& guardada, const Message& viva);

// The loaded messages without the queued ones, the live answer merged in
// (or appended), by creation time.
std::vector<const Message*> mensagensNaTela(const std::vector<Message>& carregadas, const Message* viva);

// The header's buttons for a conversation in the code context (or not),
// waiting for its folder (or not).
struct BotoesDoPainel {
  bool projeto = false;
  std::vector<std::string> laterais; // side-panel keys, in order
};
BotoesDoPainel botoesDoPainel(bool contextoDeCodigo, bool aguardandoLugar);

// The side panels this build can show beside the list.
bool lateralDisponivel(const std::string& chave);

// The notice of a floating window that did not open (translated); none when it opened.
std::optional<std::string> avisoDaJanelaFlutuante(ResultadoJanelaFlutuante resultado);

} // namespace painel_de_chat
} // namespace zerezi
