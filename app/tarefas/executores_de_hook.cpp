// What a hook does when its event comes: a desktop notification, a shell
// command run as a background task, or the event posted to an address.
#include <glib.h>
#include <libsoup/soup.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/desktop/notificacoes.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/tarefas/executores_de_hook.hpp"
#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/eventos_zerezi/historico_dos_hooks.hpp"
#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "core/seguranca_coding/classificador_de_comando.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

std::string hookConfiguracao(const HookZerezi& hook, const char* chave) {
  auto it = hook.configuracao.find(chave);
  return it == hook.configuracao.end() ? std::string() : base::aparar(it->second);
}

// One line in the local log per run, however it ends: done, failed or
// cancelled.
class DesfechoDoHook {
public:
  DesfechoDoHook(const HookZerezi& hook, const EventoZerezi& evento)
      : id_(hook.id), acao_(nomeDaAcao(hook.acao)), evento_(nomeDoTipo(evento.tipo())) {}
  ~DesfechoDoHook() {
    // A run that never came to an end was dropped with the bus as the
    // process ends, when the log may be gone already.
    if (!erro_) return;
    const bool ok = erro_->empty() && !aguardando_;
    nlohmann::json d = {{"hook", id_}, {"acao", acao_}, {"evento", evento_}, {"ok", ok}};
    if (aguardando_) d["aguardando"] = true;
    if (!erro_->empty()) d["erro"] = *erro_;
    if (codigo) d["codigo"] = *codigo;
    if (!endereco.empty()) d["url"] = endereco;
    LogLocal::instance().registrar("hook_executado", d, ok || aguardando_ ? NivelDoLog::info : NivelDoLog::aviso);
    HistoricoDosHooks::instance().registrar(id_, ExecucaoDeHook{.quandoMs = g_get_real_time() / 1000,
                                                                .evento = evento_,
                                                                .ok = ok,
                                                                .aguardando = aguardando_,
                                                                .erro = *erro_});
  }
  DesfechoDoHook(const DesfechoDoHook&) = delete;
  DesfechoDoHook& operator=(const DesfechoDoHook&) = delete;

  void concluiu() { erro_ = std::string(); }
  void falhou(std::string erro) { erro_ = erro.empty() ? std::string("falhou") : std::move(erro); }
  void aguardando(std::string porque) {
    erro_ = std::move(porque);
    aguardando_ = true;
  }

  std::string endereco; // already masked
  // A shell hook's exit status, once its command ended.
  std::optional<int> codigo;

private:
  std::string id_, acao_, evento_;
  std::optional<std::string> erro_; // none: not ended yet
  bool aguardando_ = false;
};

// ---- permissions ----

// A run put off until the person answers its permission's question.
class AguardandoAprovacao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The hooks whose question is open; their other events are skipped.
std::set<std::string>& aguardandoAprovacao() {
  static std::set<std::string> s;
  return s;
}

// Whether the gate would put this request to the person: a question inside
// the event's wait would hold the turn.
bool perguntaria(Capacidade c, const Lembranca& lembranca) {
  auto& p = Permissoes::instance();
  const Permissao porta = p.de(c);
  if (porta == Permissao::negar) return false;
  if (Permissoes::naCercaDaDazudir()) return true;
  return porta == Permissao::perguntar && !p.jaLiberado(c, lembranca);
}

// The command gate's own rules: a command whose effect the text hides, or a
// destructive one, is confirmed every time; one that reaches the network
// asks for the network too.
bool comandoPerguntaria(Capacidade c, const std::string& comando) {
  auto& p = Permissoes::instance();
  if (p.de(c) == Permissao::negar) return false;
  const AnaliseDeComando analise =
      p.analisarComando ? p.analisarComando(comando) : ClassificadorDeComando::analisar(comando);
  const bool confirmar = analise.risco == RiscoDeComando::destrutivo || ClassificadorDeComando::efeitoIlegivel(comando);
  if (confirmar ? p.de(c) == Permissao::perguntar || Permissoes::naCercaDaDazudir()
                : perguntaria(c, Permissoes::lembrancaDoComando(comando)))
    return true;
  return analise.acessaRede && p.de(Capacidade::redeExterna) == Permissao::perguntar;
}

// What the person reads when the gate said no: a setting that blocks, or an
// answer of no.
std::string causaDaRecusa(const SemPermissao& e) {
  const std::string porta = t(nomeDe(e.capacidade));
  if (Permissoes::instance().de(e.capacidade) == Permissao::negar)
    return preencher(t("«{porta}» está bloqueado nas permissões, então o hook não rodou. Para ele rodar, deixe essa "
                       "permissão em «Perguntar sempre» ou «Liberado» em Ajustes › Permissões."),
                     {{"porta", porta}});
  return preencher(t("O pedido de «{porta}» deste hook foi recusado, então ele não rodou."), {{"porta", porta}});
}

// ---- shell ----

// The task of each hook's last run; "" while it is still being started.
std::map<std::string, std::string>& execucoesDosHooks() {
  static std::map<std::string, std::string> m;
  return m;
}

bool tarefaEmCurso(const std::string& id) {
  const Tarefa* tarefa = Tarefas::instance().porId(id);
  return tarefa && (tarefa->estado == EstadoTarefa::rodando || tarefa->estado == EstadoTarefa::pausada);
}

// Frees the hook's slot unless a started task took it.
struct VagaDoHook {
  std::string hookId;
  bool tomada = false;
  ~VagaDoHook() {
    if (tomada) return;
    auto& m = execucoesDosHooks();
    if (auto it = m.find(hookId); it != m.end() && it->second.empty()) m.erase(it);
  }
};

// Completes once the task no longer runs (true) or when the deadline
// passes first (false).
base::Tarefa<bool> esperarOFimDaTarefa(std::string id, std::chrono::steady_clock::time_point prazoFinal) {
  base::Cancelamento fim;
  auto& registro = Tarefas::instance();
  struct Ouvinte {
    base::Ouvivel::Id id;
    ~Ouvinte() { Tarefas::instance().removerOuvinte(id); }
  } ouvinte{registro.adicionarOuvinte([&fim, id] {
    if (!tarefaEmCurso(id)) fim.cancelar();
  })};
  const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazoFinal - std::chrono::steady_clock::now());
  if (tarefaEmCurso(id) && resta > 0ms) {
    try {
      co_await base::esperar(resta, fim);
    } catch (const base::TarefaCancelada&) {
      if (!fim.cancelado()) throw;
    }
  }
  co_return !tarefaEmCurso(id);
}

// Why an ended command counts as a failure; empty for a clean exit. The
// wrapper shell reports a command killed by signal N as 128 + N; a launcher
// killed itself comes back as -N.
std::string falhaDoComando(const Tarefa* tarefa) {
  if (!tarefa) return t("O comando do hook sumiu da lista de tarefas antes de terminar.");
  if (tarefa->estado == EstadoTarefa::parada) return t("O comando do hook foi parado.");
  const auto codigo = tarefa->codigoSaida;
  if (tarefa->estado == EstadoTarefa::terminou && codigo.value_or(0) == 0) return {};
  if (codigo.value_or(0) == 0) return t("O comando do hook foi interrompido antes de terminar.");
  if (*codigo < 0)
    return preencher(t("O comando do hook foi encerrado pelo sinal {sinal}."), {{"sinal", std::to_string(-*codigo)}});
  if (*codigo > 128 && *codigo <= 128 + 64)
    return preencher(t("O comando do hook foi encerrado pelo sinal {sinal} (código {codigo})."),
                     {{"sinal", std::to_string(*codigo - 128)}, {"codigo", std::to_string(*codigo)}});
  return preencher(t("O comando do hook saiu com o código {codigo}."), {{"codigo", std::to_string(*codigo)}});
}

// The hook's result is its command's: it waits for the end as long as the
// bus waits for the hook, and a command still running then is stopped.
// `prazoFinal` none: the bus's limit from the task's start, for a run that
// waited for the person's answer first.
base::Tarefa<void> rodarHookDeShell(const HookZerezi& hook, const EventoZerezi& evento, DesfechoDoHook& desfecho,
                                    std::optional<std::chrono::steady_clock::time_point> prazo, PastaDoHook onde) {
  const std::string comando = hookConfiguracao(hook, "comando");
  if (comando.empty()) co_return;
  // One run per hook: a frequent event must not fill the process limit and
  // crowd out the person's own tasks.
  auto& emCurso = execucoesDosHooks();
  if (auto it = emCurso.find(hook.id); it != emCurso.end()) {
    if (it->second.empty() || tarefaEmCurso(it->second))
      throw std::runtime_error(t("Hook ainda em execução: ") + hook.id + ".");
    emCurso.erase(it);
  }
  emCurso[hook.id] = "";
  VagaDoHook vaga{hook.id};
  // The command comes from the person's hooks file and goes, whole and as
  // written, through the same gate as one the AI proposes; nothing of the
  // event is put into it.
  auto iniciar = Tarefas::instance().iniciar(comando, evento.conversaId(), "Hook " + hook.id,
                                             {.pasta = onde.pasta, .remoto = onde.remoto, .porIA = true});
  const Tarefa tarefa = co_await std::move(iniciar);
  const auto prazoFinal = prazo.value_or(std::chrono::steady_clock::now() + EventosZerezi::instance().limiteDoHook);
  // A start that failed comes back as a failed record without an exit code.
  if (tarefa.id.empty() || (tarefa.estado == EstadoTarefa::falhou && !tarefa.codigoSaida)) {
    const std::string porque = base::aparar(tarefa.saida);
    throw std::runtime_error(porque.empty() ? t("A tarefa do hook não começou.") : porque);
  }
  emCurso[hook.id] = tarefa.id;
  vaga.tomada = true;
  auto esperar = esperarOFimDaTarefa(tarefa.id, prazoFinal);
  if (!co_await std::move(esperar)) {
    auto parar = Tarefas::instance().parar(tarefa.id, "\n[" + std::string(t("O hook passou do tempo limite.")) + "]\n");
    co_await std::move(parar);
    throw std::runtime_error(t("O hook passou do tempo limite."));
  }
  const Tarefa* fim = Tarefas::instance().porId(tarefa.id);
  if (fim) desfecho.codigo = fim->codigoSaida;
  const std::string falha = falhaDoComando(fim);
  if (!falha.empty()) throw std::runtime_error(falha);
}

// ---- http ----

struct DestinoDoHook {
  std::string endereco;
  std::string host;
};

// Checked at every run, not only when saved: a hand-edited hooks file can
// hold anything.
DestinoDoHook destinoDoHook(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  // GUri lower-cases the scheme: "HTTPS" is https.
  const bool https = uri && g_strcmp0(g_uri_get_scheme(uri), "https") == 0 && host && *host;
  const bool credenciais = uri && g_uri_get_userinfo(uri);
  DestinoDoHook d{url, host ? host : ""};
  if (uri) g_uri_unref(uri);
  if (!https) throw std::invalid_argument(t("Hook de HTTP exige uma URL https."));
  if (credenciais) throw std::invalid_argument(t("A URL do hook não pode levar usuário e senha."));
  return d;
}

std::string detalheDaRede(const HookZerezi& hook, const DestinoDoHook& destino) {
  return "hook " + hook.id + " -> " + destino.host;
}

// `prazoDado` none: the bus's limit from the moment the network was allowed.
base::Tarefa<void> postarHook(const HookZerezi& hook, const EventoZerezi& evento,
                              std::optional<std::chrono::steady_clock::time_point> prazoDado) {
  const DestinoDoHook destino = destinoDoHook(hookConfiguracao(hook, "url"));
  auto exigir = Permissoes::instance().exigir(Capacidade::redeExterna, detalheDaRede(hook, destino));
  co_await std::move(exigir);
  const auto prazoFinal = prazoDado.value_or(std::chrono::steady_clock::now() + EventosZerezi::instance().limiteDoHook);
  // The bus waits for a hook only so long; what it no longer waits for is
  // not left running, nor sent once the wait is over.
  const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazoFinal - std::chrono::steady_clock::now());
  const std::string textoDoPrazo = t("O hook passou do tempo limite.");
  if (resta <= 0ms) throw std::runtime_error(textoDoPrazo);
  base::Cancelamento fim;
  transporte::Prazo prazo(resta, fim);
  transporte::ClienteHttp cliente;
  transporte::PedidoHttp pedido("POST", destino.endereco, fim);
  pedido.corpo(RedatorDeSegredos::redigirValor(evento.toJson()).dump(), "application/json");
  // Only the address the hook names is called: a redirect is an answer, not
  // a second address to go to.
  soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
  int status = 0;
  try {
    auto envio = transporte::sendOrThrow(cliente, pedido, resta + 1s);
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    status = resposta.status();
  } catch (const base::TarefaCancelada&) {
    if (!prazo.esgotado()) throw;
    throw std::runtime_error(textoDoPrazo);
  }
  if (status >= 300) throw std::runtime_error("HTTP " + std::to_string(status));
}

// Runs one executor's body with its outcome logged and its failure passed on.
template <typename Corpo>
base::Tarefa<void> comDesfecho(DesfechoDoHook& desfecho, Corpo corpo) {
  try {
    co_await std::move(corpo);
  } catch (const base::TarefaCancelada&) {
    desfecho.falhou("cancelado");
    throw;
  } catch (const AguardandoAprovacao& e) {
    desfecho.aguardando(e.what());
    throw;
  } catch (const SemPermissao& e) {
    const std::string causa = causaDaRecusa(e);
    desfecho.falhou(causa);
    throw std::runtime_error(causa);
  } catch (const std::exception& e) {
    desfecho.falhou(e.what());
    throw;
  }
  desfecho.concluiu();
}

} // namespace

base::Tarefa<void> executarHookDeNotificacao(HookZerezi hook, EventoZerezi evento) {
  DesfechoDoHook desfecho(hook, evento);
  auto corpo = [](HookZerezi hook, EventoZerezi evento) -> base::Tarefa<void> {
    std::string titulo = hookConfiguracao(hook, "titulo");
    std::string texto = hookConfiguracao(hook, "texto");
    if (texto.empty()) texto = nomeDoTipo(evento.tipo());
    if (titulo.empty()) titulo = "Zerezi";
    // Without the service the notice would be dropped; that is no success.
    if (!Notificacoes::instance().iniciadas()) throw std::runtime_error(t("Avisos da área de trabalho indisponíveis."));
    auto avisar = Notificacoes::instance().avisar(titulo, texto);
    co_await std::move(avisar);
  }(hook, evento);
  auto correr = comDesfecho(desfecho, std::move(corpo));
  co_await std::move(correr);
}

namespace {

using CorpoAposAprovacao = std::function<base::Tarefa<void>(DesfechoDoHook&)>;

base::Tarefa<void> rodarAposAprovacao(HookZerezi hook, EventoZerezi evento, CorpoAposAprovacao corpo) {
  struct Soltar {
    std::string id;
    ~Soltar() { aguardandoAprovacao().erase(id); }
  } soltar{hook.id};
  DesfechoDoHook desfecho(hook, evento);
  // An edit context of its own: the turn goes on meanwhile, and its end
  // must not end the question nor the run that follows a yes.
  auto rodar =
      ContextoDeEdicao::executar({}, base::Cancelamento(), [&] { return comDesfecho(desfecho, corpo(desfecho)); });
  try {
    co_await std::move(rodar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // Already in the log and the hook's history.
  }
}

// Skips the event while the hook's question is open; puts the run apart
// when the gate would ask now, and fails this one as waiting.
void adiarSePerguntaria(const HookZerezi& hook, const EventoZerezi& evento, bool perguntaria, Capacidade c,
                        CorpoAposAprovacao corpo) {
  if (aguardandoAprovacao().count(hook.id))
    throw AguardandoAprovacao(t("Hook aguardando sua resposta a um pedido de permissão: ") + hook.id + ".");
  if (!perguntaria) return;
  aguardandoAprovacao().insert(hook.id);
  base::disparar(rodarAposAprovacao(hook, evento, std::move(corpo)), "hook " + hook.id + " após a aprovação");
  throw AguardandoAprovacao(preencher(t("Aguardando sua resposta ao pedido de «{porta}»; o hook roda assim que você "
                                        "permitir."),
                                      {{"porta", t(nomeDe(c))}}));
}

std::string pastaPessoal() {
  const char* casa = g_getenv("HOME");
  return casa && *casa ? casa : g_get_home_dir();
}

base::Tarefa<void> prepararHookDeShell(HookZerezi hook, EventoZerezi evento, DesfechoDoHook& desfecho,
                                       std::chrono::steady_clock::time_point prazoFinal,
                                       PastaDaConversa pastaDaConversa) {
  const std::string comando = hookConfiguracao(hook, "comando");
  if (comando.empty()) co_return;
  PastaDoHook onde{.pasta = pastaPessoal()};
  if (pastaDaConversa && !evento.conversaId().empty()) {
    auto achar = pastaDaConversa(evento.conversaId());
    if (auto doProjeto = co_await std::move(achar)) onde = std::move(*doProjeto);
  }
  const Capacidade c = onde.remoto ? Capacidade::terminalSsh : Capacidade::terminalLocal;
  adiarSePerguntaria(hook, evento, comandoPerguntaria(c, comando), c, [hook, evento, onde](DesfechoDoHook& d) {
    return rodarHookDeShell(hook, evento, d, std::nullopt, onde);
  });
  auto rodar = rodarHookDeShell(hook, evento, desfecho, prazoFinal, onde);
  co_await std::move(rodar);
}

base::Tarefa<void> prepararHookHttp(HookZerezi hook, EventoZerezi evento,
                                    std::chrono::steady_clock::time_point prazoFinal) {
  const DestinoDoHook destino = destinoDoHook(hookConfiguracao(hook, "url"));
  const Capacidade c = Capacidade::redeExterna;
  adiarSePerguntaria(hook, evento, perguntaria(c, Permissoes::lembrancaExata(detalheDaRede(hook, destino))), c,
                     [hook, evento](DesfechoDoHook&) { return postarHook(hook, evento, std::nullopt); });
  auto postar = postarHook(hook, evento, prazoFinal);
  co_await std::move(postar);
}

// The project's folder of a stored conversation; none without a project or
// for a network folder, whose path is no folder a shell can enter.
base::Tarefa<std::optional<PastaDoHook>> pastaDoProjetoDaConversa(Db& db, std::string conversaId) {
  auto ler = db.getConversation(std::move(conversaId));
  const std::optional<Conversation> conversa = co_await std::move(ler);
  if (!conversa || base::aparar(conversa->projeto).empty()) co_return std::nullopt;
  const auto projeto = Projetos::instance().porNome(base::aparar(conversa->projeto));
  if (!projeto || projeto->naRede() || projeto->caminho.empty()) co_return std::nullopt;
  co_return PastaDoHook{.pasta = projeto->caminho, .remoto = projeto->remoto()};
}

} // namespace

base::Tarefa<void> executarHookDeShell(HookZerezi hook, EventoZerezi evento, PastaDaConversa pastaDaConversa) {
  const auto prazoFinal = std::chrono::steady_clock::now() + EventosZerezi::instance().limiteDoHook;
  DesfechoDoHook desfecho(hook, evento);
  auto correr =
      comDesfecho(desfecho, prepararHookDeShell(hook, evento, desfecho, prazoFinal, std::move(pastaDaConversa)));
  co_await std::move(correr);
}

base::Tarefa<void> executarHookHttp(HookZerezi hook, EventoZerezi evento) {
  const auto prazoFinal = std::chrono::steady_clock::now() + EventosZerezi::instance().limiteDoHook;
  DesfechoDoHook desfecho(hook, evento);
  desfecho.endereco = enderecoDoHookMascarado(hookConfiguracao(hook, "url"));
  auto correr = comDesfecho(desfecho, prepararHookHttp(hook, evento, prazoFinal));
  co_await std::move(correr);
}

void TrabalhoEmSegundoPlano::_registrarExecutoresDeHook() {
  auto& eventos = EventosZerezi::instance();
  eventos.registrarExecutor(TipoAcaoHookZerezi::notificacao, executarHookDeNotificacao);
  Db* db = &nucleo(app()).db;
  eventos.registrarExecutor(TipoAcaoHookZerezi::shell, [db](const HookZerezi& hook, const EventoZerezi& evento) {
    return executarHookDeShell(
        hook, evento, [db](std::string conversaId) { return pastaDoProjetoDaConversa(*db, std::move(conversaId)); });
  });
  eventos.registrarExecutor(TipoAcaoHookZerezi::http, executarHookHttp);
}

} // namespace zerezi
