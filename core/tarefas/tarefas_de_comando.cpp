// Command tasks: one shell command run detached from the turn, its output
// and exit status kept in the task's folder so that it outlives a restart,
// watched every second, held under its ceilings, paused and stopped with its
// whole process tree.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>
#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <nlohmann/json.hpp>

#include "base/objeto_g.hpp"
#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/controle_foco_tarefa.hpp"
#include "core/tarefas/tarefas_privado.hpp"
#include "core/terminal/decodificacao_da_saida.hpp"
#include "core/terminal/terminal.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace fs = std::filesystem;
using tarefas::comandoAgoraMs;
namespace {

// Leading its own group keeps the task out of the application's signals.
void comandoNovoGrupo(gpointer) { setpgid(0, 0); }

std::string comandoUuid() {
  gchar* u = g_uuid_string_random();
  std::string r = u;
  g_free(u);
  return r;
}

int comandoProcessadores() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

// Whether a unit can be run with `systemd-run --user` here: asked once per
// network policy, since blocking the network is a property of its own.
base::Tarefa<isolamento_tarefa::DiagnosticoIsolamentoTarefa> comandoSondarIsolamento(bool semRede) {
  static std::map<bool, isolamento_tarefa::DiagnosticoIsolamentoTarefa> sabidos;
  if (auto it = sabidos.find(semRede); it != sabidos.end()) co_return it->second;
  auto sondar = isolamento_tarefa::diagnosticarIsolamentoLocal(
      semRede ? isolamento_tarefa::PoliticaRedeMissao::semRede : isolamento_tarefa::PoliticaRedeMissao::conformePermissoes);
  const auto d = co_await std::move(sondar);
  sabidos[semRede] = d;
  co_return d;
}

std::optional<std::int64_t> comandoLivreMb(const std::string& pasta) {
  struct statvfs v {};
  if (pasta.empty() || statvfs(pasta.c_str(), &v) != 0) return std::nullopt;
  return static_cast<std::int64_t>(v.f_bavail) * static_cast<std::int64_t>(v.f_frsize) / (1024 * 1024);
}

// A file of the task folder, private to this user from the start.
void comandoCriarPrivado(const std::string& caminho) {
  const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("não foi possível criar " + caminho);
  ::close(fd);
}

std::string comandoPoliticaDeRede() {
  Store& store = Tarefas::instance().store();
  return store.pronto() ? store.politicaRedeTarefaLonga() : std::string("permissoes");
}

} // namespace

void SaidaDoIniciador::acrescentar(std::string_view pedaco) {
  if (bytes.size() >= kCapacidade) return;
  bytes.append(pedaco.substr(0, kCapacidade - bytes.size()));
}

std::string SaidaDoIniciador::texto() const { return decodificarSaidaDeComando(bytes); }

namespace tarefas {

std::int64_t comandoAgoraMs() { return g_get_real_time() / 1000; }

LimitesTarefaLonga limitesAtuais() {
  Store& store = Tarefas::instance().store();
  if (store.pronto()) return store.limitesParaHardware(store.hardware());
  return LimitesTarefaLonga::calcular(detectarHardwareTarefaLonga(), PerfilTarefaLonga::recomendado);
}

LimitesTarefaLonga limitesDoHardware(const HardwareTarefaLonga& hardware) {
  Store& store = Tarefas::instance().store();
  if (store.pronto()) return store.limitesParaHardware(hardware);
  return LimitesTarefaLonga::calcular(hardware, PerfilTarefaLonga::recomendado);
}

std::optional<int> codigoPersistido(const std::string& estadoArquivo) {
  if (estadoArquivo.empty()) return std::nullopt;
  std::ifstream f(estadoArquivo, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  const std::string texto = base::aparar(s.str());
  long long n = 0;
  auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
  if (texto.empty() || ec != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return static_cast<int>(n);
}

bool pidVivo(std::optional<long long> pid) { return pid && *pid >= 1 && fs::exists("/proc/" + std::to_string(*pid)); }

base::Tarefa<std::optional<ResultadoComPrazo>> _executarProcessoComPrazo(std::string programa,
                                                                         std::vector<std::string> argumentos,
                                                                         std::chrono::milliseconds prazo) {
  std::vector<std::string> linha = {std::move(programa)};
  linha.insert(linha.end(), argumentos.begin(), argumentos.end());
  // Past the deadline the run is cancelled, which kills the child and its
  // group; the clock goes with this frame.
  base::Cancelamento cancelar;
  bool expirou = false;
  base::EscopoDeTarefas relogio;
  relogio.disparar(
      [](base::Cancelamento c, std::chrono::milliseconds p, bool* e) -> base::Tarefa<void> {
        co_await base::esperar(p);
        *e = true;
        c.cancelar();
      }(cancelar, prazo, &expirou),
      "prazo do processo");
  std::optional<base::ResultadoDeProcesso> r;
  try {
    auto rodar = base::executarProcesso(std::move(linha), {}, cancelar);
    r = co_await std::move(rodar);
  } catch (const base::TarefaCancelada&) {
    if (!expirou) throw;
  }
  if (!r) co_return std::nullopt;
  co_return ResultadoComPrazo{.codigo = r->status,
                              .erro = decodificarSaidaDeComando(r->erros),
                              .saida = decodificarSaidaDeComando(r->saida)};
}

} // namespace tarefas

Tarefa* Tarefas::achar(const std::string& id) {
  for (auto& t : lista)
    if (t.id == id) return &t;
  return nullptr;
}

Tarefa& Tarefas::adicionar(Tarefa tarefa) {
  tarefa.serie = proximaSerie_++;
  lista.push_back(std::move(tarefa));
  return lista.back();
}

std::vector<Tarefa> Tarefas::daConversa(const std::string& conversaId) const {
  std::vector<Tarefa> r;
  for (const auto& t : lista)
    if (t.conversaId == conversaId) r.push_back(t);
  return r;
}

LimitesTarefaLonga Tarefas::_limites(Tarefa& tarefa) {
  if (tarefa.limitesAdmitidos) return *tarefa.limitesAdmitidos;
  const HardwareTarefaLonga hw = tarefa.remoto || !store_->pronto() ? HardwareTarefaLonga{}
                                                                     : store_->hardware();
  const LimitesTarefaLonga l = pertenceAContaAtual(tarefa) && store_->pronto()
                                   ? store_->limitesParaHardware(hw)
                                   : LimitesTarefaLonga::calcular(hw, PerfilTarefaLonga::recomendado);
  tarefa.limitesAdmitidos = l;
  return l;
}

// ---- admission ----

base::Tarefa<Tarefa> Tarefas::iniciar(std::string comando, std::string conversaId, std::string titulo,
                                      InicioDeComando opcoes) {
  if (opcoes.execucaoBasicaDeRevisao && !opcoes.protegerConclusao)
    throw std::invalid_argument("A execução básica de revisão exige conclusão protegida.");
  const std::string dono = chaveDoDonoAtual();
  // Admissions run one at a time, the whole local start included.
  auto vez = co_await estado_->admissoes.vez();
  const std::string contaMudou = t("A conta mudou antes de iniciar a tarefa. Tente novamente na conversa atual.");
  if (chaveDoDonoAtual() != dono) throw std::logic_error(contaMudou);
  if (!conversaId.empty() && contaDaConversa) {
    auto ler = contaDaConversa(conversaId);
    const std::optional<std::string> conta = co_await std::move(ler);
    const std::string local =
        contaLocal ? base::minusculas(base::aparar(contaLocal()))
        : store_->pronto() ? base::minusculas(base::aparar(store_->contaLocal()))
                           : std::string();
    const std::string dela = conta ? base::minusculas(base::aparar(*conta)) : std::string();
    // A conversation of no account is open to a guest or to nobody signed in.
    const bool aceita = !conta || dela == local || (dela.empty() && (local.empty() || donoConvidado(local)));
    if (!aceita) throw std::logic_error(contaMudou);
  }

  const Terminal* terminal = Terminais::instance().existente(conversaId);
  const bool remota = opcoes.remoto || (terminal && terminal->destino == Destino::ssh);
  std::string pasta = base::aparar(opcoes.pasta.value_or(""));
  if (Permissoes::naCercaDaDazudir()) {
    if (pasta.empty()) {
      const auto cerca = Permissoes::pastasDaCercaDaDazudir();
      pasta = cerca.empty() ? std::string() : cerca.front();
    }
    if (remota || !Permissoes::instance().dentroDaCerca(pasta))
      throw std::logic_error(t("A Dazudir só usa pastas locais liberadas."));
  }
  const Capacidade capacidade = remota ? Capacidade::terminalSsh : Capacidade::terminalLocal;
  if (opcoes.porIA) {
    auto portao = Permissoes::instance().exigirComando(capacidade, comando, opcoes.escopo);
    co_await std::move(portao);
  } else if (Permissoes::instance().de(capacidade) == Permissao::negar) {
    throw std::runtime_error(t(std::string(nomeDe(capacidade)) + " está desligado nos Ajustes."));
  }
  if (aplicandoPerfil) throw std::logic_error(t("O perfil de recursos está sendo aplicado. Aguarde um instante."));
  // A folder on the host is no folder of this computer's disk.
  if (remota)
    _validarVagaNoHost(terminal);
  else
    _validarRecursosAntesDeIniciar(pasta);
  if (chaveDoDonoAtual() != dono) throw std::logic_error(contaMudou);
  ContextoDeEdicao::conferir();

  Tarefa nova;
  nova.id = "t" + comandoUuid();
  nova.comando = comando;
  nova.conversaId = conversaId;
  nova.dono = dono;
  nova.escopo = opcoes.escopo;
  nova.pasta = pasta;
  nova.remoto = remota;
  nova.titulo = base::aparar(titulo).empty() ? comando : base::aparar(titulo);
  nova.politicaRede = comandoPoliticaDeRede();
  nova.criadaEm = comandoAgoraMs();
  nova.inicio = g_get_monotonic_time();
  nova.limitesAdmitidos = tarefas::limitesAtuais();
  const std::string id = nova.id;
  adicionar(std::move(nova));
  if (opcoes.protegerConclusao) estado_->protegidas.insert(id);
  notifyListeners();
  auto comecar = remota ? _iniciarRemota(id, pasta, opcoes.escopo) : _iniciarLocal(id, pasta, opcoes.escopo);
  co_await std::move(comecar);
  vez.soltar();

  auto anotar = Permissoes::instance().anotar(capacidade, comando, "em segundo plano");
  co_await std::move(anotar);
  const Tarefa* t = porId(id);
  co_return t ? *t : Tarefa{};
}

void Tarefas::_validarVagaNoHost(const Terminal* terminal) {
  if (!terminal || !terminal->servidor) return;
  const Servidor& host = *terminal->servidor;
  int rodando = 0;
  // The host's own limits, from what a task running there measured.
  HardwareTarefaLonga hardware;
  for (const auto& t : lista) {
    if (t.agente || !t.remoto || t.estado != EstadoTarefa::rodando) continue;
    const Terminal* dela = Terminais::instance().existente(t.conversaId);
    if (!dela || !dela->servidor || dela->servidor->host != host.host || dela->servidor->porta != host.porta) continue;
    ++rodando;
    if (auto it = estado_->hardwareRemoto.find(t.id); it != estado_->hardwareRemoto.end() && it->second.medido)
      hardware = it->second;
  }
  if (rodando >= tarefas::limitesDoHardware(hardware).processosLocais)
    throw std::logic_error(t("Limite de tarefas do host SSH atingido. Aguarde uma tarefa terminar."));
}

void Tarefas::_validarRecursosAntesDeIniciar(const std::string& pasta) {
  int rodando = 0;
  for (const auto& t : lista)
    if (!t.agente && !t.remoto && t.estado == EstadoTarefa::rodando) ++rodando;
  const LimitesTarefaLonga limites = tarefas::limitesAtuais();
  if (rodando >= limites.processosLocais)
    throw std::logic_error(
        t("Limite de processos locais atingido. Aguarde uma tarefa terminar ou aumente o limite em Tarefas longas."));
  for (const std::string& lugar : {_raiz(), pasta}) {
    if (lugar.empty()) continue;
    const auto livre = comandoLivreMb(lugar);
    if (!livre) {
      LogLocal::instance().registrar("tarefa_espaco_indisponivel", {{"pasta", lugar}}, NivelDoLog::aviso);
      continue;
    }
    if (*livre < limites.reservaDiscoMb) {
      LogLocal::instance().registrar("tarefa_espaco_insuficiente", {{"livre_mb", *livre}}, NivelDoLog::aviso);
      throw std::logic_error(
          t("Pouco espaço livre para iniciar a tarefa. Libere espaço ou reduza a reserva em Tarefas longas."));
    }
  }
}

// ---- local start ----

struct Tarefas::Lancador {
  GSubprocess* p = nullptr;
  SaidaDoIniciador saida;
  int leiturasAbertas = 0;
  ~Lancador() {
    if (p) g_object_unref(p);
  }
};

base::Tarefa<void> Tarefas::_iniciarLocal(std::string id, std::string pasta, std::string escopo) {
  try {
    Tarefa* tarefa = achar(id);
    if (!tarefa) co_return;
    _exigirDono(*tarefa);
    CheckpointsComandos::instance().validarEscopo(escopo);
    if (!estado_->protegidas.count(id) && !pasta.empty()) {
      auto foto = SnapshotsProjeto::instance().antesDeComandoLocal(pasta);
      auto snapshot = co_await std::move(foto);
      auto abrir = CheckpointsComandos::instance().antes(id, escopo, pasta, snapshot);
      co_await std::move(abrir);
    }
    const fs::path raiz = _raiz();
    const fs::path pastaDaTarefa = raiz / id;
    fs::create_directories(pastaDaTarefa);
    fs::permissions(pastaDaTarefa, fs::perms::owner_all, fs::perm_options::replace);
    const bool semRede = (tarefa = achar(id)) && tarefa->politicaRede == "bloqueada";
    auto sondar = comandoSondarIsolamento(semRede);
    const auto sonda = co_await std::move(sondar);
    if (semRede && !sonda.disponivel)
      throw std::logic_error(t("A missão exige rede bloqueada, mas este sistema não ofereceu uma cerca de rede "
                               "verificável. A tarefa não foi iniciada."));
    tarefa = achar(id);
    if (!tarefa) co_return;
    const std::string comandoSh = (pastaDaTarefa / "command.sh").string();
    const std::string runSh = (pastaDaTarefa / "run.sh").string();
    const std::string saidaLog = (pastaDaTarefa / "output.log").string();
    const std::string codigo = (pastaDaTarefa / "exit.code").string();
    tarefa->saidaArquivo = saidaLog;
    tarefa->estadoArquivo = codigo;
    tarefa->nivelIsolamento = isolamento_tarefa::nomeDoNivel(sonda.nivel);
    tarefa->mecanismoIsolamento = sonda.mecanismo;
    tarefa->diagnosticoIsolamento = sonda.diagnostico;
    const std::string comando = tarefa->comando;
    OpcoesDeGravacao privado{.modoPosix = 0600};
    auto gravarComando = ArquivoAtomico::gravarBytes(comandoSh, {comando.begin(), comando.end()}, privado);
    co_await std::move(gravarComando);
    const std::string script = tarefas::scriptRunSh(comandoSh, saidaLog, codigo);
    auto gravarScript = ArquivoAtomico::gravarBytes(runSh, {script.begin(), script.end()}, privado);
    co_await std::move(gravarScript);
    comandoCriarPrivado(saidaLog);

    tarefa = achar(id);
    if (!tarefa) co_return;
    const std::string trabalho = pasta.empty() ? fs::current_path().string() : pasta;
    const LimitesTarefaLonga limites = _limites(*tarefa);
    std::vector<std::string> argv;
    if (sonda.disponivel) {
      argv = {"systemd-run"};
      const auto pedido = tarefas::pedidoSystemdRun(id, trabalho, limites, semRede, runSh, comandoProcessadores());
      for (auto& a : isolamento_tarefa::argumentosSystemdRun(pedido)) argv.push_back(std::move(a));
      tarefa->alvoIsolamento = "zerezi-task-" + id;
    } else {
      argv = {"/usr/bin/nice", "-n", std::to_string(limites.nice), "/bin/sh", runSh};
    }
    auto persistir = _persistir();
    co_await std::move(persistir);
    if (!(tarefa = achar(id))) co_return;
    _exigirDono(*tarefa);
    ContextoDeEdicao::conferir();

    base::ObjetoG<GSubprocessLauncher> iniciador(g_subprocess_launcher_new(GSubprocessFlags(
        G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE)));
    g_subprocess_launcher_set_cwd(iniciador.get(), trabalho.c_str());
    g_subprocess_launcher_set_child_setup(iniciador.get(), comandoNovoGrupo, nullptr, nullptr);
    std::vector<const char*> cargv;
    for (const auto& a : argv) cargv.push_back(a.c_str());
    cargv.push_back(nullptr);
    GError* erro = nullptr;
    GSubprocess* p = g_subprocess_launcher_spawnv(iniciador.get(), cargv.data(), &erro);
    if (!p) {
      std::string m = erro ? erro->message : "";
      if (erro) g_error_free(erro);
      throw std::runtime_error(t("A tarefa não começou: ") + m);
    }
    auto lancador = std::make_shared<Lancador>();
    lancador->p = p;
    // No keyboard behind a task.
    g_output_stream_close(g_subprocess_get_stdin_pipe(p), nullptr, nullptr);
    estado_->lancadores[id] = lancador;
    if (const char* pid = g_subprocess_get_identifier(p)) tarefa->pidOs = std::atoll(pid);
    auto persistir2 = _persistir();
    co_await std::move(persistir2);
    _monitorarLocal(id);
    _acompanhar(id, _aguardarLancador(id, lancador), "iniciador " + id);
  } catch (const std::exception& e) {
    _falhouAoIniciar(id, e.what());
  }
}

void Tarefas::_falhouAoIniciar(const std::string& id, const std::string& falha) {
  Tarefa* tarefa = achar(id);
  if (!tarefa) return;
  tarefa->estado = EstadoTarefa::falhou;
  tarefa->fim = comandoAgoraMs();
  tarefa->_escrever(falha);
  // A ticket opened before the start is not left waiting.
  base::disparar(CheckpointsComandos::instance().finalizarComando(id), "tarefas: fechar ticket");
  base::disparar(_persistir(), "tarefas: gravar falha de início");
  notifyListeners();
  // Looked up again: a listener may have added tasks meanwhile.
  if (const Tarefa* agora = porId(id)) _notificarConclusaoSeCanonica(*agora);
}

base::Tarefa<void> Tarefas::_aguardarLancador(std::string id, std::shared_ptr<Lancador> lancador) {
  GSubprocess* p = lancador->p;
  // Both streams are read whole, at most 16 KB kept.
  auto ler = [](GInputStream* fluxo, std::shared_ptr<Lancador> l) -> base::Tarefa<void> {
    ++l->leiturasAbertas;
    while (true) {
      auto r = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        g_input_stream_read_bytes_async(fluxo, 65536, G_PRIORITY_DEFAULT, c, cb, d);
      });
      GBytes* bytes = g_input_stream_read_bytes_finish(fluxo, r, nullptr);
      gsize n = 0;
      const char* dados = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &n)) : nullptr;
      if (!bytes || n == 0) {
        if (bytes) g_bytes_unref(bytes);
        break;
      }
      l->saida.acrescentar(std::string_view(dados, n));
      g_bytes_unref(bytes);
    }
    --l->leiturasAbertas;
  };
  _acompanhar(id, ler(g_subprocess_get_stdout_pipe(p), lancador), "saída do iniciador");
  _acompanhar(id, ler(g_subprocess_get_stderr_pipe(p), lancador), "erros do iniciador");
  auto fim = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_subprocess_wait_async(p, c, cb, d);
  });
  g_subprocess_wait_finish(p, fim, nullptr);
  const int status = g_subprocess_get_if_exited(p) ? g_subprocess_get_exit_status(p)
                     : g_subprocess_get_if_signaled(p) ? -g_subprocess_get_term_sig(p)
                                                       : -1;
  Tarefa* tarefa = achar(id);
  if (!tarefa || !_monitorAtivo(id, tarefa->serie)) co_return;
  const std::uint64_t serie = tarefa->serie;
  auto it = estado_->lancadores.find(id);
  if (it != estado_->lancadores.end() && it->second == lancador) {
    // The launcher note: only when the command did not publish its status.
    for (int i = 0; i < 100 && lancador->leiturasAbertas > 0; ++i) co_await base::esperar(std::chrono::milliseconds(20));
    tarefa = achar(id);
    if (tarefa && !tarefa->estadoArquivo.empty() && !tarefa->saidaArquivo.empty() &&
        !fs::exists(tarefa->estadoArquivo)) {
      const std::string texto = base::aparar(lancador->saida.texto());
      if (status != 0 || !texto.empty()) {
        const std::string mecanismo = tarefa->mecanismoIsolamento.empty() ? "cmd" : tarefa->mecanismoIsolamento;
        std::string nota = "\n[Zerezi] " +
                           std::string(t("O comando não registrou o próprio código de saída: o processo que o "
                                         "inicia terminou antes.")) +
                           " (" + mecanismo + ", rc=" + std::to_string(status) + ")\n" +
                           (texto.empty() ? "[Zerezi] " + std::string(t("O iniciador não deixou mensagem de erro."))
                                          : texto) +
                           "\n";
        std::ofstream log(tarefa->saidaArquivo, std::ios::app | std::ios::binary);
        log << nota;
        log.flush();
        if (!log) tarefa->_escrever(nota);
        LogLocal::instance().registrar(
            "tarefa_iniciador_falhou", {{"codigo", status}, {"mecanismo", mecanismo}, {"com_mensagem", !texto.empty()}},
            NivelDoLog::aviso);
      }
    }
    if (!(tarefa = achar(id)) || !_monitorAtivo(id, serie)) co_return;
  }
  estado_->statusDoLancador[id] = status;
  _acompanhar(id, _verificarTarefaLocal(id), "verificação " + id);
}

// ---- ceilings ----

namespace {

// Measures at most once per interval: the time is taken before measuring.
bool comandoNaVez(gint64& ultima, int segundos) {
  const gint64 agora = g_get_monotonic_time();
  if (ultima != 0 && agora - ultima < gint64(segundos) * G_USEC_PER_SEC) return false;
  ultima = agora;
  return true;
}

base::Tarefa<std::optional<std::string>> comandoPs(std::string colunas) {
  auto rodar = tarefas::_executarProcessoComPrazo("ps", {"-axo", std::move(colunas)}, std::chrono::seconds(5));
  auto r = co_await std::move(rodar);
  if (!r || r->codigo != 0) co_return std::nullopt;
  co_return r->saida;
}

} // namespace

base::Tarefa<bool> Tarefas::_discoAbaixoDaReserva(std::string id) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || tarefa->remoto || !tarefa->pidOs || *tarefa->pidOs <= 0) co_return false;
  if (!comandoNaVez(estado_->medidas[id].disco, 30)) co_return false;
  const std::int64_t reserva = _limites(*tarefa).reservaDiscoMb;
  std::vector<std::string> pastas;
  if (!tarefa->saidaArquivo.empty()) pastas.push_back(fs::path(tarefa->saidaArquivo).parent_path().string());
  const std::string trabalho = base::aparar(tarefa->pasta);
  if (!trabalho.empty() && std::find(pastas.begin(), pastas.end(), trabalho) == pastas.end())
    pastas.push_back(trabalho);
  for (const auto& p : pastas)
    if (auto livre = comandoLivreMb(p); livre && *livre < reserva) co_return true;
  co_return false;
}

base::Tarefa<bool> Tarefas::_memoriaAcimaDoTeto(std::string id) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || tarefa->remoto || !tarefa->pidOs || *tarefa->pidOs <= 0) co_return false;
  if (!comandoNaVez(estado_->medidas[id].memoria, 30)) co_return false;
  const long long raiz = *tarefa->pidOs;
  const std::int64_t teto = _limites(*tarefa).memoriaMb;
  auto ps = comandoPs("pid=,ppid=,rss=");
  const auto listagem = co_await std::move(ps);
  std::optional<long long> bytes;
  if (listagem) bytes = tarefas::memoriaArvoreUnixBytes(*listagem, raiz);
  estado_->ultimaMemoria[id] = bytes;
  co_return bytes && *bytes > teto * 1048576;
}

base::Tarefa<bool> Tarefas::_cpuAcimaDoTeto(std::string id) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || tarefa->remoto || !tarefa->pidOs || *tarefa->pidOs <= 0) co_return false;
  const std::int64_t teto = _limites(*tarefa).cpuPercentual;
  if (teto >= 100) {
    estado_->medidas[id].cpuAcima = 0;
    co_return false;
  }
  if (!comandoNaVez(estado_->medidas[id].cpu, 10)) co_return false;
  const long long raiz = *tarefa->pidOs;
  auto ps = comandoPs("pid=,ppid=,%cpu=");
  const auto listagem = co_await std::move(ps);
  std::optional<double> cpu;
  if (listagem) cpu = tarefas::cpuArvorePercentual(*listagem, raiz, comandoProcessadores());
  estado_->ultimaCpu[id] = cpu;
  auto& medidas = estado_->medidas[id];
  if (cpu && (*cpu > double(teto) || std::isnan(*cpu))) co_return ++medidas.cpuAcima >= 3;
  medidas.cpuAcima = 0;
  co_return false;
}

base::Tarefa<bool> Tarefas::_processosAcimaDoTeto(std::string id) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || tarefa->remoto || !tarefa->pidOs || *tarefa->pidOs <= 0) co_return false;
  if (!comandoNaVez(estado_->medidas[id].processos, 10)) co_return false;
  const long long raiz = *tarefa->pidOs;
  const std::int64_t teto = _limites(*tarefa).processosPorTarefa;
  auto ps = comandoPs("pid=,ppid=");
  const auto listagem = co_await std::move(ps);
  co_return listagem && tarefas::processosArvoreUnix(*listagem, raiz) > teto;
}

base::Tarefa<void> Tarefas::_interromperPorRecurso(std::string id, std::string evento, std::string texto) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || tarefa->estado != EstadoTarefa::rodando) co_return;
  tarefa->estado = EstadoTarefa::falhou;
  tarefa->fim = comandoAgoraMs();
  tarefa->_escrever("\n" + texto + "\n");
  const bool remota = tarefa->remoto;
  auto parar = _pararComando(id);
  co_await std::move(parar);
  LogLocal::instance().registrar(evento, {{"tarefa", id}, {"remota", remota}}, NivelDoLog::aviso);
  auto persistir = _persistir();
  try {
    co_await std::move(persistir);
  } catch (const std::exception&) {
  }
  notifyListeners();
  if (const Tarefa* agora = porId(id)) _notificarConclusaoSeCanonica(*agora);
}

// ---- stopping and pausing ----

base::Tarefa<void> Tarefas::_pararComando(std::string id) {
  if (const Tarefa* remota = porId(id); remota && remota->remoto) {
    auto parar = _pararArvoreRemota(id);
    co_await std::move(parar);
    // A protected task's group also holds what left the tree.
    auto pararGrupo = _pararGrupoRemoto(id);
    co_await std::move(pararGrupo);
    _limparMonitor(id);
    co_return;
  }
  std::shared_ptr<Lancador> lancador;
  if (auto it = estado_->lancadores.find(id); it != estado_->lancadores.end()) {
    lancador = it->second;
    estado_->lancadores.erase(it);
  }
  const Tarefa* tarefa = porId(id);
  const std::string unidade = tarefa ? base::aparar(tarefa->alvoIsolamento) : "";
  const bool comUnidade = tarefa && !unidade.empty() && tarefa->mecanismoIsolamento == "systemd/cgroup";
  const std::optional<long long> pid = tarefa ? tarefa->pidOs : std::nullopt;
  try {
    if (comUnidade) {
      auto parar = tarefas::_executarProcessoComPrazo("systemctl", {"--user", "stop", unidade}, std::chrono::seconds(8));
      co_await std::move(parar);
    }
    if (pid && *pid > 0) {
      auto parar = _pararArvoreLocal(*pid);
      co_await std::move(parar);
    }
  } catch (const std::exception&) {
  }
  if (lancador && lancador->p) {
    // At most 2 s for the launcher, then it is killed.
    for (int i = 0; i < 100 && g_subprocess_get_identifier(lancador->p); ++i)
      co_await base::esperar(std::chrono::milliseconds(20));
    if (g_subprocess_get_identifier(lancador->p)) g_subprocess_force_exit(lancador->p);
  }
  _limparMonitor(id);
}

base::Tarefa<void> Tarefas::_pararArvoreLocal(long long pid) {
  if (pid <= 0) co_return;
  std::vector<long long> vitimas = {pid};
  try {
    auto ps = tarefas::_executarProcessoComPrazo("ps", {"-axo", "pid=,ppid="}, std::chrono::seconds(4));
    auto r = co_await std::move(ps);
    if (r && r->codigo == 0) vitimas = tarefas::pidsParaEncerrar(r->saida, pid);
  } catch (const std::exception&) {
  }
  for (long long v : vitimas) ::kill(static_cast<pid_t>(v), SIGTERM);
  co_await base::esperar(std::chrono::milliseconds(250));
  for (long long v : vitimas)
    if (tarefas::pidVivo(v)) ::kill(static_cast<pid_t>(v), SIGKILL);
}

base::Tarefa<bool> Tarefas::_controlarFocoComando(std::string id, bool pausar) {
  Tarefa* tarefa = achar(id);
  if (tarefa && tarefa->remoto) co_return co_await _controlarFocoRemoto(id, pausar);
  if (!tarefa || !tarefa->pidOs || *tarefa->pidOs <= 0) co_return false;
  const std::uint64_t serie = tarefa->serie;
  const LimitesTarefaLonga limites =
      pausar ? _limites(*tarefa) : tarefas::limitesAtuais();
  if (!pausar && limites.memoriaMb < _limites(*tarefa).memoriaMb) {
    auto ps = comandoPs("pid=,ppid=,rss=");
    const auto listagem = co_await std::move(ps);
    tarefa = achar(id);
    if (!tarefa || !pertenceAContaAtual(*tarefa) || !listagem) co_return false;
    if (tarefas::memoriaArvoreUnixBytes(*listagem, *tarefa->pidOs) > limites.memoriaMb * 1048576) co_return false;
  }
  ParametrosControleFoco p{.cpuPercentual = static_cast<int>(std::clamp<std::int64_t>(limites.cpuPercentual, 1, 100)),
                           .memoriaMb = static_cast<int>(std::max<std::int64_t>(1, limites.memoriaMb)),
                           .nice = static_cast<int>(std::clamp<std::int64_t>(limites.nice, 10, 19)),
                           .nucleos = std::max(1, comandoProcessadores()),
                           .pausar = pausar,
                           .pid = *tarefa->pidOs,
                           .processosPorTarefa = static_cast<int>(limites.processosPorTarefa),
                           .id = id,
                           .unidade = tarefa->mecanismoIsolamento == "systemd/cgroup" ? tarefa->alvoIsolamento : ""};
  auto controlar = controlarFocoLocalComResultado(p);
  const ResultadoControleFoco r = co_await std::move(controlar);
  tarefa = achar(id);
  if (!tarefa || tarefa->serie != serie || !pertenceAContaAtual(*tarefa)) co_return false;
  if (r.ok && !pausar) {
    if (!r.nice) throw std::logic_error("Prioridade efetiva ausente na retomada.");
    LimitesTarefaLonga efetivos = limites;
    efetivos.nice = *r.nice;
    tarefa->limitesAdmitidos = efetivos;
    tarefa->niceSolicitado = static_cast<int>(limites.nice);
    if (*r.nice != limites.nice)
      _adicionarEvento(*tarefa, "prioridade_parcial", "Prioridade reduzida preservada", std::to_string(*r.nice));
  }
  co_return r.ok;
}

base::Tarefa<bool> Tarefas::pausar(std::string id) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || !pertenceAContaAtual(*tarefa) || tarefa->estado != EstadoTarefa::rodando) co_return false;
  if (!tarefa->agente) {
    auto controlar = _controlarFocoComando(id, true);
    const bool ok = co_await std::move(controlar);
    if (!ok || !(tarefa = achar(id))) co_return false;
    tarefa->estado = EstadoTarefa::pausada;
    _adicionarEvento(*tarefa, "pausa", "Trabalho pausado");
    base::disparar(_persistir(), "tarefas: gravar pausa");
    notifyListeners();
    co_return true;
  }
  if (!pausarTrabalhador) co_return false;
  tarefa->estado = EstadoTarefa::pausada;
  tarefa->fim.reset();
  const Tarefa copia = *tarefa;
  auto pausarAgente = pausarTrabalhador(copia);
  const bool ok = co_await std::move(pausarAgente);
  if (!(tarefa = achar(id))) co_return false;
  if (ok) {
    _adicionarEvento(*tarefa, "pausa", "Trabalho pausado");
    base::disparar(_persistir(), "tarefas: gravar pausa");
  } else {
    tarefa->estado = EstadoTarefa::rodando;
  }
  notifyListeners();
  co_return ok;
}

base::Tarefa<bool> Tarefas::retomar(std::string id) {
  Tarefa* tarefa = achar(id);
  // A parallel task whose worker never started goes back to the queue.
  if (tarefa && tarefa->agente && !tarefa->areaParalela.empty() && tarefa->conversaFilhaId.empty())
    co_return co_await enfileirarParalela(id);
  if (!tarefa || !pertenceAContaAtual(*tarefa) || tarefa->estado != EstadoTarefa::pausada) co_return false;
  if (tarefa->agente) co_return co_await _retomarAgente(id);
  // A resume takes its turn among the starts, which count the same slots.
  auto vez = co_await estado_->admissoes.vez();
  tarefa = achar(id);
  if (!tarefa || !pertenceAContaAtual(*tarefa) || tarefa->estado != EstadoTarefa::pausada) co_return false;
  int rodando = 0;
  for (const auto& x : lista)
    if (!x.agente && x.remoto == tarefa->remoto && x.id != id && x.estado == EstadoTarefa::rodando) ++rodando;
  if (rodando >= tarefas::limitesAtuais().processosLocais) co_return false;
  auto controlar = _controlarFocoComando(id, false);
  const bool ok = co_await std::move(controlar);
  if (!ok || !(tarefa = achar(id))) co_return false;
  tarefa->estado = EstadoTarefa::rodando;
  _adicionarEvento(*tarefa, "retomada", "Trabalho retomado");
  base::disparar(_persistir(), "tarefas: gravar retomada");
  if (tarefa->remoto)
    _monitorarRemota(id);
  else
    _monitorarLocal(id);
  notifyListeners();
  co_return true;
}

base::Tarefa<bool> Tarefas::_retomarAgente(std::string id) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || !retomarTrabalhador || tarefa->aguardandoVaga) co_return false;
  const std::uint64_t serie = tarefa->serie;
  if (tarefa->areaParalela.empty()) {
    auto retomarFilha = retomarTrabalhador(*tarefa);
    if (!co_await std::move(retomarFilha)) co_return false;
    if (!(tarefa = achar(id)) || tarefa->serie != serie) co_return false;
    tarefa->estado = EstadoTarefa::rodando;
    tarefa->fim.reset();
    _adicionarEvento(*tarefa, "retomada", "Trabalho retomado");
    base::disparar(_persistir(), "tarefas: gravar retomada");
    notifyListeners();
    co_return true;
  }
  // A parallel worker takes its slot before its conversation moves again.
  _exigirDono(*tarefa);
  if (!_temVagaParalela(*tarefa)) co_return false;
  tarefa->estado = EstadoTarefa::rodando;
  const Tarefa copia = *tarefa;
  auto devolver = [&] {
    if (Tarefa* x = achar(id); x && x->serie == serie) x->estado = EstadoTarefa::pausada;
  };
  bool ok = false;
  try {
    auto retomarFilha = retomarTrabalhador(copia);
    ok = co_await std::move(retomarFilha);
  } catch (...) {
    devolver();
    notifyListeners();
    throw;
  }
  if (!ok) {
    devolver();
    notifyListeners();
    co_return false;
  }
  if ((tarefa = achar(id)) && tarefa->serie == serie) tarefa->fim.reset();
  base::disparar(_persistir(), "tarefas: gravar retomada");
  notifyListeners();
  co_return true;
}

base::Tarefa<bool> Tarefas::_pararAgente(std::string id) {
  Tarefa* tarefa = achar(id);
  const std::uint64_t serie = tarefa->serie;
  const EstadoTarefa antes = tarefa->estado;
  const std::optional<std::int64_t> fimAntes = tarefa->fim;
  const bool semConversa = !tarefa->areaParalela.empty() && tarefa->conversaFilhaId.empty();
  if (!semConversa && !cancelarTrabalhador) co_return false;
  // Stopped before its turns are: the end of the turn being cancelled must
  // not pass for the worker's own end.
  tarefa->estado = EstadoTarefa::parada;
  tarefa->fim = comandoAgoraMs();
  tarefa->aguardandoVaga = false;
  if (!semConversa) {
    const Tarefa copia = *tarefa;
    try {
      auto cancelar = cancelarTrabalhador(copia);
      co_await std::move(cancelar);
    } catch (const std::exception& e) {
      if (Tarefa* x = achar(id); x && x->serie == serie) {
        x->estado = antes;
        x->fim = fimAntes;
      }
      g_printerr("[tarefas] o trabalhador %s não foi cancelado: %s\n", id.c_str(), e.what());
      notifyListeners();
      co_return false;
    }
  }
  if (!(tarefa = achar(id)) || tarefa->serie != serie) co_return false;
  if (!semConversa) tarefa->_escrever("\n[agente cancelado por você]\n");
  _adicionarEvento(*tarefa, "cancelamento", "Trabalho cancelado pela pessoa");
  base::disparar(_persistir(), "tarefas: gravar cancelamento");
  notifyListeners();
  _notificarConclusaoSeCanonica(*tarefa);
  base::disparar(despacharParalelas(), "despachar tarefas paralelas");
  co_return true;
}

base::Tarefa<bool> Tarefas::parar(std::string id, std::string nota) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || !pertenceAContaAtual(*tarefa) ||
      (tarefa->estado != EstadoTarefa::rodando && tarefa->estado != EstadoTarefa::pausada))
    co_return false;
  // A task still in the queue has no worker to stop.
  if (tarefa->aguardandoVaga) co_return co_await cancelarParalelaNaFila(id);
  if (tarefa->agente) co_return co_await _pararAgente(id);
  // A frozen tree must run again to see its end signal.
  if (tarefa->estado == EstadoTarefa::pausada && tarefa->pidOs && !tarefa->remoto) {
    auto ps = comandoPs("pid=,ppid=");
    const auto listagem = co_await std::move(ps);
    if ((tarefa = achar(id)) && tarefa->pidOs) {
      const auto pids = listagem ? tarefas::pidsParaEncerrar(*listagem, *tarefa->pidOs)
                                 : std::vector<long long>{*tarefa->pidOs};
      for (long long v : pids) ::kill(static_cast<pid_t>(v), SIGCONT);
    }
  }
  auto pararProcessos = _pararComando(id);
  co_await std::move(pararProcessos);
  if (!(tarefa = achar(id))) co_return false;
  tarefa->estado = EstadoTarefa::parada;
  tarefa->fim = comandoAgoraMs();
  _lerSaida(*tarefa);
  tarefa->_escrever(nota);
  auto persistir = _persistir();
  try {
    co_await std::move(persistir);
  } catch (const std::exception&) {
  }
  notifyListeners();
  co_return true;
}

} // namespace zerezi
