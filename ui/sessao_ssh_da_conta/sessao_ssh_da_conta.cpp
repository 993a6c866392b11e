#include "ui/sessao_ssh_da_conta/sessao_ssh_da_conta.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/nuvem_terminal_view/nuvem_terminal_page.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

constexpr const char* kChaveDaGuardaDaSessao = "zerezi-sessao-ssh-da-conta";

struct GuardaDaSessaoSsh {
  base::Ouvivel* estado = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  ContaAtualDaSessao contaAtual;
  GuardaDaContaRemota conta;
  bool ativa = true;
  GtkWidget* raiz = nullptr;
  GtkWidget* filho = nullptr;
};

GuardaDaSessaoSsh* guardaDaSessaoDe(GtkWidget* w) {
  return static_cast<GuardaDaSessaoSsh*>(g_object_get_data(G_OBJECT(w), kChaveDaGuardaDaSessao));
}

GtkWidget* avisoDaContaMudada() {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "sessao-ssh-conta-mudou");
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(barra), 8);
  GtkWidget* titulo = gtk_label_new(t("Conexões"));
  gtk_widget_set_name(titulo, "sessao-ssh-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  GtkWidget* meio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_halign(meio, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(meio, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(meio, TRUE);
  GtkWidget* texto = gtk_label_new(t("A conta mudou durante a conexão. Conecte novamente."));
  gtk_widget_set_name(texto, "sessao-ssh-aviso");
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
  gtk_box_pack_start(GTK_BOX(meio), texto, FALSE, FALSE, 0);
  GtkWidget* voltar = gtk_button_new_with_label(t("Voltar"));
  gtk_widget_set_name(voltar, "sessao-ssh-voltar");
  gtk_widget_set_halign(voltar, GTK_ALIGN_CENTER);
  gtk::aoClicar(voltar, [voltar] {
    if (Navegador* n = navegadorDe(voltar)) n->desempilhar();
  });
  gtk_box_pack_start(GTK_BOX(meio), voltar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), meio, TRUE, TRUE, 0);
  gtk_widget_show_all(caixa);
  return caixa;
}

// Another account would see (and type into) a session that is not its own.
void verConta(GuardaDaSessaoSsh* g) {
  if (!g->ativa || !g->contaAtual || g->contaAtual() == g->conta) return;
  g->ativa = false;
  // Its page's end detaches from the socket; the session goes on on the server.
  if (GtkWidget* filho = std::exchange(g->filho, nullptr)) gtk_widget_destroy(filho);
  gtk_box_pack_start(GTK_BOX(g->raiz), avisoDaContaMudada(), TRUE, TRUE, 0);
}

} // namespace

GtkWidget* SessaoSshDaConta(base::Ouvivel& estado, ContaAtualDaSessao contaAtual,
                            const GuardaDaContaRemota& contaDaAbertura, GtkWidget* filho) {
  auto* g = new GuardaDaSessaoSsh{.estado = &estado, .contaAtual = std::move(contaAtual), .conta = contaDaAbertura};
  g->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(g->raiz, "sessao-ssh-da-conta");
  g_object_set_data_full(G_OBJECT(g->raiz), kChaveDaGuardaDaSessao, g,
                         [](gpointer d) { delete static_cast<GuardaDaSessaoSsh*>(d); });
  g->filho = filho;
  gtk_box_pack_start(GTK_BOX(g->raiz), filho, TRUE, TRUE, 0);
  g->ouvinte = estado.adicionarOuvinte([g] { verConta(g); });
  g_signal_connect(g->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
    auto* g = static_cast<GuardaDaSessaoSsh*>(d);
    if (g->ouvinte) g->estado->removerOuvinte(g->ouvinte);
    g->ouvinte = 0;
    g->filho = nullptr;
  }), g);
  verConta(g);
  gtk_widget_show(g->raiz);
  return g->raiz;
}

base::Tarefa<bool> abrirSessaoSshDaConta(AppState& estado, Navegador& navegador, std::string conexaoId,
                                         std::string titulo) {
  const ProviderProfile* provedor = sincronizacaoDaConta(estado).syncProvider();
  if (!provedor) co_return false;
  const std::string base = provedor->baseUrl;
  const std::string idDoProvedor = provedor->id();
  const GuardaDaContaRemota conta = projetosRemotos(estado)._guardaDaConta();
  auto leitura = provedoresEMotores(estado).keyOf(idDoProvedor);
  std::string chave = co_await std::move(leitura);
  if (chave.empty() || projetosRemotos(estado)._guardaDaConta() != conta) co_return false;
  GtkWidget* pagina = NuvemTerminalPage({.enderecoBase = base,
                                         .chave = std::move(chave),
                                         .conexaoId = std::move(conexaoId),
                                         .titulo = std::move(titulo)});
  AppState* s = &estado;
  navegador.empilhar(
      SessaoSshDaConta(nucleo(estado), [s] { return projetosRemotos(*s)._guardaDaConta(); }, conta, pagina));
  co_return true;
}

namespace sessao_ssh_da_conta {
bool ativa(GtkWidget* pagina) {
  auto* g = guardaDaSessaoDe(pagina);
  return g && g->ativa;
}
} // namespace sessao_ssh_da_conta

} // namespace zerezi
