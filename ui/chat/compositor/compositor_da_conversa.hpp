#pragma once
// The compose box at the foot of a chat: the text field with its mentions,
// the pending attachments, and a footer with the controls, the conversation's
// pills, the model selector, stop and send. It owns no state: the text, the
// mentions and the attachments belong to its creator, and every action goes
// back through the callbacks.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "ui/chat/compositor/modo_plano_do_compositor.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventKey GdkEventKey;

namespace zerezi {

class AppState;
class ContentPart;
class Conversation;
class EntradaComMencoes;
class MenuDeAtalhos;
class Message;

struct CamposDoCompositor {
  AppState& app;
  EntradaComMencoes& entrada;
  // Owned and changed only by the creator; read at each update.
  const std::vector<ContentPart>& anexos;
  std::function<void()> aoEnviar;
  std::function<void()> aoEnfileirar;
  std::function<void()> aoAnexarArquivos;
  // None: the controls offer no photo.
  std::function<void()> aoTirarFoto;
  // None: no microphone. The dictated text, who it is for, and the
  // dictation's failures (translated).
  std::function<void(const std::string&)> aoDitar;
  const void* alvoDoDitado = nullptr;
  std::function<void(const std::string&, bool erro)> aoAvisar;
  std::function<void(std::vector<std::string>)> aoReceberArquivos;
  std::function<void(std::size_t)> aoRemoverAnexo;
  // None: the open conversation, the state's messages, AppState.streaming,
  // AppState.setThinking and AppState.stop.
  std::function<const Conversation*()> conversa;
  std::function<const std::vector<Message>*()> mensagens;
  std::function<bool()> gerando;
  std::function<base::Tarefa<void>(std::string)> aoMudarRaciocinio;
  std::function<void()> aoParar;
};

class CompositorDaConversa {
public:
  // The widget ("compositor") owns the object: reach it through de().
  static CompositorDaConversa* criar(CamposDoCompositor campos);
  static CompositorDaConversa* de(GtkWidget* widget);
  ~CompositorDaConversa();
  CompositorDaConversa(const CompositorDaConversa&) = delete;
  CompositorDaConversa& operator=(const CompositorDaConversa&) = delete;

  GtkWidget* widget() const { return raiz_; }
  // The text field: the focus of the compose box.
  GtkWidget* campo() const { return texto_; }
  MenuDeAtalhos* menu() const { return menu_; }
  void focar();
  // Recomputes what it shows from the fields and the state, in place.
  void atualizar();

private:
  explicit CompositorDaConversa(CamposDoCompositor campos);
  const Conversation* conversa() const;
  bool gerando() const;
  void montar();
  void montarCampoDeTexto(GtkWidget* caixa);
  void montarRodape(GtkWidget* caixa);
  void copiarDaEntrada();
  void mostrarAnexos();
  void mostrarMencoes();
  void mostrarRodape();
  void aoRedimensionarRodape(int largura);
  void abrirControles();
  void escolherNivel();
  void abrirSeletorDeModelo();
  static int aoTeclar(GtkWidget* campo, GdkEventKey* evento, void* dado);

  CamposDoCompositor campos_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* avisoVisao_ = nullptr;
  GtkWidget* rolagemAnexos_ = nullptr;
  GtkWidget* anexos_ = nullptr;
  GtkWidget* mencoes_ = nullptr;
  GtkWidget* rolagemTexto_ = nullptr;
  GtkWidget* texto_ = nullptr;
  GtkWidget* dica_ = nullptr;
  GtkWidget* rodape_ = nullptr;
  GtkWidget* controles_ = nullptr;
  GtkWidget* marcaRaciocinio_ = nullptr;
  ControleDePlano controleDePlano_;
  GtkWidget* plano_ = nullptr; // controleDePlano_.botao
  GtkWidget* pastilhas_ = nullptr;
  GtkWidget* lugarDoTipo_ = nullptr;
  GtkWidget* lugarDoMcp_ = nullptr;
  GtkWidget* lugarDaPolitica_ = nullptr;
  GtkWidget* lugarDoMedidor_ = nullptr; // shown on the wide footer only
  std::string mcpMostrado_;      // what the MCP pill shows, "" without it
  std::string tipoMostrado_;     // "<type>|<compact>" of the pill shown
  std::string politicaMostrada_; // "" none, "compacta" or "larga"
  GtkWidget* seletor_ = nullptr;
  GtkWidget* ponto_ = nullptr;
  GtkWidget* rotuloModelo_ = nullptr;
  GtkWidget* rotuloNivel_ = nullptr;
  GtkWidget* parar_ = nullptr;
  GtkWidget* enviar_ = nullptr;
  MenuDeAtalhos* menu_ = nullptr; // owned by its anchor widget
  int larguraDoRodape_ = 0;
  bool copiando_ = false;
  std::string assinaturaDosAnexos_;
  std::string assinaturaDasMencoes_;
  base::Ouvivel::Id ouvinte_ = 0;
  unsigned ajuste_ = 0;
  // Expires with the composer: a panel closing later finds it gone.
  std::shared_ptr<int> vida_ = std::make_shared<int>(0);
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
