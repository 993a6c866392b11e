#pragma once
// The entries of a message's menu and the links it offers to copy.
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class Store;

struct EntradaDoMenu {
  std::string icone;
  bool perigo = false;
  std::string rotulo; // translated
  std::string valor;
};

// In menu order: copy, copy link (only with links), quote, task, pin or
// unpin, edit (a person's message) or regenerate (an answer), delete.
struct MensagemNoMenu {
  bool ehDoUsuario = false;
  bool temLink = false;
  bool fixada = false;
};
std::vector<EntradaDoMenu> entradasDoMenuDaMensagem(MensagemNoMenu mensagem);

// The distinct web links (with a host) of a public text, in order of first
// appearance, without the punctuation that ends a sentence.
std::vector<std::string> linksDaMensagemPessoal(std::string_view textoPublico);

// Pins a message of a personal conversation, or unpins it when pinned.
base::Tarefa<void> alternarMensagemFixada(Store& store, std::string conversa, std::string id);

} // namespace zerezi
