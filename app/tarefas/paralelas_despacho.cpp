// Parallel tasks: their creation on a branch and work area of their own, the
// "parallel.list" answer, and the dispatch of a paired device's request with
// its permissions and the yes of the person at this computer.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/paralelas_no_app.hpp"
#include "app/janela/navegador.hpp"
#include "app/janela/perguntas_na_tela.hpp"
#include "base/texto.hpp"
#include "core/git/git_fotografia.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/paralelas/despachante_paralelas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/previsao_paralelas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kMaximoNaFila = 20;
constexpr const char* kEscopoParalelo =
    "Trabalhe apenas na branch da tarefa. Preserve o projeto original. Não faça push, publicação, merge ou rebase. A "
    "pessoa revisa e confirma essas ações no painel Git. Registre o resultado com testes e evidências.";

// Creations run one at a time, in the order asked for.
banco::Fila& filaDeCriacoes() {
  static banco::Fila fila;
  return fila;
}

bool projetoDaqui(const Projeto& p) {
  return p.onde == OndeMora::local && Projetos::instance().daquiMesmo(p);
}

std::optional<AreaGitParalela> areaDe(const Tarefa& t) {
  if (t.areaParalela.empty()) return std::nullopt;
  try {
    return AreaGitParalela::deJson(nlohmann::ordered_json::parse(t.areaParalela));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

base::Tarefa<bool> perguntarNaTela(std::string texto) {
  auto perguntar = perguntasNaTela().pedidoParalelo;
  // Nobody to ask: nothing runs.
  if (!perguntar) co_return false;
  Navegador* navegador = Navegador::raiz();
  co_return co_await perguntar(navegador ? navegador->janela() : nullptr, std::move(texto));
}

} // namespace

base::Tarefa<Tarefa> ParalelasNoApp::iniciarTarefaParalela(std::string conversaId, std::string instrucao,
                                                           std::string titulo,
                                                           std::function<base::Tarefa<void>()> revalidarGit) {
  AppState& a = app();
  Store& store = nucleo(a).store;
  const std::string dono = store.chaveDoDonoDasTarefas();
  banco::Fila::Vez vez = co_await filaDeCriacoes().vez();
  auto conferirConta = [&store, dono] {
    if (store.chaveDoDonoDasTarefas() != dono) throw FalhaGitParalelo("conta");
  };
  conferirConta();
  auto ler = nucleo(a).db.getConversation(conversaId);
  const auto conversa = co_await std::move(ler);
  conferirConta();
  auto& tarefas = Tarefas::instance();
  std::optional<Projeto> projeto;
  if (conversa) projeto = Projetos::instance().porNome(base::aparar(conversa->projeto));
  if (!conversa || !tarefas.conversaVisivel(conversaId) || conversa->zu || conversa->origem == "dazudir" ||
      base::aparar(instrucao).empty() || base::aparar(titulo).empty() || !projeto || !projetoDaqui(*projeto))
    throw FalhaGitParalelo("projeto_local");
  if (tarefas.filaParalelaDaConta().size() >= kMaximoNaFila) throw FalhaGitParalelo("fila_cheia");
  for (Capacidade c : {Capacidade::agentes, Capacidade::terminalLocal, Capacidade::arquivos}) {
    auto exigir = Permissoes::instance().exigir(c, titulo);
    co_await std::move(exigir);
    conferirConta();
  }
  const std::string raizAreas = IsolamentoGit::resolverRaiz(store.raizWorktrees()) + "-paralelas";
  auto criar = GitParalelo().criar(conferirConta, titulo, projeto->caminho, raizAreas, std::move(revalidarGit));
  const AreaGitParalela area = co_await std::move(criar);
  conferirConta();
  auto iniciar = tarefas.iniciarTrabalhadorParalelo(conversaId, std::move(instrucao), std::move(titulo),
                                                    area.toJson().dump(), t(kEscopoParalelo),
                                                    Permissoes::instance().fotografia());
  co_return co_await std::move(iniciar);
}

nlohmann::ordered_json ParalelasNoApp::estadoParalelasDaConversa(const std::string& conversaId) const {
  const auto& tarefas = Tarefas::instance();
  const auto agora = std::chrono::system_clock::now();
  const auto daConta = tarefas.daContaAtual();
  const auto fila = tarefas.filaParalelaDaConta();
  std::vector<std::chrono::milliseconds> terminadas, rodando;
  for (const auto& t : daConta) {
    if (!t.areaParalela.empty() && t.estado == EstadoTarefa::terminou)
      terminadas.push_back(tempoDeExecucaoParalela(t, agora));
    if (t.agente && t.estado == EstadoTarefa::rodando) rodando.push_back(tempoDeExecucaoParalela(t, agora));
  }
  auto lista = nlohmann::ordered_json::array();
  for (const auto& t : daConta) {
    if (t.conversaId != conversaId) continue;
    const auto area = areaDe(t);
    if (!area) continue;
    int posicao = 0;
    for (std::size_t i = 0; i < fila.size(); ++i)
      if (fila[i].id == t.id) posicao = static_cast<int>(i) + 1;
    nlohmann::ordered_json eta = nullptr;
    if (t.aguardandoVaga)
      if (const auto estimada = tarefas.posicaoEstimadaNaFilaParalela(t))
        if (const auto espera = preverEsperaParalela(terminadas, rodando, *estimada, tarefas.limiteParalelas()))
          eta = std::chrono::duration_cast<std::chrono::seconds>(*espera).count();
    nlohmann::ordered_json item = {{"id", t.id},
                                   {"title", t.titulo},
                                   {"state", t.aguardandoVaga ? "waiting" : nomeDoEstado(t.estado)},
                                   {"branch", area->branch},
                                   {"startedAt", t.criadaEm}};
    if (t.fim) item["finishedAt"] = *t.fim;
    item["waitingSlot"] = t.aguardandoVaga;
    item["queuePosition"] = t.aguardandoVaga ? posicao : 0;
    item["etaSeconds"] = eta;
    lista.push_back(std::move(item));
  }
  return {{"ok", true}, {"limit", tarefas.limiteParalelas()}, {"tasks", std::move(lista)}};
}

base::Tarefa<nlohmann::ordered_json> ParalelasNoApp::_atenderParalelaDoCanal(
    Projeto projeto, std::string conversaId, nlohmann::ordered_json pedido, std::function<void()> conferirValidade,
    std::string chaveDoDono, std::function<base::Tarefa<void>()> validarCanal) {
  AppState& a = app();
  Store& store = nucleo(a).store;
  const std::string aparelho = store.idAparelho();
  auto conferir = [&store, conferirValidade, chaveDoDono, aparelho, conversaId, projeto] {
    conferirValidade();
    if (store.chaveDoDonoDasTarefas() != chaveDoDono || store.idAparelho() != aparelho ||
        !Tarefas::instance().conversaVisivel(conversaId))
      throw ErroDeFormato("account_changed");
    if (!projetoDaqui(projeto)) throw ErroDeFormato("project_not_local");
  };
  const std::string detalhe = t("Git e revisão");
  auto autorizarLeitura = [conferir, detalhe](const PedidoParalelo& p) -> base::Tarefa<void> {
    auto arquivos = Permissoes::instance().exigir(Capacidade::arquivos, detalhe);
    co_await std::move(arquivos);
    conferir();
    if (p.operation.find(".pr.") != std::string::npos || p.operation.ends_with(".push")) {
      auto rede = Permissoes::instance().exigir(Capacidade::redeExterna, detalhe);
      co_await std::move(rede);
      conferir();
    }
    if (p.operation != "parallel.list") {
      auto terminal = Permissoes::instance().exigir(Capacidade::terminalLocal, detalhe);
      co_await std::move(terminal);
    }
  };

  // What the person approved: the area and its snapshot at that moment.
  struct Aprovado {
    std::optional<AreaGitParalela> area;
    std::string assinatura;
  };
  auto aprovado = std::make_shared<Aprovado>();
  auto confirmar = [conferir, conversaId, projeto, detalhe, aprovado](const PedidoParalelo& p) -> base::Tarefa<bool> {
    std::optional<AreaGitParalela> area;
    if (p.operation == "parallel.create") {
      area = AreaGitParalela{"criacao", projeto.caminho, projeto.caminho, "criacao", "criacao", std::string(40, '0')};
    } else {
      const Tarefa* t = Tarefas::instance().porId(p.tarefaId());
      if (t && t->conversaId == conversaId && Tarefas::instance().pertenceAContaAtual(*t)) area = areaDe(*t);
      if (!area) throw ErroDeFormato("parallel_task_not_found");
    }
    auto fotografar = GitParalelo().fotografar(*area);
    const FotografiaGit foto = co_await std::move(fotografar);
    conferir();
    aprovado->area = area;
    aprovado->assinatura = foto.assinatura;
    std::vector<std::string> linhas = {p.operation};
    if (p.operation == "parallel.git.commit")
      linhas.push_back(t("O commit inclui todas as alterações da área. Confira o diff antes de confirmar."));
    if (!foto.descricao.empty()) linhas.push_back(foto.descricao);
    for (const char* campo : {"title", "instruction", "message", "body", "path", "content"})
      if (const auto it = p.campos.find(campo); it != p.campos.end() && it->is_string())
        linhas.push_back(it->get<std::string>());
    std::string texto = detalhe + "\n";
    for (std::size_t i = 0; i < linhas.size(); ++i) texto += (i ? "\n\n" : "") + linhas[i];
    co_return co_await perguntarNaTela(std::move(texto));
  };

  auto acao = [this, conferir, validarCanal, conversaId, projeto](const PedidoParalelo& p)
      -> base::Tarefa<nlohmann::ordered_json> {
    auto validar = validarCanal();
    co_await std::move(validar);
    conferir();
    if (p.operation == "parallel.list") co_return estadoParalelasDaConversa(conversaId);
    auto git = _gitParaleloDoCanal(projeto, conversaId, p, conferir);
    co_return co_await std::move(git);
  };
  // Under the repository lock: the service, the account and the permissions
  // again, then a fresh snapshot that must still be the approved one.
  auto confirmado = [aprovado, conferir, validarCanal, autorizarLeitura](const PedidoParalelo& p,
                                                                         std::function<base::Tarefa<void>()> agir)
      -> base::Tarefa<void> {
    if (!aprovado->area) throw ErroDeFormato("git_changed_after_confirmation");
    auto revalidar = [conferir, validarCanal, autorizarLeitura, p]() -> base::Tarefa<void> {
      auto canal = validarCanal();
      co_await std::move(canal);
      conferir();
      auto autorizar = autorizarLeitura(p);
      co_await std::move(autorizar);
      conferir();
    };
    auto rodar = GitParalelo().executarConfirmado(*aprovado->area, aprovado->assinatura, std::move(agir), conferir,
                                                  revalidar);
    co_await std::move(rodar);
  };
  auto executar = [this, acao, confirmado, conferir, conversaId](const PedidoParalelo& p)
      -> base::Tarefa<nlohmann::ordered_json> {
    if (p.operation == "parallel.create") {
      // The area is made under the lock of a confirmed run that does nothing
      // more: the repository must still be the one the person approved.
      auto revalidar = [confirmado, p] { return confirmado(p, []() -> base::Tarefa<void> { co_return; }); };
      auto criar =
          iniciarTarefaParalela(conversaId, p.campos.value("instruction", ""), p.campos.value("title", ""), revalidar);
      const Tarefa nova = co_await std::move(criar);
      conferir();
      co_return nlohmann::ordered_json{{"ok", true}, {"taskId", nova.id}};
    }
    if (!p.escreve()) {
      auto ler = acao(p);
      co_return co_await std::move(ler);
    }
    auto resultado = std::make_shared<nlohmann::ordered_json>();
    auto rodar = confirmado(p, [acao, p, resultado]() -> base::Tarefa<void> {
      auto agir = acao(p);
      *resultado = co_await std::move(agir);
    });
    co_await std::move(rodar);
    co_return *resultado;
  };

  const std::string operacao = pedido.value("operation", "");
  DespachanteParalelasExecutor despachante{conferir, autorizarLeitura, confirmar, executar};
  auto atender = despachante.atender(std::move(pedido));
  nlohmann::ordered_json resposta = limitarRespostaParalela(co_await std::move(atender));
  if (resposta.value("error", "") == "executor_result_too_large")
    co_return erroParaleloSeguro(FalhaGitParalelo("saida_git_incompleta"), operacao);
  co_return resposta;
}

} // namespace zerezi
