// The memory's state of the panel's project, under its bar: the last update
// or a pending proposal, as the coordinator holds them for the account and
// project; a tap opens the memory view.
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <utility>

#include "app/estado/app_state.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zu_registros.hpp"
#include "ui/memoria_projeto_executor/memoria_do_executor.hpp"
#include "ui/memoria_projeto_page/memoria_projeto_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

std::string indicadorConta(const std::string& c) { return base::minusculas(base::aparar(c)); }

struct IdentidadeDoIndicador {
  std::string conta;
  std::int64_t geracaoConta = 0;
  std::optional<std::string> contaServico;
  std::string projeto;
  std::string conversa;
  bool operator==(const IdentidadeDoIndicador&) const = default;
};

struct IndicadorMemoria : std::enable_shared_from_this<IndicadorMemoria> {
  AppState& estado;
  std::optional<Projeto> projeto;
  std::string conversaId;
  std::optional<Conversation> conversa;
  int geracao = 0;
  std::optional<IdentidadeDoIndicador> ultima;
  std::string mostrado; // what the chip shows, to redraw only on a change
  GtkWidget* raiz = nullptr;
  base::Ouvivel::Id ouvinteCoordenador = 0, ouvinteEstado = 0;

  explicit IndicadorMemoria(AppState& e) : estado(e) {}

  IdentidadeDoIndicador identidade() const {
    const auto& c = sincronizacaoDaConta(estado).conta;
    return {.conta = indicadorConta(estado.store.contaLocal()),
            .geracaoConta = estado.store.geracaoDaConta(),
            .contaServico = c ? std::optional<std::string>(c->id) : std::nullopt,
            .projeto = projeto ? projeto->identidadeNoCatalogo() : std::string(),
            .conversa = conversaId};
  }

  Conversation resolver(const std::string& conta) const {
    const auto& n = nucleo(estado);
    if (!conversaId.empty()) {
      if (n.current && n.current->id() == conversaId && indicadorConta(n.current->conta) == conta) return *n.current;
      for (const auto& c : listaDeConversas(estado).conversations)
        if (c.id() == conversaId && indicadorConta(c.conta) == conta) return c;
    }
    if (n.current && indicadorConta(n.current->conta) == conta && base::aparar(n.current->projeto) == projeto->nome)
      return *n.current;
    // Kept in memory only: the project's memory needs a conversation to open
    // a session, and none of this project may exist yet.
    const std::int64_t agora = g_get_real_time() / 1000;
    Conversation c("memoria-" + projeto->identidadeNoCatalogo(), conta, "", "", projeto->nomeVisivel(), agora, agora);
    c.projeto = projeto->nome;
    return c;
  }

  void carregar() {
    const int g = ++geracao;
    ultima = identidade();
    if (ultima->conta.empty() || !projeto) {
      conversa.reset();
      pintar();
      return;
    }
    conversa = resolver(ultima->conta);
    pintar();
    base::disparar(carregarMemoria(shared_from_this(), g), "ler a memória do projeto");
  }

  static base::Tarefa<void> carregarMemoria(std::shared_ptr<IndicadorMemoria> i, int g) {
    try {
      auto abrir = CoordenadorMemoriaProjeto::instance().abrir(i->estado, *i->conversa, *i->projeto);
      auto s = co_await std::move(abrir);
      auto ler = s->memoria().carregar();
      const EstadoMemoriaProjeto m = co_await std::move(ler);
      if (!i->raiz || g != i->geracao || !s->valida()) co_return;
      CoordenadorMemoriaProjeto::instance().atualizadoEm[s->chave()] = m.atualizadoEm;
      i->pintar();
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[memoria-projeto] indicador: %s", e.what());
    }
  }

  void mudou() {
    if (!raiz) return;
    if (!ultima || !(identidade() == *ultima)) carregar();
    else pintar();
  }

  void pintar() {
    if (!raiz) return;
    const std::string conta = indicadorConta(estado.store.contaLocal());
    if (conta.empty() || !projeto) {
      mostrado.clear();
      gtk::esvaziar(raiz);
      gtk_widget_hide(raiz);
      return;
    }
    const auto& coord = CoordenadorMemoriaProjeto::instance();
    const std::string chave = chaveDaMemoriaProjeto(conta, projeto->identidadeNoCatalogo());
    std::optional<std::int64_t> data;
    if (auto it = coord.atualizadoEm.find(chave); it != coord.atualizadoEm.end()) data = it->second;
    const bool pendente = coord.propostas.count(chave) > 0;
    const bool toca = conversa && indicadorConta(conversa->conta) == conta;
    const std::string assinatura = std::to_string(data.value_or(-1)) + (pendente ? "p" : "") + (toca ? "t" : "") +
                                   (conversa ? conversa->id() : "");
    if (assinatura == mostrado) return;
    mostrado = assinatura;
    gtk::esvaziar(raiz);
    std::function<void()> aoTocar;
    if (toca) {
      std::weak_ptr<IndicadorMemoria> fraco = weak_from_this();
      aoTocar = [fraco] {
        auto i = fraco.lock();
        if (i && i->raiz && i->projeto && i->conversa) abrirMemoriaDoProjeto(i->raiz, i->estado, *i->projeto, *i->conversa);
      };
    }
    gtk_box_pack_start(GTK_BOX(raiz), ChipEstadoMemoriaProjeto(data, pendente, std::move(aoTocar)), FALSE, FALSE, 0);
    gtk_widget_show(raiz);
  }

  void parar() {
    if (!raiz) return;
    ++geracao;
    if (ouvinteCoordenador) CoordenadorMemoriaProjeto::instance().removerOuvinte(ouvinteCoordenador);
    if (ouvinteEstado) nucleo(estado).removerOuvinte(ouvinteEstado);
    ouvinteCoordenador = ouvinteEstado = 0;
    raiz = nullptr;
  }
};

std::shared_ptr<IndicadorMemoria>* indicadorDe(GtkWidget* w) {
  return static_cast<std::shared_ptr<IndicadorMemoria>*>(g_object_get_data(G_OBJECT(w), "zerezi-indicador-memoria"));
}

} // namespace

GtkWidget* IndicadorMemoriaDoProjeto(AppState& estado, std::optional<Projeto> projeto, std::string conversaId) {
  auto i = std::make_shared<IndicadorMemoria>(estado);
  i->projeto = std::move(projeto);
  i->conversaId = base::aparar(conversaId);
  i->raiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(i->raiz, "memoria-indicador");
  gtk_widget_set_margin_start(i->raiz, 6);
  gtk_widget_set_no_show_all(i->raiz, TRUE);
  g_object_set_data_full(G_OBJECT(i->raiz), "zerezi-indicador-memoria", new std::shared_ptr<IndicadorMemoria>(i),
                         [](gpointer d) {
                           auto* sp = static_cast<std::shared_ptr<IndicadorMemoria>*>(d);
                           (*sp)->parar();
                           delete sp;
                         });
  g_signal_connect(i->raiz, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<IndicadorMemoria*>(d)->parar(); }), i.get());
  auto* ii = i.get();
  i->ouvinteCoordenador = CoordenadorMemoriaProjeto::instance().adicionarOuvinte([ii] { ii->mudou(); });
  i->ouvinteEstado = nucleo(estado).adicionarOuvinte([ii] { ii->mudou(); });
  i->carregar();
  return i->raiz;
}

void definirIndicadorMemoriaDoProjeto(GtkWidget* indicador, std::optional<Projeto> projeto, std::string conversaId) {
  auto* sp = indicador ? indicadorDe(indicador) : nullptr;
  if (!sp) return;
  auto& i = **sp;
  conversaId = base::aparar(conversaId);
  const std::string antes = i.projeto ? i.projeto->identidadeNoCatalogo() : std::string();
  const std::string agora = projeto ? projeto->identidadeNoCatalogo() : std::string();
  const bool outroNome = i.projeto.has_value() != projeto.has_value() || (projeto && projeto->nome != i.projeto->nome);
  i.projeto = std::move(projeto);
  if (antes == agora && conversaId == i.conversaId && !outroNome) return;
  i.conversaId = std::move(conversaId);
  i.carregar();
}

} // namespace zerezi
