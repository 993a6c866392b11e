// Moving the explorer's rows by dragging, and files dropped from the desktop.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/projeto_painel/modelo_do_explorador.hpp"

namespace zerezi::projeto_painel {

namespace {

// A dropped file is held whole in memory before it is written.
constexpr std::int64_t kMaiorArquivoSolto = 20 * 1024 * 1024;
constexpr const char* kAlvoDaLinhaDoProjeto = "application/x-zerezi-item-do-projeto";

// Checked just before a dropped file is written: it never replaces one.
base::Tarefa<void> antesDeGravarSolto(bool valido, bool existia, std::string nome) {
  if (!valido) throw std::runtime_error(t("Operação cancelada"));
  if (existia) throw std::runtime_error(nome + ": " + t("O arquivo já existe."));
  co_return;
}

bool ofereceLinhaDoProjeto(GdkDragContext* ctx) {
  const GdkAtom alvo = gdk_atom_intern_static_string(kAlvoDaLinhaDoProjeto);
  for (GList* l = gdk_drag_context_list_targets(ctx); l; l = l->next)
    if (GDK_POINTER_TO_ATOM(l->data) == alvo) return true;
  return false;
}

// The row under a drop point, or none over the empty area.
std::optional<ItemArquivo> itemSobOPonto(PainelDoProjeto* p, int x, int y) {
  GtkTreePath* c = nullptr;
  if (!gtk_tree_view_get_dest_row_at_pos(GTK_TREE_VIEW(p->arvore), x, y, &c, nullptr)) return std::nullopt;
  auto item = p->itemDaLinha(c);
  gtk_tree_path_free(c);
  return item;
}

// Under the pointer while a row is dragged: its symbol and name on a card
// at most 260 pixels wide.
GtkWidget* cartaoDoArrasto(const ItemArquivo& item) {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(cartao, "cartao-do-arrasto");
  gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "cartao-do-arrasto");
  gtk_box_pack_start(GTK_BOX(cartao), gtk_image_new_from_icon_name(item.pasta ? "folder-symbolic" : "text-x-generic-symbolic",
                                                                   GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* nome = gtk_label_new(item.nome.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(nome), 28);
  gtk_box_pack_start(GTK_BOX(cartao), nome, FALSE, FALSE, 0);
  gtk_widget_set_size_request(cartao, -1, 30);
  gtk_widget_show_all(cartao);
  return cartao;
}

} // namespace

// While a row is dragged it stays in place, dimmed; the folder that would
// take it is tinted, with a bar at its left edge (drawn over the tree).
void dadosDoArrastoNaArvore(GtkTreeViewColumn*, GtkCellRenderer* r, GtkTreeModel* m, GtkTreeIter* it, gpointer d) {
  auto* p = static_cast<PainelDoProjeto*>(d);
  const bool algum = p->arrastado || !p->pastaSobOArrasto.empty();
  bool origem = false, alvo = false;
  if (algum) {
    gchar* c = nullptr;
    gtk_tree_model_get(m, it, cCaminho, &c, -1);
    const std::string caminho = c ? c : "";
    g_free(c);
    origem = p->arrastado && p->arrastado->caminho == caminho;
    alvo = !p->pastaSobOArrasto.empty() && p->pastaSobOArrasto == caminho;
  }
  g_object_set(r, "sensitive", !origem, nullptr);
  if (GTK_IS_CELL_RENDERER_TEXT(r)) {
    GdkRGBA apagado{0, 0, 0, 0.36};
    if (origem) {
      GtkStyleContext* e = gtk_widget_get_style_context(p->arvore);
      gtk_style_context_get_color(e, gtk_style_context_get_state(e), &apagado);
      apagado.alpha = 0.36;
    }
    g_object_set(r, "foreground-rgba", &apagado, "foreground-set", origem, nullptr);
  }
  GdkRGBA tinta{0, 0, 0, 0};
  if (alvo) {
    if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(p->arvore), "theme_selected_bg_color", &tinta))
      gdk_rgba_parse(&tinta, "#3584e4");
    tinta.alpha = 0.14;
  }
  g_object_set(r, "cell-background-rgba", &tinta, "cell-background-set", alvo, nullptr);
}

namespace {

// The path of the row showing `caminho`, among the rows in view.
GtkTreePath* linhaVisivelDoArrasto(PainelDoProjeto* p, const std::string& caminho) {
  GtkTreePath *inicio = nullptr, *fim = nullptr;
  if (!gtk_tree_view_get_visible_range(GTK_TREE_VIEW(p->arvore), &inicio, &fim)) return nullptr;
  GtkTreePath* achada = nullptr;
  GtkTreeIter it;
  GtkTreeModel* m = gtk_tree_view_get_model(GTK_TREE_VIEW(p->arvore));
  GtkTreePath* c = gtk_tree_path_copy(inicio);
  while (!achada && gtk_tree_model_get_iter(m, &it, c)) {
    gchar* texto = nullptr;
    gtk_tree_model_get(m, &it, cCaminho, &texto, -1);
    if (texto && caminho == texto) achada = gtk_tree_path_copy(c);
    g_free(texto);
    if (gtk_tree_path_compare(c, fim) >= 0) break;
    gtk_tree_path_next(c);
  }
  gtk_tree_path_free(c);
  gtk_tree_path_free(inicio);
  gtk_tree_path_free(fim);
  return achada;
}

gboolean desenharBarraDoArrasto(GtkWidget* w, cairo_t* cr, gpointer d) {
  auto* p = static_cast<PainelDoProjeto*>(d);
  if (p->pastaSobOArrasto.empty()) return FALSE;
  GtkTreePath* linha = linhaVisivelDoArrasto(p, p->pastaSobOArrasto);
  if (!linha) return FALSE;
  GdkRectangle area;
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(w), linha, p->colunaDaArvore, &area);
  gtk_tree_path_free(linha);
  int x = 0, y = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(w), 0, area.y, &x, &y);
  GdkRGBA cor;
  if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(w), "theme_selected_bg_color", &cor))
    gdk_rgba_parse(&cor, "#3584e4");
  gdk_cairo_set_source_rgba(cr, &cor);
  cairo_rectangle(cr, 0, y, 3, area.height);
  cairo_fill(cr);
  return FALSE;
}

void mudarPastaSobOArrasto(PainelDoProjeto* p, std::string pasta) {
  if (pasta == p->pastaSobOArrasto) return;
  p->pastaSobOArrasto = std::move(pasta);
  gtk_widget_queue_draw(p->arvore);
}

} // namespace

// The tree's own row drags move rows inside the model; here a drop moves the
// file instead, so the tree view's handlers are skipped for rows.
void ligarArrastoNaArvore(PainelDoProjeto* p) {
  static const GtkTargetEntry alvo{const_cast<gchar*>(kAlvoDaLinhaDoProjeto), GTK_TARGET_SAME_WIDGET, 0};
  gtk_tree_view_enable_model_drag_dest(GTK_TREE_VIEW(p->arvore), &alvo, 1, GDK_ACTION_MOVE);
  g_signal_connect_after(p->arvore, "drag-begin", G_CALLBACK(+[](GtkWidget* w, GdkDragContext* ctx, gpointer d) {
                           auto* p = static_cast<PainelDoProjeto*>(d);
                           GtkTreePath* c = nullptr;
                           gtk_tree_view_get_cursor(GTK_TREE_VIEW(w), &c, nullptr);
                           p->arrastado = c ? p->itemDaLinha(c) : std::nullopt;
                           if (c) gtk_tree_path_free(c);
                           if (p->arrastado) gtk_drag_set_icon_widget(ctx, cartaoDoArrasto(*p->arrastado), 12, 12);
                           gtk_widget_queue_draw(w);
                         }),
                         p);
  g_signal_connect(p->arvore, "drag-end", G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, gpointer d) {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     p->arrastado.reset();
                     p->pastaSobOArrasto.clear();
                     gtk_widget_queue_draw(w);
                   }),
                   p);
  g_signal_connect(p->arvore, "drag-leave", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, guint, gpointer d) {
                     mudarPastaSobOArrasto(static_cast<PainelDoProjeto*>(d), "");
                   }),
                   p);
  g_signal_connect_after(p->arvore, "draw", G_CALLBACK(desenharBarraDoArrasto), p);
  g_signal_connect(p->arvore, "drag-motion",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint tempo, gpointer d) -> gboolean {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (!ofereceLinhaDoProjeto(ctx)) return FALSE;
                     g_signal_stop_emission_by_name(w, "drag-motion");
                     const auto sobre = itemSobOPonto(p, x, y);
                     const auto pasta = sobre && sobre->pasta ? sobre : std::nullopt;
                     const bool aceita = p->arrastado && p->aceitaSoltarEm(*p->arrastado, pasta);
                     // The folder's own tint and edge instead of the tree's drop line.
                     mudarPastaSobOArrasto(p, aceita && pasta ? pasta->caminho : "");
                     gdk_drag_status(ctx, aceita ? GDK_ACTION_MOVE : GdkDragAction(0), tempo);
                     return TRUE;
                   }),
                   p);
  g_signal_connect(p->arvore, "drag-drop",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint tempo, gpointer d) -> gboolean {
                     auto* p = static_cast<PainelDoProjeto*>(d);
                     if (!ofereceLinhaDoProjeto(ctx)) return FALSE;
                     g_signal_stop_emission_by_name(w, "drag-drop");
                     mudarPastaSobOArrasto(p, "");
                     const bool feito = p->arrastado && p->soltarLinha(*p->arrastado, itemSobOPonto(p, x, y));
                     gtk_drag_finish(ctx, feito, FALSE, tempo);
                     return TRUE;
                   }),
                   p);
  g_signal_connect(p->arvore, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, gint, gint, GtkSelectionData* dados, guint, guint, gpointer) {
                     // Rows never reorder the model.
                     if (gtk_selection_data_get_target(dados) == gdk_atom_intern_static_string(kAlvoDaLinhaDoProjeto))
                       g_signal_stop_emission_by_name(w, "drag-data-received");
                   }),
                   nullptr);
}

// A folder row takes any other row; the tree area (`pasta` none) stands for the root.
bool PainelDoProjeto::aceitaSoltarEm(const ItemArquivo& arrastadoAgora, const std::optional<ItemArquivo>& pasta) const {
  if (!podeEditar()) return false;
  return !pasta || (pasta->pasta && pasta->caminho != arrastadoAgora.caminho);
}

base::Tarefa<void> PainelDoProjeto::moverPara(ItemArquivo item, std::string pastaDestino) {
  auto p = projeto();
  if (!p || ocupado) co_return;
  std::string destino;
  try {
    destino = Projetos::instance().caminhoFilho(pastaDestino, item.nome, *p);
  } catch (const std::exception&) {
    co_return;
  }
  if (Projetos::_mesmoCaminho(destino, item.caminho, *p)) co_return;
  VivoDoPainel vivo{this};
  bool moveu = false;
  auto feito = mutacao([this, item, destino, p, &moveu]() -> base::Tarefa<void> {
    auto l = ligacoes(*p);
    Ligacoes lig = co_await std::move(l);
    auto mover = Projetos::instance().mover(item, destino, *p, {.ligacoes = lig});
    co_await std::move(mover);
    moveu = true;
  });
  co_await std::move(feito);
  if (!moveu || !vivo.naTela()) co_return;
  if (arquivoAberto && arquivoAberto->caminho == item.caminho) arquivoAberto->caminho = destino;
  auto raizDeNovo = recarregarRaiz();
  co_await std::move(raizDeNovo);
  if (vivo.naTela())
    avisarNoTopo(raiz, AvisoNoTopo{.texto = item.nome + " " + t("movido com segurança"),
                                   .duracao = std::chrono::milliseconds(2000)});
}

// Copies into the project's root; an existing file is never replaced, and a
// change of project or account stops the rest.
base::Tarefa<void> PainelDoProjeto::receberArquivosDoSistema(std::vector<ArquivoDeEntrada> arquivos, Projeto p) {
  if (ocupado) co_return;
  VivoDoPainel vivo{this};
  const std::int64_t conta = nucleo(estado).store.geracaoDaConta();
  const std::string identidade = identidadeDoPainel(p);
  auto valida = [this, vivo, conta, identidade] {
    return vivo.naTela() && identidadeDoPainel(projeto()) == identidade &&
           nucleo(estado).store.geracaoDaConta() == conta;
  };
  if (!valida()) co_return;
  ocupado = true;
  reconstruir();
  try {
    auto l = ligacoes(p);
    Ligacoes lig = co_await std::move(l);
    bool inteira = true;
    for (const auto& a : arquivos) {
      if (!valida()) {
        inteira = false;
        break;
      }
      const std::string nome = std::filesystem::path(a.nome.empty() ? a.caminho : a.nome).filename().string();
      if (nome.empty() || nome == "." || nome == "..") continue;
      std::error_code erro;
      const std::int64_t tamanho =
          a.tamanho ? *a.tamanho : a.bytes ? std::int64_t(a.bytes->size()) : std::int64_t(std::filesystem::file_size(a.caminho, erro));
      if (erro) throw std::runtime_error(nome + ": " + erro.message());
      if (tamanho > kMaiorArquivoSolto) throw std::runtime_error(nome + ": " + t("passa do teto de") + " 20 MB.");
      std::vector<std::uint8_t> bytes;
      if (a.bytes) bytes = *a.bytes;
      else {
        std::ifstream f(a.caminho, std::ios::binary);
        if (!f) throw std::runtime_error(nome + ": " + t("Não foi possível ler o arquivo."));
        bytes.assign(std::istreambuf_iterator<char>(f), {});
        if (bytes.size() > kMaiorArquivoSolto) throw std::runtime_error(nome + ": " + t("passa do teto de") + " 20 MB.");
      }
      if (!valida()) {
        inteira = false;
        break;
      }
      const std::string destino =
          p.onde == OndeMora::local ? (std::filesystem::path(p.caminho) / nome).string()
                                    : (p.caminho.ends_with('/') ? p.caminho : p.caminho + "/") + nome;
      AntesDeGravar antes = [valida, nome](bool existia, std::vector<std::uint8_t>) {
        return antesDeGravarSolto(valida(), existia, nome);
      };
      auto gravar = Projetos::instance().gravarBytes(destino, std::move(bytes), p, {.antesDeGravar = antes, .ligacoes = lig});
      co_await std::move(gravar);
    }
    if (inteira && valida()) {
      auto re = recarregarPasta(p.caminho);
      co_await std::move(re);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
  }
  if (!vivo.naTela()) co_return;
  ocupado = false;
  reconstruir();
}

// A dragged row let go over the row at `linha` (none: the tree's empty area).
bool PainelDoProjeto::soltarLinha(const ItemArquivo& item, const std::optional<ItemArquivo>& sobre) {
  auto p = projeto();
  if (!p) return false;
  std::optional<ItemArquivo> pasta = sobre && sobre->pasta ? sobre : std::nullopt;
  if (!aceitaSoltarEm(item, pasta)) return false;
  escopo.disparar(moverPara(item, pasta ? pasta->caminho : p->caminho), "mover um item do projeto");
  return true;
}

// Only an editable tree lets its rows be dragged.
void PainelDoProjeto::ligarArrasto() {
  const bool querido = podeEditar();
  if (querido == arrastoLigado) return;
  arrastoLigado = querido;
  static const GtkTargetEntry alvo{const_cast<gchar*>(kAlvoDaLinhaDoProjeto), GTK_TARGET_SAME_WIDGET, 0};
  if (querido) gtk_tree_view_enable_model_drag_source(GTK_TREE_VIEW(arvore), GDK_BUTTON1_MASK, &alvo, 1, GDK_ACTION_MOVE);
  else gtk_tree_view_unset_rows_drag_source(GTK_TREE_VIEW(arvore));
}

} // namespace zerezi::projeto_painel

namespace zerezi {

bool soltarNoExplorador(GtkWidget* painel, const std::string& caminho, const std::string& pastaDestino) {
  auto* p = painel ? static_cast<projeto_painel::PainelDoProjeto*>(g_object_get_data(G_OBJECT(painel), "zerezi-projeto-painel")) : nullptr;
  if (!p || !p->naTela()) return false;
  const auto item = p->itemDoCaminho(caminho);
  if (!item) return false;
  std::optional<ItemArquivo> sobre;
  if (!pastaDestino.empty()) {
    sobre = p->itemDoCaminho(pastaDestino);
    if (!sobre) return false;
  }
  return p->soltarLinha(*item, sobre);
}

bool pairarNoExplorador(GtkWidget* painel, const std::string& caminho, const std::string& sobre) {
  auto* p = painel ? static_cast<projeto_painel::PainelDoProjeto*>(g_object_get_data(G_OBJECT(painel), "zerezi-projeto-painel")) : nullptr;
  if (!p || !p->naTela()) return false;
  p->arrastado = caminho.empty() ? std::nullopt : p->itemDoCaminho(caminho);
  auto pasta = sobre.empty() ? std::nullopt : p->itemDoCaminho(sobre);
  if (pasta && !pasta->pasta) pasta.reset();
  const bool aceita = p->arrastado && pasta && p->aceitaSoltarEm(*p->arrastado, pasta);
  projeto_painel::mudarPastaSobOArrasto(p, aceita ? pasta->caminho : "");
  gtk_widget_queue_draw(p->arvore);
  return aceita;
}

} // namespace zerezi
