#include <map>

#include "core/git_paralelo/git_paralelo.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

std::string mensagemGitParalelo(const std::exception& falha) {
  static const std::map<std::string, const char*> kTextos = {
      {"cli_git_ausente", "Instale Git e a ferramenta oficial do GitHub ou GitLab no computador executor."},
      {"config_git", "Não foi possível validar a configuração do Git."},
      {"comando_git", "Não foi possível validar a configuração do Git."},
      {"assinatura_git", "Este repositório exige commits assinados. Faça esta operação no terminal."},
      {"filtro_git", "Este repositório usa filtros Git. Faça esta operação no terminal."},
      {"transporte_git", "Não foi possível validar a conexão segura do Git."},
      {"host_git", "Use um origin do GitHub ou GitLab correspondente à credencial."},
      {"token_git", "Informe um token válido para guardar no cofre do sistema."},
      {"permissoes_git", "Não foi possível preservar as permissões do arquivo."},
      {"saida_git_incompleta", "A saída do Git está incompleta ou não é texto."},
      {"saida_git_grande",
       "A resposta do Git passa de 64 MB, o máximo que o aplicativo lê de uma vez. Faça esta operação no terminal."},
      {"alteracoes_pendentes", "Revise e registre as alterações pendentes antes de continuar."},
      {"operacao_pendente", "Conclua ou aborte o merge ou rebase pendente."},
      {"sem_operacao", "Não há merge ou rebase pendente."},
      {"destino_mudou", "A branch original mudou. Volte à branch base antes de integrar."},
      {"area_divergente", "A área da tarefa mudou. Confira a branch e o repositório."},
      {"raiz_do_repositorio", "Abra a pasta raiz do repositório Git."},
      {"branch_base", "Selecione uma branch base antes de criar a tarefa."},
      {"raiz_privada", "Escolha uma pasta de worktrees fora do projeto."},
      {"tarefa_viva", "Pause ou conclua o agente antes de alterar o Git."},
      {"conta", "A conta mudou. Abra a tarefa novamente."},
      {"projeto_local", "Abra um projeto Git local no aplicativo para computador."},
      {"fila_cheia", "A fila está cheia. Conclua ou cancele uma tarefa."},
  };
  const auto* git = dynamic_cast<const FalhaGitParalelo*>(&falha);
  if (!git) return falha.what();
  if (const auto it = kTextos.find(git->codigo); it != kTextos.end()) return t(it->second);
  return std::string(t("Git")) + ": " + git->detalhe;
}

} // namespace zerezi
