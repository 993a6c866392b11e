// The explorer's item actions: create, rename, delete, view, download, and
// the menu of a row.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/copias_temporarias.hpp"
#include "core/area_trabalho/visualizadores_de_arquivo.hpp"
#include "core/documentos/documentos.hpp"
#include "core/previa/previa.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/projeto_painel/modelo_do_explorador.hpp"

namespace zerezi::projeto_painel {

base::Tarefa<void> PainelDoProjeto::mutacao(std::function<base::Tarefa<void>()> f) {
  if (ocupado) co_return;
  ocupado = true;
  reconstruir();
  VivoDoPainel vivo{this};
  try {
    auto t = f();
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
  }
  if (!vivo.naTela()) co_return;
  ocupado = false;
  reconstruir();
}

base::Tarefa<void> PainelDoProjeto::criarItem(std::string pai, bool pasta) {
  if (!podeEditar()) co_return;
  VivoDoPainel vivo{this};
  acoes::PedidoDeTexto pedido{.nome = "dialogo-criar-no-projeto",
                              .titulo = pasta ? t("Nova pasta") : t("Novo arquivo"),
                              .dica = pasta ? t("Nome da pasta") : t("Nome do arquivo"),
                              .confirmar = t("Criar")};
  auto pedir = acoes::pedirTexto(raiz, std::move(pedido));
  auto nome = co_await std::move(pedir);
  if (!nome || !vivo.naTela()) co_return;
  auto p = projeto();
  if (!p) co_return;
  const std::string n = *nome;
  auto feito = mutacao([this, pai, n, pasta, p]() -> base::Tarefa<void> {
    auto l = ligacoes(*p);
    Ligacoes lig = co_await std::move(l);
    auto criar = pasta ? Projetos::instance().criarPasta(pai, n, *p, {.ligacoes = lig})
                       : Projetos::instance().criarArquivo(pai, n, *p, {.ligacoes = lig});
    ItemArquivo novo = co_await std::move(criar);
    if (pai != p->caminho) pastasAbertas.insert(pai);
    auto r = recarregarPasta(pai);
    co_await std::move(r);
    selecionado = novo.caminho;
    if (!novo.pasta) escopo.disparar(abrirArquivo(novo), "abrir o arquivo criado");
  });
  co_await std::move(feito);
}

// Renaming happens in the row itself: its name becomes an editable field.
void PainelDoProjeto::renomearItem(const ItemArquivo& item) {
  if (!podeEditar()) return;
  const auto p = projeto();
  if (!p) return;
  selecionado = item.caminho;
  reconstruir();
  GtkTreeModel* m = GTK_TREE_MODEL(modelo);
  GtkTreeIter it;
  int indice = 0;
  for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it), ++indice) {
    gchar* c = nullptr;
    gtk_tree_model_get(m, &it, cCaminho, &c, -1);
    const bool esta = c && item.caminho == c;
    g_free(c);
    if (!esta) continue;
    GtkTreePath* tp = gtk_tree_path_new_from_indices(indice, -1);
    g_object_set(rendererDoNome, "editable", TRUE, nullptr);
    gtk_tree_view_set_cursor_on_cell(GTK_TREE_VIEW(arvore), tp, colunaDaArvore, rendererDoNome, TRUE);
    gtk_tree_path_free(tp);
    return;
  }
}

void PainelDoProjeto::nomeEditado(const std::string& linha, const std::string& texto) {
  g_object_set(rendererDoNome, "editable", FALSE, nullptr);
  renomeando = false;
  GtkTreePath* tp = gtk_tree_path_new_from_string(linha.c_str());
  auto item = tp ? itemDaLinha(tp) : std::nullopt;
  if (tp) gtk_tree_path_free(tp);
  if (!item) return;
  escopo.disparar(confirmarRenomeacao(*item, texto), "renomear um item");
}

base::Tarefa<void> PainelDoProjeto::confirmarRenomeacao(ItemArquivo item, std::string nome) {
  nome = base::aparar(nome);
  if (nome.empty() || nome == item.nome) {
    reconstruir(); // what came in while the field was open
    co_return;
  }
  auto p = projeto();
  if (!p) co_return;
  auto feito = mutacao([this, item, nome, p]() -> base::Tarefa<void> {
    auto l = ligacoes(*p);
    Ligacoes lig = co_await std::move(l);
    auto r = Projetos::instance().renomear(item, nome, *p, {.ligacoes = lig});
    ItemArquivo novo = co_await std::move(r);
    const std::string pai = Projetos::instance().pastaPai(item.caminho, *p);
    if (arquivoAberto && arquivoAberto->caminho == item.caminho) arquivoAberto = novo;
    auto re = recarregarPasta(pai);
    co_await std::move(re);
    selecionado = novo.caminho;
  });
  co_await std::move(feito);
}

base::Tarefa<void> PainelDoProjeto::excluirItem(ItemArquivo item) {
  if (!podeEditar()) co_return;
  VivoDoPainel vivo{this};
  std::vector<acoes::BotaoDoDialogo> botoes{
      {.rotulo = t("Mover para a lixeira"), .resposta = "excluir", .preenchido = true, .perigo = true}};
  auto r = co_await acoes::perguntar(raiz, "dialogo-excluir-do-projeto", t("Mover para a lixeira?"), item.nome,
                                     std::move(botoes));
  if (!r || !vivo.naTela()) co_return;
  auto p = projeto();
  if (!p) co_return;
  auto feito = mutacao([this, item, p]() -> base::Tarefa<void> {
    auto l = ligacoes(*p);
    Ligacoes lig = co_await std::move(l);
    auto lixo = Projetos::instance().moverParaLixeira(item, *p, {.ligacoes = lig});
    co_await std::move(lixo);
    if (arquivoAberto && arquivoAberto->caminho == item.caminho) limparEditor();
    const std::string pai = Projetos::instance().pastaPai(item.caminho, *p);
    auto re = recarregarPasta(pai);
    co_await std::move(re);
  });
  co_await std::move(feito);
}

// A local copy for the viewer or a download: the file itself here, a
// private copy for a remote project.
base::Tarefa<std::pair<std::string, bool>> PainelDoProjeto::arquivoLocal(ItemArquivo item, Projeto p) {
  if (p.onde == OndeMora::local) co_return std::pair<std::string, bool>{item.caminho, false};
  auto l = ligacoes(p);
  Ligacoes lig = co_await std::move(l);
  auto ler = Projetos::instance().lerBytes(item.caminho, p, {.ligacoes = lig});
  auto bytes = co_await std::move(ler);
  co_return std::pair<std::string, bool>{copias_temporarias::gravar(item.nome, bytes), true};
}

base::Tarefa<void> PainelDoProjeto::visualizar(ItemArquivo item) {
  auto p = projeto();
  if (!p) co_return;
  VivoDoPainel vivo{this};
  try {
    auto local = arquivoLocal(item, *p);
    auto [caminho, copia] = co_await std::move(local);
    if (!vivo.naTela()) {
      if (copia) copias_temporarias::remover(caminho);
      co_return;
    }
    area_trabalho::ArquivoVisualizavel a{.caminhoLocal = caminho, .nome = item.nome, .caminhoNoProjeto = item.caminho};
    a.copiaTemporaria = copia;
    VisualizadoresDeArquivo::instance().definir(std::move(a), campos.conversaId.empty()
                                                                   ? std::nullopt
                                                                   : std::optional<std::string>(campos.conversaId));
    mostrarPainelDepois(Painel::arquivo);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
  }
}

base::Tarefa<void> PainelDoProjeto::baixar(ItemArquivo item) {
  auto p = projeto();
  if (!p) co_return;
  VivoDoPainel vivo{this};
  try {
    auto local = arquivoLocal(item, *p);
    auto [caminho, copia] = co_await std::move(local);
    if (vivo.naTela()) {
      auto b = baixarArquivo(estado, raiz, caminho, Documentos::mimeDe(item.nome), item.nome);
      co_await std::move(b);
    }
    if (copia) copias_temporarias::remover(caminho);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (vivo.naTela()) avisarNoTopo(raiz, AvisoNoTopo{.texto = semPrefixoDeErro(e.what())});
  }
}

base::Tarefa<void> PainelDoProjeto::menuDoItem(ItemArquivo item, largura::Ponto ponto) {
  auto p = projeto();
  if (!p) co_return;
  const std::string identidade = identidadeDoPainel(p);
  const std::int64_t conta = nucleo(estado).store.geracaoDaConta();
  const bool editar = podeEditar();
  const bool local = p->onde == OndeMora::local && Projetos::instance().daquiMesmo(*p);
  std::vector<largura::ItemNoPonteiro<std::string>> itens;
  if (item.pasta) itens.push_back({"folder-open-symbolic", false, t("Abrir pasta"), "abrir"});
  else {
    itens.push_back({"document-edit-symbolic", false, t("Editar arquivo"), "abrir"});
    itens.push_back({"view-reveal-symbolic", false, t("Visualizar"), "visualizar"});
    if (Previa::ehArquivoVisivel(item.nome)) {
      itens.push_back({"web-browser-symbolic", false, t("Abrir no Zerezi"), "previaZerezi"});
      itens.push_back({"web-browser-symbolic", false, t("Abrir no navegador"), "previaNavegador"});
    }
    itens.push_back({"folder-download-symbolic", false, t("Baixar para este aparelho"), "baixar"});
    const auto relativo = explorador::relativoAoProjeto(p->caminho, item.caminho, separadorDoPainel(*p));
    if (p->onde != OndeMora::rede && relativo) {
      if (arquivoExecutavelNoZerezi(*relativo))
        itens.push_back({"media-playback-start-symbolic", false, t("Executar arquivo"), "executar"});
      if (arquivoDeTesteNoZerezi(*relativo))
        itens.push_back({"system-run-symbolic", false, t("Testar arquivo"), "testar"});
    }
  }
  itens.push_back({"edit-copy-symbolic", false, t("Copiar caminho"), "copiarCaminho"});
  if (local) itens.push_back({"folder-symbolic", false, t("Mostrar na pasta"), "mostrarNaPasta"});
  if (podeAbrirEmIde(p)) itens.push_back({"text-x-script-symbolic", false, t("Abrir em outro editor"), "abrirEmIde"});
  if (editar) {
    if (item.pasta) {
      itens.push_back({"document-new-symbolic", false, t("Novo arquivo"), "novoArquivo"});
      itens.push_back({"folder-new-symbolic", false, t("Nova pasta"), "novaPasta"});
    }
    itens.push_back({"document-edit-symbolic", false, t("Renomear"), "renomear"});
    itens.push_back({"user-trash-symbolic", true, t("Excluir"), "excluir"});
  }
  VivoDoPainel vivo{this};
  auto menu = largura::menuNoPonteiro<std::string>(arvore, ponto, std::move(itens));
  auto escolha = co_await std::move(menu);
  // A new project or account meanwhile makes the choice stale.
  if (!escolha || !vivo.naTela() || identidadeDoPainel(projeto()) != identidade ||
      nucleo(estado).store.geracaoDaConta() != conta)
    co_return;
  const std::string& a = *escolha;
  if (a == "abrir") abrirItem(item);
  else if (a == "visualizar") escopo.disparar(visualizar(item), "visualizar o arquivo");
  else if (a == "previaZerezi") escopo.disparar(abrirPreviaDoArquivo(item, false), "abrir a prévia do arquivo");
  else if (a == "previaNavegador") escopo.disparar(abrirPreviaDoArquivo(item, true), "abrir o arquivo no navegador");
  else if (a == "baixar") escopo.disparar(baixar(item), "baixar o arquivo");
  else if (a == "executar") escopo.disparar(executarItem(item, false), "executar o arquivo");
  else if (a == "testar") escopo.disparar(executarItem(item, true), "testar o arquivo");
  else if (a == "copiarCaminho")
    gtk_clipboard_set_text(gtk_widget_get_clipboard(raiz, GDK_SELECTION_CLIPBOARD), item.caminho.c_str(), -1);
  else if (a == "mostrarNaPasta") {
    const std::string pasta = item.pasta ? item.caminho : Projetos::instance().pastaPai(item.caminho, *p);
    if (cartoes::abrirPasta(pasta, cartoes::lancarDesanexado) != cartoes::AberturaDaPasta::aberta)
      avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Não foi possível abrir a pasta.")});
  } else if (a == "abrirEmIde") escopo.disparar(abrirEmIde(*p, arvore, item), "abrir em outro editor");
  else if (a == "novoArquivo") escopo.disparar(criarItem(item.caminho, false), "criar um arquivo");
  else if (a == "novaPasta") escopo.disparar(criarItem(item.caminho, true), "criar uma pasta");
  else if (a == "renomear") renomearItem(item);
  else if (a == "excluir") escopo.disparar(excluirItem(item), "excluir um item");
}

} // namespace zerezi::projeto_painel
