#include "dazudirs/telas/dazudir_page.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/telas/painel.hpp"
#include "textos/idioma.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

namespace zerezi::dazudir_page {

PedidoDeAbrir& pedidoDeAbrirDazudir() {
  static PedidoDeAbrir pedido;
  return pedido;
}

void ouvir(GtkWidget* widget, base::Ouvivel& fonte, std::function<void()> f) {
  struct Ouvido {
    base::Ouvivel* fonte;
    base::Ouvivel::Id id;
  };
  auto* o = new Ouvido{&fonte, fonte.adicionarOuvinte(std::move(f))};
  g_signal_connect_data(
      widget, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* o = static_cast<Ouvido*>(d);
        if (o->fonte) o->fonte->removerOuvinte(o->id);
        o->fonte = nullptr;
      }),
      o, +[](gpointer d, GClosure*) { delete static_cast<Ouvido*>(d); }, GConnectFlags(0));
}

base::Tarefa<void> abrirDazudir(AppState& estado, std::string dazudirId, Navegador* navegador) {
  Navegador* nav = navegador ? navegador : Navegador::raiz();
  auto& motor = DazudirsEstado::instance();
  if (!motor.temConta()) co_return;
  if (!motor.carregada || !motor.porId(dazudirId)) co_await motor.carregar();
  const auto dazudir = motor.porId(dazudirId);
  if (!dazudir) co_return;
  const std::string conversaId = co_await motor.garantirConversa(*dazudir);
  if (motor.etapas.atualizarInstrucao) {
    auto instrucao = motor.etapas.atualizarInstrucao(*dazudir);
    co_await std::move(instrucao);
  }
  co_await operacoesDaBiblioteca(estado).openConversation(conversaId);
  pedidoDeAbrirDazudir().incrementar();
  // The navigator may have gone with its window while the steps ran.
  if (!nav || nav != (navegador ? navegador : Navegador::raiz())) co_return;
  AppState* app = &estado;
  abrirTela(
      "dazudir-" + dazudirId, [app, dazudirId] { return DazudirPage(*app, dazudirId); }, *nav, std::nullopt);
}

base::Tarefa<std::optional<std::string>> abrirParaEnviar(AppState& estado, std::string dazudirId, std::string conta) {
  auto& motor = DazudirsEstado::instance();
  auto abertura = abrirDazudir(estado, dazudirId);
  co_await std::move(abertura);
  if (motor.contaDoApp() != conta) co_return std::nullopt;
  const auto dazudir = motor.porId(dazudirId);
  if (!dazudir) co_return std::nullopt;
  auto garantia = motor.garantirConversa(*dazudir);
  std::string conversaId = co_await std::move(garantia);
  if (motor.contaDoApp() != conta) co_return std::nullopt;
  co_return conversaId;
}

} // namespace zerezi::dazudir_page

namespace zerezi {

namespace {

struct EstadoDaDazudirPage {
  std::string id;
  bool fechada = false;
};

void fecharDazudirPage(GtkWidget* pagina, EstadoDaDazudirPage& p) {
  if (p.fechada) return;
  p.fechada = true;
  const auto& atual = TelasNoLayout::instance().atual();
  if (atual && atual->id == "dazudir-" + p.id) {
    TelasNoLayout::fechar();
    return;
  }
  desempilharDepois(pagina);
}

} // namespace

GtkWidget* DazudirPage(AppState& estado, const std::string& dazudirId) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "dazudir-page");
  GtkWidget* barra = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(barra), t("Dazudirs"));
  gtk_box_pack_start(GTK_BOX(raiz), barra, FALSE, FALSE, 0);
  GtkWidget* painel = PainelDaDazudir(estado, dazudirId);
  gtk_widget_set_vexpand(painel, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), painel, TRUE, TRUE, 0);
  auto* p = new EstadoDaDazudirPage{dazudirId};
  g_object_set_data_full(
      G_OBJECT(raiz), "dazudir-page", p, +[](gpointer d) { delete static_cast<EstadoDaDazudirPage*>(d); });
  // Transient: gone right after its first frame.
  g_signal_connect_after(raiz, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t*, gpointer d) -> gboolean {
                           auto* p = static_cast<EstadoDaDazudirPage*>(d);
                           if (!p->fechada) {
                             g_idle_add_full(
                                 G_PRIORITY_DEFAULT_IDLE,
                                 +[](gpointer w) -> gboolean {
                                   auto* raiz = static_cast<GtkWidget*>(w);
                                   if (auto* p =
                                           static_cast<EstadoDaDazudirPage*>(g_object_get_data(G_OBJECT(raiz), "dazudir-page")))
                                     if (gtk_widget_get_parent(raiz)) fecharDazudirPage(raiz, *p);
                                   return G_SOURCE_REMOVE;
                                 },
                                 g_object_ref(w), g_object_unref);
                           }
                           return FALSE;
                         }),
                         p);
  gtk_widget_show_all(raiz);
  return raiz;
}

} // namespace zerezi
