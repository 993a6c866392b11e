#include "ui/nuvem_terminal_view/nuvem_terminal_page.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/janela/navegador.hpp"
#include "core/terminal/nuvem_terminal.hpp"
#include "textos/idioma.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/terminal/emulador_na_tela.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/tamanho_estavel.hpp"

namespace zerezi {
namespace {

constexpr const char* kChaveDaPaginaDaNuvem = "zerezi-nuvem-terminal-page";
constexpr const char* kAvisoDaNuvem = "Esta sessão vive no servidor. Fechar esta tela não a derruba — o que estiver "
                                      "rodando continua, e você volta de onde parou.";

const char* kCssDaPaginaDaNuvem = R"(
.nuvem-barra { min-height: 44px; padding: 2px 8px; }
.nuvem-titulo { font-weight: bold; }
.nuvem-status { font-size: smaller; }
.nuvem-ponto { font-size: 9px; }
.nuvem-ponto-ligado { color: #16A34A; }
.nuvem-ponto-caido { color: @error_color; }
.nuvem-ponto-anexando { color: @insensitive_fg_color; }
.nuvem-aviso { padding: 6px 12px; background-color: alpha(currentColor, 0.06); }
)";

struct PaginaDaNuvem {
  std::unique_ptr<NuvemTerminal> nuvem;
  GtkWidget* raiz = nullptr;
  GtkWidget* ponto = nullptr;
  GtkWidget* status = nullptr;
  GtkWidget* lugar = nullptr; // holds the emulator's widget
  GtkWidget* emulador = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  gulong aoMudarTema = 0;
  // After the terminal: its tasks go first.
  base::EscopoDeTarefas escopo;
};

PaginaDaNuvem* paginaDaNuvemDe(GtkWidget* w) {
  return static_cast<PaginaDaNuvem*>(g_object_get_data(G_OBJECT(w), kChaveDaPaginaDaNuvem));
}

void nuvemClasse(GtkWidget* w, const char* classe) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
}

void mostrarEstadoDaNuvem(PaginaDaNuvem* p) {
  GtkStyleContext* ctx = gtk_widget_get_style_context(p->ponto);
  for (const char* c : {"nuvem-ponto-ligado", "nuvem-ponto-caido", "nuvem-ponto-anexando"})
    gtk_style_context_remove_class(ctx, c);
  switch (p->nuvem->estado()) {
  case EstadoDaNuvem::ligado:
    gtk_style_context_add_class(ctx, "nuvem-ponto-ligado");
    gtk::definirTexto(p->status, t("Sessão na nuvem"));
    break;
  case EstadoDaNuvem::caido:
    gtk_style_context_add_class(ctx, "nuvem-ponto-caido");
    gtk::definirTexto(p->status, t("Caiu — tentando de novo"));
    break;
  case EstadoDaNuvem::conectando:
    gtk_style_context_add_class(ctx, "nuvem-ponto-anexando");
    gtk::definirTexto(p->status, t("Anexando..."));
    break;
  }
}

void aplicarTemaNaNuvem(PaginaDaNuvem* p) {
  if (EmuladorNaTela* e = EmuladorNaTela::de(p->nuvem->emulador()))
    e->aplicarTema(gtk::temaEscuro() ? Brilho::escuro : Brilho::claro);
}

GtkWidget* barraDaNuvem(const std::string& titulo, PaginaDaNuvem* p) {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(barra, "nuvem-barra");
  nuvemClasse(barra, "nuvem-barra");
  GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "nuvem-voltar", t("Voltar"));
  gtk::aoClicar(voltar, [voltar] {
    if (Navegador* n = navegadorDe(voltar)) n->desempilhar();
  });
  gtk_widget_set_valign(voltar, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(barra), voltar, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* rotulo = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(rotulo, "nuvem-titulo");
  nuvemClasse(rotulo, "nuvem-titulo");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), rotulo, FALSE, FALSE, 0);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  p->ponto = gtk_label_new("●");
  gtk_widget_set_name(p->ponto, "nuvem-ponto");
  nuvemClasse(p->ponto, "nuvem-ponto");
  p->status = gtk_label_new("");
  gtk_widget_set_name(p->status, "nuvem-status");
  nuvemClasse(p->status, "nuvem-status");
  gtk_label_set_xalign(GTK_LABEL(p->status), 0);
  gtk_box_pack_start(GTK_BOX(linha), p->ponto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), p->status, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), textos, TRUE, TRUE, 0);
  return barra;
}

void aoMostrarANuvem(GtkWidget*, gpointer d) {
  auto* p = static_cast<PaginaDaNuvem*>(d);
  if (p->emulador) gtk_widget_grab_focus(p->emulador);
}

void aoDestruirANuvem(GtkWidget*, gpointer d) {
  auto* p = static_cast<PaginaDaNuvem*>(d);
  if (p->ouvinte) p->nuvem->removerOuvinte(p->ouvinte);
  p->ouvinte = 0;
  if (p->aoMudarTema) g_signal_handler_disconnect(gtk_settings_get_default(), p->aoMudarTema);
  p->aoMudarTema = 0;
  // Out before the box destroys its children: the terminal owns its widget.
  if (p->emulador && gtk_widget_get_parent(p->emulador) == p->lugar)
    gtk_container_remove(GTK_CONTAINER(p->lugar), p->emulador);
  p->emulador = nullptr;
  // Detaches only: the session goes on on the server.
  p->nuvem->dispose();
}

} // namespace

GtkWidget* NuvemTerminalPage(SessaoNaNuvem sessao) {
  static bool cssInstalado = false;
  if (!cssInstalado) cssInstalado = gtk::instalarCss(kCssDaPaginaDaNuvem);
  auto* p = new PaginaDaNuvem();
  p->nuvem = std::make_unique<NuvemTerminal>(std::move(sessao.chave), std::move(sessao.enderecoBase),
                                             std::move(sessao.conexaoId));

  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "nuvem-terminal-page");
  g_object_set_data_full(G_OBJECT(p->raiz), kChaveDaPaginaDaNuvem, p,
                         [](gpointer d) { delete static_cast<PaginaDaNuvem*>(d); });

  gtk_box_pack_start(GTK_BOX(p->raiz), barraDaNuvem(sessao.titulo, p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* aviso = gtk_label_new(t(kAvisoDaNuvem));
  gtk_widget_set_name(aviso, "nuvem-aviso");
  nuvemClasse(aviso, "nuvem-aviso");
  gtk_label_set_xalign(GTK_LABEL(aviso), 0);
  gtk_label_set_line_wrap(GTK_LABEL(aviso), TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), aviso, FALSE, FALSE, 0);

  p->lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->lugar, "nuvem-emulador");
  gtk_widget_set_vexpand(p->lugar, TRUE);
  GtkWidget* estavel = TamanhoEstavel(p->lugar);
  gtk_widget_set_vexpand(estavel, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), estavel, TRUE, TRUE, 0);
  if (EmuladorNaTela* e = EmuladorNaTela::de(p->nuvem->emulador())) {
    if (GtkWidget* w = e->widget()) {
      gtk_box_pack_start(GTK_BOX(p->lugar), w, TRUE, TRUE, 0);
      p->emulador = w;
      aplicarTemaNaNuvem(p);
    }
  }

  p->ouvinte = p->nuvem->adicionarOuvinte([p] { mostrarEstadoDaNuvem(p); });
  p->aoMudarTema = g_signal_connect_swapped(
      gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
      G_CALLBACK(+[](gpointer d) { aplicarTemaNaNuvem(static_cast<PaginaDaNuvem*>(d)); }), p);
  g_signal_connect(p->raiz, "map", G_CALLBACK(aoMostrarANuvem), p);
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(aoDestruirANuvem), p);
  mostrarEstadoDaNuvem(p);
  gtk_widget_show_all(p->raiz);
  p->escopo.disparar(p->nuvem->conectar(), "anexar a sessão na nuvem");
  return p->raiz;
}

namespace nuvem_terminal_page {
NuvemTerminal* nuvemDe(GtkWidget* pagina) {
  auto* p = paginaDaNuvemDe(pagina);
  return p ? p->nuvem.get() : nullptr;
}
} // namespace nuvem_terminal_page

} // namespace zerezi
