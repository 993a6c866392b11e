// The companions' routines that run on this computer.
#include "dazudirs/rotinas_no_pc.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/automacoes/automacoes.hpp"
#include "core/projetos/estado_pasta_projeto.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/missoes.hpp"
#include "dazudirs/registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using nlohmann::ordered_json;

const ordered_json& agendaDaRotina(const RotinaDaDazudir& r) {
  static const ordered_json vazio = ordered_json::object();
  const ordered_json& q = r.quando.json();
  return q.is_object() ? q : vazio;
}

std::string freqDaRotina(const RotinaDaDazudir& r) {
  auto it = agendaDaRotina(r).find("freq");
  return it != agendaDaRotina(r).end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::int64_t> numeroDaAgenda(const ordered_json& q, const char* chave) {
  auto it = q.find(chave);
  if (it == q.end() || !it->is_number()) return std::nullopt;
  if (it->is_number_float()) {
    const double d = it->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return static_cast<std::int64_t>(std::clamp(std::trunc(d), -1e15, 1e15));
  }
  if (it->is_number_unsigned())
    return static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), 1'000'000'000'000'000));
  return it->get<std::int64_t>();
}

// A whole decimal integer, sign allowed; none for anything else.
std::optional<int> inteiroDaHora(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int v = 0;
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (erro != std::errc() || fim != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

bool terminaComRotina(const std::string& texto, const std::string& fim) {
  return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

std::int64_t emMsDaRotina(RotinasNoPc::Instante t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

bool automacaoDaRotina(const Automacao& a, const RotinaDaDazudir& r) { return terminaComRotina(a.id, ":" + r.id); }

} // namespace

GanchosDasRotinas& RotinasNoPc::ganchos() {
  static GanchosDasRotinas g;
  return g;
}

bool RotinasNoPc::rodaAqui(const RotinaDaDazudir& r) {
  return r.onde == "pc" && (r.aparelho.empty() || r.aparelho == Automacoes::instance().aparelhoId);
}

FrequenciaAutomacao RotinasNoPc::frequencia(const RotinaDaDazudir& r) {
  const std::string f = freqDaRotina(r);
  if (f == "horaria" || f == "intervalo") return FrequenciaAutomacao::aCadaHora;
  if (f == "semanal") return FrequenciaAutomacao::semanalmente;
  if (f == "uma_vez") return FrequenciaAutomacao::umaVez;
  return FrequenciaAutomacao::diariamente;
}

int RotinasNoPc::intervalo(const RotinaDaDazudir& r) {
  if (freqDaRotina(r) != "intervalo") return 60;
  const std::int64_t minutos = numeroDaAgenda(agendaDaRotina(r), "minutos").value_or(120);
  return static_cast<int>(std::clamp<std::int64_t>(minutos, 15, 10080));
}

std::string RotinasNoPc::idDaAutomacao(const std::string& dazudirId, const std::string& rotinaId) {
  return "dazudir:" + dazudirId + ":" + rotinaId;
}

RotinasNoPc::Instante RotinasNoPc::proxima(const RotinaDaDazudir& r, std::optional<Instante> agoraDado) {
  if (r.proxima > 0) return Instante(std::chrono::seconds(r.proxima));
  const Instante agora = agoraDado ? *agoraDado : Automacoes::instance().agora();
  const std::string freq = freqDaRotina(r);
  if (freq == "intervalo") return agora + std::chrono::minutes(intervalo(r));
  if (freq == "horaria") return agora + std::chrono::hours(1);

  const ordered_json& q = agendaDaRotina(r);
  std::string hora = "08:00";
  if (auto it = q.find("hora"); it != q.end() && !it->is_null())
    hora = it->is_string() ? it->get<std::string>() : it->dump();
  const auto doisPontos = hora.find(':');
  const int h = inteiroDaHora(hora.substr(0, doisPontos)).value_or(8);
  const int m = inteiroDaHora(doisPontos == std::string::npos ? hora : hora.substr(hora.rfind(':') + 1)).value_or(0);

  const std::time_t t = std::chrono::system_clock::to_time_t(agora);
  std::tm dia{};
  localtime_r(&t, &dia);
  auto em = [&](int maisDias) {
    std::tm x = dia;
    x.tm_mday += maisDias;
    x.tm_hour = h;
    x.tm_min = m;
    x.tm_sec = 0;
    x.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&x));
  };
  int dias = 0;
  Instante base = em(dias);
  if (base <= agora) base = em(++dias);
  if (freq == "semanal") {
    const std::int64_t pedido = numeroDaAgenda(q, "dia_semana").value_or(1);
    std::int64_t alvo = ((pedido % 7) + 7) % 7;
    if (alvo == 0) alvo = 7;
    for (int i = 0; i < 8; ++i) {
      const std::time_t bt = std::chrono::system_clock::to_time_t(base);
      std::tm b{};
      localtime_r(&bt, &b);
      const int semana = b.tm_wday == 0 ? 7 : b.tm_wday;
      if (semana == alvo) break;
      base = em(++dias);
    }
  }
  return base;
}

base::Tarefa<void> RotinasNoPc::sincronizar(Dazudir s, std::optional<std::vector<RotinaDaDazudir>> antes) {
  auto& automacoes = Automacoes::instance();
  auto& estado = DazudirsEstado::instance();
  std::vector<RotinaDaDazudir> aqui;
  for (const auto& r : s.rotinas)
    if (rodaAqui(r)) aqui.push_back(r);

  for (const auto& a : automacoes.itens()) {
    if (a.dazudirId != s.id) continue;
    if (std::none_of(aqui.begin(), aqui.end(), [&](const RotinaDaDazudir& r) { return automacaoDaRotina(a, r); }))
      co_await automacoes.excluir(a.id);
  }
  if (aqui.empty()) co_return;

  std::string conversa;
  if (auto& garantir = ganchos().garantirConversa) {
    auto pedido = garantir(s);
    conversa = co_await std::move(pedido);
  } else {
    conversa = estado.conversaDe(s.id).value_or(estado.idDaConversa(s));
  }

  for (const auto& r : aqui) {
    const std::string id = idDaAutomacao(s.id, r.id);
    const bool desejada = r.ativa && !s.pausada() && estado.missaoPodeExecutar(s.id, r.id);
    const auto existente = automacoes.porId(id);
    if (!existente) {
      Automacao nova;
      nova.id = id;
      nova.titulo = r.titulo;
      nova.instrucao = r.instrucao;
      nova.conversaId = conversa;
      nova.frequencia = frequencia(r);
      nova.intervaloMinutos = intervalo(r);
      nova.proximaExecucao = emMsDaRotina(proxima(r));
      nova.ativa = desejada;
      nova.aparelhoId = automacoes.aparelhoId;
      nova.dazudirId = s.id;
      nova.pendenteSync = true;
      co_await automacoes.adicionarDaDazudir(std::move(nova));
      continue;
    }
    const Automacao& x = *existente;
    std::optional<RotinaDaDazudir> anterior;
    if (antes)
      for (const auto& p : *antes)
        if (p.id == r.id) {
          anterior = p;
          break;
        }
    const bool agendaMudou =
        anterior && (agendaDaRotina(*anterior).dump() != agendaDaRotina(r).dump() || anterior->proxima != r.proxima);
    if (!x.executando) {
      const auto freq = frequencia(r);
      const int minutos = intervalo(r);
      if (agendaMudou || x.titulo != r.titulo || x.instrucao != r.instrucao || x.frequencia != freq ||
          x.intervaloMinutos != minutos) {
        EdicaoAutomacao e;
        e.id = id;
        e.frequencia = freq;
        e.instrucao = r.instrucao;
        e.titulo = r.titulo;
        e.intervaloMinutos = minutos;
        e.proximaExecucao = agendaMudou || freq != x.frequencia ? emMsDaRotina(proxima(r)) : x.proximaExecucao;
        co_await automacoes.atualizar(std::move(e));
      }
    }
    const auto agora = automacoes.porId(id);
    if (!agora) continue;
    const bool ativa = desejada && !(agora->frequencia == FrequenciaAutomacao::umaVez && agora->execucoes > 0);
    if (ativa != agora->ativa) co_await automacoes.definirAtiva(id, ativa);
  }
}

base::Tarefa<void> RotinasNoPc::recuperar(Dazudir s) {
  if (s.pausada()) co_return;
  auto& estado = DazudirsEstado::instance();
  auto& tarefas = Tarefas::instance();
  const std::string conta = estado.contaDoApp();
  for (const auto& a : Automacoes::instance().itens()) {
    if (a.dazudirId != s.id || !MissoesDaDazudir::podeExecutar(a)) continue;
    if (std::none_of(s.rotinas.begin(), s.rotinas.end(),
                     [&](const RotinaDaDazudir& r) { return r.ativa && automacaoDaRotina(a, r); }))
      continue;
    const Tarefa* achada = a.ultimaTarefaId.empty() ? nullptr : tarefas.porId(a.ultimaTarefaId);
    if (!achada) continue;
    const Tarefa t = *achada;
    if ((a.executando || a.ultimoEstado == "interrompida") &&
        (t.estado == EstadoTarefa::terminou || t.estado == EstadoTarefa::falhou)) {
      co_await estado.finalizarTarefaDaRotina(t);
      continue;
    }
    if (t.estado != EstadoTarefa::parada || t.conversaFilhaId.empty() || t.conversaId != estado.conversaDe(s.id))
      continue;
    auto& g = ganchos();
    if (!g.estadoSegundoPlano || !g.definirEstadoSegundoPlano) continue;
    auto lerFilha = g.estadoSegundoPlano(t.conversaFilhaId);
    const auto daFilha = co_await std::move(lerFilha);
    if (daFilha != std::optional<std::string>("interrompida") || estado.contaDoApp() != conta) continue;

    auto marcar = [&](EstadoTarefa e) {
      for (auto& x : tarefas.lista)
        if (x.id == t.id) x.estado = e;
    };
    co_await g.definirEstadoSegundoPlano(t.conversaFilhaId, "pausada");
    marcar(EstadoTarefa::pausada);
    bool retomada = false;
    std::exception_ptr falha;
    try {
      auto retomar = tarefas.retomar(t.id);
      retomada = co_await std::move(retomar);
    } catch (...) {
      falha = std::current_exception();
    }
    if (retomada) {
      co_await Automacoes::instance().registrarRetomada(a.id);
      continue;
    }
    marcar(EstadoTarefa::parada);
    co_await g.definirEstadoSegundoPlano(t.conversaFilhaId, "interrompida");
    if (falha) std::rethrow_exception(falha);
    throw std::runtime_error("dazudir_recovery_pending");
  }
}

base::Tarefa<void> RotinasNoPc::remover(std::string dazudirId) {
  for (const auto& a : Automacoes::instance().itens())
    if (a.dazudirId == dazudirId) co_await Automacoes::instance().excluir(a.id);
}

void RotinasNoPc::instalar() {
  auto& g = ganchos();
  g.garantirConversa = [](Dazudir d) { return DazudirsEstado::instance().garantirConversa(std::move(d)); };
  g.relatarAtividade = [](std::string id, AtividadeDaDazudir x) {
    return DazudirsEstado::instance().relatarAtividade(std::move(id), std::move(x));
  };
  auto& e = DazudirsEstado::instance().etapas;
  e.recuperarRotinas = [](Dazudir d) { return recuperar(std::move(d)); };
  e.sincronizarRotinas = [](Dazudir d, std::optional<std::vector<RotinaDaDazudir>> antes) {
    return sincronizar(std::move(d), std::move(antes));
  };
  e.removerRotinas = [](std::string id) { return remover(std::move(id)); };
}

// ---- the engine's side of a run ----

bool DazudirsEstado::podeExecutarRotina(const Automacao& a) const {
  if (restaurandoRotinas || !temConta() || !carregada) return false;
  const auto dono = daConversa(a.conversaId);
  if (!dono || dono->pausada() || pausadas.count(dono->id)) return false;
  if (!MissoesDaDazudir::podeExecutar(a)) return false;
  auto& aprovacoes = AprovacoesDasRotinas::instance();
  const std::string conta = contaDoApp();
  const auto aprovada = aprovacoes.aprovada(conta, a);
  // Not asked before the approvals kept here were read.
  if (!aprovada) return false;
  if (*aprovada) return true;
  PedidoDeAprovacaoDaRotina pedido{.dazudir = dono->nome, .titulo = a.titulo, .instrucao = a.instrucao};
  for (const auto& r : dono->rotinas)
    if (automacaoDaRotina(a, r)) pedido.emTodosOsComputadores = r.aparelho.empty();
  aprovacoes.pedir(conta, a, std::move(pedido));
  return false;
}

base::Tarefa<void> DazudirsEstado::finalizarTarefaDaRotina(Tarefa tarefa) {
  if (auto it = finalizacoesEmCurso.find(tarefa.id); it != finalizacoesEmCurso.end()) {
    auto emCurso = it->second;
    co_await *emCurso;
    co_return;
  }
  auto minha = std::make_shared<Pendente>();
  finalizacoesEmCurso[tarefa.id] = minha;
  std::exception_ptr falha;
  try {
    try {
      co_await relatarConclusaoDaRotina(tarefa);
    } catch (const std::filesystem::filesystem_error&) {
      throw;
    } catch (...) {
      // The account or the network: the end is still recorded.
    }
    co_await Automacoes::instance().registrarConclusao(tarefa.id, nomeDoEstado(tarefa.estado));
  } catch (...) {
    falha = std::current_exception();
  }
  if (auto it = finalizacoesEmCurso.find(tarefa.id); it != finalizacoesEmCurso.end() && it->second == minha)
    finalizacoesEmCurso.erase(it);
  if (falha) {
    minha->falhar(falha);
    std::rethrow_exception(falha);
  }
  minha->cumprir(true);
}

base::Tarefa<void> DazudirsEstado::relatarConclusaoDaRotina(Tarefa tarefa) {
  std::optional<Automacao> achada;
  for (const auto& a : Automacoes::instance().itens())
    if (!a.dazudirId.empty() && a.ultimaTarefaId == tarefa.id) {
      achada = a;
      break;
    }
  if (!achada || tarefa.id.empty()) co_return;
  const Automacao a = *achada;
  co_await MissoesDaDazudir::concluir(a, tarefa);

  auto& g = RotinasNoPc::ganchos();
  const bool bem = tarefa.estado == EstadoTarefa::terminou;
  if (!MissoesDaDazudir::objetivo(a) && !(g.emPrimeiroPlano && g.emPrimeiroPlano()) && g.avisar) {
    const auto dona = porId(a.dazudirId);
    g.avisar(AvisoDaRotina{.titulo = a.titulo,
                           .texto = Idioma::texto(bem ? "Concluída" : "Falhou"),
                           .conversaId = a.conversaId,
                           .remetente = dona ? dona->nome : "Dazudir",
                           .chave = "dazudir:" + a.dazudirId,
                           .icone = "assets/dazudirs/" + (dona ? dona->aparencia.id : std::string("bit")) +
                                    "-retrato.webp"});
  }
  auto atividade = [&](std::string titulo) {
    AtividadeDaDazudir x;
    x.titulo = std::move(titulo);
    x.tipo = "rotina";
    x.estado = bem ? "ok" : "erro";
    x.onde = "pc";
    x.quando =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return x;
  };
  auto relatar = [&](AtividadeDaDazudir x) -> base::Tarefa<void> {
    if (!g.relatarAtividade) return []() -> base::Tarefa<void> { co_return; }();
    return g.relatarAtividade(a.dazudirId, std::move(x));
  };
  if (a.atrasada) {
    Automacoes::instance().esquecerAtraso(a.id);
    co_await relatar(atividade("Rodou depois que o computador ligou"));
  }
  co_await relatar(atividade(a.titulo));
}

} // namespace zerezi
