#include "ui/projeto_painel/modelo_do_explorador.hpp"

#include <gtk/gtk.h>


namespace zerezi {

namespace {

struct ModeloDoExplorador {
  GObject pai;
  std::vector<LinhaDoExplorador>* linhas;
  std::vector<bool>* lidas;
  std::size_t quantasLidas;
  gint carimbo;
};

struct ClasseDoModeloDoExplorador {
  GObjectClass pai;
};

GObjectClass* classeMaeDoExplorador = nullptr;

ModeloDoExplorador* comoModeloDoExplorador(GtkTreeModel* m) { return reinterpret_cast<ModeloDoExplorador*>(m); }

bool linhaDoIter(ModeloDoExplorador* m, const GtkTreeIter* it, std::size_t& i) {
  if (!it || it->stamp != m->carimbo) return false;
  i = static_cast<std::size_t>(GPOINTER_TO_SIZE(it->user_data));
  return i < m->linhas->size();
}

void apontar(ModeloDoExplorador* m, GtkTreeIter* it, std::size_t i) {
  it->stamp = m->carimbo;
  it->user_data = GSIZE_TO_POINTER(i);
  it->user_data2 = nullptr;
  it->user_data3 = nullptr;
}

GtkTreeModelFlags bandeirasDoExplorador(GtkTreeModel*) {
  return GtkTreeModelFlags(GTK_TREE_MODEL_LIST_ONLY | GTK_TREE_MODEL_ITERS_PERSIST);
}

gint colunasDoExplorador(GtkTreeModel*) { return cColunas; }

GType tipoDaColunaDoExplorador(GtkTreeModel*, gint coluna) {
  switch (coluna) {
  case cPasta: return G_TYPE_BOOLEAN;
  case cProfundidade: return G_TYPE_INT;
  default: return G_TYPE_STRING;
  }
}

gboolean iterDoCaminhoNoExplorador(GtkTreeModel* modelo, GtkTreeIter* it, GtkTreePath* caminho) {
  auto* m = comoModeloDoExplorador(modelo);
  if (gtk_tree_path_get_depth(caminho) != 1) return FALSE;
  const gint i = gtk_tree_path_get_indices(caminho)[0];
  if (i < 0 || static_cast<std::size_t>(i) >= m->linhas->size()) return FALSE;
  apontar(m, it, static_cast<std::size_t>(i));
  return TRUE;
}

GtkTreePath* caminhoDoIterNoExplorador(GtkTreeModel* modelo, GtkTreeIter* it) {
  std::size_t i = 0;
  if (!linhaDoIter(comoModeloDoExplorador(modelo), it, i)) return nullptr;
  return gtk_tree_path_new_from_indices(static_cast<gint>(i), -1);
}

void valorNoExplorador(GtkTreeModel* modelo, GtkTreeIter* it, gint coluna, GValue* valor) {
  auto* m = comoModeloDoExplorador(modelo);
  g_value_init(valor, tipoDaColunaDoExplorador(modelo, coluna));
  std::size_t i = 0;
  if (!linhaDoIter(m, it, i)) return;
  if (!(*m->lidas)[i]) {
    (*m->lidas)[i] = true;
    ++m->quantasLidas;
  }
  const LinhaDoExplorador& l = (*m->linhas)[i];
  const ItemArquivo& item = l.linha.item;
  switch (coluna) {
  case cIcone: g_value_set_static_string(valor, explorador::iconeDoArquivo(item.nome, item.pasta)); break;
  case cNome: g_value_set_string(valor, item.nome.c_str()); break;
  case cCaminho: g_value_set_string(valor, item.caminho.c_str()); break;
  case cPasta: g_value_set_boolean(valor, item.pasta); break;
  case cProfundidade: g_value_set_int(valor, l.linha.profundidade); break;
  case cSeta:
    g_value_set_static_string(valor, !item.pasta            ? ""
                                     : l.linha.carregando ? "content-loading-symbolic"
                                     : l.linha.aberta     ? "pan-down-symbolic"
                                                          : "pan-end-symbolic");
    break;
  case cMudanca: g_value_set_static_string(valor, l.mudanca); break;
  case cCorDaMudanca: g_value_set_string(valor, l.cor.empty() ? nullptr : l.cor.c_str()); break;
  default: break;
  }
}

gboolean proximoNoExplorador(GtkTreeModel* modelo, GtkTreeIter* it) {
  auto* m = comoModeloDoExplorador(modelo);
  std::size_t i = 0;
  if (!linhaDoIter(m, it, i) || i + 1 >= m->linhas->size()) {
    it->stamp = 0;
    return FALSE;
  }
  apontar(m, it, i + 1);
  return TRUE;
}

gboolean anteriorNoExplorador(GtkTreeModel* modelo, GtkTreeIter* it) {
  auto* m = comoModeloDoExplorador(modelo);
  std::size_t i = 0;
  if (!linhaDoIter(m, it, i) || i == 0) {
    it->stamp = 0;
    return FALSE;
  }
  apontar(m, it, i - 1);
  return TRUE;
}

gboolean filhosNoExplorador(GtkTreeModel* modelo, GtkTreeIter* it, GtkTreeIter* pai) {
  auto* m = comoModeloDoExplorador(modelo);
  if (pai || m->linhas->empty()) return FALSE;
  apontar(m, it, 0);
  return TRUE;
}

gboolean temFilhosNoExplorador(GtkTreeModel*, GtkTreeIter*) { return FALSE; }

gint quantosFilhosNoExplorador(GtkTreeModel* modelo, GtkTreeIter* it) {
  return it ? 0 : static_cast<gint>(comoModeloDoExplorador(modelo)->linhas->size());
}

gboolean enesimoNoExplorador(GtkTreeModel* modelo, GtkTreeIter* it, GtkTreeIter* pai, gint n) {
  auto* m = comoModeloDoExplorador(modelo);
  if (pai || n < 0 || static_cast<std::size_t>(n) >= m->linhas->size()) return FALSE;
  apontar(m, it, static_cast<std::size_t>(n));
  return TRUE;
}

gboolean paiNoExplorador(GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) { return FALSE; }

void iniciarInterfaceDoExplorador(gpointer g, gpointer) {
  auto* i = static_cast<GtkTreeModelIface*>(g);
  i->get_flags = bandeirasDoExplorador;
  i->get_n_columns = colunasDoExplorador;
  i->get_column_type = tipoDaColunaDoExplorador;
  i->get_iter = iterDoCaminhoNoExplorador;
  i->get_path = caminhoDoIterNoExplorador;
  i->get_value = valorNoExplorador;
  i->iter_next = proximoNoExplorador;
  i->iter_previous = anteriorNoExplorador;
  i->iter_children = filhosNoExplorador;
  i->iter_has_child = temFilhosNoExplorador;
  i->iter_n_children = quantosFilhosNoExplorador;
  i->iter_nth_child = enesimoNoExplorador;
  i->iter_parent = paiNoExplorador;
}

// Rows can be dragged (to move their files); the model itself never changes.
gboolean arrastavelNoExplorador(GtkTreeDragSource*, GtkTreePath*) { return TRUE; }
gboolean dadosDoArrastoNoExplorador(GtkTreeDragSource* fonte, GtkTreePath* caminho, GtkSelectionData* dados) {
  return gtk_tree_set_row_drag_data(dados, GTK_TREE_MODEL(fonte), caminho);
}
gboolean apagarNoArrastoDoExplorador(GtkTreeDragSource*, GtkTreePath*) { return FALSE; }

void iniciarArrastoDoExplorador(gpointer g, gpointer) {
  auto* i = static_cast<GtkTreeDragSourceIface*>(g);
  i->row_draggable = arrastavelNoExplorador;
  i->drag_data_get = dadosDoArrastoNoExplorador;
  i->drag_data_delete = apagarNoArrastoDoExplorador;
}

void finalizarModeloDoExplorador(GObject* o) {
  auto* m = reinterpret_cast<ModeloDoExplorador*>(o);
  delete m->linhas;
  delete m->lidas;
  classeMaeDoExplorador->finalize(o);
}

void iniciarClasseDoExplorador(gpointer c, gpointer) {
  classeMaeDoExplorador = static_cast<GObjectClass*>(g_type_class_peek_parent(c));
  static_cast<GObjectClass*>(c)->finalize = finalizarModeloDoExplorador;
}

GType tipoDoModeloDoExplorador() {
  static GType tipo = [] {
    GTypeInfo info{};
    info.class_size = sizeof(ClasseDoModeloDoExplorador);
    info.class_init = iniciarClasseDoExplorador;
    info.instance_size = sizeof(ModeloDoExplorador);
    const GType t = g_type_register_static(G_TYPE_OBJECT, "ZereziModeloDoExplorador", &info, GTypeFlags(0));
    GInterfaceInfo interface{};
    interface.interface_init = iniciarInterfaceDoExplorador;
    g_type_add_interface_static(t, GTK_TYPE_TREE_MODEL, &interface);
    GInterfaceInfo arrasto{};
    arrasto.interface_init = iniciarArrastoDoExplorador;
    g_type_add_interface_static(t, GTK_TYPE_TREE_DRAG_SOURCE, &arrasto);
    return t;
  }();
  return tipo;
}

} // namespace

GtkTreeModel* novoModeloDoExplorador(std::vector<LinhaDoExplorador> linhas) {
  auto* m = static_cast<ModeloDoExplorador*>(g_object_new(tipoDoModeloDoExplorador(), nullptr));
  m->linhas = new std::vector<LinhaDoExplorador>(std::move(linhas));
  m->lidas = new std::vector<bool>(m->linhas->size(), false);
  m->quantasLidas = 0;
  // Iters of an earlier model are never taken for this one's.
  static gint proximo = 1;
  m->carimbo = proximo++;
  return GTK_TREE_MODEL(m);
}

std::size_t linhasLidasDoExplorador(GtkTreeModel* modelo) {
  if (!modelo || !G_TYPE_CHECK_INSTANCE_TYPE(modelo, tipoDoModeloDoExplorador())) return 0;
  return comoModeloDoExplorador(modelo)->quantasLidas;
}

} // namespace zerezi
