#pragma once
// The tray's wiring to the application (main process only) and the notices
// that call the person back.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// What the tray start needs of services the entry wires in. An empty slot is
// skipped.
struct GanchosDaBandeja {
  std::function<base::Tarefa<void>()> carregarInicioComSistema;
  std::function<base::Tarefa<void>(bool ligado)> definirInicioComSistema;
  // The shut-down steps before the state's own, in this order.
  std::function<base::Tarefa<void>()> desligarMascote;
  std::function<base::Tarefa<void>()> fecharJanelasFlutuantes;
  std::function<base::Tarefa<void>()> encerrarIaLocal;
  // Gives the child-window service its handler for conversations changed by
  // floating windows.
  std::function<void(std::function<void(const std::set<std::string>& ids)>)> aoMudaremConversasFlutuantes;
  // The layout area beside the chat: in use, and opening a screen there
  // under the settings destination of the rail.
  std::function<bool()> layoutEmUso;
  std::function<void(const std::string& id, GtkWidget* pagina)> abrirTelaNoLayout;
  // The updater knows a newer build than this one.
  std::function<bool()> haVersaoNova;
  std::function<GtkWidget*()> criarPaginaDeAtualizacao;
  std::function<int()> paginasDeAtualizacaoAbertas;
  // The usage page ("uso_page"), following the state.
  std::function<GtkWidget*()> criarPaginaDeUso;
  // Opens the destination of a notice link on the root navigator; false
  // when the link names none.
  std::function<bool(const std::string& link)> abrirDestinoDoLink;
  // The push service's device notice.
  std::function<base::Tarefa<void>(std::string chave, std::string link, std::string texto, std::string titulo)>
      avisarDoAparelho;
};

GanchosDaBandeja& ganchosDaBandeja();

// The process-wide keep-running-in-the-background action (start with the
// system and close to the tray); set by _ligarBandeja.
std::function<base::Tarefa<void>()>& acaoDeManterEmSegundoPlano();

// After the first frame, main process only.
base::Tarefa<void> _ligarBandeja();
// True when quitting may go on (no working chat, or the person confirmed).
base::Tarefa<bool> _confirmarSaidaDoZerezi();
// Quits as "Sair do Zerezi" does, without the confirmation: a logout or a
// `kill` has nobody to ask. Works before the tray is wired too.
void _sairSemPerguntar();
base::Tarefa<void> _avisarQuePrecisaDeVoce(std::string texto);
void _tocouNoAvisoDoComputador();
void abrirTelaDaAtualizacao();
void _abrirVersaoNova();
void _abrirLinkDoAviso(const std::string& link);
// "Uso e limites" of the tray menu.
void _abrirUsoDaBandeja();

// The notice body and key of _avisarQuePrecisaDeVoce.
std::string corpoDoAvisoDeEspera(const std::string& texto);
std::string chaveDoAvisoDeEspera(const std::string& conversaId, const std::string& corpo, std::int64_t agoraMs);

// "Sair do Zerezi?" with the working-chats line; true to quit.
base::Tarefa<bool> mostrarAlertaSaidaZerezi(int quantidade);

} // namespace zerezi
