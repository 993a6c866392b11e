#include "mensagens/janela/fechamento_janela_mensagens.hpp"
#include "data/log_local.hpp"

#include <gtk/gtk.h>

#include <exception>

namespace zerezi {

namespace {

// Key presses reach the toplevel first, whichever widget has the focus, so
// the shortcut listens there while the box is inside a window.
struct LigacaoDeAtalhos {
  FechamentoJanelaMensagens* guarda;
  std::shared_ptr<bool> vivo;
  GtkWidget* janela = nullptr;
  gulong sinal = 0;
};

gboolean aoTeclar(GtkWidget*, GdkEventKey* ev, gpointer d) {
  auto* l = static_cast<LigacaoDeAtalhos*>(d);
  const auto mods = ev->state & gtk_accelerator_get_default_mod_mask();
  if (*l->vivo && mods == GDK_CONTROL_MASK && gdk_keyval_to_lower(ev->keyval) == GDK_KEY_w) {
    base::disparar(l->guarda->encerrar(), "fechar a janela de mensagens");
    return TRUE;
  }
  return FALSE;
}

void ligarAJanela(LigacaoDeAtalhos* l, GtkWidget* topo) {
  if (topo == l->janela) return;
  if (l->janela) {
    if (l->sinal) g_signal_handler_disconnect(l->janela, l->sinal);
    g_object_remove_weak_pointer(G_OBJECT(l->janela), reinterpret_cast<gpointer*>(&l->janela));
  }
  l->janela = topo;
  l->sinal = 0;
  if (!topo) return;
  g_object_add_weak_pointer(G_OBJECT(topo), reinterpret_cast<gpointer*>(&l->janela));
  l->sinal = g_signal_connect(topo, "key-press-event", G_CALLBACK(aoTeclar), l);
}

void aoMudarHierarquia(GtkWidget* w, GtkWidget*, gpointer d) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  ligarAJanela(static_cast<LigacaoDeAtalhos*>(d), gtk_widget_is_toplevel(topo) ? topo : nullptr);
}

} // namespace

AcessoDaJanela AcessoDaJanela::doGerenciador() {
  AcessoDaJanela a;
  a.ouvir = [](std::function<void(EventoDaJanela)> f) {
    return GerenciadorDeJanelas::instance().adicionarOuvinte(std::move(f));
  };
  a.deixarDeOuvir = [](base::Ouvivel::Id id) { GerenciadorDeJanelas::instance().removerOuvinte(id); };
  a.impedirFechamento = [](bool v) { return GerenciadorDeJanelas::instance().definirImpedirFechamento(v); };
  return a;
}

FechamentoJanelaMensagens::FechamentoJanelaMensagens(AcaoDeFechar acao, AcessoDaJanela janela)
    : acao_(std::move(acao)), janela_(std::move(janela)) {}

FechamentoJanelaMensagens::~FechamentoJanelaMensagens() {
  *vivo_ = false;
  if (agendada_) g_source_remove(agendada_);
  if (ouvinte_ && janela_.deixarDeOuvir) janela_.deixarDeOuvir(ouvinte_);
}

base::Tarefa<void> FechamentoJanelaMensagens::proteger() {
  if (protegido() || fechando_) co_return;
  protegendo_ = true;
  try {
    ouvinte_ = janela_.ouvir([this](EventoDaJanela e) {
      if (e == EventoDaJanela::pedidoDeFechar) base::disparar(encerrar(), "fechar a janela de mensagens");
    });
    auto impedir = janela_.impedirFechamento(true);
    co_await std::move(impedir);
  } catch (...) {
    protegendo_ = false;
    if (ouvinte_) janela_.deixarDeOuvir(ouvinte_);
    ouvinte_ = 0;
    throw;
  }
  protegendo_ = false;
}

GtkWidget* FechamentoJanelaMensagens::comAtalhos(GtkWidget* vista) {
  GtkWidget* caixa = gtk_event_box_new();
  gtk_widget_set_name(caixa, "atalhos_janela_mensagens");
  gtk_container_add(GTK_CONTAINER(caixa), vista);
  gtk_widget_show(caixa);
  auto* l = new LigacaoDeAtalhos{this, vivo_};
  g_signal_connect(caixa, "hierarchy-changed", G_CALLBACK(aoMudarHierarquia), l);
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-atalhos", l, [](gpointer p) {
    auto* l = static_cast<LigacaoDeAtalhos*>(p);
    ligarAJanela(l, nullptr);
    delete l;
  });
  return caixa;
}

base::Tarefa<void> FechamentoJanelaMensagens::encerrar() {
  if (!fechando_) {
    fechando_ = true;
    soltar();
    agendada_ = g_idle_add(&FechamentoJanelaMensagens::aoRodarAcao, this);
  }
  // Not a coroutine body up to here: the closing starts even when the caller
  // never awaits the answer.
  return [](Conclusao fim) -> base::Tarefa<void> { co_await fim; }(fim_);
}

int FechamentoJanelaMensagens::aoRodarAcao(void* dado) {
  auto* f = static_cast<FechamentoJanelaMensagens*>(dado);
  f->agendada_ = 0;
  f->escopo_.disparar(f->_rodarAcao(), "fechar a janela de mensagens");
  return G_SOURCE_REMOVE;
}

base::Tarefa<void> FechamentoJanelaMensagens::_rodarAcao() {
  Conclusao fim = fim_;
  try {
    if (acao_) {
      auto acao = acao_();
      co_await std::move(acao);
    }
  } catch (...) {
    fim.concluir();
    throw;
  }
  fim.concluir();
}

void FechamentoJanelaMensagens::soltar() {
  if (ouvinte_ && janela_.deixarDeOuvir) janela_.deixarDeOuvir(ouvinte_);
  if (ouvinte_ && janela_.impedirFechamento) {
    base::disparar(
        [](AcessoDaJanela j) -> base::Tarefa<void> {
          try {
            auto t = j.impedirFechamento(false);
            co_await std::move(t);
          } catch (const std::exception&) {
            LogLocal::instance().registrarFalha("janela_mensagens_soltar_fechamento_falhou");
          }
        }(janela_),
        "soltar a janela de mensagens");
  }
  ouvinte_ = 0;
}

} // namespace zerezi
