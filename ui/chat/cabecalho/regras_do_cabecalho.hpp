#pragma once
// What the chat header shows, apart from the widgets that show it.
#include <cstddef>
#include <optional>
#include <string>

namespace zerezi::cabecalho_do_chat {

struct EntradaDasAcoes {
  bool conversaAberta = false;
  bool temMensagens = false;
  std::size_t naFila = 0;                       // prompts in the conversation's queue
  std::optional<std::size_t> limiteCompartilhado; // the shared queue's limit, when it has one
  std::size_t filaMaxima = 0;                   // the local limit
};

// The header actions, in order: the queue counter, the workbench buttons,
// then the conversation menu (always), which offers sharing.
struct AcoesDoCabecalho {
  std::optional<std::string> contadorDaFila; // "<count>/<limit>"
  bool bancada = false;
  bool compartilhar = false;
};

AcoesDoCabecalho acoesDoCabecalho(const EntradaDasAcoes& e);

// The header of the wide chat page: the companion's details only below
// this window width.
inline constexpr int kLarguraDosDetalhesDaCompanhia = 1000;
inline constexpr int kAlturaDoCabecalho = 44;

} // namespace zerezi::cabecalho_do_chat
