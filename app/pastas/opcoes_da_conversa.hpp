#pragma once
// What the two conversation menus offer, and the texts they export and copy.
#include <string>
#include <vector>

#include "app/pastas/opcoes_do_menu.hpp"

namespace zerezi {
class Message;
}

namespace zerezi::pastas {

struct EntradaDaLateral {
  bool fixada = false;
  bool comConta = false;  // an account is signed in
  bool comEmail = false;  // and its e-mail address is not empty
  bool sincroniza = true; // the conversation syncs with the account
};

// The sidebar row's menu, in order.
std::vector<OpcaoDoMenu> opcoesDaConversaNaLateral(const EntradaDaLateral& e);

struct ExtraDoMenu {
  std::string id;
  std::string rotulo;
  std::string icone;
};

struct EntradaDoCabecalho {
  bool comConversa = false;
  bool fixada = false;
  bool compartilhar = false;    // the host gives a share action
  bool salaCompartilhada = false;
  bool podeParar = false;       // the room may stop being shared
  bool podeTirarDaEquipe = false;
  bool podeAdicionarPessoas = false;
  bool podeCompartilharComEquipe = false;
  std::vector<ExtraDoMenu> extras;
  bool avisos = false;          // the host gives a notices action
  long long naoLidas = 0;
};

// The header menu's sections, in order; empty sections are left out.
std::vector<std::vector<OpcaoDoMenu>> secoesDoCabecalho(const EntradaDoCabecalho& e);

// "Meus avisos", with the count in parentheses when there is one.
std::string rotuloDosAvisos(long long naoLidas);
// The header button's tooltip.
std::string dicaDoMenuDaConversa(long long naoLidas);

// The conversation as Markdown: its title, then each user and assistant
// message under its author; other roles are left out.
std::string markdownDaConversa(const std::string& titulo, const std::vector<Message>& mensagens);
// The user and assistant messages as plain text, separated by rules.
std::string textoParaCopiar(const std::vector<Message>& mensagens);

} // namespace zerezi::pastas
