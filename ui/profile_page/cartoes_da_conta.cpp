// The first card of the "Conta" tab: the account's history sync, or the
// local mode when there is no account.
#include <gtk/gtk.h>

#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/perfil/regras_do_perfil.hpp"
#include "app/presets/presets.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta/publico/entrar.hpp"
#include "ui/profile_page/estado_do_perfil.hpp"
#include "ui/provedores/publico/provider_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

GtkWidget* botao(const char* nome, const std::string& texto, const char* icone, const char* classe) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  if (classe && std::string(classe) == "flat")
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  else if (classe)
    gtk_style_context_add_class(gtk_widget_get_style_context(b), classe);
  return b;
}

GtkWidget* interruptor(const char* nome, const std::string& titulo, const std::string& subtitulo, bool ligado,
                       std::function<void(bool)> aoMudar) {
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), textoSimples(titulo), FALSE, FALSE, 0);
  GtkWidget* sub = textoSimples(subtitulo, "dim-label");
  gtk_widget_set_name(sub, (std::string(nome) + "-subtitulo").c_str());
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(fila), textos, TRUE, TRUE, 0);
  GtkWidget* s = gtk_switch_new();
  gtk_widget_set_name(s, nome);
  gtk_switch_set_active(GTK_SWITCH(s), ligado);
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(s), titulo.c_str());
  auto* f = new std::function<void(bool)>(std::move(aoMudar));
  g_signal_connect_data(s, "notify::active", G_CALLBACK(+[](GtkSwitch* s, GParamSpec*, gpointer d) {
                          (*static_cast<std::function<void(bool)>*>(d))(gtk_switch_get_active(s));
                        }),
                        f, [](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); },
                        GConnectFlags(0));
  gtk_box_pack_start(GTK_BOX(fila), s, FALSE, FALSE, 0);
  return fila;
}

base::Tarefa<void> sincronizarAgora(PerfilPtr p) {
  auto sync = sincroniaDeConversas(p->estado).sincronizar();
  const int n = co_await std::move(sync);
  if (!p->vivo) co_return;
  auto carga = carregarPerfil(p);
  co_await std::move(carga);
  avisar(p, perfil::avisoDaSync(n));
}

base::Tarefa<void> mudarTempoReal(PerfilPtr p, bool ligado) {
  AppState& e = p->estado;
  auto guardar = nucleo(e).store.setTempoReal(ligado);
  co_await std::move(guardar);
  if (ligado) {
    auto ligar = eventosDaConta(e).ligarEventos();
    co_await std::move(ligar);
  } else {
    eventosDaConta(e).desligarEventos();
  }
  if (p->vivo) p->agendar();
}

base::Tarefa<void> mudarHistoricoAntigo(PerfilPtr p, bool ligado) {
  auto guardar = nucleo(p->estado).store.setAutoSync(ligado);
  co_await std::move(guardar);
  if (p->vivo) p->agendar();
}

base::Tarefa<void> sair(PerfilPtr p) {
  auto s = sincronizacaoDaConta(p->estado).sairDaConta();
  co_await std::move(s);
  if (p->vivo) p->agendar();
}

// After a sign-in or a new key, the page loads again.
void recarregarDepois(const std::weak_ptr<Perfil>& fraco) {
  if (auto q = fraco.lock(); q && q->vivo) base::disparar(carregarPerfil(q), "recarregar o perfil");
}

} // namespace

GtkWidget* cartaoSync(const PerfilPtr& p) {
  AppState& e = p->estado;
  const ProviderProfile* sync = sincronizacaoDaConta(e).syncProvider();
  if (!sync) return cartaoLocal(p);
  std::weak_ptr<Perfil> fraco = p;
  GtkWidget* c = cartao("perfil-cartao-sync");
  gtk_box_pack_start(GTK_BOX(c),
                     tituloDoCartao("emblem-synchronizing-symbolic",
                                    std::string(t("Histórico da conta")) + " (" + sync->name + ")"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c),
                     textoSimples(t("Traz para cá as conversas que você tem no Zerezi na web. O que você conversar aqui também aparece lá."), "dim-label"),
                     FALSE, FALSE, 0);
  GtkWidget* ultima = textoSimples(std::string(t("Última sincronização")) + ": " +
                                   perfil::quando(nucleo(e).store.lastSync(), NucleoDoEstado::nowMs()));
  gtk_widget_set_name(ultima, "perfil-ultima-sync");
  gtk_box_pack_start(GTK_BOX(c), ultima, FALSE, FALSE, 0);
  if (sincronizacaoDaConta(e).sincronizando) {
    GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* giro = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(giro));
    gtk_box_pack_start(GTK_BOX(fila), giro, FALSE, FALSE, 0);
    GtkWidget* texto = textoSimples(perfil::progressoDaSync(sincroniaDeConversas(e).conversasBaixadas,
                                                            sincroniaDeConversas(e).paginasConferidas,
                                                            sincroniaDeConversas(e).paginasDaSync));
    gtk_widget_set_name(texto, "perfil-progresso-sync");
    gtk_box_pack_start(GTK_BOX(fila), texto, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(c), fila, FALSE, FALSE, 0);
  }
  if (sincronizacaoDaConta(e).erroDeSync) {
    GtkWidget* erro = textoSimples(*sincronizacaoDaConta(e).erroDeSync, "perfil-erro");
    gtk_widget_set_name(erro, "perfil-erro-sync");
    gtk_box_pack_start(GTK_BOX(c), erro, FALSE, FALSE, 0);
  }
  GtkWidget* agora = botao("perfil-sincronizar", t("Sincronizar agora"), "folder-download-symbolic", "suggested-action");
  gtk_widget_set_halign(agora, GTK_ALIGN_START);
  gtk_widget_set_sensitive(agora, !sincronizacaoDaConta(e).sincronizando);
  gtk::aoClicar(agora, [fraco] {
    if (auto q = fraco.lock(); q && q->vivo) base::disparar(sincronizarAgora(q), "sincronizar pelo perfil");
  });
  gtk_box_pack_start(GTK_BOX(c), agora, FALSE, FALSE, 0);
  const bool tempoReal = nucleo(e).store.tempoReal();
  gtk_box_pack_start(GTK_BOX(c),
                     interruptor("perfil-tempo-real", t("Sincronizar em tempo real"),
                                 perfil::subtituloDoTempoReal({.ligado = tempoReal,
                                                               .aoVivo = eventosDaConta(e).eventosConectados}), tempoReal,
                                 [fraco](bool v) {
                                   if (auto q = fraco.lock(); q && q->vivo)
                                     base::disparar(mudarTempoReal(q, v), "mudar o tempo real");
                                 }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c),
                     interruptor("perfil-historico-antigo", t("Buscar histórico antigo ao abrir"),
                                 t("Traz as conversas anteriores da conta."), nucleo(e).store.autoSync(),
                                 [fraco](bool v) {
                                   if (auto q = fraco.lock(); q && q->vivo)
                                     base::disparar(mudarHistoricoAntigo(q, v), "mudar o histórico antigo");
                                 }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* botaoSair = botao("perfil-sair", t("Sair da conta"), "system-log-out-symbolic", "flat");
  gtk_widget_set_halign(botaoSair, GTK_ALIGN_START);
  gtk::aoClicar(botaoSair, [fraco] {
    auto q = fraco.lock();
    if (!q || !q->vivo) return;
    perguntar(q->raiz, "perfil-sair-dialogo", t("Sair da conta?"),
              t("A chave é apagada deste aparelho. As conversas já baixadas continuam aqui, e nada é apagado no servidor."),
              t("Ficar"), t("Sair"), [fraco](bool sim) {
                if (auto r = fraco.lock(); sim && r && r->vivo) base::disparar(sair(r), "sair da conta");
              });
  });
  gtk_box_pack_start(GTK_BOX(c), botaoSair, FALSE, FALSE, 0);
  // The deletion dialog is its own flow, opened by id; it finishes the
  // deletion on this computer once the service confirmed it.
  GtkWidget* excluir = botao("perfil-excluir-conta", t("Excluir minha conta"), "list-remove-user-symbolic", "flat");
  gtk_style_context_add_class(gtk_widget_get_style_context(excluir), "perfil-erro");
  gtk_widget_set_halign(excluir, GTK_ALIGN_START);
  gtk_widget_set_sensitive(excluir, PaginasDosAjustes::tem("excluir-conta"));
  gtk::aoClicar(excluir, [fraco] {
    if (auto q = fraco.lock(); q && q->vivo && sincronizacaoDaConta(q->estado).syncProvider())
      PaginasDosAjustes::abrir("excluir-conta", q->estado, q->raiz);
  });
  gtk_box_pack_start(GTK_BOX(c), excluir, FALSE, FALSE, 0);
  return c;
}

GtkWidget* cartaoLocal(const PerfilPtr& p) {
  std::weak_ptr<Perfil> fraco = p;
  GtkWidget* c = cartao("perfil-cartao-local");
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "perfil-local");
  gtk_box_pack_start(GTK_BOX(c), tituloDoCartao("changes-prevent-symbolic", t("Modo local")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c),
                     textoSimples(t("Você está usando o app sem conta: tudo fica só neste aparelho. Conectando uma chave do Zerezi, o app passa a baixar e enviar seu histórico do Zerezi na web.")),
                     FALSE, FALSE, 0);
  GtkWidget* fila = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fila), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fila), 8);
  GtkWidget* criar = botao("perfil-criar-conta", t("Criar conta"), "contact-new-symbolic", "suggested-action");
  GtkWidget* entrar = botao("perfil-entrar", t("Entrar"), "system-users-symbolic", nullptr);
  GtkWidget* chave = botao("perfil-usar-chave", t("Usar minha chave"), "dialog-password-symbolic", "flat");
  auto abrirEntrada = [fraco](bool criando) {
    auto q = fraco.lock();
    if (!q || !q->vivo) return;
    abrirEntrar(q->estado, criando, [fraco](bool entrou) {
      if (entrou) recarregarDepois(fraco);
    });
  };
  gtk::aoClicar(criar, [abrirEntrada] { abrirEntrada(true); });
  gtk::aoClicar(entrar, [abrirEntrada] { abrirEntrada(false); });
  gtk::aoClicar(chave, [fraco] {
    auto q = fraco.lock();
    if (!q || !q->vivo) return;
    const Preset* preset = presets::presetById("zerezi");
    if (!preset) return;
    AppState* e = &q->estado;
    abrirSubpagina(q, "provedor-novo", [e, preset] { return ProviderPage(*e, preset, nullptr); });
  });
  for (GtkWidget* b : {criar, entrar, chave}) gtk_container_add(GTK_CONTAINER(fila), b);
  gtk_box_pack_start(GTK_BOX(c), fila, FALSE, FALSE, 0);
  return c;
}

} // namespace zerezi
