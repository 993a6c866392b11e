#pragma once
// The compact chat of one conversation, as a cell of the chat page's
// mosaic: its own header, work strip, message list, queue and compose box.
// It loads its conversation from the database and follows the state.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "ui/chat/painel/regras_do_painel_de_chat.hpp"
#include "ui/entrada_desktop/entrada_com_mencoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class CompositorDaConversa;
class ContentPart;
class ListaDeMensagens;
class MenuDaConversa;
class ConversationHeader;
class SessaoDeNavegador;
class Terminal;

struct CamposDoPainelDeChat {
  AppState& estado;
  std::string conversaId;
  // "Meus avisos" of the panel's menu.
  std::function<void()> aoAvisos;
};

class PainelDeChat {
public:
  // The widget owns the object: reach it through de().
  static PainelDeChat* criar(CamposDoPainelDeChat campos);
  static PainelDeChat* de(GtkWidget* widget);
  ~PainelDeChat();
  PainelDeChat(const PainelDeChat&) = delete;
  PainelDeChat& operator=(const PainelDeChat&) = delete;

  GtkWidget* widget() const { return raiz_; }
  const std::string& conversaId() const { return id_; }
  const std::optional<Conversation>& conversa() const { return conversa_; }
  EntradaComMencoes& entrada() { return entrada_; }
  std::vector<ContentPart>& anexos() { return anexos_; }
  CompositorDaConversa* compositor() const { return compositor_; }

  // The loaded messages that are not queued, with the live answer, in order.
  std::vector<const Message*> _naTela() const;
  // Reads the conversation and its messages; a reload overtaken by a newer
  // one is dropped, and a conversation deleted elsewhere closes the panel.
  base::Tarefa<void> _recarregar();
  base::Tarefa<void> _mandar(bool enfileirar = false);
  // The dictated text after what is typed, the caret at its end.
  void _ditou(const std::string& texto);
  bool preparando() const { return preparando_; }
  // The message views' actions, for this panel's own conversation only.
  void _acaoDaMensagem(const Message& mensagem, const std::string& acao);
  // Dropped or pasted files, kept only while the panel still shows the same
  // conversation of the same account.
  base::Tarefa<void> receberArquivos(std::vector<ArquivoDeEntrada> arquivos);
  // Whether a code conversation still waits for its folder.
  bool aguardandoLugar() const;
  // Out of the mosaic, into the main view.
  void abrirNoPrincipal();
  void fechar();
  // Opens the conversation and its project in the main view.
  void _abrirProjetoDesteChat(const std::string& nome);
  base::Tarefa<void> _abrirEmNovaJanela();
  // Opens a side panel beside the messages, or closes it when it is the open one.
  void alternarPainel(const std::string& painel);
  const std::optional<std::string>& painelAberto() const { return painelAberto_; }

private:
  explicit PainelDeChat(CamposDoPainelDeChat campos);
  void montar();
  void atualizar();
  void aoMudarEstado();
  void montarCabecalho();
  void mostrarBotoes();
  void agendarBotoes();
  void seguirOutrosEstados();
  void pararDeSeguir();
  base::Tarefa<void> agirNaMensagem(Message mensagem, std::string acao);
  void inserirNoCompositor(const std::string& texto);
  void restaurarEnvio(const std::string& texto, const std::vector<MencaoPrompt>& mencoes,
                      const std::vector<ContentPart>& partes);
  void abrirAjustesDoProvedor();
  void aviso(const std::string& texto);
  std::string identidade() const;
  base::Tarefa<void> _ajustar(std::function<void(Conversation&)> mudanca);
  base::Tarefa<void> anexarArquivosAqui();

  AppState& estado_;
  std::string id_;
  std::function<void()> aoAvisos_;
  std::optional<Conversation> conversa_;
  std::vector<Message> mensagens_;
  EntradaComMencoes entrada_;
  std::vector<ContentPart> anexos_;
  bool gerandoAntes_ = false;
  bool preparando_ = false;
  std::uint64_t recargas_ = 0;
  // Null once the widget is gone; sends and moves into the main view
  // outlive the panel and answer through it.
  std::shared_ptr<PainelDeChat*> vivo_;
  std::int64_t atualizadaNaLista_ = 0;

  GtkWidget* raiz_ = nullptr;
  GtkWidget* lugarDoCabecalho_ = nullptr;
  GtkWidget* giro_ = nullptr;
  GtkWidget* linhaDoCorpo_ = nullptr; // the messages and the side panel, 5 to 4
  GtkWidget* corpo_ = nullptr;        // a stack: the list or the empty state
  GtkWidget* lateral_ = nullptr;
  GtkWidget* botoes_ = nullptr;
  std::vector<painel_de_chat::BotaoDoCabecalho> botoesMostrados_;
  std::optional<std::string> painelAberto_;
  GtkWidget* tituloVazio_ = nullptr;
  GtkWidget* textoVazio_ = nullptr;
  GtkWidget* abrirVazio_ = nullptr;
  GtkWidget* composicao_ = nullptr;
  ConversationHeader* cabecalho_ = nullptr;
  MenuDaConversa* menu_ = nullptr;
  ListaDeMensagens* lista_ = nullptr;
  CompositorDaConversa* compositor_ = nullptr;
  base::Ouvivel::Id ouvinte_ = 0;
  // The tasks, their unseen failures, the conversation's terminal and its
  // browser tabs redraw the header's activity too.
  base::Ouvivel::Id ouvinteTarefas_ = 0, ouvinteFalhas_ = 0, ouvinteTerminal_ = 0, ouvinteNavegador_ = 0;
  Terminal* terminal_ = nullptr;
  // Held so that a session discarded with its conversation is still the one listened to.
  std::shared_ptr<SessaoDeNavegador> navegador_;
  unsigned botoesPendentes_ = 0;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
