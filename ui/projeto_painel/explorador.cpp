// The project panel's explorer: its filter, its tree and what the
// conversation's task changed, above the tree.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/soltar_arquivos_desktop.hpp"
#include "ui/projeto_painel/modelo_do_explorador.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::projeto_painel {

namespace {

// A press on the tree, in its toplevel window's coordinates, where menus open.
largura::Ponto pontoDaLinhaNoTopo(GtkWidget* arvore, const GdkEventButton* e) {
  int x = 0;
  int y = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(arvore), int(e->x), int(e->y), &x, &y);
  int tx = x;
  int ty = y;
  gtk_widget_translate_coordinates(arvore, gtk_widget_get_toplevel(arvore), x, y, &tx, &ty);
  return {double(tx), double(ty)};
}

void dadosDaSeta(GtkTreeViewColumn*, GtkCellRenderer* r, GtkTreeModel* m, GtkTreeIter* it, gpointer) {
  gint profundidade = 0;
  gtk_tree_model_get(m, it, cProfundidade, &profundidade, -1);
  g_object_set(r, "xpad", 4 + profundidade * 14, nullptr);
}

base::Tarefa<void> soltarJaEntregue() { co_return; }

} // namespace

std::vector<MudancaObservada> PainelDoProjeto::mudancasDaMissao() const {
  if (campos.conversaId.empty()) return {};
  return mudancasObservadasDaConversa(nucleo(estado).messages, campos.conversaId);
}

void PainelDoProjeto::abrirMudancaDaMissao(const MudancaObservada& m) {
  const auto p = projeto();
  if (!p) return;
  if (auto item = explorador::arquivoDaMudanca(p->caminho, m, separadorDoPainel(*p)))
    escopo.disparar(abrirArquivo(*item), "abrir um arquivo mudado pela tarefa");
}

std::string PainelDoProjeto::corDaMudanca(TipoMudancaObservada tipo) const {
  if (tipo != TipoMudancaObservada::removida) return explorador::corDaMudanca(tipo);
  GdkRGBA c;
  if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(raiz), "error_color", &c)) return "#C01C28";
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", int(c.red * 255), int(c.green * 255), int(c.blue * 255));
  return hex;
}

GtkWidget* PainelDoProjeto::emblemaDaMudanca(TipoMudancaObservada tipo) const {
  GtkWidget* l = gtk_label_new(explorador::letraDaMudanca(tipo));
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "mudanca-emblema");
  gtk_style_context_add_class(gtk_widget_get_style_context(l), tipo == TipoMudancaObservada::adicionada   ? "mudanca-a"
                                                               : tipo == TipoMudancaObservada::modificada ? "mudanca-m"
                                                                                                          : "mudanca-d");
  return l;
}

void PainelDoProjeto::preencherMudancas(const std::vector<MudancaObservada>& mudancas) {
  gtk_widget_set_visible(mudancasSecao, !mudancas.empty() && filtroAtual().empty());
  if (mudancasMostradas && *mudancasMostradas == mudancas) return;
  // Added and removed files show in the tree once the folders are listed again.
  if (mudancasMostradas && !atualizarAposMudancas)
    atualizarAposMudancas = g_timeout_add(320, +[](gpointer d) -> gboolean {
      auto* p = static_cast<PainelDoProjeto*>(d);
      p->atualizarAposMudancas = 0;
      for (const auto& [pasta, _] : p->filhos) p->escopo.disparar(p->recarregarPasta(pasta), "listar o projeto de novo");
      return G_SOURCE_REMOVE;
    }, this);
  mudancasMostradas = mudancas;
  gtk_label_set_text(GTK_LABEL(mudancasContagem), std::to_string(mudancas.size()).c_str());
  gtk::esvaziar(mudancasLista);
  for (std::size_t i = 0; i < mudancas.size(); ++i) {
    const auto& m = mudancas[i];
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_size_request(linha, -1, 28);
    gtk_widget_set_margin_start(linha, 16);
    gtk_box_pack_start(GTK_BOX(linha), emblemaDaMudanca(m.tipo), FALSE, FALSE, 0);
    GtkWidget* nome = gtk_label_new(nullptr);
    gchar* marcado = g_markup_printf_escaped(m.tipo == TipoMudancaObservada::removida ? "<tt><s>%s</s></tt>" : "<tt>%s</tt>",
                                             m.caminho.c_str());
    gtk_label_set_markup(GTK_LABEL(nome), marcado);
    g_free(marcado);
    gtk_label_set_xalign(GTK_LABEL(nome), 0);
    gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_MIDDLE);
    gtk_box_pack_start(GTK_BOX(linha), nome, TRUE, TRUE, 0);
    GtkWidget* botao = gtk_button_new();
    gtk_widget_set_name(botao, ("mudanca-da-missao-" + std::to_string(i)).c_str());
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(botao), linha);
    // A removed file has nothing to open.
    if (m.tipo == TipoMudancaObservada::removida) gtk_widget_set_sensitive(botao, FALSE);
    else gtk::aoClicar(botao, [this, m] { abrirMudancaDaMissao(m); });
    gtk_box_pack_start(GTK_BOX(mudancasLista), botao, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(mudancasLista);
}

namespace {

// The tree view over the explorer's model: one column of cells, the name
// editable in place for a rename.
void montarArvore(PainelDoProjeto* p) {
  p->modelo = novoModeloDoExplorador({});
  p->arvore = gtk_tree_view_new_with_model(p->modelo);
  g_object_unref(p->modelo);
  gtk_widget_set_name(p->arvore, "arvore-do-projeto");
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(p->arvore), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(p->arvore), FALSE);
  GtkTreeViewColumn* coluna = gtk_tree_view_column_new();
  gtk_tree_view_column_set_sizing(coluna, GTK_TREE_VIEW_COLUMN_FIXED);
  // The 2-pixel edge in the colour of the task's change to the file.
  GtkCellRenderer* borda = gtk_cell_renderer_text_new();
  g_object_set(borda, "width", 2, "xpad", 0, nullptr);
  gtk_tree_view_column_pack_start(coluna, borda, FALSE);
  gtk_tree_view_column_add_attribute(coluna, borda, "cell-background", cCorDaMudanca);
  GtkCellRenderer* seta = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(coluna, seta, FALSE);
  gtk_tree_view_column_add_attribute(coluna, seta, "icon-name", cSeta);
  gtk_tree_view_column_set_cell_data_func(coluna, seta, dadosDaSeta, nullptr, nullptr);
  g_object_set(seta, "width", 16, nullptr);
  GtkCellRenderer* icone = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(coluna, icone, FALSE);
  gtk_tree_view_column_add_attribute(coluna, icone, "icon-name", cIcone);
  gtk_tree_view_column_set_cell_data_func(coluna, icone, dadosDoArrastoNaArvore, p, nullptr);
  GtkCellRenderer* texto = gtk_cell_renderer_text_new();
  g_object_set(texto, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  gtk_tree_view_column_pack_start(coluna, texto, TRUE);
  gtk_tree_view_column_add_attribute(coluna, texto, "text", cNome);
  gtk_tree_view_column_set_cell_data_func(coluna, texto, dadosDoArrastoNaArvore, p, nullptr);
  p->rendererDoNome = texto;
  p->colunaDaArvore = coluna;
  g_signal_connect(texto, "edited", G_CALLBACK(+[](GtkCellRendererText*, gchar* linha, gchar* novo, gpointer d) {
                     static_cast<PainelDoProjeto*>(d)->nomeEditado(linha, novo ? novo : "");
                   }),
                   p);
  g_signal_connect(texto, "editing-started", G_CALLBACK(+[](GtkCellRenderer*, GtkCellEditable* campo, gchar*, gpointer d) {
                     gtk_widget_set_name(GTK_WIDGET(campo), "nome-inline-campo");
                     static_cast<PainelDoProjeto*>(d)->renomeando = true;
                   }),
                   p);
  g_signal_connect(texto, "editing-canceled", G_CALLBACK(+[](GtkCellRenderer* r, gpointer d) {
                     g_object_set(r, "editable", FALSE, nullptr);
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     p->renomeando = false;
                     // What changed while the field was open shows now.
                     p->reconstruir();
                   }),
                   p);
  GtkCellRenderer* letra = gtk_cell_renderer_text_new();
  g_object_set(letra, "weight", PANGO_WEIGHT_BOLD, "scale", 0.8, "xpad", 6, nullptr);
  gtk_tree_view_column_pack_start(coluna, letra, FALSE);
  gtk_tree_view_column_add_attribute(coluna, letra, "text", cMudanca);
  gtk_tree_view_column_add_attribute(coluna, letra, "foreground", cCorDaMudanca);
  gtk_tree_view_append_column(GTK_TREE_VIEW(p->arvore), coluna);
  // Only the rows in view are measured and drawn, however long the listing.
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(p->arvore), TRUE);
}

// Opening, selecting, the menu of a row and the chevron zone of a folder.
void ligarCliquesNaArvore(PainelDoProjeto* p) {
  g_signal_connect(p->arvore, "row-activated", G_CALLBACK(+[](GtkTreeView*, GtkTreePath* c, GtkTreeViewColumn*, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (auto item = p->itemDaLinha(c)) p->abrirItem(*item);
                   }),
                   p);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(p->arvore)), "changed",
                   G_CALLBACK(+[](GtkTreeSelection* s, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (p->arvoreMudando) return;
                     GtkTreeModel* m = nullptr;
                     GtkTreeIter it;
                     if (!gtk_tree_selection_get_selected(s, &m, &it)) return;
                     gchar* c = nullptr;
                     gtk_tree_model_get(m, &it, cCaminho, &c, -1);
                     p->selecionado = c ? c : "";
                     g_free(c);
                   }),
                   p);
  g_signal_connect(p->arvore, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer d) -> gboolean {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (e->type != GDK_BUTTON_PRESS) return FALSE;
                     GtkTreePath* c = nullptr;
                     if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(w), int(e->x), int(e->y), &c, nullptr, nullptr, nullptr))
                       return FALSE;
                     auto item = p->itemDaLinha(c);
                     GtkTreeIter it;
                     gint profundidade = 0;
                     if (gtk_tree_model_get_iter(GTK_TREE_MODEL(p->modelo), &it, c))
                       gtk_tree_model_get(GTK_TREE_MODEL(p->modelo), &it, cProfundidade, &profundidade, -1);
                     gtk_tree_path_free(c);
                     if (!item) return FALSE;
                     if (e->button == GDK_BUTTON_SECONDARY) {
                       p->selecionado = item->caminho;
                       // The menu is placed in the window's coordinates, not the rows'.
                       p->escopo.disparar(p->menuDoItem(*item, pontoDaLinhaNoTopo(w, e)), "menu do item do projeto");
                       return TRUE;
                     }
                     // The chevron zone expands or collapses without opening.
                     if (e->button == GDK_BUTTON_PRIMARY && item->pasta && e->x < 4 + profundidade * 14 + 24) {
                       p->selecionado = item->caminho;
                       p->escopo.disparar(p->alternarPasta(*item), "abrir uma pasta");
                       return TRUE;
                     }
                     return FALSE;
                   }),
                   p);
}

// The tree in its scrolled window, with its own row drags and the files
// dropped from the desktop.
GtkWidget* montarZonaDaArvore(PainelDoProjeto* p) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), p->arvore);
  ligarArrastoNaArvore(p);
  // Files from the desktop land in the project's root.
  GtkWidget* zona = SoltarArquivosDesktop(CamposDaSoltura{
      .child = rolagem,
      // The copy runs in the panel's own scope, which ends with the panel.
      .aoSoltar = [p](std::vector<ArquivoDeEntrada> arquivos) {
        if (auto proj = p->projeto())
          p->escopo.disparar(p->receberArquivosDoSistema(std::move(arquivos), *proj), "copiar arquivos soltos no projeto");
        return soltarJaEntregue();
      },
      .habilitado = [p] { return p->naTela() && p->projeto().has_value() && p->podeEditar(); },
      .aoErro = {},
      .alvosInternos = {p->arvore},
  });
  return zona;
}

// What the tree's place shows when a listing failed, with a retry.
GtkWidget* montarErroDaArvore(PainelDoProjeto* p) {
  GtkWidget* erro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(erro, "explorador-erro");
  gtk_widget_set_valign(erro, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(erro, 16);
  gtk_widget_set_margin_end(erro, 16);
  p->erroIcone = gtk_image_new();
  p->erroTitulo = gtk_label_new("");
  gtk_widget_set_name(p->erroTitulo, "explorador-erro-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->erroTitulo), "bancada-titulo");
  p->erroTexto = gtk_label_new("");
  gtk_widget_set_name(p->erroTexto, "explorador-erro-texto");
  gtk_label_set_line_wrap(GTK_LABEL(p->erroTexto), TRUE);
  gtk_label_set_justify(GTK_LABEL(p->erroTexto), GTK_JUSTIFY_CENTER);
  GtkWidget* denovo = gtk_button_new_with_label(t("Tentar de novo"));
  gtk_widget_set_name(denovo, "explorador-tentar-de-novo");
  gtk_widget_set_halign(denovo, GTK_ALIGN_CENTER);
  gtk::aoClicar(denovo, [p] { p->escopo.disparar(p->recarregarRaiz(), "recarregar o projeto"); });
  for (GtkWidget* w : {p->erroIcone, p->erroTitulo, p->erroTexto, denovo}) gtk_box_pack_start(GTK_BOX(erro), w, FALSE, FALSE, 0);
  return erro;
}

// What the conversation's latest task changed; the expander keeps its own
// open state across the panel's rebuilds.
GtkWidget* montarMudancasDaMissao(PainelDoProjeto* p) {
  p->mudancasSecao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->mudancasSecao, "mudancas-da-missao");
  gtk_widget_set_no_show_all(p->mudancasSecao, TRUE);
  GtkWidget* expansor = gtk_expander_new(nullptr);
  gtk_widget_set_name(expansor, "mudancas-da-missao-expansor");
  gtk_expander_set_expanded(GTK_EXPANDER(expansor), TRUE);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name("view-dual-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_label_new(t("Mudanças desta tarefa")), FALSE, FALSE, 0);
  p->mudancasContagem = gtk_label_new("");
  gtk_widget_set_name(p->mudancasContagem, "mudancas-da-missao-contagem");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->mudancasContagem), "dim-label");
  gtk_box_pack_end(GTK_BOX(cabeca), p->mudancasContagem, FALSE, FALSE, 0);
  gtk_widget_set_hexpand(cabeca, TRUE);
  gtk_expander_set_label_widget(GTK_EXPANDER(expansor), cabeca);
  p->mudancasLista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->mudancasLista, "mudancas-da-missao-lista");
  gtk_container_add(GTK_CONTAINER(expansor), p->mudancasLista);
  gtk_widget_set_margin_start(expansor, 6);
  gtk_widget_set_margin_end(expansor, 6);
  gtk_widget_set_margin_top(expansor, 6);
  gtk_box_pack_start(GTK_BOX(p->mudancasSecao), expansor, FALSE, FALSE, 0);
  GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_box_pack_start(GTK_BOX(p->mudancasSecao), divisor, FALSE, FALSE, 4);
  gtk_widget_show_all(expansor);
  gtk_widget_show(divisor);
  return p->mudancasSecao;
}

} // namespace

GtkWidget* montarExplorador(PainelDoProjeto* p) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "explorador");
  p->filtro = gtk_search_entry_new();
  gtk_widget_set_name(p->filtro, "filtro-arquivos-projeto");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->filtro), t("Filtrar arquivos"));
  gtk_widget_set_margin_start(p->filtro, 6);
  gtk_widget_set_margin_end(p->filtro, 6);
  gtk_widget_set_margin_top(p->filtro, 6);
  g_signal_connect(p->filtro, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
                     static_cast<PainelDoProjeto*>(d)->reconstruir();
                   }),
                   p);
  p->linhaDoProjeto = gtk_label_new("");
  gtk_widget_set_name(p->linhaDoProjeto, "explorador-projeto");
  gtk_label_set_xalign(GTK_LABEL(p->linhaDoProjeto), 0);
  gtk_label_set_ellipsize(GTK_LABEL(p->linhaDoProjeto), PANGO_ELLIPSIZE_END);
  gtk_widget_set_margin_start(p->linhaDoProjeto, 10);
  gtk_widget_set_margin_top(p->linhaDoProjeto, 6);
  gtk_widget_set_margin_bottom(p->linhaDoProjeto, 4);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->linhaDoProjeto), "dim-label");

  montarArvore(p);
  ligarCliquesNaArvore(p);
  GtkWidget* zona = montarZonaDaArvore(p);

  p->vazioDaArvore = gtk_label_new("");
  gtk_widget_set_name(p->vazioDaArvore, "explorador-vazio");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->vazioDaArvore), "dim-label");
  GtkWidget* erro = montarErroDaArvore(p);
  p->arvorePilha = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(p->arvorePilha), zona, "lista");
  gtk_stack_add_named(GTK_STACK(p->arvorePilha), p->vazioDaArvore, "vazia");
  gtk_stack_add_named(GTK_STACK(p->arvorePilha), erro, "erro");

  gtk_box_pack_start(GTK_BOX(caixa), p->filtro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), montarMudancasDaMissao(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->linhaDoProjeto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->arvorePilha, TRUE, TRUE, 0);
  return caixa;
}

} // namespace zerezi::projeto_painel
