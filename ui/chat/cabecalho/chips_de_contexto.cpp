#include "ui/chat/cabecalho/chips_de_contexto.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/chat/contexto_do_chat.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "ui/chat/cabecalho/faixa_de_trabalho.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace {

// Work that ends after the strip is gone changes nothing.
using Vivo = gtk::WidgetVivo;

// Listens to the state, the project registry and the open conversation's
// terminal, and redraws the strip.
class Chips {
public:
  Chips(AppState& estado, std::optional<std::string> conversaId) : estado_(estado), conversaId_(std::move(conversaId)) {
    faixa_ = FaixaDeTrabalho::criar();
    GtkWidget* w = faixa_->widget();
    g_object_set_data_full(G_OBJECT(w), "zerezi-chips", this, [](gpointer d) { delete static_cast<Chips*>(d); });
    g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Chips*>(d)->soltar(); }), this);
    ouvinteDoEstado_ = nucleo(estado_).adicionarOuvinte([this] { atualizar(); });
    ouvinteDosProjetos_ = Projetos::instance().adicionarOuvinte([this] { atualizar(); });
    if (conversaId_) recarregar();
    atualizar();
  }
  ~Chips() { soltar(); }
  GtkWidget* widget() const { return faixa_->widget(); }

private:
  void atualizar() {
    if (!*vida_) return;
    seguirTerminal();
    if (!conversaId_) {
      auto dados = dadosDosChips(estado_);
      if (!dados) {
        faixa_->ocultar();
        return;
      }
      faixa_->mostrar(*dados, [this] { tocarLugar(); }, [this] { _escolherProjeto(); });
      return;
    }
    // A conversation of the mosaic: its turn ending changes what it shows.
    const bool gerando = motorDeTurnos(estado_).conversaGerando(*conversaId_);
    if (gerandoAntes_ && !gerando) recarregar();
    gerandoAntes_ = gerando;
    const Conversation* conversa = conversaDoPainel();
    std::vector<Message> naTela = carregadas_;
    if (const Message* viva = motorDeTurnos(estado_).respostaVivaDe(*conversaId_)) {
      std::erase_if(naTela, [&](const Message& m) { return m.id() == viva->id(); });
      naTela.push_back(*viva);
    }
    auto dados = dadosDaFaixaDoPainel(estado_, conversa, naTela);
    faixa_->mostrar(dados, [this] { tocarLugar(); }, [this] { _escolherProjeto(); });
  }

  const Conversation* conversaDoPainel() const {
    if (nucleo(estado_).current && nucleo(estado_).current->id() == *conversaId_) return &*nucleo(estado_).current;
    auto it =
        std::find_if(listaDeConversas(estado_).conversations.begin(), listaDeConversas(estado_).conversations.end(),
                     [&](const Conversation& c) { return c.id() == *conversaId_; });
    return it == listaDeConversas(estado_).conversations.end() ? nullptr : &*it;
  }

  void recarregar() {
    base::disparar(
        [](Chips* self, std::shared_ptr<bool> vida, AppState& estado, std::string id) -> base::Tarefa<void> {
          auto lidas = nucleo(estado).db.listMessages(id);
          auto mensagens = co_await std::move(lidas);
          if (!*vida) co_return;
          std::erase_if(mensagens, [](const Message& m) { return m.naFila(); });
          self->carregadas_ = std::move(mensagens);
          self->atualizar();
        }(this, vida_, estado_, *conversaId_),
        "mensagens da faixa do painel");
  }

  // The terminal of the conversation shown redraws the strip too.
  void seguirTerminal() {
    const std::string id =
        conversaId_ ? *conversaId_ : (nucleo(estado_).current ? nucleo(estado_).current->id() : std::string());
    Terminal* t = id.empty() ? nullptr : Terminais::instance().existente(id);
    if (t == terminal_) return;
    if (terminal_ && ouvinteDoTerminal_) terminal_->removerOuvinte(ouvinteDoTerminal_);
    terminal_ = t;
    ouvinteDoTerminal_ = t ? t->adicionarOuvinte([this] { atualizar(); }) : 0;
  }

  void tocarLugar() {
    const auto dados = conversaId_ ? std::optional<DadosDaFaixa>(dadosDaFaixaDoPainel(estado_, conversaDoPainel(), carregadas_))
                                   : dadosDosChips(estado_);
    if (!dados) return;
    if (dados->toqueDoLugar == ToqueDoLugar::abrirContextoExistente && dados->projeto) {
      _abrirContextoExistente(*dados->projeto);
    } else if (dados->toqueDoLugar == ToqueDoLugar::escolherProjeto) {
      _escolherProjeto();
    }
  }

  void _escolherProjeto() {
    AppState& estado = estado_;
    if (!conversaId_) {
      auto vivo = std::make_shared<Vivo>(widget());
      escolherProjeto(estado, widget(), [vivo, &estado](bool escolheu) {
        if (!escolheu || !vivo->naTela()) return;
        atribuirProjetoEscolhido(estado);
      });
      return;
    }
    // A mosaic conversation moves to the main view first: the project goes
    // to the open conversation, which must still be this one.
    base::disparar(
        [](AppState& estado, std::string id, std::shared_ptr<Vivo> vivo, GtkWidget* ancora) -> base::Tarefa<void> {
          if (!nucleo(estado).current || nucleo(estado).current->id() != id) {
            auto abrir = operacoesDaBiblioteca(estado).openConversation(id);
            co_await std::move(abrir);
          }
          if (!nucleo(estado).current || nucleo(estado).current->id() != id || !vivo->naTela()) co_return;
          escolherProjeto(estado, ancora, [&estado, id](bool escolheu) {
            if (escolheu && nucleo(estado).current && nucleo(estado).current->id() == id)
              atribuirProjetoEscolhido(estado);
          });
        }(estado, *conversaId_, std::make_shared<Vivo>(widget()), widget()),
        "escolher o projeto da conversa do painel");
  }

  static void atribuirProjetoEscolhido(AppState& estado) {
    const std::optional<Projeto> atual = Permissoes::naCercaDaDazudir() ? std::nullopt : Projetos::instance().atual;
    base::disparar(projetosDasConversas(estado).definirProjetoDaConversa(atual ? atual->nome : std::string()),
                   "projeto da conversa");
  }

  void _abrirContextoExistente(const std::string& nome) {
    if (conversaId_ && (!nucleo(estado_).current || nucleo(estado_).current->id() != *conversaId_))
      base::disparar(operacoesDaBiblioteca(estado_).openConversation(*conversaId_), "abrir a conversa do painel");
    base::disparar(Projetos::instance().irPara(nome), "ir para o projeto da conversa");
  }

  void soltar() {
    if (!*vida_) return;
    *vida_ = false;
    if (ouvinteDoEstado_) nucleo(estado_).removerOuvinte(ouvinteDoEstado_);
    if (ouvinteDosProjetos_) Projetos::instance().removerOuvinte(ouvinteDosProjetos_);
    if (terminal_ && ouvinteDoTerminal_) terminal_->removerOuvinte(ouvinteDoTerminal_);
    ouvinteDoEstado_ = ouvinteDosProjetos_ = ouvinteDoTerminal_ = 0;
    terminal_ = nullptr;
  }

  AppState& estado_;
  std::optional<std::string> conversaId_;
  FaixaDeTrabalho* faixa_ = nullptr;
  // False once the strip is gone; late work checks it.
  std::shared_ptr<bool> vida_ = std::make_shared<bool>(true);
  bool gerandoAntes_ = false;
  std::vector<Message> carregadas_;
  Terminal* terminal_ = nullptr;
  base::Ouvivel::Id ouvinteDoEstado_ = 0;
  base::Ouvivel::Id ouvinteDosProjetos_ = 0;
  base::Ouvivel::Id ouvinteDoTerminal_ = 0;
};

} // namespace

GtkWidget* ChipsDeContexto(AppState& estado) { return (new Chips(estado, std::nullopt))->widget(); }

GtkWidget* FaixaDoPainel(AppState& estado, std::string conversaId) {
  return (new Chips(estado, std::move(conversaId)))->widget();
}

} // namespace zerezi
