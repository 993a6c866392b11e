#include "ui/moldura/lateral/painel_da_conta.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/bandeja_do_estado.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "app/trilho/menus_da_conta.hpp"
#include "app/trilho/selos.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "base/tipos_gio.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos/inbox_page.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/conta/publico/entrar.hpp"
#include "ui/conta/publico/regras_da_entrada.hpp"
#include "ui/moldura/lateral/ganchos_da_lateral.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/provedores/publico/pagina_de_ajustes.hpp"
#include "ui/settings_page/publico/settings_page.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/trilho/menus_da_conta.hpp"
#include "ui/uso/uso_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct PainelDaConta {
  AppState& estado;
  GtkWidget* raiz = nullptr;
  GtkWidget* linha = nullptr;
  GtkWidget* lista = nullptr; // the expanded list's scroller
  GtkWidget* seta = nullptr;
  bool expandido = false;
  std::uint64_t ouvinte = 0;
  std::string assinatura;

  void montar();
  void montarLinha();
  void montarLista();
  void alternar();
  void abrir(const std::string& chave, const std::string& rotulo);
  void avisarRecusas();
};

// An answer of the service for another account was refused: the person is
// told why nothing changed.
void PainelDaConta::avisarRecusas() {
  auto& recusa = sincronizacaoDaConta(estado).recusaPorAvisar;
  if (!recusa) return;
  std::string texto = std::move(*recusa);
  recusa.reset();
  avisarNoTopo(raiz, AvisoNoTopo{.texto = std::move(texto), .persistente = true});
}

void fecharGaveta(GtkWidget* w) {
  for (GtkWidget* p = w; p; p = gtk_widget_get_parent(p))
    if (auto* f = static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(p), "zerezi-fechar-gaveta"))) {
      (*f)();
      return;
    }
}

GtkWidget* rotuloDoPainelDaConta(const std::string& texto, const char* css) { return rotuloEstilizado(texto, css); }

void PainelDaConta::montar() {
  gtk::esvaziar(raiz);
  GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_box_pack_start(GTK_BOX(raiz), divisor, FALSE, FALSE, 0);
  linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(raiz), linha, FALSE, FALSE, 0);
  montarLinha();
  lista = nullptr;
  if (expandido) montarLista();
  gtk_widget_show_all(raiz);
}

void PainelDaConta::montarLinha() {
  GtkWidget* toque = gtk_button_new();
  gtk_widget_set_name(toque, "menu-da-conta-linha");
  gtk_button_set_relief(GTK_BUTTON(toque), GTK_RELIEF_NONE);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_container_add(GTK_CONTAINER(toque), caixa);

  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), AvatarUsuario(estado, 28));
  GtkWidget* contagem = SeloDeContagem("menu-da-conta-selo");
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), contagem);
  definirContagem(contagem, sincronizacaoDaConta(estado).naoLidas);
  gtk_box_pack_start(GTK_BOX(caixa), sobre, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* titulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  const std::string nome = sincronizacaoDaConta(estado).conta && !sincronizacaoDaConta(estado).conta->nome.empty()
                               ? sincronizacaoDaConta(estado).conta->nome
                               : t("Perfil");
  GtkWidget* n = rotuloDoPainelDaConta(nome, "font-size: 14px; font-weight: 600;");
  gtk_widget_set_name(n, "menu-da-conta-nome");
  gtk_box_pack_start(GTK_BOX(titulo), n, FALSE, TRUE, 0);
  if (auto papel = papelDaConta(sincronizacaoDaConta(estado).conta, sincronizacaoDaConta(estado).souAdmin()))
    gtk_box_pack_start(GTK_BOX(titulo), SeloDoPapel(*papel, false), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  if (!sincronizacaoDaConta(estado).syncProvider()) {
    GtkWidget* local =
        rotuloDoPainelDaConta(t("modo local"), "font-size: 11.5px; color: alpha(@theme_fg_color, 0.65);");
    gtk_widget_set_name(local, "menu-da-conta-local");
    gtk_box_pack_start(GTK_BOX(textos), local, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  seta = gtk_image_new_from_icon_name(expandido ? "pan-up-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(seta, expandido ? "menu-da-conta-recolher" : "menu-da-conta-expandir");
  gtk_box_pack_end(GTK_BOX(caixa), seta, FALSE, FALSE, 0);
  gtk::aoClicar(toque, [this] { alternar(); });
  gtk_box_pack_start(GTK_BOX(linha), toque, TRUE, TRUE, 0);

  if (ehConvidado(estado)) {
    GtkWidget* entrar = gtk_button_new_with_label(t("Entrar"));
    gtk_widget_set_name(entrar, "gaveta-entrar");
    gtk_widget_set_valign(entrar, GTK_ALIGN_CENTER);
    gtk_button_set_relief(GTK_BUTTON(entrar), GTK_RELIEF_NONE);
    gtk::aoClicar(entrar, [this] {
      fecharGaveta(raiz);
      abrirEntrar(estado, false, {});
    });
    // Before the chevron, as the row reads.
    gtk_box_pack_start(GTK_BOX(linha), entrar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(linha), entrar, 1);
  }
}

void PainelDaConta::alternar() {
  expandido = !expandido;
  gtk_image_set_from_icon_name(GTK_IMAGE(seta), expandido ? "pan-up-symbolic" : "pan-down-symbolic",
                               GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(seta, expandido ? "menu-da-conta-recolher" : "menu-da-conta-expandir");
  if (lista) gtk_widget_destroy(lista);
  lista = nullptr;
  if (expandido) {
    montarLista();
    gtk_widget_show_all(lista);
  }
}

void PainelDaConta::montarLista() {
  QuemEstaNoPainel quem;
  quem.temProvedorDaConta = sincronizacaoDaConta(estado).syncProvider() != nullptr;
  quem.temProvedorDaCasa = projetosRemotos(estado).provedorDaCasa() != nullptr;
  quem.admin = sincronizacaoDaConta(estado).souAdmin();
  quem.usoResumido = bandejaDoEstado(estado).usoResumido;
  quem.naoLidas = sincronizacaoDaConta(estado).naoLidas;
  if (sincronizacaoDaConta(estado).conta) quem.atalhos = sincronizacaoDaConta(estado).conta->atalhos;

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "menu-da-conta-lista");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  int alturaDaJanela = 800;
  if (GtkWidget* topo = gtk_widget_get_toplevel(raiz); GTK_IS_WINDOW(topo))
    gtk_window_get_size(GTK_WINDOW(topo), nullptr, &alturaDaJanela);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), alturaDaJanela * 42 / 100);
  lista = rolagem;
  GtkWidget* linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), linhas);

  for (const LinhaDaConta& l : linhasDoPainelDaConta(quem)) {
    // Rows whose page is not part of this application are left out.
    const bool temPagina = l.chave == "uso" || l.chave == "avisos" || l.chave == "ajustes" || l.chave == "atalho" ||
                           ((l.chave == "perfil" || l.chave == "habilidades" || l.chave == "automacoes" ||
                             l.chave == "biblioteca") &&
                            PaginasDosAjustes::tem(l.chave));
    if (l.titulo) {
      GtkWidget* cab = rotuloDoPainelDaConta(l.rotulo, "font-size: 10px; font-weight: bold; letter-spacing: 0.8px;");
      gtk_widget_set_margin_start(cab, 28);
      gtk_widget_set_margin_top(cab, 8);
      gtk_box_pack_start(GTK_BOX(linhas), cab, FALSE, FALSE, 0);
      continue;
    }
    if (!temPagina) continue;
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_name(b, ("menu-da-conta-" + l.chave).c_str());
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_margin_start(caixa, 28);
    GtkWidget* i = iconeColorido(l.icone, 19, "@theme_selected_bg_color");
    gtk_box_pack_start(GTK_BOX(caixa), i, FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(textos), rotuloDoPainelDaConta(l.rotulo, "font-size: 13.5px;"), FALSE, FALSE, 0);
    if (!l.segunda.empty())
      gtk_box_pack_start(GTK_BOX(textos),
                         rotuloDoPainelDaConta(l.segunda, "font-size: 11px; color: alpha(@theme_fg_color, 0.65);"),
                         FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
    if (!l.direita.empty()) {
      GtkWidget* d = rotuloDoPainelDaConta(l.direita, "font-size: 11.5px; color: alpha(@theme_fg_color, 0.65);");
      gtk_widget_set_name(d, ("menu-da-conta-" + l.chave + "-direita").c_str());
      gtk_box_pack_end(GTK_BOX(caixa), d, FALSE, FALSE, 0);
    }
    if (!l.endereco.empty()) {
      GtkWidget* fora = gtk_image_new_from_icon_name("send-to-symbolic", GTK_ICON_SIZE_MENU);
      gtk_box_pack_end(GTK_BOX(caixa), fora, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(b), caixa);
    if (l.chave == "atalho")
      // A failure to open is not told here.
      gtk::aoClicar(b, [url = l.endereco] { abrirEnderecoDoMenu(nullptr, url); });
    else
      gtk::aoClicar(b, [this, chave = l.chave, rotulo = l.rotulo] { abrir(chave, rotulo); });
    gtk_box_pack_start(GTK_BOX(linhas), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, FALSE, FALSE, 0);
}

void PainelDaConta::abrir(const std::string& chave, const std::string& rotulo) {
  Navegador* n = Navegador::raiz();
  if (!n) return;
  fecharGaveta(raiz);
  AppState* e = &estado;
  std::function<GtkWidget*()> construtor;
  if (chave == "uso")
    construtor = [e] { return UsoPage::criar(*e); };
  else if (chave == "avisos")
    construtor = [e] { return InboxPage(*e); };
  else if (chave == "ajustes")
    construtor = [e] { return SettingsPage(*e, "conta"); };
  else if (PaginasDosAjustes::tem(chave))
    construtor = [e, chave] { return PaginasDosAjustes::criar(chave, *e, false); };
  if (!construtor) return;
  // When the page goes, the unread count and the account reflect what was done there.
  const auto guarda = projetosRemotos(estado)._guardaDaConta();
  auto comRetorno = [construtor, e, guarda]() -> GtkWidget* {
    GtkWidget* p = construtor();
    if (!p) return p;
    auto* dados = new std::function<void()>([e, guarda] {
      if (!(projetosRemotos(*e)._guardaDaConta() == guarda)) return;
      base::disparar([](AppState* e) -> base::Tarefa<void> {
        auto contar = aparelhoDaConta(*e).atualizarNaoLidas();
        co_await std::move(contar);
        auto carregar = sincronizacaoDaConta(*e).carregarConta(true);
        co_await std::move(carregar);
      }(e), "atualizar a conta após a página");
    });
    g_signal_connect_data(p, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                            (*static_cast<std::function<void()>*>(d))();
                          }),
                          dados, [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                          GConnectFlags(0));
    return p;
  };
  abrirTela("conta-" + rotulo, comRetorno, *n, std::nullopt);
}

} // namespace

GtkWidget* MenuDaConta(AppState& estado) {
  auto* p = new PainelDaConta{estado};
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "menu-da-conta");
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-menu-da-conta", p, [](gpointer d) {
    auto* p = static_cast<PainelDaConta*>(d);
    if (p->ouvinte) nucleo(p->estado).removerOuvinte(p->ouvinte);
    delete p;
  });
  // Rebuilt only when what it shows changed.
  auto assinatura = [p] {
    const auto& c = sincronizacaoDaConta(p->estado).conta;
    return (c ? c->id + "|" + c->nome + "|" + c->papel + "|" + std::to_string(c->atalhos.size()) : std::string("-")) +
           "|" + std::to_string(sincronizacaoDaConta(p->estado).naoLidas) + "|" +
           bandejaDoEstado(p->estado).usoResumido + "|" +
           std::to_string(sincronizacaoDaConta(p->estado).syncProvider() != nullptr) + "|" +
           std::to_string(ehConvidado(p->estado));
  };
  p->assinatura = assinatura();
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PainelDaConta*>(d);
                     if (p->ouvinte) nucleo(p->estado).removerOuvinte(p->ouvinte);
                     p->ouvinte = 0;
                   }),
                   p);
  p->ouvinte = nucleo(estado).adicionarOuvinte([p, assinatura] {
    p->avisarRecusas();
    std::string a = assinatura();
    if (a == p->assinatura) return;
    p->assinatura = std::move(a);
    p->montar();
  });
  // One refused before the panel was on screen is told once it is.
  g_signal_connect(p->raiz, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<PainelDaConta*>(d)->avisarRecusas();
                   }),
                   p);
  p->montar();
  return p->raiz;
}

void instalarContaDaLateral(AppState& estado) {
  AppState* e = &estado;
  GanchosDaLateral::instance().painelDaConta = [e] { return MenuDaConta(*e); };
}

} // namespace zerezi
