// The long mission between the turn engine and the task registry: what a
// cycle asks for, what its end does to command tasks still running, the
// watch on the tasks a waiting mission depends on and the continuation once
// they end.
#include <algorithm>
#include <chrono>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "base/texto.hpp"
#include "base/vaga_no_conjunto.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using namespace std::chrono_literals;

namespace {

constexpr const char* kProcessoSilencioso =
    "Um processo ficou minutos sem nenhuma saída e foi encerrado. Revise e retome quando quiser.";
constexpr const char* kProcessoAindaRodava = "Encerrado ao concluir a resposta final: o processo ainda rodava.";


std::vector<std::string> pendentesDa(const MissaoLonga& m) {
  std::vector<std::string> r;
  for (const auto& t : m.tarefas)
    if (t.pendente()) r.push_back(t.id);
  return r;
}

base::Tarefa<void> pararIgnorandoFalhas(std::string id) {
  try {
    auto parar = Tarefas::instance().parar(id);
    co_await std::move(parar);
  } catch (const std::exception& e) {
    g_debug("[missao] não foi possível parar a tarefa %s: %s", id.c_str(), e.what());
  }
}

std::string rotuloDoFim(const Tarefa& t) { return t.titulo + ": " + nomeDoEstado(t.estado); }

} // namespace

std::string pedidoParaCicloDaMissao(const std::string& pedidoDaMissao, const std::string& textoDoTurno, bool retomada,
                                    const std::string& ultimoTextoDoUsuario) {
  if (retomada && !base::aparar(pedidoDaMissao).empty()) return pedidoDaMissao;
  if (!base::aparar(textoDoTurno).empty()) return textoDoTurno;
  if (!base::aparar(ultimoTextoDoUsuario).empty()) return ultimoTextoDoUsuario;
  return pedidoDaMissao;
}

base::Tarefa<CicloDoTurno> TrabalhoEmSegundoPlano::_iniciarCicloDaMissao(Conversation conversa,
                                                                         std::string textoDoTurno, bool retomada,
                                                                         std::string ultimoTexto,
                                                                         std::vector<std::string> criterios,
                                                                         std::string modelo) {
  AppState& a = app();
  auto& missoes = MissoesLongas::instance();
  const std::string c = conversa.id();
  const auto missao = missoes.daConversa(c);
  const std::string pedido =
      pedidoParaCicloDaMissao(missao ? missao->pedido : std::string(), textoDoTurno, retomada, ultimoTexto);
  const auto [executorId, rotulo] = _executorDaMissao(c, conversa);
  const std::string projetoId = a._projetoIdDaConversa(conversa);
  // A mission kept from before projects had ids names its project by name:
  // without this the cycle would read it as another project.
  auto migrar = missoes.migrarProjetoLegado(conversa.projeto, c, projetoId);
  co_await std::move(migrar);
  // A plain question outside a mission does not open one.
  if (!retomada && !(missao && missao->emAndamento()) && ConclusaoDeterministica::ehConsulta(pedido))
    co_return CicloDoTurno::semMissao;
  const PoliticaMissaoLonga politica = politicaTarefasLongas();
  auto iniciar = missoes.iniciarCiclo(NucleoDoEstado::nowMs(), c, rotulo, executorId, modelo, pedido,
                                      std::move(criterios), politica, projetoId, conversa.providerId);
  const std::optional<MissaoLonga> ciclo = co_await std::move(iniciar);
  if (ciclo) co_return CicloDoTurno::iniciado;
  if (!politica.missoesAtivas) co_return CicloDoTurno::semMissao;
  // The queue keeps the order until a slot frees.
  esperandoVaga_.insert(c);
  co_return CicloDoTurno::semVaga;
}

bool TrabalhoEmSegundoPlano::_aguardaVagaDeMissao(const std::string& conversaId) {
  if (!esperandoVaga_.count(conversaId)) return false;
  if (!MissoesLongas::instance().podeIniciarCiclo(conversaId, politicaTarefasLongas())) return true;
  esperandoVaga_.erase(conversaId);
  return false;
}

void TrabalhoEmSegundoPlano::_substituirMensagemMostrada(const std::string& conversaId, const Message& m) {
  AppState& a = app();
  if (!a.current || a.current->id() != conversaId) return;
  for (auto& x : a.messages)
    if (x.id() == m.id()) x = m;
  a.notifyListeners();
}

void TrabalhoEmSegundoPlano::_aoMudarMissoesLongas() {
  AppState& a = app();
  a.notifyListeners();
  // A freed mission slot may let a waiting conversation start its turn.
  if (!a.encerrando) a._agendarFila();
}

base::Tarefa<std::vector<std::string>> TrabalhoEmSegundoPlano::_soltarProcessosEsquecidos(std::string conversaId,
                                                                                         std::string escopo,
                                                                                         bool completou) {
  std::set<std::string> fechadas;
  if (completou) {
    if (auto missao = MissoesLongas::instance().daConversa(conversaId)) {
      for (const auto& id : pendentesDa(*missao)) {
        auto concluir = MissoesLongas::instance().concluirTarefa(NucleoDoEstado::nowMs(), conversaId,
                                                                 kProcessoAindaRodava, false, id);
        co_await std::move(concluir);
        fechadas.insert(id);
      }
    }
  }
  std::vector<std::string> r;
  for (const auto& t : Tarefas::instance().daConversa(conversaId)) {
    if (t.agente || (t.estado != EstadoTarefa::rodando && t.estado != EstadoTarefa::pausada)) continue;
    if ((!escopo.empty() && t.escopo == escopo) || fechadas.count(t.id)) r.push_back(t.id);
  }
  co_return r;
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_depoisDoCicloDaMissao(std::string conversaId, std::string escopo,
                                                                  Message final, std::optional<std::int64_t> custo,
                                                                  std::size_t acoesMateriais,
                                                                  std::exception_ptr falhaDoTurno) {
  auto soltar = _soltarProcessosEsquecidos(conversaId, escopo, final.status == "completed");
  const std::vector<std::string> esquecidas = co_await std::move(soltar);
  auto concluir = MissoesLongas::instance().concluirCiclo(NucleoDoEstado::nowMs(), conversaId, custo, final,
                                                          politicaTarefasLongas(), acoesMateriais, falhaDoTurno);
  const std::optional<DecisaoDaMissao> decisao = co_await std::move(concluir);
  for (const auto& id : esquecidas) {
    auto parar = pararIgnorandoFalhas(id);
    co_await std::move(parar);
  }
  if (!decisao) co_return;
  const MissaoLonga& m = decisao->missao;
  if (!m.tarefas.empty() && pendentesDa(m).empty()) {
    for (const auto& tm : m.tarefas)
      if (const Tarefa* t = Tarefas::instance().porId(tm.id))
        semSeguir_.disparar(_aoTerminarTarefaDaMissao(*t), "fim da tarefa da missão");
  }
  if (m.estado == EstadoMissaoLonga::aguardandoTarefa)
    semSeguir_.disparar(_vigiarEsperaDeProcesso(conversaId, m.id), "vigia da espera da missão");
  if (decisao->continuar)
    semSeguir_.disparar(_continuarMissaoAutomaticamente(conversaId, m.ultimaMensagemId, decisao->atraso, m.ciclo, m.id),
                        "continuação da missão");
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_vigiarEsperaDeProcesso(std::string conversaId, std::string missaoId) {
  // Leaves the set however the watch ends.
  base::VagaNoConjunto vigia(vigiasDeEspera_, conversaId);
  if (!vigia.dono()) co_return;
  auto& missoes = MissoesLongas::instance();
  while (!app().encerrando) {
    co_await base::esperar(intervaloDaVigiaDeEspera);
    const auto m = missoes.daConversa(conversaId);
    if (!m || m->id != missaoId || m->estado != EstadoMissaoLonga::aguardandoTarefa) co_return;
    std::vector<std::string> silenciosas, faltando;
    const std::int64_t agoraUs = g_get_monotonic_time();
    const auto calada = [&](const Tarefa& t) {
      return t.estado == EstadoTarefa::rodando &&
             agoraUs - t.ultimaSaida.value_or(t.inicio) >=
                 std::chrono::duration_cast<std::chrono::microseconds>(limiteSemSaida).count();
    };
    for (const auto& id : pendentesDa(*m)) {
      const Tarefa* t = Tarefas::instance().porId(id);
      if (!t) {
        faltando.push_back(id);
        continue;
      }
      if (!calada(*t)) continue;
      // The monitor's last reading may lag by a pulse and a slow measurement:
      // the log itself says whether the task went quiet.
      Tarefas::instance().atualizarSaida(id);
      t = Tarefas::instance().porId(id);
      if (t && calada(*t)) silenciosas.push_back(id);
    }
    if (silenciosas.empty() && faltando.empty()) continue;
    const std::string texto = t(kProcessoSilencioso);
    std::vector<std::string> todas = faltando;
    for (const auto& id : silenciosas)
      if (std::find(todas.begin(), todas.end(), id) == todas.end()) todas.push_back(id);
    for (const auto& id : todas) {
      auto concluir = missoes.concluirTarefa(NucleoDoEstado::nowMs(), conversaId, texto, false, id);
      co_await std::move(concluir);
    }
    auto pausar = missoes.pausar(conversaId, texto);
    co_await std::move(pausar);
    for (const auto& id : silenciosas) {
      auto parar = pararIgnorandoFalhas(id);
      co_await std::move(parar);
    }
    co_return;
  }
}

base::Tarefa<void> TrabalhoEmSegundoPlano::_aoTerminarTarefaDaMissao(Tarefa tarefa) {
  AppState& a = app();
  if (tarefa.agente || base::aparar(tarefa.conversaId).empty()) co_return;
  const std::string c = tarefa.conversaId;
  const bool ok = tarefa.estado == EstadoTarefa::terminou && tarefa.codigoSaida == 0;
  const std::string resumo = !tarefa.saida.empty() ? tarefa.saida : rotuloDoFim(tarefa);
  auto& missoes = MissoesLongas::instance();
  auto concluir = missoes.concluirTarefa(NucleoDoEstado::nowMs(), c, resumo, ok, tarefa.id);
  if (!co_await std::move(concluir)) co_return;
  auto inicial = missoes.daConversa(c);
  if (!inicial || !inicial->emAndamento() || a.encerrando) co_return;
  // A turn still running ends its cycle itself (it may be awaiting this very
  // command): writing the task's end into the answer now would race the
  // turn's own conclusion.
  const auto& sessoes = motorDeTurnos(a).sessoes;
  if (auto s = sessoes.find(c); s != sessoes.end() && s->second && (s->second->gerando || s->second->finalizando))
    co_return;
  base::VagaNoConjunto emCurso(fimDeTarefaEmCurso_, c);
  if (!emCurso.dono()) co_return;
  const std::string missaoId = inicial->id;
  const std::int64_t ciclo = inicial->ciclo;

  // The cycle's answer may still be on its way to the database.
  std::optional<Message> resposta;
  for (int tentativa = 0; tentativa < 20 && !a.encerrando; ++tentativa) {
    auto m = missoes.daConversa(c);
    if (!m || !m->emAndamento() || m->id != missaoId || m->ciclo != ciclo) co_return;
    if (!m->ultimaMensagemId.empty()) {
      auto lidas = a.db.listMessages(c);
      const std::vector<Message> mensagens = co_await std::move(lidas);
      auto it = std::find_if(mensagens.begin(), mensagens.end(),
                             [&](const Message& x) { return x.id() == m->ultimaMensagemId; });
      if (it != mensagens.end()) {
        resposta = *it;
        break;
      }
    }
    co_await base::esperar(esperaDaRespostaDoCiclo);
  }
  if (!resposta || !resposta->execucao) co_return;
  if (!_missaoAutomaticaAindaEAMesma(c, resposta->id(), ciclo, missaoId)) co_return;

  const std::int64_t agora = NucleoDoEstado::nowMs();
  ExecucaoDaTarefa& e = *resposta->execucao;
  const std::string entrada = "tarefa:" + tarefa.id;
  const bool noDiario = std::any_of(e.diario.begin(), e.diario.end(), [&](const ValorJson& r) {
    const auto& j = r.json();
    return j.is_object() && j.value("id", std::string()) == entrada;
  });
  if (!noDiario) {
    e.diario.emplace_back(nlohmann::ordered_json{{"id", entrada},
                                                 {"assinatura", entrada},
                                                 {"ferramenta", "rodar_comando"},
                                                 {"rotulo", rotuloDoFim(tarefa)},
                                                 {"estado", ok ? "concluida" : "falhou"},
                                                 {"iniciou_em", tarefa.criadaEm},
                                                 {"concluiu_em", tarefa.fim.value_or(agora)},
                                                 {"tem_efeito", false},
                                                 {"ok", ok},
                                                 {"saida", AcaoDaIa::cortar(resumo)},
                                                 {"detalhe", AcaoDaIa::cortar(tarefa.comando)},
                                                 {"diferenca", ""},
                                                 {"diff", ""}});
  }
  const std::string codigo = tarefa.codigoSaida ? std::to_string(*tarefa.codigoSaida) : std::string("desconhecido");
  const std::string evidencia = "Tarefa " + tarefa.id + " terminou com código " + (ok ? "0" : codigo) + ".";
  e.etapa = "verificando";
  if (std::find(e.evidencias.begin(), e.evidencias.end(), evidencia) == e.evidencias.end())
    e.evidencias.push_back(evidencia);
  e.pendencias = {ok ? "Conferir o resultado persistido da tarefa " + tarefa.id + "."
                     : "A tarefa " + tarefa.id +
                           " falhou; diagnosticar a saída persistida sem repetir efeitos já confirmados."};
  e.retomadaDisponivel = true;
  e.pontoSeguro = retomada_duravel::descreverPontoSeguro(e.toJson());
  e.atualizadaEm = agora;
  _frearRetomadaRepetida(e);
  resposta->error = "verificacao_pendente: " + evidencia;
  resposta->updatedAt = agora;
  auto gravar = a.db.upsertMessage(*resposta);
  co_await std::move(gravar);
  _substituirMensagemMostrada(c, *resposta);
  auto continuar = _continuarMissaoAutomaticamente(c, resposta->id(), 0ms, ciclo, missaoId);
  co_await std::move(continuar);
}

} // namespace zerezi
