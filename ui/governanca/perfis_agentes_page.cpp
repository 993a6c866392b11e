#include "ui/governanca/perfis_agentes_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "app/janela/navegador.hpp"
#include "textos/idioma.hpp"
#include "ui/agentes_encontrados/agentes_encontrados.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/governanca/perfil_agente_editor_page.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

constexpr int kRespostaExcluirPerfil = 1;

// The conversation's project when one is open (maybe none), else the
// current project outside the companion's fence.
std::string perfisPaginaProjetoAtual(AppState& estado) {
  if (const auto& aberta = nucleo(estado).current) return aberta->projeto;
  const auto& atual = Projetos::instance().atual;
  return atual && !Permissoes::naCercaDaDazudir() ? atual->nome : "";
}

gboolean perfisPaginaDesenharAvatar(GtkWidget* w, cairo_t* cr, gpointer) {
  const int rgb = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-cor"));
  const double lado = std::min(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
  cairo_arc(cr, lado / 2, lado / 2, lado / 2, 0, 2 * G_PI);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_fill(cr);
  PangoLayout* l =
      gtk_widget_create_pango_layout(w, static_cast<const char*>(g_object_get_data(G_OBJECT(w), "zerezi-inicial")));
  PangoFontDescription* f = pango_font_description_from_string("Sans Heavy 16");
  pango_layout_set_font_description(l, f);
  pango_font_description_free(f);
  int lw = 0, lh = 0;
  pango_layout_get_pixel_size(l, &lw, &lh);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
  cairo_move_to(cr, (lado - lw) / 2, (lado - lh) / 2);
  pango_cairo_show_layout(cr, l);
  g_object_unref(l);
  return FALSE;
}

GtkWidget* perfisPaginaAvatar(const PerfilAgente& p) {
  GtkWidget* a = gtk_drawing_area_new();
  gtk_widget_set_size_request(a, 40, 40);
  gtk_widget_set_valign(a, GTK_ALIGN_CENTER);
  const std::string inicial = base::aparar(p.nome).empty() ? "?" : [&] {
    gchar* maiuscula = g_utf8_strup(base::aparar(p.nome).c_str(), -1);
    std::string r(maiuscula, g_utf8_next_char(maiuscula) - maiuscula);
    g_free(maiuscula);
    return r;
  }();
  g_object_set_data_full(G_OBJECT(a), "zerezi-inicial", g_strdup(inicial.c_str()), g_free);
  g_object_set_data(G_OBJECT(a), "zerezi-cor", GINT_TO_POINTER(static_cast<gint>(p.cor & 0xFFFFFF)));
  g_signal_connect(a, "draw", G_CALLBACK(perfisPaginaDesenharAvatar), nullptr);
  return a;
}

struct PaginaDosPerfis {
  AppState& estado;
  bool embutida = false;
  GtkWidget* raiz = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* flutuante = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  base::EscopoDeTarefas tarefas;

  std::vector<PerfilAgente> daConta() const {
    const std::string conta = contaDosPerfis(estado);
    std::vector<PerfilAgente> r;
    for (const auto& p : PerfisAgente::instance().todos())
      if (base::minusculas(base::aparar(p.conta)) == conta) r.push_back(p);
    std::stable_sort(r.begin(), r.end(),
                     [](const PerfilAgente& a, const PerfilAgente& b) { return a.atualizadoEm > b.atualizadoEm; });
    return r;
  }

  void abrir(const std::optional<PerfilAgente>& perfil) {
    if (!raiz) return;
    Navegador* n = navegadorDe(raiz);
    if (!n) return;
    GtkWidget* editor =
        PerfilAgenteEditorPage(estado, perfil, contaDosPerfis(estado), perfisPaginaProjetoAtual(estado));
    // Tied to the list page: a list gone first is not rebuilt.
    g_signal_connect_object(
        editor, "destroy", G_CALLBACK(+[](GtkWidget* lista) {
          if (auto* p = static_cast<PaginaDosPerfis*>(g_object_get_data(G_OBJECT(lista), "zerezi-perfis-agentes")))
            p->mostrarLista();
        }),
        raiz, G_CONNECT_SWAPPED);
    n->empilhar(editor);
  }

  void remover(const PerfilAgente& perfil) {
    tarefas.disparar(confirmarRemocao(perfil.id), "excluir o perfil de agente");
  }

  base::Tarefa<void> confirmarRemocao(std::string id) {
    GtkWidget* d = dialogos::novoDialogoComTitulo(t("Excluir perfil?"));
    if (!d) co_return;
    gtk_widget_set_name(d, "dialogo-excluir-perfil");
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_box_pack_start(GTK_BOX(area),
                       conta_extra::rotulo("excluir-perfil-texto",
                                           t("O perfil deixa de aparecer em novas delegações. Trabalhadores já "
                                             "iniciados mantêm a fotografia original.")),
                       FALSE, FALSE, 0);
    // Beside the answers, but no answer itself: the dialog stays open under it.
    GtkWidget* encontrados = gtk::botaoDeIcone("system-search-symbolic", "descobrir-agentes", t("Agentes encontrados"));
    gtk::aoClicar(encontrados, [this, d] { abrirEncontradosSobre(d); });
    gtk_widget_set_halign(encontrados, GTK_ALIGN_START);
    gtk_box_pack_end(GTK_BOX(area), encontrados, FALSE, FALSE, 0);
    GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
    gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
    GtkWidget* excluir = gtk_dialog_add_button(GTK_DIALOG(d), t("Excluir"), kRespostaExcluirPerfil);
    gtk_widget_set_name(excluir, "dialogo-botao-excluir");
    gtk_style_context_add_class(gtk_widget_get_style_context(excluir), "destructive-action");
    gtk_widget_show_all(d);
    dialogos::AguardaResposta espera(d, std::nullopt);
    const int resposta = co_await espera;
    if (resposta != kRespostaExcluirPerfil) co_return;
    auto removido = PerfisAgente::instance().remover(id);
    co_await std::move(removido);
  }

  // The found agents over the dialog that asked.
  void abrirEncontradosSobre(GtkWidget* dialogo) {
    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(janela, "janela-agentes-encontrados");
    gtk_window_set_title(GTK_WINDOW(janela), t("Agentes encontrados"));
    gtk_window_set_transient_for(GTK_WINDOW(janela), GTK_WINDOW(dialogo));
    gtk_window_set_modal(GTK_WINDOW(janela), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(janela), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(janela), 640, 480);
    gtk_container_add(GTK_CONTAINER(janela), AgentesEncontradosPage(estado, true));
    // Escape closes it, as it would a dialog.
    g_signal_connect(janela, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* e, gpointer) -> gboolean {
                       if (e->keyval != GDK_KEY_Escape) return FALSE;
                       gtk_widget_destroy(w);
                       return TRUE;
                     }),
                     nullptr);
    gtk_widget_show_all(janela);
  }

  GtkWidget* menuDoCartao(const PerfilAgente& p) {
    GtkWidget* menu = gtk_menu_button_new();
    gtk_widget_set_name(menu, "perfil-agente-menu");
    gtk_button_set_relief(GTK_BUTTON(menu), GTK_RELIEF_NONE);
    gtk_button_set_image(GTK_BUTTON(menu), gtk_image_new_from_icon_name("view-more-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_widget_set_tooltip_text(menu, t("Mais ações"));
    atk_object_set_name(gtk_widget_get_accessible(menu), t("Mais ações"));
    gtk_widget_set_valign(menu, GTK_ALIGN_CENTER);
    GtkWidget* popover = gtk_popover_new(menu);
    GtkWidget* itens = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(itens), 6);
    auto item = [&](const char* nome, const char* rotulo, std::function<void()> f) {
      GtkWidget* b = gtk_button_new_with_label(t(rotulo));
      gtk_widget_set_name(b, nome);
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      gtk_widget_set_halign(gtk_bin_get_child(GTK_BIN(b)), GTK_ALIGN_START);
      gtk::aoClicar(b, [popover, f = std::move(f)] {
        gtk_popover_popdown(GTK_POPOVER(popover));
        f();
      });
      gtk_box_pack_start(GTK_BOX(itens), b, FALSE, FALSE, 0);
    };
    if (!p.destinoDescoberto.empty())
      item("perfil-agente-usar", "Usar este agente", [this, p] { abrirPerfilEncontrado(raiz, estado, p); });
    item("perfil-agente-editar", "Editar", [this, p] { abrir(p); });
    item("perfil-agente-excluir", "Excluir", [this, p] { remover(p); });
    gtk_widget_show_all(itens);
    gtk_container_add(GTK_CONTAINER(popover), itens);
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(menu), popover);
    return menu;
  }

  GtkWidget* cartao(const PerfilAgente& p) {
    GtkWidget* cartao = gtk_frame_new(nullptr);
    gtk_widget_set_name(cartao, ("perfil-agente-" + p.id).c_str());
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    GtkWidget* abrirBotao = gtk_button_new();
    gtk_widget_set_name(abrirBotao, "perfil-agente-abrir");
    gtk_button_set_relief(GTK_BUTTON(abrirBotao), GTK_RELIEF_NONE);
    atk_object_set_name(gtk_widget_get_accessible(abrirBotao), (std::string(t("Editar")) + " " + p.nome).c_str());
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_box_pack_start(GTK_BOX(dentro), perfisPaginaAvatar(p), FALSE, FALSE, 0);
    GtkWidget* textos = conta_extra::tituloEResumo("perfil-agente", p.nome, resumoDoPerfilAgente(p));
    gtk_box_pack_start(GTK_BOX(dentro), textos, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(abrirBotao), dentro);
    gtk::aoClicar(abrirBotao, [this, p] { abrir(p); });
    gtk_box_pack_start(GTK_BOX(linha), abrirBotao, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(linha), menuDoCartao(p), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(cartao), linha);
    return cartao;
  }

  void mostrarVazio() {
    GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_name(vazio, "perfis-agentes-vazio");
    gtk_widget_set_halign(vazio, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(vazio, 48);
    GtkWidget* icone = gtk_image_new_from_icon_name("system-users-symbolic", GTK_ICON_SIZE_DIALOG);
    gtk_box_pack_start(GTK_BOX(vazio), icone, FALSE, FALSE, 0);
    GtkWidget* titulo = gtk_label_new(nullptr);
    gchar* m = g_markup_printf_escaped("<span size=\"large\" weight=\"bold\">%s</span>",
                                       t("Nenhum perfil personalizado ainda."));
    gtk_label_set_markup(GTK_LABEL(titulo), m);
    g_free(m);
    gtk_box_pack_start(GTK_BOX(vazio), titulo, FALSE, FALSE, 0);
    GtkWidget* texto = gtk_label_new(
        t("Crie especialistas reutilizáveis para revisão, pesquisa, testes ou outras frentes delegadas."));
    gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
    gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
    gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
    gtk_box_pack_start(GTK_BOX(vazio), texto, FALSE, FALSE, 0);
    GtkWidget* criar = gtk_button_new_with_label(t("Criar perfil"));
    gtk_widget_set_name(criar, "criar-perfil-agente");
    gtk_widget_set_halign(criar, GTK_ALIGN_CENTER);
    gtk_style_context_add_class(gtk_widget_get_style_context(criar), "suggested-action");
    gtk::aoClicar(criar, [this] { abrir(std::nullopt); });
    gtk_box_pack_start(GTK_BOX(vazio), criar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lista), vazio, FALSE, FALSE, 0);
  }

  void mostrarLista() {
    if (!lista) return;
    gtk::esvaziar(lista);
    const auto perfis = daConta();
    if (perfis.empty()) {
      mostrarVazio();
    } else {
      gtk_box_pack_start(GTK_BOX(lista),
                         conta_extra::rotulo("perfis-agentes-explicacao",
                                             t("Perfis pessoais orientam os trabalhadores que você delega. Eles não "
                                               "alteram a Frota administrativa da VeZU."),
                                             true),
                         FALSE, FALSE, 0);
      for (const auto& p : perfis) gtk_box_pack_start(GTK_BOX(lista), cartao(p), FALSE, FALSE, 0);
    }
    gtk_widget_show_all(lista);
    if (flutuante) gtk_widget_set_visible(flutuante, !perfis.empty());
  }

  void parar() {
    if (ouvinte) PerfisAgente::instance().removerOuvinte(ouvinte);
    ouvinte = 0;
    raiz = lista = flutuante = nullptr;
  }
};

} // namespace

std::string resumoDoPerfilAgente(const PerfilAgente& p) {
  std::string escopo = p.escopo == EscopoPerfilAgente::projeto ? std::string(t("Projeto")) + ": " + p.projeto
                                                               : std::string(t("Usuário"));
  std::string modelo = p.modoModelo == ModeloPerfilAgente::fixo ? std::string(t("Modelo fixo")) + ": " + p.modelo
                                                                : std::string(t("Modelo herdado"));
  std::string ferramentas =
      p.ferramentasPermitidas ? std::to_string(p.ferramentasPermitidas->size()) + " " + t("ferramenta(s) permitida(s)")
                              : std::string(t("Todas as ferramentas herdadas"));
  return escopo + " · " + modelo + " · " + ferramentas;
}

GtkWidget* PerfisAgentesPage(AppState& estado, bool embutida) {
  auto* p = new PaginaDosPerfis{.estado = estado, .embutida = embutida};
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->lista, "perfis-agentes-lista");
  gtk_widget_set_margin_bottom(p->lista, 64);

  GtkWidget* topo = conta_extra::cabecalho(t("Perfis de agentes"), embutida);
  GtkWidget* novo = gtk::botaoDeIcone("list-add-symbolic", "novo-perfil-agente", t("Novo perfil"));
  gtk::aoClicar(novo, [p] { p->abrir(std::nullopt); });
  gtk_box_pack_end(GTK_BOX(topo), novo, FALSE, FALSE, 0);

  GtkWidget* conteudo = conta_extra::pagina("perfis-agentes-conteudo", topo, Miolo(p->lista, 820));
  GtkWidget* pagina = gtk_overlay_new();
  gtk_widget_set_name(pagina, "pagina-perfis-agentes");
  gtk_container_add(GTK_CONTAINER(pagina), conteudo);
  p->flutuante = gtk_button_new();
  gtk_widget_set_name(p->flutuante, "novo-perfil-flutuante");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t("Novo perfil")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(p->flutuante), dentro);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->flutuante), "suggested-action");
  gtk_widget_set_halign(p->flutuante, GTK_ALIGN_END);
  gtk_widget_set_valign(p->flutuante, GTK_ALIGN_END);
  gtk_widget_set_margin_end(p->flutuante, 24);
  gtk_widget_set_margin_bottom(p->flutuante, 24);
  gtk_widget_set_no_show_all(p->flutuante, TRUE);
  gtk_widget_show_all(dentro);
  gtk::aoClicar(p->flutuante, [p] { p->abrir(std::nullopt); });
  gtk_overlay_add_overlay(GTK_OVERLAY(pagina), p->flutuante);
  p->raiz = pagina;

  g_object_set_data_full(G_OBJECT(pagina), "zerezi-perfis-agentes", p, [](gpointer d) {
    auto* p = static_cast<PaginaDosPerfis*>(d);
    p->parar();
    delete p;
  });
  g_signal_connect(pagina, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<PaginaDosPerfis*>(d)->parar(); }), p);
  p->ouvinte = PerfisAgente::instance().adicionarOuvinte([p] { p->mostrarLista(); });
  p->mostrarLista();
  gtk_widget_show(pagina);
  return pagina;
}

void instalarPaginaDosPerfisDeAgentes() {
  PaginasDosAjustes::registrar("agentes",
                               [](AppState& estado, bool embutida) { return PerfisAgentesPage(estado, embutida); });
}

} // namespace zerezi
