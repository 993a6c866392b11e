#include "app/estado/familias/area_de_trabalho.hpp"

#include <glib.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "base/texto.hpp"
#include "core/casa_zerezi/casa_zerezi.hpp"
#include "core/cerebro/cerebro.hpp"
#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/plano/regras_plano.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

// A conversation opened from the found-agents page brings its own guidance.
constexpr const char* kAgentesEncontrados = "Agentes encontrados";

constexpr const char* kSemAreaIsolada = "O modo seguro não conseguiu criar uma área isolada. A tarefa foi "
                                        "interrompida antes de tocar o projeto real.";

base::Tarefa<void> lerMemoria(AppState& a, AreaDeTrabalhoDoTurno& area) {
  try {
    auto ler = Cerebro::blocoDeMemoria(nucleo(a).db, sincronizacaoDaConta(a).contaDasConversas(),
                                       nucleo(a).store.memoriaAtiva());
    area.blocoDeMemoria = co_await std::move(ler);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("memória falhou: %s", e.what());
  }
}

base::Tarefa<void> mapear(AreaDeTrabalhoDoTurno& area, std::string pedido) {
  try {
    auto mapear = InteligenciaProjeto::instance().mapear(*area.projetoDeTrabalho);
    area.mapa = co_await std::move(mapear);
    if (area.mapa) {
      // Ranking 5,000 entries twice is more than a frame's worth: off the loop.
      auto escolher = base::emTrabalhador([mapa = area.mapa, pedido] {
        return std::make_pair(mapa->contextoPara(pedido), mapa->diretoriosRelevantes(pedido));
      });
      auto escolhido = co_await std::move(escolher);
      area.contextoDoMapa = std::move(escolhido.first);
      area.diretoriosRelevantes = std::move(escolhido.second);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[inteligencia-projeto] mapa indisponível: %s", e.what());
  }
}

// Only files of this computer are read: a project elsewhere gives no folder
// and leaves the machine's own file. A plan reads the project's own rules
// the bounded way its reads go, and nothing of the home folder.
// A worker whose agent profile switched AGENTS.md off reads it nowhere.
bool injetaAgentsMd(const Conversation& conversa) {
  const Tarefa* trabalhador = Tarefas::instance().porConversaFilha(conversa.id());
  return !trabalhador || !trabalhador->perfilAgente || trabalhador->perfilAgente->injetarAgentsMd;
}

// The project memory of a coding turn: never in plan mode, only for a
// registered project. Any failure leaves the turn without it.
base::Tarefa<void> abrirMemoriaDoProjeto(AppState& a, AreaDeTrabalhoDoTurno& area, const Conversation& conversa,
                                         bool modoPlano) {
  if (modoPlano || !area.projetoNomeado || !projetosDasConversas(a).modoCodigoDe(&conversa)) co_return;
  try {
    auto abrir = CoordenadorMemoriaProjeto::instance().abrir(a, conversa, *area.projetoNomeado);
    area.memoriaDoProjeto = co_await std::move(abrir);
    auto ler = area.memoriaDoProjeto->contexto(injetaAgentsMd(conversa));
    area.contextoDaMemoria = co_await std::move(ler);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    area.contextoDaMemoria.clear();
    g_debug("[memoria-projeto] turno sem a memória do projeto: %s", e.what());
  }
}

base::Tarefa<void> lerInstrucoes(AreaDeTrabalhoDoTurno& area, const Conversation& conversa, bool modoPlano) {
  if (conversa.origem == kAgentesEncontrados) co_return;
  const std::string identidade = conversa.conversaPaiId.empty() ? conversa.id() : conversa.conversaPaiId;
  auto* lidos = &area.arquivosDeInstrucao;
  const bool incluirAgents = injetaAgentsMd(conversa);
  // The memory context already carries the managed block: never twice.
  const bool semBloco = !area.contextoDaMemoria.empty();
  auto semBlocoGerenciado = [semBloco](std::string texto) {
    return semBloco ? guiaSemMemoriaGerenciada(texto) : texto;
  };
  if (modoPlano) {
    auto regras = RegrasDoPlano::ler(area.projetoDeTrabalho, identidade,
                                     [lidos](const std::string& r) { lidos->insert(r); }, incluirAgents);
    area.instrucoes = co_await std::move(regras);
    co_return;
  }
  std::optional<std::string> pasta;
  if (area.projetoDeTrabalho && area.projetoDeTrabalho->onde == OndeMora::local) pasta = area.projetoDeTrabalho->caminho;
  auto ler = CasaZerezi::instrucoes([lidos](const std::string& r) { lidos->insert(r); }, area.diretoriosRelevantes,
                                    incluirAgents ? std::nullopt : std::optional<bool>(false), std::move(pasta));
  std::string daCasa = co_await std::move(ler);
  area.instrucoes = semBlocoGerenciado(std::move(daCasa));
  // A project elsewhere is read through its own channel (SFTP, for now).
  if (!area.projetoDeTrabalho || area.projetoDeTrabalho->onde == OndeMora::local) co_return;
  auto remotas = instrucoesDoProjetoRemoto(*area.projetoDeTrabalho, identidade, incluirAgents);
  std::string doRemoto = co_await std::move(remotas);
  const std::string texto = semBlocoGerenciado(std::move(doRemoto));
  if (texto.empty()) co_return;
  area.instrucoes = area.instrucoes.empty() ? texto : area.instrucoes + "\n\n" + texto;
}

} // namespace

namespace {

std::string pastaDaAreaIsolada(const AppState& estado, const std::string& mensagemId) {
  const auto& areas = motorDeTurnos(estado).areasIsoladas;
  const auto it = areas.find(mensagemId);
  return it == areas.end() ? std::string() : it->second;
}

} // namespace

bool temAreaIsoladaLocal(const AppState& estado, const std::string& mensagemId) {
  const std::string pasta = pastaDaAreaIsolada(estado, mensagemId);
  std::error_code erro;
  return !pasta.empty() && std::filesystem::is_directory(pasta, erro) && !erro;
}

bool abrirAreaIsoladaLocal(const AppState& estado, const std::string& mensagemId,
                           const std::function<bool(const std::vector<std::string>&)>& lancar) {
  return cartoes::abrirPasta(pastaDaAreaIsolada(estado, mensagemId), lancar) == cartoes::AberturaDaPasta::aberta;
}

AreaDeTrabalhoDoTurno projetoDaAreaDeTrabalho(const Conversation& conversa) {
  AreaDeTrabalhoDoTurno area;
  area.nomeDoProjeto = base::aparar(conversa.projeto);
  if (area.nomeDoProjeto.empty()) return area;
  area.projetoNomeado = Projetos::instance().porNome(area.nomeDoProjeto);
  // A local folder registered by another device is not here either.
  area.projetoIndisponivel = !area.projetoNomeado || !daquiMesmo(*area.projetoNomeado);
  if (!area.projetoIndisponivel) area.projetoDeTrabalho = area.projetoNomeado;
  return area;
}

base::Tarefa<AreaDeTrabalhoDoTurno> prepararAreaDeTrabalho(AppState& estado, Conversation conversa,
                                                           bool modoPlano, std::string pedido,
                                                           std::optional<IsolamentoDoTurno> isolamento) {
  AreaDeTrabalhoDoTurno area = projetoDaAreaDeTrabalho(conversa);
  co_await lerMemoria(estado, area);
  // A parallel task's worker works in its own work tree, never in the
  // project folder in its place: an area that moved stops the turn.
  if (conversa.segundoPlano && conversa.id().starts_with("p")) {
    const auto gravada = Tarefas::instance().areaParalelaDaConversa(conversa.id());
    if (!gravada || !area.projetoDeTrabalho) throw FalhaGitParalelo("area_divergente");
    const auto registrada = AreaGitParalela::deJson(nlohmann::ordered_json::parse(*gravada, nullptr, false));
    if (!registrada) throw FalhaGitParalelo("area_divergente");
    auto validar = GitParalelo().validar(*registrada);
    co_await std::move(validar);
    area.projetoDeTrabalho->caminho = registrada->caminho;
  }
  auto& store = nucleo(estado).store;
  if (isolamento && !modoPlano && store.isolamentoGit() && projetosDasConversas(estado).modoCodigoDe(&conversa) &&
      area.projetoDeTrabalho && area.projetoDeTrabalho->onde == OndeMora::local) {
    auto preparar =
        IsolamentoGit::preparar(*area.projetoDeTrabalho, isolamento->idDaTarefa, store.worktreesBuscarUpstream(),
                                store.worktreesLimite(), store.worktreesLimpezaAutomatica(), store.raizWorktrees());
    area.areaIsolada = co_await std::move(preparar);
    if (!area.areaIsolada) throw ErroDeEstado(kSemAreaIsolada);
    area.projetoDeTrabalho = area.areaIsolada->projeto();
    auto registrar = isolamento->registrar(area.areaIsolada);
    co_await std::move(registrar);
  }
  if (!modoPlano && area.projetoDeTrabalho && area.projetoDeTrabalho->onde == OndeMora::local)
    co_await mapear(area, std::move(pedido));
  co_await abrirMemoriaDoProjeto(estado, area, conversa, modoPlano);
  co_await lerInstrucoes(area, conversa, modoPlano);
  co_return area;
}

} // namespace zerezi
