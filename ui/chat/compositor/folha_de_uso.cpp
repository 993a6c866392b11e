#include "ui/chat/compositor/folha_de_uso.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/chat/compositor/janela_de_contexto.hpp"
#include "app/chat/compositor/uso_do_chat.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "ui/chat/compositor/contexto_conversa.hpp"
#include "ui/uso/limites_de_uso.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

namespace u = uso_do_chat;

constexpr int kRedesenhoMs = 180;
constexpr int kBuscaSeg = 15;

class Folha {
public:
  Folha(AppState& estado, EntradasDaFolhaDeUso e, std::function<void()> fechar)
      : estado_(estado), e_(std::move(e)), fechar_(std::move(fechar)) {
    raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_name(raiz_, "folha-de-uso");
    gtk_container_set_border_width(GTK_CONTAINER(raiz_), 12);
    g_object_set_data_full(G_OBJECT(raiz_), "zerezi-folha-de-uso", this,
                           [](gpointer d) { delete static_cast<Folha*>(d); });
    g_signal_connect(raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Folha*>(d)->soltar(); }),
                     this);
    gerenciado_ = provedoresEMotores(estado_).usoGerenciadoPeloZerezi();
    ouvinte_ = nucleo(estado_).adicionarOuvinte([this] { agendarRedesenho(); });
    desenhar();
    buscar(false);
    if (gerenciado_) {
      busca_ = g_timeout_add_seconds(kBuscaSeg, +[](gpointer d) -> gboolean {
        static_cast<Folha*>(d)->buscar(true);
        return G_SOURCE_CONTINUE;
      }, this);
    }
  }
  ~Folha() { soltar(); }
  GtkWidget* widget() const { return raiz_; }

private:
  // The first fetch that is not silent ends the loading state whatever its
  // outcome; silent refreshes only bring a newer map. A failure keeps the
  // last map and is not shown: the brake decides when to ask again.
  void buscar(bool silencioso) {
    if (!provedoresEMotores(estado_).usoGerenciadoPeloZerezi() || !sincronizacaoDaConta(estado_).syncProvider()) {
      terminar(silencioso);
      return;
    }
    base::disparar(
        [](Folha* self, std::shared_ptr<bool> vida, AppState& estado, bool silencioso) -> base::Tarefa<void> {
          auto pedido = buscarUsoDaConta(estado);
          auto uso = co_await std::move(pedido);
          if (!*vida) co_return;
          const bool mudou = uso && uso != self->uso_;
          if (uso) self->uso_ = std::move(uso);
          if (!self->terminar(silencioso) && mudou) self->desenhar();
        }(this, vida_, estado_, silencioso),
        "uso da conta na folha");
  }

  // True when it repainted.
  bool terminar(bool silencioso) {
    if (silencioso || !carregando_ || !*vida_) return false;
    carregando_ = false;
    desenhar();
    return true;
  }

  // State changes arrive at streaming speed: one repaint per 180 ms, and
  // none while the sheet is off screen.
  void agendarRedesenho() {
    if (redesenho_ || !gtk_widget_get_mapped(raiz_)) return;
    redesenho_ = g_timeout_add(kRedesenhoMs, +[](gpointer d) -> gboolean {
      auto* f = static_cast<Folha*>(d);
      f->redesenho_ = 0;
      if (gtk_widget_get_mapped(f->raiz_)) f->desenhar();
      return G_SOURCE_REMOVE;
    }, this);
  }

  UsoContextoDetalhado numeros() {
    const bool semContextoVivo = !e_.conversa && !e_.mensagens && !nucleo(estado_).current;
    if (semContextoVivo) return u::usoDeReserva(e_.reserva);
    const Conversation* c = e_.conversa ? &*e_.conversa : nullptr;
    const auto mensagens = mensagensDaFolha(estado_, c, e_.mensagens ? &*e_.mensagens : nullptr);
    return usoDoContexto(estado_).usoContextoDetalhadoDe(mensagens, c, e_.modelo);
  }

  void painelDoContexto(GtkWidget* caixa) {
    const auto entradas = entradasDaJanela(estado_, numeros(), e_.modelo.value_or(""));
    gtk_box_pack_start(GTK_BOX(caixa), PainelJanelaContexto(painelDaJanela(entradas)), FALSE, FALSE, 0);
  }

  void desenhar() {
    if (!*vida_) return;
    gtk::esvaziar(raiz_);
    painelDoContexto(raiz_);
    gtk_box_pack_start(GTK_BOX(raiz_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    EntradasDosLimites e{.uso = uso_ ? &*uso_ : nullptr, .carregando = carregando_, .antesDeAbrir = fechar_,
                         .comLinks = true};
    gtk_box_pack_start(GTK_BOX(raiz_), LimitesDeUso(estado_, e), FALSE, FALSE, 0);
    gtk_widget_show_all(raiz_);
  }

  void soltar() {
    if (!*vida_) return;
    *vida_ = false;
    if (ouvinte_) nucleo(estado_).removerOuvinte(ouvinte_);
    ouvinte_ = 0;
    if (busca_) g_source_remove(busca_);
    if (redesenho_) g_source_remove(redesenho_);
    busca_ = redesenho_ = 0;
  }

  AppState& estado_;
  EntradasDaFolhaDeUso e_;
  std::function<void()> fechar_;
  GtkWidget* raiz_ = nullptr;
  bool gerenciado_ = false;
  bool carregando_ = true;
  std::optional<nlohmann::json> uso_;
  std::shared_ptr<bool> vida_ = std::make_shared<bool>(true);
  base::Ouvivel::Id ouvinte_ = 0;
  guint busca_ = 0;
  guint redesenho_ = 0;
};

} // namespace

GtkWidget* FolhaDeUso(AppState& estado, EntradasDaFolhaDeUso entradas, std::function<void()> fechar) {
  return (new Folha(estado, std::move(entradas), std::move(fechar)))->widget();
}

} // namespace zerezi
