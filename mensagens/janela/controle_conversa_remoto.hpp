#pragma once
// The messages window's hold on one inbox conversation of the main process,
// reached over the main process's loopback server with a bearer token.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"

namespace zerezi {

namespace transporte {
class ClienteHttp;
}

class ControleConversaRemoto : public base::Ouvivel {
public:
  // Loads the conversation (first 80 messages) and then follows it every
  // `intervalo`; throws, after disposing the controller, when the first load
  // fails.
  static base::Tarefa<std::unique_ptr<ControleConversaRemoto>> conectar(
      ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo = std::chrono::seconds(2));

  ~ControleConversaRemoto() override;
  ControleConversaRemoto(const ControleConversaRemoto&) = delete;
  ControleConversaRemoto& operator=(const ControleConversaRemoto&) = delete;

  // Closed and disconnected from then on; a second call does nothing.
  void dispose();

  const AparenciaJanelaConversa& aparencia() const { return aparencia_; }
  const AlvoConversaMensagens& alvo() const { return alvo_; }
  bool conectado() const { return conectado_; }
  bool carregado() const { return carregado_; }
  bool fechado() const { return fechado_; }
  // Connected, loaded and not closed: the window may stay open.
  bool aberto() const { return conectado_ && carregado_ && !fechado_; }

private:
  ControleConversaRemoto(ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo);
  base::Tarefa<void> _carregar();
  base::Tarefa<void> _acompanhar();

  ConfiguracaoJanelaMensagens config_;
  std::chrono::milliseconds intervalo_;
  std::unique_ptr<transporte::ClienteHttp> cliente_;
  // Cancelled by dispose(), which ends a load in flight.
  base::Cancelamento fim_;
  AparenciaJanelaConversa aparencia_;
  AlvoConversaMensagens alvo_;
  bool conectado_ = false;
  bool carregado_ = false;
  bool fechado_ = false;
  bool descartado_ = false;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
