#pragma once
// Inbox values as they cross the messages-window link. The main process
// writes them; the window reads them back without trusting the other
// process: kinds are checked, every value must belong to the window's
// conversation, pages are bounded and duplicates refused. A refusal throws
// ErroDeFormato (data/preferencias/store.hpp) with a short code.
#include <string>
#include <string_view>
#include <vector>

#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/ligacao/janelas_mensagens.hpp"

namespace zerezi {

class CodecJanelaConversa {
public:
  static JsonJanela mensagem(const MensagemMsg& m);
  static JsonJanela conversa(const ConversaMsg& c);
  static JsonJanela leitura(const LeituraConversaMensagens& l);
  // Only the members the window uses; the rest stays in the main process.
  static JsonJanela conta(const ContaMensageiro& c);
  static JsonJanela operacional(const EstadoOperacionalConversa& o);
  static JsonJanela envio(const EnvioDaConversa& e);

  static MensagemMsg lerMensagem(const JsonJanela& valor, const AlvoConversaMensagens* alvo);
  static ConversaMsg lerConversa(const JsonJanela& valor, const AlvoConversaMensagens& alvo);
  static LeituraConversaMensagens lerLeitura(const JsonJanela& valor, const AlvoConversaMensagens& alvo);
  static ContaMensageiro lerConta(const JsonJanela& valor, const AlvoConversaMensagens& alvo);
  static EstadoOperacionalConversa lerOperacional(const JsonJanela& valor);
  static EnvioDaConversa lerEnvio(const JsonJanela& valor, const AlvoConversaMensagens& alvo);

  static const JsonJanela& mapa(const JsonJanela& valor);
  static std::vector<std::string> textos(const JsonJanela& valor);
  static std::int64_t inteiro(const JsonJanela& objeto, std::string_view chave);
  static std::string texto(const JsonJanela& objeto, std::string_view chave, std::string_view padrao = {});
  static void conferirAlvo(const JsonJanela& objeto, const AlvoConversaMensagens& alvo);
  // Only the listed keys the object has; null for null.
  static JsonJanela campos(const JsonJanela& objeto, const std::vector<std::string>& chaves);
};

} // namespace zerezi
