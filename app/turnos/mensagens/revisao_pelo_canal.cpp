// A paired device reviews the edits of a turn. The handler lives beside the
// review it drives: the channel only calls it through its family.
#include <utility>

#include <nlohmann/json.hpp>

#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/canal_do_executor.hpp"
#include "app/turnos/mensagens/revisao_de_edicoes.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/revisao_executor/revisao_do_executor.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// One notice, replaced by the next change.
constexpr std::int64_t kAvisoDoModoDeAprovacao = 9100;

base::Tarefa<std::vector<TurnoRevisavel>> turnosRevisaveis(AppState& s, std::string conversaId) {
  auto lidas = checkpointsDaConversa(s, conversaId);
  std::vector<TurnoRevisavel> r;
  for (const auto& m : co_await std::move(lidas)) {
    if (!m.execucao) continue;
    const nlohmann::ordered_json j = m.execucao->toJson();
    if (!j.contains("checkpoint")) continue;
    if (auto c = CheckpointDoTurno::fromJson(j["checkpoint"])) r.push_back({m.id(), std::move(*c)});
  }
  co_return r;
}

// "Approve before writing" is what stands between the AI and the files: the
// person at this computer hears when another device turns it either way.
base::Tarefa<void> gravarModoDeAprovacao(AppState& s, bool ligado) {
  const bool antes = s.store.aprovarAntesDeGravar();
  auto gravar = s.store.setAprovarAntesDeGravar(ligado);
  co_await std::move(gravar);
  if (antes == s.store.aprovarAntesDeGravar()) co_return;
  auto avisar = Notificacoes::instance().avisar(
      t("Aprovação antes de gravar"),
      ligado ? t("Outro aparelho da sua conta ligou a aprovação antes de gravar: a IA volta a pedir antes de mudar "
                 "arquivos.")
             : t("Outro aparelho da sua conta desligou a aprovação antes de gravar: a IA agora muda arquivos sem "
                 "pedir. Religue em Ajustes se não foi você."),
      kAvisoDoModoDeAprovacao);
  co_await std::move(avisar);
}

AcoesDaRevisao acoesDaConversa(AppState& s, std::string conversaId, std::function<bool()> contaViva) {
  AcoesDaRevisao a;
  a.validar = [&s, conversaId, contaViva = std::move(contaViva)] {
    if (!contaViva || !contaViva()) throw ErroDeFormato("account_changed");
    if (s._conversaOcupada(conversaId)) throw ErroDeFormato("review_busy");
  };
  a.arquivosRecusados = [] { return Permissoes::instance().de(Capacidade::arquivos) == Permissao::negar; };
  a.listarTurnos = [&s, conversaId] { return turnosRevisaveis(s, conversaId); };
  a.revisarArquivo = [&s, conversaId](std::string mensagemId, std::string caminho) {
    return revisarArquivo(s, conversaId, std::move(mensagemId), std::move(caminho));
  };
  a.aceitarHunk = [&s, conversaId](std::string mensagemId, std::string caminho, int hunk) {
    return aceitarHunk(s, conversaId, std::move(mensagemId), std::move(caminho), hunk);
  };
  a.desfazerHunk = [&s, conversaId](std::string mensagemId, std::string caminho, int hunk) {
    return desfazerHunk(s, conversaId, std::move(mensagemId), std::move(caminho), hunk);
  };
  a.aceitarTodas = [&s, conversaId](std::string mensagemId) {
    return aceitarTodasAsAlteracoes(s, conversaId, std::move(mensagemId));
  };
  a.desfazerTurno = [&s, conversaId](std::string mensagemId) {
    return desfazerTurno(s, conversaId, std::move(mensagemId));
  };
  a.lerModo = [&s] { return s.store.aprovarAntesDeGravar(); };
  a.gravarModo = [&s](bool ligado) { return gravarModoDeAprovacao(s, ligado); };
  return a;
}

} // namespace

base::Tarefa<nlohmann::ordered_json> CanalDoExecutor::_revisarPeloCanal(Projeto projeto, std::string conversaId,
                                                                        nlohmann::ordered_json payload,
                                                                        std::function<bool()> contaViva) {
  RevisaoDoExecutor revisao(std::move(projeto), acoesDaConversa(app(), conversaId, std::move(contaViva)));
  // The device gets a code, never the turn engine's sentence for the person.
  try {
    auto executar = revisao.executar(std::move(payload));
    co_return co_await std::move(executar);
  } catch (const SemPermissao&) {
    throw ErroDeFormato("files_permission_denied");
  } catch (const LeituraDoCheckpointExcedida&) {
    throw ErroDeFormato("review_too_large");
  }
}

} // namespace zerezi
