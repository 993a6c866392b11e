#include "ui/boas_vindas/onboarding_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/conta/publico/entrar.hpp"
#include "ui/provedores/publico/provider_page.hpp"
#include "ui/provedores/publico/seletor_de_provedor.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/telas_de_arranque.hpp"

namespace zerezi {

namespace {

struct BoasVindas : std::enable_shared_from_this<BoasVindas> {
  BoasVindas(AppState& e, OpcoesDaBoasVindas o) : estado(e), opcoes(o) {}

  AppState& estado;
  OpcoesDaBoasVindas opcoes;
  bool ocupado = false;
  bool pular = false;
  std::optional<std::string> erro;
  bool vivo = true;
  // Raised by every guest start, so a late end of an earlier one changes
  // nothing.
  int tentativa = 0;
  unsigned relogio = 0;

  GtkWidget* raiz = nullptr;
  GtkWidget* rotuloErro = nullptr;
  GtkWidget* comecar = nullptr;
  GtkWidget* rotuloComecar = nullptr;
  GtkWidget* iconeComecar = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* criar = nullptr;
  GtkWidget* entrar = nullptr;
  GtkWidget* outro = nullptr;

  void atualizar();
  void irParaOChat();
};

BoasVindas* de(gpointer d) { return static_cast<BoasVindas*>(d); }

void BoasVindas::atualizar() {
  if (!vivo) return;
  gtk_widget_set_visible(rotuloErro, erro.has_value());
  gtk_label_set_text(GTK_LABEL(rotuloErro), erro ? erro->c_str() : "");
  gtk_label_set_text(GTK_LABEL(rotuloComecar), ocupado ? t("Preparando...") : t("Começar a conversar"));
  gtk_widget_set_visible(iconeComecar, !ocupado);
  gtk_widget_set_visible(giro, ocupado);
  if (ocupado) {
    gtk_spinner_start(GTK_SPINNER(giro));
  } else {
    gtk_spinner_stop(GTK_SPINNER(giro));
  }
  for (GtkWidget* w : {comecar, criar, entrar, outro}) gtk_widget_set_sensitive(w, !ocupado);
}

// Going back never returns here: the chat takes this page's place.
void BoasVindas::irParaOChat() {
  if (!vivo) return;
  Navegador* n = Navegador::raiz();
  if (!n) return;
  n->voltarAoPrimeiro();
  if (vivo) n->substituir(ChatPage(estado));
}

base::Tarefa<void> prepararConvidado(std::shared_ptr<BoasVindas> b, int tentativa, bool pular) {
  bool pronto = false;
  try {
    auto convidado = sincronizacaoDaConta(b->estado).comecarComoConvidado();
    co_await std::move(convidado);
    if (pular) {
      auto gravacao = nucleo(b->estado).store.setPulaBoasVindas();
      co_await std::move(gravacao);
    }
    pronto = true;
  } catch (const std::exception&) {}
  // After the time limit the page already said so; the preparation still
  // counts.
  if (!b->vivo || b->tentativa != tentativa || b->relogio == 0) co_return;
  g_source_remove(b->relogio);
  b->relogio = 0;
  if (pronto) {
    b->irParaOChat();
    co_return;
  }
  b->ocupado = false;
  b->erro = t("Não consegui preparar o app agora. Confira sua internet e tente "
              "de novo.");
  b->atualizar();
}

void comecar(BoasVindas* b) {
  if (b->ocupado) return;
  b->ocupado = true;
  b->erro.reset();
  const int tentativa = ++b->tentativa;
  b->atualizar();
  b->relogio = g_timeout_add(
      static_cast<guint>(b->opcoes.limiteDoConvidado.count()),
      +[](gpointer d) -> gboolean {
        auto* b = de(d);
        b->relogio = 0;
        b->ocupado = false;
        b->erro = t("A preparação demorou demais. Confira a internet e, no "
                    "Linux, se o chaveiro do sistema está "
                    "disponível. Depois tente novamente.");
        b->atualizar();
        return G_SOURCE_REMOVE;
      },
      b);
  base::disparar(prepararConvidado(b->shared_from_this(), tentativa, b->pular), "começar como convidado");
}

void abrirConta(BoasVindas* b, bool criando) {
  Navegador* n = Navegador::raiz();
  if (!n) return;
  std::weak_ptr<BoasVindas> fraco = b->shared_from_this();
  OpcoesDaContaPage opcoes;
  opcoes.criando = criando;
  opcoes.aoFechar = [fraco](bool entrou) {
    auto b = fraco.lock();
    if (!b || !b->vivo) return;
    if (entrou) {
      b->irParaOChat();
    } else if (Navegador* n = Navegador::raiz()) {
      n->desempilhar();
    }
  };
  n->empilhar(ContaPage(b->estado, std::move(opcoes)));
}

void outroProvedor(BoasVindas* b) {
  std::weak_ptr<BoasVindas> fraco = b->shared_from_this();
  showProviderPicker([fraco](const Preset* preset, const ProvedorLocalEncontrado* servidor) {
    auto b = fraco.lock();
    if (!preset || !b || !b->vivo) return;
    Navegador* n = Navegador::raiz();
    if (!n) return;
    std::optional<ProvedorLocalEncontrado> achado;
    if (servidor) achado = *servidor;
    n->empilhar(ProviderPage(
        b->estado, preset, nullptr,
        [fraco](const ProviderProfile&) {
          if (auto b = fraco.lock()) b->irParaOChat();
        },
        std::move(achado)));
  });
}

GtkWidget* item(const char* icone, const char* titulo, const char* texto) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_valign(img, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), img, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t1 = gtk_label_new(t(titulo));
  gtk_label_set_xalign(GTK_LABEL(t1), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(t1), "titulo");
  GtkWidget* t2 = gtk_label_new(t(texto));
  gtk_label_set_xalign(GTK_LABEL(t2), 0);
  gtk_label_set_line_wrap(GTK_LABEL(t2), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(t2), 50);
  gtk_style_context_add_class(gtk_widget_get_style_context(t2), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  return linha;
}

base::Tarefa<void> pularBoasVindas(AppState& estado) {
  co_await nucleo(estado).store.setPulaBoasVindas();
  // The view follows the state; the setting alone tells nobody.
  nucleo(estado).notifyListeners();
}

} // namespace

GtkWidget* OnboardingPage(AppState& estado, OpcoesDaBoasVindas opcoes) {
  auto b = std::make_shared<BoasVindas>(estado, opcoes);
  BoasVindas* B = b.get();
  GtkWidget* raiz = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(raiz, "onboarding_page");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(raiz), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  b->raiz = raiz;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 24);
  gtk_widget_set_size_request(coluna, 360, -1);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  GtkWidget* miolo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_set_center_widget(GTK_BOX(miolo), coluna);
  gtk_container_add(GTK_CONTAINER(raiz), miolo);

  if (GdkPixbuf* icone = iconeDoApp(88)) {
    GtkWidget* img = gtk_image_new_from_pixbuf(icone);
    g_object_unref(icone);
    gtk_widget_set_name(img, "onboarding_icone");
    gtk_box_pack_start(GTK_BOX(coluna), img, FALSE, FALSE, 0);
  }
  GtkWidget* titulo = gtk_label_new(t("Chat Zerezi IA"));
  gtk_widget_set_name(titulo, "onboarding_titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  estiloLocal(titulo, "font-size: 1.6em;");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  const std::string& versao = registry::versaoDoApp();
  if (!versao.empty() && versao != "0.0.0") {
    GtkWidget* v = gtk_label_new(("v" + versao).c_str());
    gtk_widget_set_name(v, "onboarding_versao");
    gtk_style_context_add_class(gtk_widget_get_style_context(v), "dim-label");
    gtk_box_pack_start(GTK_BOX(coluna), v, FALSE, FALSE, 0);
  }
  GtkWidget* linha = gtk_label_new(t("Converse, mande uma foto, peça para procurar na "
                                     "internet. Sem cadastro para começar."));
  gtk_widget_set_name(linha, "onboarding_linha");
  gtk_label_set_line_wrap(GTK_LABEL(linha), TRUE);
  gtk_label_set_justify(GTK_LABEL(linha), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(linha), 50);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);

  gtk_box_pack_start(
      GTK_BOX(coluna),
      item("weather-storm-symbolic", "Começa funcionando", "O provedor da casa já vem pronto. É só falar."), FALSE,
      FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     item("changes-prevent-symbolic", "Sem conta, tudo fica no aparelho",
                          "As conversas não saem daqui. Nada é enviado para "
                          "lugar nenhum além do modelo."),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     item("emblem-synchronizing-symbolic", "Com conta, acompanha você",
                          "O histórico sincroniza e você continua a conversa "
                          "em outro aparelho ou no site."),
                     FALSE, FALSE, 0);

  b->rotuloErro = gtk_label_new("");
  gtk_widget_set_name(b->rotuloErro, "onboarding-erro");
  gtk_label_set_line_wrap(GTK_LABEL(b->rotuloErro), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(b->rotuloErro), 50);
  estiloLocal(b->rotuloErro, "color: @error_color;");
  gtk_widget_set_no_show_all(b->rotuloErro, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), b->rotuloErro, FALSE, FALSE, 0);

  b->comecar = gtk_button_new();
  gtk_widget_set_name(b->comecar, "onboarding-comecar");
  gtk_style_context_add_class(gtk_widget_get_style_context(b->comecar), "suggested-action");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(dentro, GTK_ALIGN_CENTER);
  b->iconeComecar = gtk_image_new_from_icon_name("mail-unread-symbolic", GTK_ICON_SIZE_BUTTON);
  b->giro = gtk_spinner_new();
  gtk_widget_set_no_show_all(b->iconeComecar, TRUE);
  gtk_widget_set_no_show_all(b->giro, TRUE);
  b->rotuloComecar = gtk_label_new("");
  gtk_box_pack_start(GTK_BOX(dentro), b->iconeComecar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), b->giro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), b->rotuloComecar, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b->comecar), dentro);
  g_signal_connect(b->comecar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { comecar(de(d)); }), B);
  gtk_box_pack_start(GTK_BOX(coluna), b->comecar, FALSE, FALSE, 0);

  GtkWidget* contas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_set_homogeneous(GTK_BOX(contas), TRUE);
  b->criar = gtk_button_new_with_label(t("Criar conta"));
  gtk_widget_set_name(b->criar, "onboarding-criar-conta");
  g_signal_connect(b->criar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { abrirConta(de(d), true); }), B);
  b->entrar = gtk_button_new_with_label(t("Entrar"));
  gtk_widget_set_name(b->entrar, "onboarding-entrar");
  g_signal_connect(b->entrar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { abrirConta(de(d), false); }), B);
  gtk_box_pack_start(GTK_BOX(contas), b->criar, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(contas), b->entrar, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), contas, FALSE, FALSE, 0);

  GtkWidget* pular = gtk_check_button_new_with_label(t("Não mostrar esta tela de novo"));
  gtk_widget_set_name(pular, "onboarding-nao-mostrar");
  g_signal_connect(pular, "toggled",
                   G_CALLBACK(+[](GtkToggleButton* t, gpointer d) { de(d)->pular = gtk_toggle_button_get_active(t); }),
                   B);
  gtk_box_pack_start(GTK_BOX(coluna), pular, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  b->outro = gtk_button_new_with_label(t("Tenho a chave de outro provedor"));
  gtk_widget_set_name(b->outro, "onboarding-outro-provedor");
  gtk_button_set_relief(GTK_BUTTON(b->outro), GTK_RELIEF_NONE);
  g_signal_connect(b->outro, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { outroProvedor(de(d)); }), B);
  gtk_box_pack_start(GTK_BOX(coluna), b->outro, FALSE, FALSE, 0);

  // Straight on to the chat without any provider.
  GtkWidget* pularBotao = gtk_button_new_with_label(t("Pular boas-vindas"));
  gtk_widget_set_name(pularBotao, "pular_boasvindas");
  gtk_widget_set_halign(pularBotao, GTK_ALIGN_CENTER);
  gtk_button_set_relief(GTK_BUTTON(pularBotao), GTK_RELIEF_NONE);
  estiloLocal(pularBotao, "font-size: smaller;");
  // Not tied to the page: the change it announces replaces this very page.
  g_signal_connect(pularBotao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     base::disparar(pularBoasVindas(*static_cast<AppState*>(d)), "pular as boas-vindas");
                   }),
                   &estado);
  gtk_box_pack_start(GTK_BOX(coluna), pularBotao, FALSE, FALSE, 0);

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-boas-vindas", new std::shared_ptr<BoasVindas>(b),
                         [](gpointer p) { delete static_cast<std::shared_ptr<BoasVindas>*>(p); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* b = de(d);
                     b->vivo = false;
                     if (b->relogio) g_source_remove(b->relogio);
                     b->relogio = 0;
                   }),
                   B);
  gtk_widget_show_all(raiz);
  b->atualizar();
  return raiz;
}

} // namespace zerezi
