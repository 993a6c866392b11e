#include "app/estado/familias/trabalho_em_segundo_plano.hpp"

#include <chrono>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using namespace std::chrono_literals;

base::Tarefa<void> TrabalhoEmSegundoPlano::recuperarExecucoesInterrompidas() {
  auto& db = nucleo(app()).db;
  auto mensagens = co_await db.listMessagesEmAndamento();
  // One time for all: they were all cut off by the same closing.
  const std::int64_t agora = NucleoDoEstado::nowMs();
  for (auto& m : mensagens) {
    if (!retomada_duravel::prepararInterrupcao(m, agora)) continue;
    co_await db.upsertMessageRow(m.toRow());
  }
}

std::map<std::string, TrabalhoNaLista> TrabalhoEmSegundoPlano::trabalhoDeTarefasNaLista() const {
  const Tarefas& tarefas = Tarefas::instance();
  std::map<std::string, TrabalhoNaLista> r;
  // Newest first: a running task wins, else the newest task that ended
  // decides between failed and stopped.
  for (const auto& t : tarefas.tudo()) {
    if (t.conversaId.empty() || !tarefas.pertenceAContaAtual(t)) continue;
    if (t.estado == EstadoTarefa::rodando)
      r[t.conversaId] = TrabalhoNaLista::rodando;
    else
      r.emplace(t.conversaId, t.estado == EstadoTarefa::falhou ? TrabalhoNaLista::falhou : TrabalhoNaLista::parado);
  }
  for (const auto& m : MissoesLongas::instance().tudo())
    if (m.emAndamento() && tarefas.conversaVisivel(m.conversaId)) r[m.conversaId] = TrabalhoNaLista::rodando;
  return r;
}

int TrabalhoEmSegundoPlano::quantidadeConversasComTrabalhoAtivo() const {
  const AppState& a = app();
  std::set<std::string> ids;
  for (const auto& [id, s] : motorDeTurnos(a).sessoes)
    if (s && (s->gerando || s->finalizando)) ids.insert(id);
  for (const auto& [id, fila] : filasDoEstado(a).filas)
    if (filasDoEstado(a)._temFilaAndando(id)) ids.insert(id);
  return static_cast<int>(ids.size());
}

namespace {

// The brief's message comes from the delegating model, and the worker's turns
// run within the settings its turn had (an empty set is no ceiling).
std::vector<ContentPart> marcaDoTrabalhador(const Tarefa& tarefa, const std::string& modelo) {
  if (tarefa.permissoesHerdadas.empty()) return {};
  nlohmann::ordered_json recado = {{"origem", tarefa.conversaId},
                                   {"modelo", modelo},
                                   {"trabalhador", tarefa.id},
                                   {"permissoes", tarefa.permissoesHerdadas}};
  return {ContentPart::metadado(recado.dump(), "recado")};
}

// The parent's own prompt, the profile it was delegated with, then what
// binds a worker.
std::string promptDoTrabalhador(const Conversation& pai, const Tarefa& tarefa) {
  std::vector<std::string> partes = {base::aparar(pai.systemPrompt)};
  if (const auto& perfil = tarefa.perfilAgente) {
    const std::string descricao = base::aparar(perfil->descricao);
    partes.push_back("Perfil de agente aplicado: " + perfil->nome + "." + (descricao.empty() ? "" : " " + descricao));
    partes.push_back(base::aparar(perfil->systemPrompt));
  }
  partes.push_back(
      "Você é um trabalhador interno em segundo plano, delegado pela conversa principal. Execute somente a instrução "
      "recebida, usando as mesmas ferramentas, permissões, projeto e conectores dela. Não crie outros trabalhadores. "
      "Antes de concluir, confira o resultado e responda com um resumo objetivo, evidências/testes e qualquer bloqueio "
      "real. A pessoa acompanha e pode orientar ou cancelar pelo painel Tarefas.");
  // Without a scope of its own the request is the scope.
  const std::string escopo = base::aparar(base::aparar(tarefa.escopo).empty() ? tarefa.comando : tarefa.escopo);
  partes.push_back("Escopo obrigatório desta delegação: " + escopo);
  if (tarefa.orcamentoTokens > 0)
    partes.push_back("Orçamento máximo desta delegação: " + std::to_string(tarefa.orcamentoTokens) +
                     " tokens. Ao alcançar o limite, pare no próximo checkpoint seguro e relate o que falta.");
  std::string r;
  for (const auto& p : partes)
    if (!p.empty()) r += (r.empty() ? "" : "\n\n") + p;
  return r;
}

} // namespace

// A worker is a child conversation of the delegating one, named by the
// task's id, whose queue takes the request; its answer is the task's result.
base::Tarefa<void> TrabalhoEmSegundoPlano::_executarTrabalhador(Tarefa tarefa) {
  auto& a = app();
  auto lerPai = nucleo(a).db.getConversation(tarefa.conversaId);
  const auto pai = co_await std::move(lerPai);
  if (!pai) throw std::runtime_error("A conversa que delegou este trabalho não existe mais.");
  // The maker's service runs its own cycle for such a conversation.
  if (pai->zu) throw std::runtime_error("A ZU usa o ciclo próprio da VPS e não abre trabalhadores locais.");
  const std::int64_t agora = NucleoDoEstado::nowMs();
  // A profile that pins its engine runs on it; otherwise the delegating one's.
  const bool fixo = tarefa.perfilAgente && tarefa.perfilAgente->modoModelo == ModeloPerfilAgente::fixo;
  Conversation filha(tarefa.id, pai->conta, fixo ? tarefa.perfilAgente->provedorId : pai->providerId,
                     fixo ? tarefa.perfilAgente->modelo : pai->model, tarefa.titulo, agora, agora);
  filha.projeto = pai->projeto;
  filha.codigo = pai->codigo;
  filha.systemPrompt = promptDoTrabalhador(*pai, tarefa);
  filha.segundoPlano = true;
  filha.conversaPaiId = pai->id();
  filha.estadoSegundoPlano = "rodando";
  auto gravar = nucleo(a).db.upsertConversation(filha);
  co_await std::move(gravar);
  bool ativa = false;
  auto& tarefas = Tarefas::instance();
  for (auto& x : tarefas.lista) {
    if (x.id != tarefa.id) continue;
    x.conversaFilhaId = filha.id();
    ativa = x.ativa();
    if (!ativa) break;
    // The run time of a worker (and the parallel queue's forecast) counts from here.
    x.modelo = filha.model;
    tarefas._adicionarEvento(x, "inicio", "Executor iniciado", filha.model);
    base::disparar(tarefas._persistir(), "tarefas: gravar o início do trabalhador");
    tarefas.notifyListeners();
  }
  // Cancelled before its conversation existed: nothing runs.
  if (!ativa) co_return;
  auto enfileirar = filasDoEstado(a)._enfileirar(filha, tarefa.comando, marcaDoTrabalhador(tarefa, pai->model));
  co_await std::move(enfileirar);
}

namespace {

// The answers of a send after which the worker's child takes the text up.
bool filhaRecebeu(ResultadoEnvio r) {
  return r == ResultadoEnvio::enviado || r == ResultadoEnvio::enfileirado || r == ResultadoEnvio::enfileiradoEmPausa;
}

} // namespace

base::Tarefa<bool> TrabalhoEmSegundoPlano::_orientarTrabalhador(Tarefa tarefa, std::string texto) {
  if (tarefa.conversaFilhaId.empty() || !Tarefas::instance().pertenceAContaAtual(tarefa)) co_return false;
  auto& a = app();
  auto ler = nucleo(a).db.getConversation(tarefa.conversaFilhaId);
  const auto filha = co_await std::move(ler);
  // A cancelled worker stays cancelled.
  if (!filha || filha->estadoSegundoPlano == "cancelada") co_return false;
  // A paused worker takes up its work again with the guidance.
  filasDoEstado(a).paradas.erase(filha->id());
  if (filha->estadoSegundoPlano != "rodando") {
    auto marcar = _marcarFilha(filha->id(), "rodando");
    co_await std::move(marcar);
  }
  auto enfileirar = filasDoEstado(a)._enfileirar(*filha, std::move(texto), marcaDoTrabalhador(tarefa, filha->model));
  co_return filhaRecebeu(co_await std::move(enfileirar));
}

void TrabalhoEmSegundoPlano::_aoTerminarTurnoDaFilha(const std::string& conversaId, const std::string& status,
                                                    const std::string& resposta, const std::string& erro,
                                                    std::int64_t tokens) {
  const Tarefa* tarefa = Tarefas::instance().porConversaFilha(conversaId);
  if (!tarefa || !tarefa->ativa()) return;
  const std::string id = tarefa->id;
  // A spent budget pauses the worker with what it has so far; guidance or
  // cancelling takes it from there.
  if (Tarefas::instance().registrarUsoAgente(conversaId, tokens) && status == "completed") {
    for (auto& x : Tarefas::instance().lista) {
      if (x.id != id) continue;
      x.estado = EstadoTarefa::pausada;
      x.saida = base::aparar(resposta);
      Tarefas::instance()._adicionarEvento(x, "pausa", "Trabalho pausado");
    }
    base::disparar(Tarefas::instance()._persistir(), "tarefas: gravar pausa do trabalhador");
    Tarefas::instance().notifyListeners();
    filasDoEstado(app()).paradas[conversaId] =
        ParadaDaFila{.detalhe = "Orçamento de tokens atingido", .motivo = MotivoDaParada::interrompida};
    semSeguir_.disparar(_marcarFilha(conversaId, "pausada"), "pausa do trabalhador " + id);
    return;
  }
  // Guidance still queued makes another turn: the work goes on.
  if (status == "completed" && !filasDoEstado(app()).filaDe(conversaId).empty()) {
    for (auto& x : Tarefas::instance().lista)
      if (x.id == id) x.saida = base::aparar(resposta);
    return;
  }
  const EstadoTarefa fim = status == "completed"   ? EstadoTarefa::terminou
                           : status == "cancelled" ? EstadoTarefa::parada
                                                   : EstadoTarefa::falhou;
  std::string resultado = base::aparar(resposta);
  if (!base::aparar(erro).empty()) resultado += (resultado.empty() ? "" : "\n\n") + ("Falha: " + base::aparar(erro));
  if (resultado.empty()) resultado = "O trabalhador terminou sem resultado.";
  Tarefas::instance().concluir(id, fim, resultado);
  const char* estado = fim == EstadoTarefa::terminou    ? "concluida"
                       : fim == EstadoTarefa::parada ? "cancelada"
                                                        : "falhou";
  semSeguir_.disparar(_marcarFilha(conversaId, estado), "estado do trabalhador " + id);
}

base::Tarefa<bool> TrabalhoEmSegundoPlano::_retomarTrabalhador(Tarefa tarefa) {
  if (tarefa.conversaFilhaId.empty() || !Tarefas::instance().pertenceAContaAtual(tarefa)) co_return false;
  auto& a = app();
  auto ler = nucleo(a).db.getConversation(tarefa.conversaFilhaId);
  const auto filha = co_await std::move(ler);
  if (!filha || filha->estadoSegundoPlano != "pausada") co_return false;
  auto marcar = _marcarFilha(filha->id(), "rodando");
  co_await std::move(marcar);
  filasDoEstado(a).paradas.erase(filha->id());
  auto enfileirar = filasDoEstado(a)._enfileirar(
      *filha,
      "Continue exatamente do último checkpoint confirmado. Não repita ações já concluídas; verifique o estado "
      "atual antes de alterar algo.",
      marcaDoTrabalhador(tarefa, filha->model));
  if (filhaRecebeu(co_await std::move(enfileirar))) co_return true;
  // Not sent: the worker is still where it paused.
  auto voltar = _marcarFilha(filha->id(), "pausada");
  co_await std::move(voltar);
  co_return false;
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_pararFilha(const std::string& filha) {
  auto& a = app();
  motorDeTurnos(a).stopEm(filha, false);
  const auto limite = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    auto it = motorDeTurnos(a).sessoes.find(filha);
    if (it == motorDeTurnos(a).sessoes.end() || !it->second || !it->second->gerando) break;
    if (std::chrono::steady_clock::now() >= limite) break;
    co_await base::esperar(50ms);
  }
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_marcarFilha(std::string filha, std::string estado) {
  auto& db = nucleo(app()).db;
  auto conversa = co_await db.getConversation(filha);
  if (!conversa) co_return;
  conversa->estadoSegundoPlano = std::move(estado);
  co_await db.upsertConversation(*conversa);
}

base::Tarefa<bool> TrabalhoEmSegundoPlano::_pausarTrabalhador(Tarefa tarefa) {
  if (tarefa.conversaFilhaId.empty()) co_return false;
  co_await _pararFilha(tarefa.conversaFilhaId);
  co_await _marcarFilha(tarefa.conversaFilhaId, "pausada");
  co_return true;
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_cancelarTrabalhador(Tarefa tarefa) {
  if (tarefa.conversaFilhaId.empty()) co_return;
  // What it had not sent yet goes with it.
  const std::vector<Message> naFila = filasDoEstado(app()).filaDe(tarefa.conversaFilhaId);
  filasDoEstado(app()).filas.erase(tarefa.conversaFilhaId);
  for (const auto& m : naFila) {
    auto apagar = nucleo(app()).db.deleteMessage(m.id());
    co_await std::move(apagar);
  }
  filasDoEstado(app()).paradas.erase(tarefa.conversaFilhaId);
  co_await _pararFilha(tarefa.conversaFilhaId);
  co_await _marcarFilha(tarefa.conversaFilhaId, "cancelada");
}

base::Tarefa<nlohmann::json> TrabalhoEmSegundoPlano::_fotografarDelegacao(std::string id) {
  auto conversa = co_await nucleo(app()).db.getConversation(id);
  if (!conversa) throw std::runtime_error(t("A conversa que delegou este trabalho não existe mais."));
  // The tools the parent's own turn would be offered: none without an engine
  // here, or when the maker's service runs its turns.
  nlohmann::json ferramentas = nlohmann::json::array();
  const ProviderProfile* perfil = provedoresEMotores(app()).provedorDaConversa(&*conversa);
  if (perfil && !conversa->zu) {
    const std::string modelo = base::aparar(conversa->model.empty() ? perfil->model : conversa->model);
    std::set<std::string> vistas;
    for (const auto& f : listaDeFerramentas(app()).ferramentasPara(*perfil, modelo, *conversa))
      if (vistas.insert(f.nome).second) ferramentas.push_back(f.nome);
  }
  nlohmann::json r = {{"id", conversa->id()},
                      {"titulo", conversa->title},
                      {"conta", conversa->conta},
                      {"projeto", conversa->projeto},
                      {"provedor_id", conversa->providerId},
                      {"modelo", conversa->model},
                      {"ferramentas", std::move(ferramentas)}};
  co_return r;
}

} // namespace zerezi
