#include "ui/revisao_de_codigo/publico/revisao_da_resposta.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "app/turnos/mensagens/revisao_de_edicoes.hpp"

namespace zerezi {
namespace {

// Undo that left conflicts or failures raises with them, one a line.
void exigirQueConcluiu(const ResultadoDeRestauracao& r) {
  if (r.concluiu()) return;
  std::string linhas;
  for (const auto* lista : {&r.conflitos, &r.falhas})
    for (const auto& l : *lista) linhas += (linhas.empty() ? "" : "\n") + l;
  throw std::runtime_error(linhas);
}

} // namespace

OperacoesDaRevisaoDeCodigo operacoesDaRevisaoDaResposta(AppState& estado, std::string conversaId,
                                                        std::string mensagemId, OpcoesDosCheckpoints opcoes) {
  OperacoesDaRevisaoDeCodigo o;
  AppState* s = &estado;
  const std::string c = std::move(conversaId), id = std::move(mensagemId);
  Checkpoints* cofre = opcoes.cofre;
  auto rev = [cofre] {
    OpcoesDaRevisao r;
    r.cofre = cofre;
    return r;
  };
  o.revisarArquivo = [s, c, id, rev](std::string p) { return revisarArquivo(*s, c, id, std::move(p), rev()); };
  o.aceitarArquivo = [s, c, id, rev](std::string p) { return aceitarArquivo(*s, c, id, std::move(p), rev()); };
  o.aceitarHunk = [s, c, id, rev](std::string p, int h) { return aceitarHunk(*s, c, id, std::move(p), h, rev()); };
  o.aceitarTudo = [s, c, id, rev] { return aceitarTodasAsAlteracoes(*s, c, id, rev()); };
  o.desfazerArquivo = [s, c, id, rev](std::string p) -> base::Tarefa<void> {
    auto desfazer = desfazerArquivo(*s, c, id, std::move(p), rev());
    exigirQueConcluiu(co_await std::move(desfazer));
  };
  o.desfazerHunk = [s, c, id, rev](std::string p, int h) -> base::Tarefa<void> {
    auto desfazer = desfazerHunk(*s, c, id, std::move(p), h, rev());
    exigirQueConcluiu(co_await std::move(desfazer));
  };
  o.desfazerTurno = [s, c, id, rev]() -> base::Tarefa<void> {
    auto desfazer = desfazerTurno(*s, c, id, rev());
    exigirQueConcluiu(co_await std::move(desfazer));
  };
  o.contextoGit = [s, c] { return contextoGitDaRevisao(*s, c); };
  o.pastaGit = [s, c] { return pastaGitDaRevisao(*s, c); };
  return o;
}

} // namespace zerezi
