#include "ui/mcp_instalador/dialogo_instalacao_mcp.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <exception>
#include <functional>
#include <memory>

#include "base/texto.hpp"
#include "core/mcp_loja/instalador_mcp.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

constexpr const char* kDicaDaInstalacaoMcp =
    "Não feche o Zerezi. O servidor só será marcado como instalado depois de baixar, verificar e responder ao teste.";

struct DialogoMcp : std::enable_shared_from_this<DialogoMcp> {
  ItemDaLoja item;
  std::string comando;
  std::function<void(std::string)> escolher;
  std::function<void()> fechar;
  bool vivo = true;
  bool rodando = false;
  ProgressoInstalacaoMcp progresso{"Preparando instalação"};
  std::optional<std::string> resultado;
  std::optional<std::string> erro;
  guint pulso = 0;

  GtkWidget *barra, *estado, *bytes, *detalhe, *dica, *tentar, *fecharBotao, *continuar;
  GtkCssProvider* corDaBarra = nullptr; // owned by the bar

  void pararPulso() {
    if (pulso) g_source_remove(pulso);
    pulso = 0;
  }
  void redesenhar();
};

void DialogoMcp::redesenhar() {
  if (!vivo) return;
  const bool indeterminada = !resultado && !progresso.fracao;
  if (resultado) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), 1.0);
  } else if (progresso.fracao) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), *progresso.fracao);
  }
  // An unknown fraction keeps the bar moving while the run lasts.
  if (indeterminada && rodando && !pulso) {
    pulso = g_timeout_add(
        120,
        +[](gpointer p) -> gboolean {
          gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<DialogoMcp*>(p)->barra));
          return G_SOURCE_CONTINUE;
        },
        this);
  } else if (!(indeterminada && rodando)) {
    pararPulso();
  }
  gtk_css_provider_load_from_data(
      corDaBarra, erro ? "progress { background-color: @error_color; border-color: @error_color; }" : "", -1, nullptr);
  const std::string status = erro ? t("A instalação não terminou") : resultado ? t("Pacote instalado") : t(progresso.etapa);
  gtk_label_set_text(GTK_LABEL(estado), status.c_str());
  std::string linhaDeBytes;
  if (progresso.baixados > 0) {
    linhaDeBytes = bytesDaInstalacaoMcp(progresso.baixados);
    if (progresso.total >= 1) linhaDeBytes += " / " + bytesDaInstalacaoMcp(progresso.total);
  }
  gtk_label_set_text(GTK_LABEL(bytes), linhaDeBytes.c_str());
  gtk_widget_set_visible(bytes, !linhaDeBytes.empty());
  const std::string d = erro ? *erro : progresso.detalhe;
  gtk_label_set_text(GTK_LABEL(detalhe), d.c_str());
  estiloLocal(detalhe, erro ? "color: @error_color;" : "");
  gtk_widget_set_visible(detalhe, !d.empty());
  gtk_widget_set_visible(dica, rodando);
  gtk_widget_set_visible(tentar, !rodando && erro.has_value());
  gtk_widget_set_visible(fecharBotao, !rodando && erro.has_value());
  gtk_widget_set_visible(continuar, !rodando && resultado.has_value());
  if (!rodando) gtk_widget_grab_focus(resultado ? continuar : tentar);
}

base::Tarefa<void> instalarNoDialogo(std::shared_ptr<DialogoMcp> d) {
  d->rodando = true;
  d->resultado.reset();
  d->erro.reset();
  d->progresso = ProgressoInstalacaoMcp{"Preparando instalação"};
  d->redesenhar();
  std::weak_ptr<DialogoMcp> fraco = d;
  auto aoProgredir = [fraco](const ProgressoInstalacaoMcp& p) {
    auto d = fraco.lock();
    if (!d || !d->vivo) return;
    d->progresso = p;
    d->redesenhar();
  };
  std::optional<std::string> resultado;
  std::string erro;
  try {
    auto instalar = InstaladorMcpLocal::instalar(d->item, aoProgredir, d->comando);
    resultado = co_await std::move(instalar);
  } catch (const std::exception& e) {
    erro = base::semPrefixoDeExcecao(e.what());
  }
  if (!d->vivo) co_return;
  d->rodando = false;
  if (resultado) {
    d->resultado = std::move(resultado);
  } else {
    d->erro = erro;
  }
  d->redesenhar();
}

GtkWidget* rotuloDoDialogoMcp(const char* nome) {
  GtkWidget* l = gtk_label_new("");
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

// Escape closes the panel without a result, but never while installing.
void aoEntrarNaJanelaMcp(GtkWidget* corpo, GtkWidget*, gpointer p) {
  GtkWidget* janela = gtk_widget_get_toplevel(corpo);
  if (!GTK_IS_WINDOW(janela) || g_object_get_data(G_OBJECT(janela), "zerezi-escape-mcp")) return;
  g_object_set_data(G_OBJECT(janela), "zerezi-escape-mcp", p);
  g_signal_connect(janela, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer p) -> gboolean {
                     if (e->keyval != GDK_KEY_Escape) return FALSE;
                     auto* d = static_cast<DialogoMcp*>(p);
                     if (!d->rodando && d->fechar) d->fechar();
                     return TRUE;
                   }),
                   p);
}

GtkWidget* construirDialogoMcp(std::shared_ptr<DialogoMcp> d) {
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(corpo, "instalacao-mcp-corpo");
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 18);
  gtk_widget_set_size_request(corpo, 440, -1);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name("folder-download-symbolic", GTK_ICON_SIZE_DIALOG),
                     FALSE, FALSE, 0);
  GtkWidget* titulo = rotuloDoDialogoMcp("instalacao-mcp-titulo");
  gtk_label_set_text(GTK_LABEL(titulo), (std::string(t("Instalar")) + " " + d->item.nome).c_str());
  estiloLocal(titulo, "font-weight: bold; font-size: 1.2em;");
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), topo, FALSE, FALSE, 0);

  d->barra = gtk_progress_bar_new();
  gtk_widget_set_name(d->barra, "instalacao-mcp-barra");
  atk_object_set_name(gtk_widget_get_accessible(d->barra), t("Progresso da instalação"));
  d->corDaBarra = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(d->barra), GTK_STYLE_PROVIDER(d->corDaBarra),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_data_full(G_OBJECT(d->barra), "zerezi-cor-da-barra", d->corDaBarra, g_object_unref);
  gtk_box_pack_start(GTK_BOX(corpo), d->barra, FALSE, FALSE, 0);
  d->estado = rotuloDoDialogoMcp("instalacao-mcp-estado");
  estiloLocal(d->estado, "font-weight: bold;");
  d->bytes = rotuloDoDialogoMcp("instalacao-mcp-bytes");
  gtk_style_context_add_class(gtk_widget_get_style_context(d->bytes), "dim-label");
  d->detalhe = rotuloDoDialogoMcp("instalacao-mcp-detalhe");
  gtk_label_set_selectable(GTK_LABEL(d->detalhe), TRUE);
  gtk_label_set_lines(GTK_LABEL(d->detalhe), 4);
  gtk_label_set_ellipsize(GTK_LABEL(d->detalhe), PANGO_ELLIPSIZE_END);
  d->dica = rotuloDoDialogoMcp("instalacao-mcp-dica");
  gtk_label_set_text(GTK_LABEL(d->dica), t(kDicaDaInstalacaoMcp));
  gtk_style_context_add_class(gtk_widget_get_style_context(d->dica), "dim-label");
  for (GtkWidget* w : {d->estado, d->bytes, d->detalhe, d->dica}) gtk_box_pack_start(GTK_BOX(corpo), w, FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  d->tentar = gtk_button_new_with_label(t("Tentar novamente"));
  gtk_widget_set_name(d->tentar, "instalacao-mcp-tentar");
  d->fecharBotao = gtk_button_new_with_label(t("Fechar"));
  gtk_widget_set_name(d->fecharBotao, "instalacao-mcp-fechar");
  d->continuar = gtk_button_new_with_label(t("Continuar e testar"));
  gtk_widget_set_name(d->continuar, "instalacao-mcp-continuar");
  gtk_style_context_add_class(gtk_widget_get_style_context(d->continuar), "suggested-action");
  for (GtkWidget* b : {d->fecharBotao, d->tentar, d->continuar}) gtk_box_pack_start(GTK_BOX(botoes), b, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(corpo), botoes, FALSE, FALSE, 0);
  g_signal_connect(d->tentar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                     auto* d = static_cast<DialogoMcp*>(p);
                     if (!d->rodando) base::disparar(instalarNoDialogo(d->shared_from_this()), "instalar o MCP");
                   }),
                   d.get());
  g_signal_connect(d->fecharBotao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                     auto* d = static_cast<DialogoMcp*>(p);
                     if (d->fechar) d->fechar();
                   }),
                   d.get());
  g_signal_connect(d->continuar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                     auto* d = static_cast<DialogoMcp*>(p);
                     if (d->resultado && d->escolher) d->escolher(*d->resultado);
                   }),
                   d.get());
  g_signal_connect(corpo, "hierarchy-changed", G_CALLBACK(aoEntrarNaJanelaMcp), d.get());
  g_object_set_data_full(G_OBJECT(corpo), "zerezi-dialogo-mcp", new std::shared_ptr<DialogoMcp>(d), [](gpointer p) {
    auto* d = static_cast<std::shared_ptr<DialogoMcp>*>(p);
    (*d)->vivo = false;
    (*d)->pararPulso();
    delete d;
  });
  gtk_widget_show_all(corpo);
  for (GtkWidget* w : {d->bytes, d->detalhe, d->dica, d->tentar, d->fecharBotao, d->continuar})
    gtk_widget_set_no_show_all(w, TRUE);
  return corpo;
}

} // namespace

std::string bytesDaInstalacaoMcp(std::int64_t n) {
  if (n < 1024) return std::to_string(n) + " B";
  // One decimal with a point whatever the locale says.
  const bool mega = n >= 1048576;
  const auto decimos = std::llround(static_cast<double>(n) * 10.0 / (mega ? 1048576.0 : 1024.0));
  return std::to_string(decimos / 10) + "." + std::to_string(decimos % 10) + (mega ? " MB" : " KB");
}

base::Tarefa<std::optional<std::string>> abrirDialogoInstalacaoMcp(GtkWindow*, ItemDaLoja item, std::string comando) {
  largura::ConstrutorDeEscolha<std::string> construtor =
      [item = std::move(item), comando = std::move(comando)](std::function<void(std::string)> escolher,
                                                             std::function<void()> fechar) -> GtkWidget* {
    auto d = std::make_shared<DialogoMcp>();
    d->item = item;
    d->comando = comando;
    d->escolher = std::move(escolher);
    d->fechar = std::move(fechar);
    GtkWidget* corpo = construirDialogoMcp(d);
    base::disparar(instalarNoDialogo(d), "instalar o MCP");
    return corpo;
  };
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 480;
  opcoes.altura = 320;
  opcoes.dispensavel = false;
  opcoes.nome = "instalacao-mcp";
  auto escolha = largura::escolherNoPainel<std::string>(std::move(construtor), opcoes);
  co_return co_await std::move(escolha);
}

} // namespace zerezi
