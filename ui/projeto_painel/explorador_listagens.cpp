// The project panel's connections (SFTP, a folder of another device), the
// listings of its folders, and the explorer's rows drawn from them.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/texto.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/terminal/terminal.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/projeto_painel/modelo_do_explorador.hpp"

namespace zerezi::projeto_painel {

Terminal* PainelDoProjeto::terminalDoServidor(const Projeto& p) const {
  auto serve = [&](Terminal* t) {
    return t && t->conectado() && t->clienteSsh() && t->servidor && t->servidor->host == p.host &&
           t->servidor->usuario == p.usuario && t->servidor->porta == p.porta;
  };
  Terminal* t = campos.conversaId.empty() ? nullptr : Terminais::instance().existente(campos.conversaId);
  if (serve(t)) return t;
  t = Terminais::instance().conectadoEm(p.host, p.usuario, p.porta);
  return serve(t) ? t : nullptr;
}

base::Tarefa<Ligacoes> PainelDoProjeto::ligacoes(Projeto p) {
  Ligacoes l;
  if (p.onde == OndeMora::ssh) {
    if (!sftp) {
      Terminal* term = terminalDoServidor(p);
      const auto& abrir = CacheSftpDaConversa::instance().abrirCanal;
      if (!term || !abrir) throw std::runtime_error(t("Conecte o terminal no servidor para ver os arquivos."));
      auto abrindo = abrir(*term->clienteSsh());
      auto canal = co_await std::move(abrindo);
      if (!canal) throw std::runtime_error(t("Conecte o terminal no servidor para ver os arquivos."));
      if (!sftp) sftp = std::move(canal);
    }
    l.sftp = sftp.get();
  } else if (p.onde == OndeMora::rede) {
    if (!rede) rede = PastasEmRede::instance().de(&p);
    if (!rede) throw std::runtime_error(t("Reconecte a pasta do outro aparelho para ver os arquivos."));
    l.rede = rede.get();
  }
  co_return l;
}

// `conexaoViva` false: the terminal's connection is already gone, and the
// SSH plug-in crashes freeing a channel of a closed session, so the
// channel object is let go without closing it.
void PainelDoProjeto::soltarLigacoes(bool conexaoViva) {
  if (sftp && !conexaoViva) {
    (void)sftp.release();
    rede = nullptr;
    return;
  }
  if (sftp) {
    try {
      sftp->fechar();
    } catch (...) {
    }
  }
  sftp.reset();
  rede = nullptr;
}

base::Tarefa<std::vector<ItemArquivo>> PainelDoProjeto::listar(std::string pasta, Projeto p) {
  auto l = ligacoes(p);
  Ligacoes lig = co_await std::move(l);
  auto lista = Projetos::instance().listar(pasta, p, {.ligacoes = lig});
  co_return co_await std::move(lista);
}

base::Tarefa<void> PainelDoProjeto::recarregarRaiz() {
  auto p = projeto();
  if (!p) co_return;
  carregando = true;
  erroArvore.reset();
  filhos.clear();
  pastasAbertas.clear();
  reconstruir();
  const std::string identidade = identidadeDoPainel(p);
  VivoDoPainel vivo{this};
  try {
    auto l = listar(p->caminho, *p);
    auto itens = co_await std::move(l);
    if (!vivo.naTela() || identidadeDoPainel(projeto()) != identidade) co_return;
    filhos[p->caminho] = itens;
    escopo.disparar(adiantarFilhos(itens), "listar pastas do projeto adiante");
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (!vivo.naTela()) co_return;
    erroArvore = semPrefixoDeErro(e.what());
  }
  if (!vivo.naTela()) co_return;
  carregando = false;
  reconstruir();
}

base::Tarefa<void> PainelDoProjeto::alternarPasta(ItemArquivo item) {
  if (pastasAbertas.count(item.caminho)) {
    pastasAbertas.erase(item.caminho);
    reconstruir();
    co_return;
  }
  pastasAbertas.insert(item.caminho);
  if (filhos.count(item.caminho)) {
    reconstruir();
    co_return;
  }
  auto p = projeto();
  if (!p) co_return;
  pastasCarregando.insert(item.caminho);
  reconstruir();
  VivoDoPainel vivo{this};
  try {
    auto l = listar(item.caminho, *p);
    auto itens = co_await std::move(l);
    if (!vivo.naTela()) co_return;
    filhos[item.caminho] = itens;
    pastasCarregando.erase(item.caminho);
    reconstruir();
    escopo.disparar(adiantarFilhos(itens), "listar pastas do projeto adiante");
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (!vivo.naTela()) co_return;
    pastasCarregando.erase(item.caminho);
    pastasAbertas.erase(item.caminho);
    avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
    reconstruir();
  }
}

base::Tarefa<void> PainelDoProjeto::recarregarPasta(std::string pasta) {
  auto p = projeto();
  if (!p) co_return;
  VivoDoPainel vivo{this};
  try {
    auto l = listar(pasta, *p);
    auto itens = co_await std::move(l);
    if (!vivo.naTela()) co_return;
    filhos[pasta] = std::move(itens);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (!vivo.naTela()) co_return;
    erroArvore = semPrefixoDeErro(e.what());
  }
  reconstruir();
}

// Remote folders are slow to open: their first subfolders are listed
// ahead, three at a time, so an expansion is immediate.
base::Tarefa<void> PainelDoProjeto::adiantarFilhos(std::vector<ItemArquivo> lista) {
  auto p = projeto();
  if (!p || p->onde == OndeMora::local) co_return;
  std::vector<std::string> tomadas;
  for (const auto& i : lista) {
    if (tomadas.size() >= 12) break;
    if (!i.pasta || filhos.count(i.caminho) || !pastasAdiantadas.insert(i.caminho).second) continue;
    tomadas.push_back(i.caminho);
  }
  VivoDoPainel vivo{this};
  for (const auto& pasta : tomadas) {
    if (!vivo.naTela()) co_return;
    try {
      auto l = listar(pasta, *p);
      auto itens = co_await std::move(l);
      if (vivo.naTela() && !filhos.count(pasta)) filhos[pasta] = std::move(itens);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
    }
  }
}

std::optional<ItemArquivo> PainelDoProjeto::itemDoCaminho(const std::string& caminho) const {
  GtkTreeModel* m = GTK_TREE_MODEL(modelo);
  GtkTreeIter it;
  int indice = 0;
  for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it), ++indice) {
    gchar* c = nullptr;
    gtk_tree_model_get(m, &it, cCaminho, &c, -1);
    const bool esta = c && caminho == c;
    g_free(c);
    if (!esta) continue;
    GtkTreePath* tp = gtk_tree_path_new_from_indices(indice, -1);
    auto item = itemDaLinha(tp);
    gtk_tree_path_free(tp);
    return item;
  }
  return std::nullopt;
}

void PainelDoProjeto::abrirItem(const ItemArquivo& item) {
  if (item.pasta) escopo.disparar(alternarPasta(item), "abrir uma pasta");
  else escopo.disparar(abrirArquivo(item), "abrir um arquivo");
}

std::optional<ItemArquivo> PainelDoProjeto::itemDaLinha(GtkTreePath* caminho) const {
  GtkTreeIter it;
  if (!gtk_tree_model_get_iter(GTK_TREE_MODEL(modelo), &it, caminho)) return std::nullopt;
  gchar* c = nullptr;
  gchar* n = nullptr;
  gboolean pasta = FALSE;
  gtk_tree_model_get(GTK_TREE_MODEL(modelo), &it, cCaminho, &c, cNome, &n, cPasta, &pasta, -1);
  ItemArquivo item{.nome = n ? n : "", .caminho = c ? c : "", .pasta = pasta != FALSE};
  g_free(c);
  g_free(n);
  return item;
}

std::string PainelDoProjeto::filtroAtual() const {
  std::string f = base::aparar(gtk_entry_get_text(GTK_ENTRY(filtro)));
  gchar* m = g_utf8_strdown(f.c_str(), -1);
  f = m;
  g_free(m);
  return f;
}

void PainelDoProjeto::preencherArvore(const Projeto& p) {
  // Refilling the model would close the name field being typed; the tree
  // catches up when the field closes.
  if (renomeando) return;
  const auto linhas = explorador::linhasDaArvore(p.caminho, filhos, pastasAbertas, pastasCarregando, filtroAtual());
  const auto mudancas = mudancasDaMissao();
  preencherMudancas(mudancas);
  const char sep = separadorDoPainel(p);
  arvoreMudando = true;
  std::vector<LinhaDoExplorador> doModelo;
  doModelo.reserve(linhas.size());
  std::optional<int> linhaSelecionada;
  int n = 0;
  for (const auto& l : linhas) {
    LinhaDoExplorador linha{.linha = l};
    if (!mudancas.empty())
      if (const auto m = explorador::mudancaDoItem(p.caminho, l.item, mudancas, sep)) {
        linha.mudanca = explorador::letraDaMudanca(m->tipo);
        linha.cor = corDaMudanca(m->tipo);
      }
    if (selecionado && *selecionado == l.item.caminho) linhaSelecionada = n;
    doModelo.push_back(std::move(linha));
    ++n;
  }
  // A fresh model each time: the view reads only the rows it shows.
  GtkTreeModel* novo = novoModeloDoExplorador(std::move(doModelo));
  gtk_tree_view_set_model(GTK_TREE_VIEW(arvore), novo);
  g_object_unref(novo);
  modelo = novo;
  if (linhaSelecionada) {
    GtkTreePath* tp = gtk_tree_path_new_from_indices(*linhaSelecionada, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(arvore)), tp);
    gtk_tree_path_free(tp);
  }
  arvoreMudando = false;
  const bool vazia = linhas.empty();
  gtk_stack_set_visible_child_name(GTK_STACK(arvorePilha), erroArvore ? "erro" : vazia ? "vazia" : "lista");
  gtk_label_set_text(GTK_LABEL(vazioDaArvore), filtroAtual().empty()
                                                   ? (carregando ? "" : t("Pasta vazia."))
                                                   : t("Nenhum arquivo corresponde ao filtro."));
}

} // namespace zerezi::projeto_painel
