#pragma once
// One thing the person mentioned in the compose box: a file, folder or
// symbol of the project, a conversation, an attached document or a page.
#include <string>

namespace zerezi {

enum class TipoMencao { arquivo, pasta, simbolo, conversa, documento, url };

const char* nomeDoTipoMencao(TipoMencao tipo);

struct MencaoPrompt {
  TipoMencao tipo = TipoMencao::arquivo;
  std::string valor;   // path, path#symbol, conversation id, stored path or address
  std::string rotulo;  // what the menu and the chip show
  std::string caminho; // relative to the project root for project kinds
  std::string simbolo;
  std::string raiz;    // the project root it was found under

  // Two mentions with the same key are the same mention.
  std::string chave() const { return std::string(nomeDoTipoMencao(tipo)) + ":" + valor; }
};

} // namespace zerezi
