#include "novidades/telas/novidades_page.hpp"

#include <gtk/gtk.h>
#include <gdk/gdkkeysyms.h>

#include <memory>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "novidades/i18n.hpp"
#include "novidades/novidades.hpp"
#include "novidades/telas/imagem.hpp"
#include "rede/llm_exception.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

constexpr int kLarguraDoCartao = 720;
constexpr int kRaioDoCartao = 20;

struct PaginaDeNovidades {
  FonteNovidades fonte;
  std::string lingua;
  TemaNovidades tema;
  GtkWidget* pilha = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* recarregando = nullptr;
  bool carregando = false;
  base::EscopoDeTarefas escopo;

  GtkWidget* cartao(const Novidade& n, std::size_t i) {
    const auto& t = n.texto(lingua);
    GtkWidget* botao = gtk_button_new();
    gtk_widget_set_name(botao, ("novidades-cartao-" + std::to_string(i)).c_str());
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    estiloLocal(botao, "padding: 0; border-radius: " + std::to_string(kRaioDoCartao) +
                           "px; background-color: @theme_base_color; border: 1px solid alpha(@theme_fg_color, 0.12);");
    atk_object_set_name(gtk_widget_get_accessible(botao), t.titulo.c_str());
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_pack_start(GTK_BOX(caixa), ImagemNovidade(n, lingua, kRaioDoCartao, Cantos::soEmCima), FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(textos), 16);
    gtk_box_pack_start(GTK_BOX(textos),
                       RotuloDaNovidade(rotuloNovidade(n, lingua), "novidade-rotulo",
                                        "font-size: 12.5pt; color: alpha(@theme_fg_color, 0.6);"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos),
                       RotuloDaNovidade(t.titulo, "novidade-titulo", "font-size: 18pt; font-weight: 800;"), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), RotuloDaNovidade(t.frase, "novidade-frase", ""), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), textos, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(botao), caixa);
    gtk::aoClicar(botao, [this, n] {
      base::disparar(mostrarNovidades(lingua, {n}, tema), "novidade aberta da página");
    });
    return Miolo(botao, kLarguraDoCartao);
  }

  void mostrar(const std::vector<Novidade>& novidades) {
    gtk::esvaziar(lista);
    for (std::size_t i = 0; i < novidades.size(); ++i)
      gtk_box_pack_start(GTK_BOX(lista), cartao(novidades[i], i), FALSE, FALSE, 0);
    gtk_widget_show_all(lista);
    gtk_stack_set_visible_child_name(GTK_STACK(pilha), novidades.empty() ? "vazio" : "lista");
  }

  base::Tarefa<void> carregar() {
    carregando = true;
    std::vector<Novidade> validas;
    try {
      auto carga = fonte.carregar();
      auto todas = co_await std::move(carga);
      for (auto& n : todas)
        if (n.valeEm() && n.completa()) validas.push_back(std::move(n));
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      g_debug("novidades: %s", textoDaFalha(std::current_exception()).c_str());
    }
    carregando = false;
    gtk_revealer_set_reveal_child(GTK_REVEALER(recarregando), FALSE);
    mostrar(validas);
  }

  // Pulled past the top of the list of cards: the list is loaded again.
  void recarregar() {
    if (carregando) return;
    gtk_revealer_set_reveal_child(GTK_REVEALER(recarregando), TRUE);
    escopo.disparar(carregar(), "novidades de novo");
  }
};

} // namespace

GtkWidget* TelaNovidades(FonteNovidades fonte, std::string lingua, TemaNovidades tema, bool embutida) {
  auto* p = new PaginaDeNovidades{std::move(fonte), std::move(lingua), tema};
  const auto& r = rotulosNovidades(p->lingua);
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "novidades-page");
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-pagina-de-novidades", p,
                         [](gpointer d) { delete static_cast<PaginaDeNovidades*>(d); });
  GtkWidget* topo = conta_extra::cabecalho(r.tituloDaPagina, embutida);
  gtk_container_set_border_width(GTK_CONTAINER(topo), 8);
  gtk_box_pack_start(GTK_BOX(raiz), topo, FALSE, FALSE, 0);

  p->pilha = gtk_stack_new();
  gtk_widget_set_vexpand(p->pilha, TRUE);
  GtkWidget* giro = gtk_spinner_new();
  gtk_widget_set_name(giro, "novidades-carregando");
  gtk_spinner_start(GTK_SPINNER(giro));
  gtk_widget_set_halign(giro, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(giro, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(giro, 32, 32);
  gtk_stack_add_named(GTK_STACK(p->pilha), giro, "carregando");

  GtkWidget* vazio = gtk_label_new(r.vazio);
  gtk_widget_set_name(vazio, "novidades-vazio");
  estiloLocal(vazio, "color: alpha(@theme_fg_color, 0.6);");
  gtk_stack_add_named(GTK_STACK(p->pilha), vazio, "vazio");

  GtkWidget* comLista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->recarregando = gtk_revealer_new();
  gtk_widget_set_name(p->recarregando, "novidades-recarregando");
  GtkWidget* giroDeCima = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(giroDeCima));
  gtk_widget_set_margin_top(giroDeCima, 8);
  gtk_container_add(GTK_CONTAINER(p->recarregando), giroDeCima);
  gtk_box_pack_start(GTK_BOX(comLista), p->recarregando, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "novidades-rolagem");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem, TRUE);
  g_signal_connect(rolagem, "edge-overshot", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType lado, gpointer d) {
                     if (lado == GTK_POS_TOP) static_cast<PaginaDeNovidades*>(d)->recarregar();
                   }),
                   p);
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_widget_set_name(p->lista, "novidades-lista");
  gtk_container_set_border_width(GTK_CONTAINER(p->lista), 16);
  gtk_container_add(GTK_CONTAINER(rolagem), p->lista);
  gtk_box_pack_start(GTK_BOX(comLista), rolagem, TRUE, TRUE, 0);
  gtk_stack_add_named(GTK_STACK(p->pilha), comLista, "lista");
  gtk_box_pack_start(GTK_BOX(raiz), p->pilha, TRUE, TRUE, 0);

  // F5 and Ctrl+R reload the list of cards from the keyboard.
  g_signal_connect(raiz, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer d) -> gboolean {
                     auto* p = static_cast<PaginaDeNovidades*>(d);
                     const bool ctrlR = (e->state & GDK_CONTROL_MASK) && (e->keyval == GDK_KEY_r || e->keyval == GDK_KEY_R);
                     if ((e->keyval != GDK_KEY_F5 && !ctrlR) ||
                         g_strcmp0(gtk_stack_get_visible_child_name(GTK_STACK(p->pilha)), "lista") != 0)
                       return FALSE;
                     p->recarregar();
                     return TRUE;
                   }),
                   p);

  gtk_widget_show_all(raiz);
  gtk_stack_set_visible_child_name(GTK_STACK(p->pilha), "carregando");
  p->escopo.disparar(p->carregar(), "novidades da página");
  return raiz;
}

GtkWidget* NovidadesPage(bool embutida) {
  return TelaNovidades(NovidadesDoZerezi::fonte(), NovidadesDoZerezi::lingua(), NovidadesDoZerezi::tema(), embutida);
}

void instalarTelasDasNovidades() {
  NovidadesDoZerezi::instalarTelas(
      {.mostrar = [](std::string lingua, std::vector<Novidade> novidades, std::function<void()> aoVerTodas) {
         return mostrarNovidades(std::move(lingua), std::move(novidades), NovidadesDoZerezi::tema(), std::move(aoVerTodas));
       },
       .abrir = [] {
         if (Navegador* n = Navegador::raiz()) abrirTela("novidades", [] { return NovidadesPage(); }, *n, std::nullopt);
       }});
  PaginasDosAjustes::registrar("novidades", [](AppState&, bool embutida) { return NovidadesPage(embutida); });
}

} // namespace zerezi
