#pragma once
// The chat page: the main screen of the main window and the whole of a
// floating chat window. For the window's width it shows the app rail and the
// conversation column, or a top bar with a slide-in conversation panel; in
// the chat column the open conversation's messages and the compose box.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/vida_da_pagina.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "ui/chat/layout_do_chat.hpp"
#include "ui/entrada_desktop/entrada_com_mencoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class CompositorDaConversa;
class ContentPart;
class ChatIndisponivel;
class ConversationHeader;
class ConvitesDeChat;
class EstadoVazioDoChat;
struct SugestaoDeChat;
class MenuDaConversa;
class ListaDeMensagens;
class Message;
enum class ResultadoEnvio;

enum class FormaDoChat { principal, flutuante };

// A floating page that follows `estado`, which must outlive it.
GtkWidget* ChatPage(AppState& estado, FormaDoChat forma = FormaDoChat::principal);

class PaginaDoChat {
public:
  static PaginaDoChat* de(GtkWidget* pagina);
  ~PaginaDoChat();
  PaginaDoChat(const PaginaDoChat&) = delete;
  PaginaDoChat& operator=(const PaginaDoChat&) = delete;

  // How a message leaves the page: AppState.send without a conversation,
  // AppState.sendEm with one. Tests put a double here.
  using Envio = std::function<base::Tarefa<ResultadoEnvio>(std::optional<std::string> conversaId, std::string texto,
                                                           std::vector<ContentPart> partes, bool enfileirar)>;
  Envio enviar;
  // Opens the settings; by default the settings page at "conta".
  std::function<void()> abrirAjustes;

  GtkWidget* widget() const { return raiz_; }
  AppState& estado() const { return estado_; }
  EntradaComMencoes& entrada() { return entrada_; }
  std::vector<ContentPart>& anexos() { return anexos_; }
  CompositorDaConversa* compositor() const { return compositor_; }
  ListaDeMensagens* lista() const { return lista_; }
  ModoLateral modo() const { return modo_; }
  bool ocupada() const { return ocupada_; }

  // Sends the compose box, at once or into the queue.
  base::Tarefa<void> _send(bool enfileirar = false);
  // Shows or hides the conversation column (stored in `lateral_recolhida`).
  void _alternarLateral();
  // Runs a message view's action.
  void _acaoDaMensagem(const Message& mensagem, const std::string& acao);
  // Puts a text into the compose box (after a blank line when it holds one).
  void inserirNoCompositor(const std::string& texto);
  // The final text of a dictation: over the text the dictation began with.
  void _ditou(const std::string& texto);
  // Text and files shared into the application; a conversation with
  // messages makes way for a new one first.
  base::Tarefa<void> _chegouCompartilhado(std::string texto, std::vector<ContentPart> arquivos);
  // Opens a chat the AI invited to, with its first message in the compose box.
  base::Tarefa<void> _abrirConviteDeChat(SugestaoDeChat sugestao);
  // Puts a suggestion's prompt into the compose box, caret at its end, focused.
  void _sugerir(const std::string& texto);
  // Asks for the open conversation's folder and gives it the chosen project.
  void _escolherPasta(GtkWidget* origem);
  // The welcome-back notice was shown.
  bool boasVindasMostrada() const { return boasVindasMostrada_; }
  EstadoVazioDoChat* vazio() const { return vazioDoChat_; }
  ChatIndisponivel* indisponivel() const { return aviso_; }
  // A floating notice at the top of the window.
  void _aviso(const std::string& texto, bool erro = false);

  // Shares the open conversation and shows the share sheet.
  base::Tarefa<void> _compartilhar();
  // The person's notices ("Meus avisos"), with the unread count fetched again.
  void abrirAvisos();

  // The mosaic beside the open conversation: whether a dropped conversation
  // id is taken, the drop itself, and the hint while one hovers (none: gone).
  bool aceitaNoMosaico(const std::string& id) const;
  bool soltarNoMosaico(const std::string& id);
  void pairarNoMosaico(const std::optional<std::string>& id);
  // The conversations shown beside the open one now.
  const std::vector<std::string>& celulasDoMosaico() const { return celulas_; }

private:
  friend GtkWidget* ChatPage(AppState& estado, FormaDoChat forma);
  PaginaDoChat(AppState& estado, FormaDoChat forma);
  void montar();
  void atualizar();
  // The page's life: listeners added at the start, all removed at the end.
  void iniciar();
  void encerrar();
  void _onState();
  void _mostrarBoasVindasSePronta();
  void _ditadoMudou();
  void _ditadoAoVivo();
  void _digitandoNoCompartilhado();
  void definirTextoDoCompositor(const std::string& texto);
  // Runs `f` after the next frame, unless the page went meanwhile.
  void aposOQuadro(std::function<void()> f);
  void aplicarLayout();
  void aoRedimensionar();
  void abrirPainel(bool abrir);
  void acertarTinta();
  void montarCabecalho();
  void montarTrilho();
  void montarAreaDoChat(GtkWidget* chat);
  void montarComposicao(GtkWidget* chat);
  void montarPainel();
  void atualizarCabecalho();
  void montarMosaico(GtkWidget* corpo);
  void atualizarMosaico();
  void aoAlocarMosaico();
  bool mosaicoAtivo() const;
  std::vector<const Message*> visiveis() const;
  std::optional<std::string> transmitindoId() const;
  void restaurar(const std::string& texto, const std::vector<MencaoPrompt>& mencoes,
                 const std::vector<ContentPart>& partes);

  AppState& estado_;
  FormaDoChat forma_;
  EntradaComMencoes entrada_;
  std::vector<ContentPart> anexos_;
  bool ocupada_ = false;
  bool recolhida_ = false;
  ModoLateral modo_ = ModoLateral::fixa;
  std::optional<std::string> conversaMostrada_;
  bool primeiraVez_ = true;
  std::string tinta_; // the style class of the mode tint, or empty

  GtkWidget* raiz_ = nullptr;
  GtkWidget* fundo_ = nullptr;
  GtkWidget* barraDoTopo_ = nullptr;
  GtkWidget* tituloCurto_ = nullptr;
  GtkWidget* trilho_ = nullptr;
  GtkWidget* divisorDoTrilho_ = nullptr;
  GtkWidget* coluna_ = nullptr;
  GtkWidget* lugarDaColuna_ = nullptr;
  GtkWidget* divisorDaColuna_ = nullptr;
  GtkWidget* painel_ = nullptr;
  GtkWidget* fundoDoPainel_ = nullptr;
  GtkWidget* lugarDoPainel_ = nullptr;
  GtkWidget* barraLateral_ = nullptr;
  GtkWidget* cabecalho_ = nullptr;
  GtkWidget* mostrarConversas_ = nullptr;
  GtkWidget* titulo_ = nullptr;         // "Nova conversa" without a conversation
  GtkWidget* cabecalhos_ = nullptr;     // a stack: without or with a conversation
  ConversationHeader* cabecalhoDaConversa_ = nullptr;
  GtkWidget* acoes_ = nullptr;          // the header actions, in the header or the top bar
  GtkWidget* contadorDaFila_ = nullptr;
  MenuDaConversa* menu_ = nullptr;
  GtkWidget* iconeDoTopo_ = nullptr;
  GtkWidget* regrasDoTopo_ = nullptr;
  // The chat area: the header over the drop target, or the mosaic's grid.
  GtkWidget* areaDoMosaico_ = nullptr;
  GtkWidget* alvo_ = nullptr;
  GtkWidget* conteudoDoAlvo_ = nullptr;
  GtkWidget* celulaPrincipal_ = nullptr;
  GtkWidget* colunaDoChat_ = nullptr;
  GtkWidget* dicaDeSoltar_ = nullptr;
  GtkWidget* grade_ = nullptr;
  std::vector<std::string> celulas_;
  std::map<std::string, GtkWidget*> paineis_; // held while the cells move
  std::optional<std::string> arrastado_;      // the id hovering, once known
  bool soltando_ = false;
  unsigned teto_ = 0;
  base::Ouvivel::Id ouvinteDaArea_ = 0;
  GtkWidget* lugarDoAviso_ = nullptr;
  GtkWidget* areaDoChat_ = nullptr;
  EstadoVazioDoChat* vazioDoChat_ = nullptr;
  ChatIndisponivel* aviso_ = nullptr;
  ConvitesDeChat* convites_ = nullptr;
  GtkWidget* composicao_ = nullptr;
  ListaDeMensagens* lista_ = nullptr;
  CompositorDaConversa* compositor_ = nullptr;
  base::Ouvivel::Id ouvinte_ = 0;
  unsigned layout_ = 0;
  int larguraVista_ = 0;
  base::Ouvivel::Id ouvinteDaEntrada_ = 0;
  base::Ouvivel::Id ouvinteDoDitado_ = 0;
  base::Ouvivel::Id ouvinteDoAoVivo_ = 0;
  bool boasVindasMostrada_ = false;
  vida_da_pagina::BaseDoDitado baseDoDitado_;
  vida_da_pagina::AgendaDoFim agendaDoFim_;
  base::EscopoDeTarefas escopo_;
  // Expires with the page, for what may outlive it (the share sheet).
  std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

} // namespace zerezi
