// The join and recovery rows of the conversation's checkpoints list.
#include "ui/checkpoints_da_conversa/juncao_de_checkpoints.hpp"

#include <glib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "base/cancelamento.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"
#include "ui/checkpoints_da_conversa/checkpoints_da_conversa.hpp"

namespace zerezi {
namespace {

std::unique_ptr<CheckpointsGitProjeto> juncaoLoja(Store* store, const Projeto& projeto, const std::string& conversaId) {
  auto loja = std::make_unique<CheckpointsGitProjeto>(projeto, validadorDaConta(*store));
  if (projeto.remoto()) loja->conexaoSsh = conexaoSshDaConversa(conversaId);
  return loja;
}

base::Tarefa<void> juncaoJuntarAoBranch(GtkWidget* origem, Store* store, Projeto projeto, std::string conversaId,
                                        PontoGitProjeto ponto) {
  auto pergunta = perguntarSobreOCheckpoint(
      origem, t("Juntar este checkpoint ao seu branch?"),
      t("Os arquivos deste checkpoint viram um novo commit no seu branch, e o índice do git passa a ser o desse "
        "commit. Os arquivos do projeto não mudam."),
      t("Juntar ao branch"));
  if (!co_await std::move(pergunta)) co_return;
  std::exception_ptr erro;
  try {
    auto git = juncaoLoja(store, projeto, conversaId);
    auto juntar = git->juntar(std::move(ponto), true);
    co_await std::move(juntar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    erro = std::current_exception();
  }
  if (erro) avisarFalhaDoCheckpoint(origem, falhaDoCheckpointEmPalavras(erro));
}

base::Tarefa<void> juncaoRecuperar(GtkWidget* origem, Store* store, Projeto projeto, std::string conversaId,
                                   IntegracaoInterrompida i) {
  auto pergunta =
      i.ramoMovido
          ? perguntarSobreOCheckpoint(origem, t("Concluir a junção interrompida?"),
                                      t("O seu branch já aponta para o commit da junção; o índice do git passa a ser "
                                        "o desse commit."),
                                      t("Concluir a junção"))
          : perguntarSobreOCheckpoint(origem, t("Cancelar a junção interrompida?"),
                                      t("O seu branch não chegou a mudar. A junção é cancelada e pode ser feita de "
                                        "novo."),
                                      t("Cancelar a junção"));
  if (!co_await std::move(pergunta)) co_return;
  std::exception_ptr erro;
  try {
    auto git = juncaoLoja(store, projeto, conversaId);
    auto recuperar = git->recuperarIntegracao(std::move(i.ponto), true);
    co_await std::move(recuperar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    erro = std::current_exception();
  }
  if (erro) avisarFalhaDoCheckpoint(origem, falhaDoCheckpointEmPalavras(erro));
}

} // namespace

base::Tarefa<std::vector<OutroCheckpointDaConversa>> linhasDeJuncao(Store* store, Projeto projeto,
                                                                    std::vector<PontoGitProjeto> pontos,
                                                                    std::string conversaId) {
  std::vector<OutroCheckpointDaConversa> lista;
  auto git = juncaoLoja(store, projeto, conversaId);
  auto ler = git->integracoesInterrompidas(pontos);
  const std::vector<IntegracaoInterrompida> interrompidas = co_await std::move(ler);
  std::set<std::string> emJuncao;
  const std::int64_t agora = g_get_real_time() / 1000;
  for (const auto& i : interrompidas) {
    emJuncao.insert(i.ponto.id);
    OutroCheckpointDaConversa o;
    o.id = "juncao-interrompida:" + i.ponto.id;
    o.criadoEm = agora;
    o.resumo = std::string(t("Junção interrompida")) + " · " + i.ponto.descricao;
    o.podeDesfazer = true;
    o.abrir = [store, projeto, conversaId, i](GtkWidget* origem) {
      return juncaoRecuperar(origem, store, projeto, conversaId, i);
    };
    lista.push_back(std::move(o));
  }
  // Newest first: the first checkpoint seen of a branch is its latest; the
  // join itself refuses one that is no longer the tip.
  std::set<std::string> ramos;
  for (const auto& ponto : pontos) {
    if (!ramos.insert(ponto.branch).second || emJuncao.count(ponto.id)) continue;
    OutroCheckpointDaConversa o;
    o.id = "juntar:" + ponto.id;
    o.criadoEm = 0; // placed by the caller beside its checkpoint
    o.resumo = std::string(t("Juntar ao seu branch")) + " · " + ponto.descricao;
    o.podeDesfazer = true;
    o.abrir = [store, projeto, conversaId, ponto](GtkWidget* origem) {
      return juncaoJuntarAoBranch(origem, store, projeto, conversaId, ponto);
    };
    lista.push_back(std::move(o));
  }
  co_return lista;
}

} // namespace zerezi
