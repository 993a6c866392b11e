// The chat page's life: what it listens to from its start to its end, and
// the reactions that are not its layout (welcome back, following a
// streaming answer, shared content, live dictation, typing signals).
#include <gtk/gtk.h>

#include <cmath>

#include "app/deep_links/compartilhado.hpp"
#include "app/estado/familias/abertura_de_sugestoes.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sugestoes/sugestoes_de_chat.hpp"
#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "llm/entorno/ditado.hpp"
#include "novidades/novidades.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/compositor/compositor_da_conversa.hpp"
#include "ui/chat/lista_de_mensagens.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr int kLarguraDasBoasVindas = 430;
constexpr double kArrasteParaDispensar = 80;

// The main page whose handler receives shared content now.
const PaginaDoChat*& receptorDoCompartilhado() {
  static const PaginaDoChat* p = nullptr;
  return p;
}

// The welcome line: semi-bold, at most two lines, in the inverse colours.
void estilizarBoasVindas(GtkWidget* aviso) {
  static bool css = false;
  if (!css)
    css = gtk::instalarCss("#boas-vindas .aviso { background-color: @theme_fg_color; color: @theme_bg_color;"
                           " border-radius: 12px; padding: 10px 14px; }\n");
  std::function<void(GtkWidget*)> acertar = [&](GtkWidget* w) {
    if (GTK_IS_LABEL(w) && g_strcmp0(gtk_widget_get_name(w), "aviso_texto") == 0) {
      PangoAttrList* a = pango_attr_list_new();
      pango_attr_list_insert(a, pango_attr_weight_new(PANGO_WEIGHT_SEMIBOLD));
      gtk_label_set_attributes(GTK_LABEL(w), a);
      pango_attr_list_unref(a);
      gtk_label_set_lines(GTK_LABEL(w), 2);
      gtk_label_set_ellipsize(GTK_LABEL(w), PANGO_ELLIPSIZE_END);
    }
    if (GTK_IS_CONTAINER(w))
      gtk_container_foreach(
          GTK_CONTAINER(w),
          +[](GtkWidget* f, gpointer d) { (*static_cast<std::function<void(GtkWidget*)>*>(d))(f); }, &acertar);
  };
  acertar(aviso);
}

// A horizontal swipe over the notice sends it away.
void dispensarAoArrastar(GtkWidget* aviso) {
  GtkGesture* g = gtk_gesture_drag_new(aviso);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(g), GTK_PHASE_BUBBLE);
  g_signal_connect(g, "drag-end", G_CALLBACK(+[](GtkGestureDrag*, double dx, double dy, gpointer w) {
                     if (std::abs(dx) >= kArrasteParaDispensar && std::abs(dx) > std::abs(dy))
                       gtk_widget_destroy(GTK_WIDGET(w));
                   }),
                   aviso);
  g_object_set_data_full(G_OBJECT(aviso), "zerezi-arraste", g, g_object_unref);
}

struct Quadro {
  std::weak_ptr<int> vida;
  std::function<void()> f;
};

} // namespace

void PaginaDoChat::aposOQuadro(std::function<void()> f) {
  if (!raiz_) return;
  // A tick comes once the page draws; the page may be gone by then.
  gtk_widget_add_tick_callback(
      raiz_,
      +[](GtkWidget*, GdkFrameClock*, gpointer d) -> gboolean {
        auto* q = static_cast<Quadro*>(d);
        if (!q->vida.expired() && q->f) {
          auto f = std::move(q->f);
          q->f = nullptr;
          f();
        }
        return G_SOURCE_REMOVE;
      },
      new Quadro{vida_, std::move(f)}, [](gpointer d) { delete static_cast<Quadro*>(d); });
}

void PaginaDoChat::iniciar() {
  const bool flutuante = forma_ == FormaDoChat::flutuante;
  ouvinteDaEntrada_ = entrada_.adicionarOuvinte([this] { _digitandoNoCompartilhado(); });
  Ditado& ditado = Ditado::instance();
  ouvinteDoDitado_ = ditado.adicionarOuvinte([this] { _ditadoMudou(); });
  ouvinteDoAoVivo_ = ditado.textoAoVivo.adicionarOuvinte([this] { _ditadoAoVivo(); });
  ouvinte_ = nucleo(estado_).adicionarOuvinte([this] { _onState(); });
  if (flutuante) return;
  receptorDoCompartilhado() = this;
  Compartilhado::instance().aoChegar([this](std::string texto, std::vector<ContentPart> partes) {
    escopo_.disparar(_chegouCompartilhado(std::move(texto), std::move(partes)), "conteúdo compartilhado");
  });
  aposOQuadro([this] {
    _mostrarBoasVindasSePronta();
    base::disparar(NovidadesDoZerezi::conferirNaAbertura([vida = std::weak_ptr<int>(vida_)] { return !vida.expired(); }),
                   "novidades na abertura");
  });
}

void PaginaDoChat::encerrar() {
  if (ouvinteDaEntrada_) entrada_.removerOuvinte(ouvinteDaEntrada_);
  if (ouvinteDoDitado_) Ditado::instance().removerOuvinte(ouvinteDoDitado_);
  if (ouvinteDoAoVivo_) Ditado::instance().textoAoVivo.removerOuvinte(ouvinteDoAoVivo_);
  if (ouvinte_) nucleo(estado_).removerOuvinte(ouvinte_);
  ouvinteDaEntrada_ = ouvinteDoDitado_ = ouvinteDoAoVivo_ = ouvinte_ = 0;
  // Shared content must not reach a page that is gone: it waits for the next one.
  if (receptorDoCompartilhado() == this) {
    receptorDoCompartilhado() = nullptr;
    Compartilhado::instance().aoChegar({});
  }
  if (Ditado::instance().alvo == this) Ditado::instance().alvo = nullptr;
  vida_.reset();
  vazioDoChat_ = nullptr;
  aviso_ = nullptr;
  convites_ = nullptr;
}

void PaginaDoChat::_onState() {
  atualizar();
  if (forma_ != FormaDoChat::flutuante) _mostrarBoasVindasSePronta();
  // At most one jump per frame, and only while the person stays at the end.
  if (lista_ && agendaDoFim_.pedir({.acompanharResposta = nucleo(estado_).store.acompanharResposta(),
                                    .seguindo = lista_->seguindo()})) {
    aposOQuadro([this] {
      if (agendaDoFim_.noQuadro({.montada = raiz_ != nullptr && lista_,
                                 .seguindo = lista_ && lista_->seguindo()})) lista_->irParaOFim(false);
    });
  }
}

void PaginaDoChat::_mostrarBoasVindasSePronta() {
  if (boasVindasMostrada_ || !raiz_) return;
  const auto texto = vida_da_pagina::mensagemBoasVindas(
      sincronizacaoDaConta(estado_).conta ? std::optional<std::string>(sincronizacaoDaConta(estado_).conta->nome)
                                          : std::nullopt);
  if (!texto) return;
  boasVindasMostrada_ = true;
  aposOQuadro([this, texto = *texto] {
    AvisoNoTopo aviso;
    aviso.texto = "👋 " + texto;
    GtkWidget* w = avisarNoTopo(raiz_, std::move(aviso));
    if (!w) return;
    gtk_widget_set_name(w, "boas-vindas");
    gtk_widget_set_size_request(w, kLarguraDasBoasVindas, -1);
    estilizarBoasVindas(w);
    dispensarAoArrastar(w);
  });
}

base::Tarefa<void> PaginaDoChat::_chegouCompartilhado(std::string texto, std::vector<ContentPart> arquivos) {
  if (texto.empty() && arquivos.empty()) co_return;
  if (!nucleo(estado_).messages.empty()) {
    auto nova = operacoesDaBiblioteca(estado_).newConversation();
    co_await std::move(nova);
  }
  if (!raiz_) co_return;
  anexos_.insert(anexos_.end(), arquivos.begin(), arquivos.end());
  if (!texto.empty()) definirTextoDoCompositor(vida_da_pagina::textoComCompartilhado(entrada_.texto(), texto));
  if (compositor_) {
    compositor_->atualizar();
    compositor_->focar();
  }
}

void PaginaDoChat::definirTextoDoCompositor(const std::string& texto) {
  entrada_.definirTexto(texto);
  // The caret goes to the end of what is there now.
  if (compositor_ && GTK_IS_TEXT_VIEW(compositor_->campo())) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(compositor_->campo()));
    GtkTextIter fim;
    gtk_text_buffer_get_end_iter(b, &fim);
    gtk_text_buffer_place_cursor(b, &fim);
  }
}

void PaginaDoChat::_sugerir(const std::string& texto) {
  definirTextoDoCompositor(texto);
  if (compositor_) compositor_->focar();
}

void PaginaDoChat::_ditou(const std::string& texto) {
  const auto novo = baseDoDitado_.final(entrada_.texto(), texto);
  if (!novo) return;
  definirTextoDoCompositor(*novo);
  if (compositor_) compositor_->focar();
}

void PaginaDoChat::_ditadoMudou() { baseDoDitado_.mudou(Ditado::instance().gravando); }

void PaginaDoChat::_ditadoAoVivo() {
  Ditado& ditado = Ditado::instance();
  // Only a dictation started for this compose box writes into it.
  if (!raiz_ || ditado.alvo != this) return;
  if (const auto novo = baseDoDitado_.aoVivo(entrada_.texto(), ditado.textoAoVivo.valor()))
    definirTextoDoCompositor(*novo);
}

void PaginaDoChat::_digitandoNoCompartilhado() {
  if (base::aparar(entrada_.texto()).empty()) return;
  const std::string id = nucleo(estado_).current ? nucleo(estado_).current->id() : std::string();
  const ChatCompartilhado& chat =
      nucleo(estado_).chatCompartilhado ? *nucleo(estado_).chatCompartilhado : ChatCompartilhado::instance();
  vida_da_pagina::DigitacaoNoCompartilhado::digitando(chat, id, NucleoDoEstado::nowMs());
}

base::Tarefa<void> PaginaDoChat::_abrirConviteDeChat(SugestaoDeChat sugestao) {
  auto abrir = aberturaDeSugestoes(estado_).abrirSugestaoDeChat(sugestao);
  Conversation c = co_await std::move(abrir);
  if (!raiz_) co_return;
  if (!nucleo(estado_).current || nucleo(estado_).current->id() != c.id()) {
    auto abrirConversa = operacoesDaBiblioteca(estado_).openConversation(c.id());
    co_await std::move(abrirConversa);
    if (!raiz_) co_return;
  }
  _sugerir(sugestao.texto);
}

void PaginaDoChat::_escolherPasta(GtkWidget* origem) {
  if (!raiz_) return;
  std::weak_ptr<int> vida = vida_;
  AppState& estado = estado_;
  const std::string id = nucleo(estado_).current ? nucleo(estado_).current->id() : std::string();
  escolherProjeto(estado, origem ? origem : raiz_, [vida, &estado, id](bool escolheu) {
    // The folder goes to the conversation it was asked for, if still open; a
    // dismissed picker gives none, whatever the registry holds by then.
    if (!escolheu || vida.expired() || !nucleo(estado).current || nucleo(estado).current->id() != id) return;
    const std::optional<Projeto> atual = Permissoes::naCercaDaDazudir() ? std::nullopt : Projetos::instance().atual;
    if (atual)
      base::disparar(projetosDasConversas(estado).definirProjetoDaConversa(atual->nome), "projeto da conversa");
  });
}

} // namespace zerezi
