// Command tasks on the conversation's SSH host: the task folder under the
// remote home, a wrapper launched detached (a user unit where the host has a
// user manager, nohup where not), a check of its exit file and log tail every
// few seconds, and the remote stop, pause and resume.
#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "base/texto.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/checkpoints/snapshots_projeto.hpp"
#include "core/missoes/hardware_tarefa_longa.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/tarefas/controle_foco_tarefa.hpp"
#include "core/tarefas/isolamento_tarefa.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"
#include "core/tarefas/tarefas_privado.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "core/terminal/decodificacao_da_saida.hpp"
#include "core/terminal/terminal.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

bool remotaIdSeguro(const std::string& id) {
  static const std::regex kId("^[a-zA-Z0-9_-]+$");
  return std::regex_match(id, kId);
}

// Whatever the login shell of the host is, the text runs under /bin/sh.
std::string remotaSobSh(const std::string& script) { return "/bin/sh -c " + tarefas::_literalShell(script); }

std::string remotaPasta(const std::string& id) { return "$HOME/.zerezi/tasks/" + id; }

// Each step on the host has its own limit, so a dead link never holds a task:
// past it the session is closed and the step fails.
constexpr std::chrono::milliseconds kPrazoDaSondaRemota{24000};
constexpr std::chrono::milliseconds kPrazoDoPreparoRemoto{60000};
constexpr std::chrono::milliseconds kPrazoDaVerificacaoRemota{35000};
constexpr std::chrono::milliseconds kPrazoDaMedidaRemota{18000};
constexpr std::chrono::milliseconds kPrazoDoControleRemoto{30000};

base::Tarefa<SaidaDaExecucao> remotaComPrazo(ClienteSsh* cliente, std::chrono::milliseconds prazo, std::string comando) {
  auto rodar = tarefas::noHostComPrazo(cliente, std::move(comando), prazo);
  co_return co_await std::move(rodar);
}

std::optional<long long> remotaInteiro(const std::string& texto) {
  const std::string s = base::aparar(texto);
  long long n = 0;
  auto [fim, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || ec != std::errc() || fim != s.data() + s.size()) return std::nullopt;
  return n;
}

ClienteSsh* remotaCliente(const Tarefa& tarefa) {
  Terminal* terminal = Terminais::instance().existente(tarefa.conversaId);
  ClienteSsh* cliente = terminal ? terminal->clienteSsh() : nullptr;
  return cliente && cliente->aberto() ? cliente : nullptr;
}

// The chosen columns of a `ps` listing's lines that have `largura` fields.
std::string remotaColunas(const std::string& listagem, std::size_t largura, std::initializer_list<std::size_t> quais) {
  std::istringstream linhas(listagem);
  std::string r;
  for (std::string linha; std::getline(linhas, linha);) {
    std::istringstream campos(linha);
    std::vector<std::string> c;
    for (std::string x; campos >> x;) c.push_back(x);
    if (c.size() != largura) continue;
    for (std::size_t i : quais) r += c[i] + " ";
    r += "\n";
  }
  return r;
}

struct PulsoRemoto {
  Tarefas* tarefas;
  std::string id;
};

gboolean remotaAoPulsar(gpointer dado) {
  auto* pulso = static_cast<PulsoRemoto*>(dado);
  pulso->tarefas->pulsarParaMonitor(pulso->id);
  return G_SOURCE_CONTINUE;
}

void remotaSoltarPulso(gpointer dado) { delete static_cast<PulsoRemoto*>(dado); }

// The group's steps go through the conversation's connection as it is at
// each step, never through one held since the start.
base::Tarefa<std::string> remotaControlar(std::string conversa, std::string comando) {
  Terminal* terminal = Terminais::instance().existente(conversa);
  ClienteSsh* cliente = terminal ? terminal->clienteSsh() : nullptr;
  if (!cliente || !cliente->aberto()) throw std::runtime_error("controle");
  auto rodar = GrupoRuntimePosix::controlarSsh(cliente, std::move(comando));
  co_return co_await std::move(rodar);
}

base::Tarefa<std::optional<std::string>> remotaLerPid(std::string conversa, std::string arquivo) {
  const std::string p = tarefas::_literalShell(arquivo);
  auto ler = remotaControlar(std::move(conversa), "if [ -f " + p + " ]; then cat " + p + "; fi");
  const std::string texto = base::aparar(co_await std::move(ler));
  if (texto.empty()) co_return std::nullopt;
  co_return texto;
}

base::Tarefa<void> remotaLiberar(std::string conversa, std::string arquivo) {
  // A cancelled edit run never lets its command go.
  ContextoDeEdicao::conferir();
  auto liberar = remotaControlar(std::move(conversa), "umask 077; : > " + tarefas::_literalShell(arquivo));
  co_await std::move(liberar);
}

std::shared_ptr<GrupoRuntimePosix::PorArquivos> remotaGrupo(const std::string& conversa,
                                                            const tarefas::ArquivosDoGrupoRemoto& arquivos) {
  GrupoRuntimePosix::PorArquivos::Operacoes op;
  op.lerPid = [conversa, p = arquivos.pid] { return remotaLerPid(conversa, p); };
  op.liberar = [conversa, r = arquivos.liberacao] { return remotaLiberar(conversa, r); };
  op.controlar = [conversa](std::string comando) { return remotaControlar(conversa, std::move(comando)); };
  return std::make_shared<GrupoRuntimePosix::PorArquivos>(std::move(op));
}

std::shared_ptr<GrupoRuntimePosix::PorArquivos> remotaTirarGrupo(
    std::map<std::string, std::shared_ptr<GrupoRuntimePosix::PorArquivos>>& grupos, const std::string& id) {
  auto it = grupos.find(id);
  if (it == grupos.end()) return nullptr;
  auto grupo = std::move(it->second);
  grupos.erase(it);
  return grupo;
}

// Ends what is left of a protected task's group; a group that cannot be
// shown gone is logged, for the task has ended either way.
base::Tarefa<void> remotaEncerrarGrupo(std::shared_ptr<GrupoRuntimePosix::PorArquivos> grupo, std::string id) {
  if (!grupo || !grupo->grupo()) co_return;
  std::optional<std::string> falha;
  try {
    auto encerrar = grupo->encerrarEConferir();
    co_await std::move(encerrar);
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (falha)
    LogLocal::instance().registrar("tarefa_remota_grupo_nao_conferido", {{"tarefa_id", id}, {"erro", *falha}},
                                   NivelDoLog::aviso);
}

} // namespace

namespace tarefas {

base::Tarefa<SaidaDaExecucao> noHostComPrazo(ClienteSsh* cliente, std::string comando, std::chrono::milliseconds prazo) {
  // The connection belongs to the conversation's terminal: the run holds it
  // without owning it, as every other step here does.
  std::shared_ptr<ClienteSsh> semDono(std::shared_ptr<ClienteSsh>{}, cliente);
  auto rodar = executarNoHostComPrazo(std::move(semDono), std::move(comando), prazo);
  ResultadoDoComandoProjeto r = co_await std::move(rodar);
  co_return SaidaDaExecucao{std::move(r.saida), std::move(r.erros), r.status};
}

std::string linhaDeLancamentoRemota(const std::string& id, const std::string& pasta, int nice,
                                    const std::optional<ArquivosDoGrupoRemoto>& grupo) {
  const std::string dir = remotaPasta(id);
  std::string linha = "nice -n " + std::to_string(nice) + " /bin/sh \"" + dir + "/command.sh\"";
  const std::string f = base::aparar(pasta);
  // A folder that cannot be entered says so in the task's own log.
  if (!f.empty()) linha = "{ cd -- " + _literalShell(f) + " && " + linha + "; }";
  linha += " >> \"" + dir + "/output.log\" 2>&1";
  // In a subshell, so that run.sh stays out of the group and publishes the status.
  if (grupo) linha = "( " + GrupoRuntimePosix::envolver(linha, grupo->pid, grupo->liberacao) + " )";
  return linha;
}

std::string scriptIniciarSystemdRemoto(const std::string& id, const LimitesTarefaLonga& limites, bool semRede) {
  const std::string unidade = _literalShell("zerezi-task-" + id);
  const std::int64_t cpu = limites.cpuPercentual < 100 ? std::clamp<std::int64_t>(limites.cpuPercentual, 1, 100) : 0;
  std::ostringstream s;
  s << "cores=$(getconf _NPROCESSORS_ONLN 2>/dev/null || printf '1')\n"
    << "case \"$cores\" in ''|*[!0-9]*) cores=1 ;; esac\n"
    << "quota=''\n";
  if (cpu >= 1) s << "quota=\" --property=CPUQuota=$((cores * " << cpu << "))%\"\n";
  s << "systemd-run --user --quiet --collect --unit=" << unidade << " --property=MemoryMax=" << limites.memoriaMb
    << "M --property=TasksMax="
    << isolamento_tarefa::limiteThreadsSystemd(static_cast<int>(limites.processosPorTarefa))
    << " --property=Nice=" << limites.nice << "$quota" << (semRede ? " --property=IPAddressDeny=any" : "")
    << " /bin/sh \"$dir/run.sh\"\n"
    << "i=0\n"
    << "while [ \"$i\" -lt 20 ]; do\n"
    << "  pid=$(systemctl --user show --property=MainPID --value " << unidade << " 2>/dev/null || true)\n"
    << "  case \"$pid\" in\n"
    << "    ''|0) sleep 0.1 ;;\n"
    << "    *) printf '%s\\n' \"$pid\"; break ;;\n"
    << "  esac\n"
    << "  i=$((i + 1))\n"
    << "done\n";
  return s.str();
}

std::string scriptPreparoRemoto(const std::string& id, const std::string& comando, const std::string& pasta,
                                const LimitesTarefaLonga& limites, bool systemd, bool semRede,
                                const std::optional<ArquivosDoGrupoRemoto>& grupo) {
  if (!remotaIdSeguro(id)) throw std::invalid_argument("id de tarefa inválido");
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(comando.data()), comando.size());
  const std::string base64 = b64;
  g_free(b64);
  const std::string dir = remotaPasta(id);
  std::ostringstream s;
  // The folder is private and so is every file in it: the command and its
  // output are nobody else's to read.
  s << "set -eu\n"
    << "umask 077\n"
    << "dir=\"" << dir << "\"\n"
    << "mkdir -p \"$dir\"\n"
    << "chmod 700 \"$HOME/.zerezi/tasks\" \"$dir\"\n"
    << "printf '%s' '" << base64 << "' | base64 -d > \"$dir/command.sh\"\n"
    << "cat > \"$dir/run.sh\" <<'ZEREZI_RUN'\n"
    << "#!/bin/sh\n"
    << linhaDeLancamentoRemota(id, pasta, static_cast<int>(limites.nice), grupo) << "\n"
    << "rc=$?\n"
    << "printf '%s\\n' \"$rc\" > \"" << dir << "/exit.code.tmp\"\n"
    << "mv -f \"" << dir << "/exit.code.tmp\" \"" << dir << "/exit.code\"\n"
    << "ZEREZI_RUN\n"
    << "chmod 600 \"$dir/run.sh\" \"$dir/command.sh\"\n"
    << ": >> \"$dir/output.log\"\n";
  if (systemd) {
    s << scriptIniciarSystemdRemoto(id, limites, semRede);
  } else {
    s << "nohup /bin/sh \"$dir/run.sh\" >/dev/null 2>&1 </dev/null &\n"
      << "printf '%s\\n' \"$!\"\n";
  }
  return s.str();
}

VerificacaoRemota lerVerificacaoRemota(const std::string& texto) {
  VerificacaoRemota r;
  const auto marca = texto.find("\nOUT:");
  const std::string cabeca = marca == std::string::npos ? texto : texto.substr(0, marca);
  if (marca != std::string::npos) r.cauda = texto.substr(marca + 5);
  if (cabeca.starts_with("RC:"))
    if (auto n = remotaInteiro(cabeca.substr(3))) r.codigo = static_cast<int>(*n);
  return r;
}

} // namespace tarefas

base::Tarefa<bool> Tarefas::_suportaSystemdRemoto(ClienteSsh* cliente, bool redeBloqueada) {
  if (!cliente) co_return false;
  const std::string unidade = "zerezi-probe-" + std::to_string(g_get_real_time());
  const std::string sonda = "systemd-run --user --quiet --wait --collect --unit=" + tarefas::_literalShell(unidade) +
                            " --property=MemoryMax=64M --property=TasksMax=4 " +
                            (redeBloqueada ? "--property=IPAddressDeny=any " : "") + "/bin/true";
  try {
    auto rodar = remotaComPrazo(cliente, kPrazoDaSondaRemota, remotaSobSh(sonda));
    const SaidaDaExecucao r = co_await std::move(rodar);
    co_return r.status == 0;
  } catch (const std::exception&) {
    co_return false;
  }
}

base::Tarefa<void> Tarefas::_iniciarRemota(std::string id, std::string pasta, std::string escopo) {
  Tarefa* tarefa = achar(id);
  if (!tarefa) co_return;
  _exigirDono(*tarefa);
  try {
    ClienteSsh* cliente = remotaCliente(*tarefa);
    if (!cliente) throw std::runtime_error(t("Sem conexão com o servidor."));
    // The task's limits are the host's, not this computer's.
    auto medir = detectarHardwareSshTarefaLonga(cliente);
    const HardwareTarefaLonga hardware = co_await std::move(medir);
    if (!(tarefa = achar(id))) co_return;
    estado_->hardwareRemoto[id] = hardware;
    _exigirDono(*tarefa);
    tarefa->limitesAdmitidos = tarefas::limitesDoHardware(hardware);
    cliente = remotaCliente(*tarefa);
    if (!cliente) throw std::runtime_error(t("Sem conexão com o servidor."));
    const bool semRede = tarefa->politicaRede == "bloqueada";
    auto sondar = _suportaSystemdRemoto(cliente, semRede);
    const bool systemd = co_await std::move(sondar);
    if (semRede && !systemd)
      throw std::logic_error(t("A missão exige rede bloqueada, mas este sistema não ofereceu uma cerca de rede "
                               "verificável. A tarefa não foi iniciada."));
    if (!(tarefa = achar(id))) co_return;
    _exigirDono(*tarefa);
    CheckpointsComandos::instance().validarEscopo(escopo);
    if (!estado_->protegidas.count(id) && !base::aparar(pasta).empty()) {
      auto foto = SnapshotsProjeto::instance().antesDeComandoRemoto(remotaCliente(*tarefa), pasta);
      auto snapshot = co_await std::move(foto);
      auto abrir = CheckpointsComandos::instance().antes(id, escopo, pasta, snapshot);
      co_await std::move(abrir);
      if (!(tarefa = achar(id))) co_return;
    }
    tarefa->saidaArquivo = remotaPasta(id) + "/output.log";
    tarefa->estadoArquivo = remotaPasta(id) + "/exit.code";
    tarefa->nivelIsolamento = systemd ? "forte" : "monitorado";
    tarefa->mecanismoIsolamento = systemd ? "systemd/cgroup" : "monitor Zerezi";
    tarefa->diagnosticoIsolamento =
        systemd ? t("CPU, memória, processos filhos e encerramento são impostos pelo cgroup da tarefa.")
                : t("A sessão systemd do usuário não está disponível; o Zerezi acompanha a tarefa sem prometer uma "
                    "cerca nativa.");
    tarefa->alvoIsolamento = systemd ? "zerezi-task-" + id : "";
    auto persistir = _persistir();
    co_await std::move(persistir);
    if (!(tarefa = achar(id))) co_return;
    // A protected command runs in a group of its own whose files are named by
    // the host's home, which must then be a real path.
    std::optional<tarefas::ArquivosDoGrupoRemoto> arquivosDoGrupo;
    if (estado_->protegidas.count(id)) {
      cliente = remotaCliente(*tarefa);
      if (!cliente) throw std::runtime_error(t("Sem conexão com o servidor."));
      auto lerCasa = GrupoRuntimePosix::controlarSsh(cliente, "printf \"%s\" \"$HOME\"");
      const std::string casa = base::aparar(co_await std::move(lerCasa));
      if (!casa.starts_with("/")) throw CheckpointRuntimeIncompleto("task_home_unverified");
      if (!(tarefa = achar(id))) co_return;
      const std::string h = casa + "/.zerezi/tasks/" + id;
      arquivosDoGrupo = tarefas::ArquivosDoGrupoRemoto{h + "/checkpoint.pgid", h + "/checkpoint.release"};
      estado_->grupos[id] = remotaGrupo(tarefa->conversaId, *arquivosDoGrupo);
    }
    const std::string script =
        tarefas::scriptPreparoRemoto(id, tarefa->comando, pasta, _limites(*tarefa), systemd, semRede, arquivosDoGrupo);
    _exigirDono(*tarefa);
    ContextoDeEdicao::conferir();
    cliente = remotaCliente(*tarefa);
    if (!cliente) throw std::runtime_error(t("Sem conexão com o servidor."));
    auto rodar = remotaComPrazo(cliente, kPrazoDoPreparoRemoto, remotaSobSh(script));
    const SaidaDaExecucao r = co_await std::move(rodar);
    if (r.status != 0) {
      const std::string erro = base::aparar(decodificarSaidaDeComando(r.erros));
      throw std::runtime_error(erro.empty() ? t("A tarefa não começou: ") + std::to_string(r.status) : erro);
    }
    if (!(tarefa = achar(id))) co_return;
    tarefa->pidOs = remotaInteiro(decodificarSaidaDeComando(r.saida));
    if (auto it = estado_->grupos.find(id); it != estado_->grupos.end()) {
      auto grupo = it->second;
      auto admitir = grupo->admitir();
      co_await std::move(admitir);
      if (!achar(id)) co_return;
    }
    auto persistir2 = _persistir();
    co_await std::move(persistir2);
    _monitorarRemota(id);
  } catch (const CheckpointRuntimeIncompleto& e) {
    _falhouAoIniciar(id, std::string(e.what()) + " (" + e.causa() + ")");
  } catch (const std::exception& e) {
    _falhouAoIniciar(id, e.what());
  }
  // A group let go before a later step failed still runs: it is ended.
  if (const Tarefa* agora = porId(id); !agora || agora->estado != EstadoTarefa::rodando)
    if (auto grupo = remotaTirarGrupo(estado_->grupos, id)) {
      auto encerrar = remotaEncerrarGrupo(std::move(grupo), id);
      co_await std::move(encerrar);
    }
}

void Tarefas::pulsarParaMonitor(const std::string& id) {
  const Tarefa* tarefa = porId(id);
  if (!tarefa || !tarefa->remoto) {
    _pulsarLocal(id);
    return;
  }
  if (!_monitorAtivo(id, tarefa->serie)) return;
  _acompanhar(id, _verificarTarefaRemota(id), "verificação remota " + id);
}

void Tarefas::_monitorarRemota(const std::string& id) {
  if (auto it = estado_->monitores.find(id); it != estado_->monitores.end()) {
    g_source_remove(it->second);
    estado_->monitores.erase(it);
  }
  estado_->monitores[id] =
      g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(intervaloDoMonitorRemoto.count()), remotaAoPulsar,
                         new PulsoRemoto{this, id}, remotaSoltarPulso);
}

base::Tarefa<void> Tarefas::_verificarTarefaRemota(std::string id) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || !_monitorAtivo(id, tarefa->serie)) co_return;
  if (!estado_->verificando.insert(id).second) co_return;
  const std::uint64_t serie = tarefa->serie;
  try {
    ClienteSsh* cliente = remotaCliente(*tarefa);
    // The paths are rebuilt from the id, never taken from the stored record,
    // so nothing read back from a file reaches the host's shell.
    if (cliente && !tarefa->estadoArquivo.empty() && remotaIdSeguro(id)) {
      const std::string dir = remotaPasta(id);
      const std::string consulta = "if [ -f \"" + dir + "/exit.code\" ]; then printf 'RC:'; cat \"" + dir +
                                   "/exit.code\"; fi; printf '\\nOUT:'; tail -c 60000 \"" + dir +
                                   "/output.log\" 2>/dev/null || true";
      auto rodar = remotaComPrazo(cliente, kPrazoDaVerificacaoRemota, remotaSobSh(consulta));
      const SaidaDaExecucao r = co_await std::move(rodar);
      if (_monitorAtivo(id, serie)) {
        const tarefas::VerificacaoRemota v = tarefas::lerVerificacaoRemota(decodificarSaidaDeComando(r.saida));
        tarefa = achar(id);
        if (v.cauda && !v.cauda->empty()) {
          Tarefa copia;
          copia._escrever(*v.cauda);
          if (copia.saida != tarefa->saida) {
            tarefa->saida = std::move(copia.saida);
            tarefa->ultimaSaida = g_get_monotonic_time();
          }
        }
        if (v.codigo) {
          if (auto it = estado_->monitores.find(id); it != estado_->monitores.end()) {
            g_source_remove(it->second);
            estado_->monitores.erase(it);
          }
          estado_->verificando.erase(id);
          // Whatever a protected command left running in its group ends
          // before its end is told.
          if (auto grupo = remotaTirarGrupo(estado_->grupos, id)) {
            auto encerrarGrupo = remotaEncerrarGrupo(std::move(grupo), id);
            co_await std::move(encerrarGrupo);
          }
          auto encerrar = _encerrou(id, *v.codigo);
          co_await std::move(encerrar);
          co_return;
        }
        notifyListeners();
        if ((tarefa = achar(id)) && tarefa->estado == EstadoTarefa::rodando) {
          auto medir = _medirRecursosRemotos(id);
          co_await std::move(medir);
        }
      }
    }
  } catch (const std::exception& e) {
    if (const Tarefa* agora = porId(id)) _registrarFalhaMonitor(*agora, e.what());
  }
  estado_->verificando.erase(id);
}

base::Tarefa<bool> Tarefas::_medirRecursosRemotos(std::string id) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || tarefa->estado != EstadoTarefa::rodando || !tarefa->pidOs || *tarefa->pidOs <= 0 ||
      !remotaIdSeguro(id))
    co_return false;
  ClienteSsh* cliente = remotaCliente(*tarefa);
  if (!cliente) co_return false;
  const std::uint64_t serie = tarefa->serie;
  const long long pid = *tarefa->pidOs;
  const std::string trabalho = base::aparar(tarefa->pasta);
  // The task's own tree, beside the host's figures the sample carries.
  struct Arvore {
    long long memoria = 0;
    double cpu = 0;
    long long processos = 0;
  };
  auto arvore = std::make_shared<Arvore>();
  auto medicao = [this, id, cliente, pid, serie, arvore,
                  script = scriptRecursosSsh(trabalho.empty() ? "." : trabalho, pid, id)]()
      -> base::Tarefa<std::optional<AmostraRecursosTarefa>> {
    SaidaDaExecucao r;
    try {
      auto rodar = remotaComPrazo(cliente, kPrazoDaMedidaRemota, remotaSobSh(script));
      r = co_await std::move(rodar);
    } catch (const std::exception&) {
      r.status = 1;
    }
    const Tarefa* t = achar(id);
    if (!t || t->serie != serie || t->estado != EstadoTarefa::rodando) co_return std::nullopt;
    if (r.status != 0 || r.saida.size() > 262144) {
      estado_->medidas[id].cpuAcima = 0;
      co_return std::nullopt;
    }
    const std::string texto = decodificarSaidaDeComando(r.saida);
    // Only a whole answer counts: the HOST line first and END last.
    std::istringstream primeira(texto.substr(0, texto.find('\n')));
    std::vector<std::string> host;
    for (std::string campo; primeira >> campo;) host.push_back(campo);
    if (host.size() != 5 || host[0] != "HOST" || !base::aparar(texto).ends_with("\nEND")) co_return std::nullopt;
    auto real = [](const std::string& s) -> std::optional<double> {
      double v = 0;
      auto [fim, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (s.empty() || ec != std::errc() || fim != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
      return v;
    };
    const int nucleos = static_cast<int>(std::clamp<long long>(remotaInteiro(host[1]).value_or(1), 1, 4096));
    arvore->memoria = tarefas::memoriaArvoreUnixBytes(remotaColunas(texto, 4, {0, 1, 3}), pid);
    arvore->cpu = tarefas::cpuArvorePercentual(remotaColunas(texto, 4, {0, 1, 2}), pid, nucleos);
    arvore->processos = tarefas::processosArvoreUnix(remotaColunas(texto, 4, {0, 1}), pid);
    co_return AmostraRecursosTarefa{.cpuPc = real(host[2]),
                                    .memoryPcMb = real(host[3]),
                                    .freeDiskMb = real(host[4]),
                                    .cpuTarefa = arvore->cpu,
                                    .memoriaTarefaMb = static_cast<double>(arvore->memoria) / 1048576.0};
  };
  // One measurement in flight and one every 10 s, however often the monitor asks.
  auto medir = RecursosTarefaLonga::instance().medir(id, std::move(medicao));
  const std::optional<AmostraRecursosTarefa> medida = co_await std::move(medir);
  if (!medida || !(tarefa = achar(id)) || tarefa->serie != serie || tarefa->estado != EstadoTarefa::rodando)
    co_return false;
  const AmostraRecursosTarefa& amostra = *medida;
  const std::optional<double> livreMb = amostra.freeDiskMb;
  const long long memoria = arvore->memoria;
  const double cpu = arvore->cpu;
  const long long processos = arvore->processos;
  RecursosTarefaLonga::instance().registrar(id, amostra);
  estado_->ultimaMemoria[id] = memoria;
  estado_->ultimaCpu[id] = cpu;
  auto& medidas = estado_->medidas[id];

  const LimitesTarefaLonga limites = _limites(*tarefa);
  medidas.cpuAcima = limites.cpuPercentual < 100 && cpu > double(limites.cpuPercentual) ? medidas.cpuAcima + 1 : 0;
  const char* evento = nullptr;
  const char* aviso = nullptr;
  if (livreMb && *livreMb < static_cast<double>(limites.reservaDiscoMb)) {
    evento = "tarefa_interrompida_por_disco";
    aviso = "Tarefa interrompida porque o espaço livre caiu abaixo da reserva configurada. Libere espaço e retome "
            "pelo último checkpoint seguro.";
  } else if (memoria > limites.memoriaMb * 1048576) {
    evento = "tarefa_interrompida_por_memoria";
    aviso = "Tarefa interrompida porque a árvore de processos ultrapassou o limite de memória configurado. Ajuste o "
            "limite ou retome pelo último checkpoint seguro.";
  } else if (processos > limites.processosPorTarefa) {
    evento = "tarefa_interrompida_por_processos";
    aviso = "Tarefa interrompida porque a árvore abriu mais processos que o limite configurado. Ajuste o limite ou "
            "retome pelo último checkpoint seguro.";
  } else if (medidas.cpuAcima >= 3) {
    evento = "tarefa_interrompida_por_cpu";
    aviso = "Tarefa interrompida porque a árvore de processos manteve uso de CPU acima do limite configurado. Ajuste "
            "o limite ou retome pelo último checkpoint seguro.";
  }
  if (!evento) {
    // A host kept busy protects it: the focus profile, and this task paused.
    if (pertenceAContaAtual(*tarefa) && RecursosTarefaLonga::instance().sobPressao(id, amostra)) {
      const std::string conversa = tarefa->conversaId;
      if (store_->pronto()) {
        auto registrar = store_->registrarProtecaoTarefaLonga();
        co_await std::move(registrar);
      }
      auto pausarTarefa = pausar(id);
      if (co_await std::move(pausarTarefa) && conversaVisivel(conversa)) {
        auto pausarMissao =
            MissoesLongas::instance().pausar(conversa, t("Modo foco ativado para proteger este computador."));
        co_await std::move(pausarMissao);
      }
    }
    co_return false;
  }
  auto interromper = _interromperPorRecurso(id, evento, t(aviso));
  co_await std::move(interromper);
  co_return true;
}

base::Tarefa<void> Tarefas::_pararArvoreRemota(std::string id) {
  const Tarefa* tarefa = porId(id);
  if (!tarefa || !remotaIdSeguro(id)) co_return;
  ClienteSsh* cliente = remotaCliente(*tarefa);
  if (!cliente) co_return;
  const std::optional<long long> pid = tarefa->pidOs;
  const bool comUnidade = tarefa->mecanismoIsolamento == "systemd/cgroup" && tarefa->alvoIsolamento == "zerezi-task-" + id;
  try {
    if (comUnidade) {
      auto parar = remotaComPrazo(cliente, kPrazoDoControleRemoto, 
          remotaSobSh("systemctl --user stop " + tarefas::_literalShell("zerezi-task-" + id) + " 2>/dev/null || true"));
      co_await std::move(parar);
    }
    if (!pid || *pid <= 0) co_return;
    // A reused pid is never touched: it must still be this task's wrapper.
    const std::string listar = "args=$(ps -p " + std::to_string(*pid) + " -o args= 2>/dev/null) || exit 1\n" +
                               "case \"$args\" in *\"/" + id + "/run.sh\"*) ;; *) exit 1;; esac\n" +
                               "ps -axo pid=,ppid=\n";
    if (!(tarefa = porId(id)) || !(cliente = remotaCliente(*tarefa))) co_return;
    auto ps = remotaComPrazo(cliente, kPrazoDoControleRemoto, remotaSobSh(listar));
    const SaidaDaExecucao r = co_await std::move(ps);
    if (r.status != 0) co_return;
    const std::vector<long long> vitimas = tarefas::pidsParaEncerrar(decodificarSaidaDeComando(r.saida), *pid);
    std::string lista;
    for (long long v : vitimas) lista += " " + std::to_string(v);
    // A frozen tree must run again to see its end signal.
    const std::string matar = "kill -CONT" + lista + " 2>/dev/null; kill -TERM" + lista +
                              " 2>/dev/null; sleep 0.25; kill -KILL" + lista + " 2>/dev/null; true";
    if (!(tarefa = porId(id)) || !(cliente = remotaCliente(*tarefa))) co_return;
    auto kill = remotaComPrazo(cliente, kPrazoDoControleRemoto, remotaSobSh(matar));
    co_await std::move(kill);
  } catch (const std::exception& e) {
    LogLocal::instance().registrar("tarefa_remota_parar_falhou", {{"tarefa_id", id}, {"erro", e.what()}},
                                   NivelDoLog::aviso);
  }
}

base::Tarefa<void> Tarefas::_pararGrupoRemoto(std::string id) {
  auto encerrar = remotaEncerrarGrupo(remotaTirarGrupo(estado_->grupos, id), id);
  co_await std::move(encerrar);
}

base::Tarefa<std::optional<long long>> Tarefas::_memoriaRemotaAoRetomar(std::string id) {
  const Tarefa* tarefa = porId(id);
  if (!tarefa || !tarefa->pidOs || *tarefa->pidOs <= 0 || !remotaIdSeguro(id)) co_return std::nullopt;
  ClienteSsh* cliente = remotaCliente(*tarefa);
  if (!cliente) co_return std::nullopt;
  const long long pid = *tarefa->pidOs;
  const std::string script = "args=$(ps -p " + std::to_string(pid) + " -o args=)\n" + "case \"$args\" in *\"/" + id +
                             "/run.sh\"*) ;; *) exit 1;; esac\n" + "ps -axo pid=,ppid=,rss=\n";
  try {
    auto rodar = remotaComPrazo(cliente, kPrazoDoControleRemoto, remotaSobSh(script));
    const SaidaDaExecucao r = co_await std::move(rodar);
    if (r.status != 0 || r.saida.size() >= 262145) co_return std::nullopt;
    co_return tarefas::memoriaArvoreUnixBytes(r.saida, pid);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

base::Tarefa<bool> Tarefas::_controlarFocoRemoto(std::string id, bool pausar) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || !tarefa->pidOs || *tarefa->pidOs <= 0 || !remotaIdSeguro(id)) co_return false;
  const std::uint64_t serie = tarefa->serie;
  const LimitesTarefaLonga limites = _limites(*tarefa);
  if (!pausar) {
    auto medir = _memoriaRemotaAoRetomar(id);
    const std::optional<long long> memoria = co_await std::move(medir);
    if (!memoria || *memoria > limites.memoriaMb * 1048576) co_return false;
  }
  if (!(tarefa = achar(id)) || tarefa->serie != serie) co_return false;
  ClienteSsh* cliente = remotaCliente(*tarefa);
  if (!cliente) co_return false;
  int nucleos = 1;
  try {
    auto cores = remotaComPrazo(cliente, kPrazoDoControleRemoto, remotaSobSh("getconf _NPROCESSORS_ONLN 2>/dev/null || printf '1'"));
    const SaidaDaExecucao r = co_await std::move(cores);
    nucleos = static_cast<int>(std::clamp<long long>(remotaInteiro(r.saida).value_or(1), 1, 4096));
  } catch (const std::exception&) {
    co_return false;
  }
  if (!(tarefa = achar(id)) || tarefa->serie != serie || !(cliente = remotaCliente(*tarefa))) co_return false;
  ParametrosControleFoco p{.cpuPercentual = static_cast<int>(std::clamp<std::int64_t>(limites.cpuPercentual, 1, 100)),
                           .memoriaMb = static_cast<int>(std::max<std::int64_t>(1, limites.memoriaMb)),
                           .nice = static_cast<int>(std::clamp<std::int64_t>(limites.nice, 10, 19)),
                           .nucleos = nucleos,
                           .pausar = pausar,
                           .pid = *tarefa->pidOs,
                           .processosPorTarefa = static_cast<int>(std::max<std::int64_t>(1, limites.processosPorTarefa)),
                           .id = id,
                           .unidade = tarefa->mecanismoIsolamento == "systemd/cgroup" ? tarefa->alvoIsolamento : ""};
  ResultadoControleFoco resultado;
  try {
    auto controlar = remotaComPrazo(cliente, kPrazoDoControleRemoto, remotaSobSh(scriptControleFocoPosix(p)));
    const SaidaDaExecucao r = co_await std::move(controlar);
    if (r.status == 0) resultado = ResultadoControleFoco::ler(decodificarSaidaDeComando(r.saida));
  } catch (const std::exception&) {
    co_return false;
  }
  if (!(tarefa = achar(id)) || tarefa->serie != serie || !pertenceAContaAtual(*tarefa)) co_return false;
  if (resultado.ok && !pausar && resultado.nice && *resultado.nice != limites.nice) {
    LimitesTarefaLonga efetivos = limites;
    efetivos.nice = *resultado.nice;
    tarefa->limitesAdmitidos = efetivos;
    tarefa->niceSolicitado = static_cast<int>(limites.nice);
    _adicionarEvento(*tarefa, "prioridade_parcial", "Prioridade reduzida preservada", std::to_string(*resultado.nice));
  }
  co_return resultado.ok;
}

} // namespace zerezi
