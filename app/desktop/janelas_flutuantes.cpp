#include "app/desktop/janelas_flutuantes.hpp"

#include <gio/gio.h>
#include <glib.h>
#include <signal.h>

#include <charconv>

#include "app/desktop/janela_canal.hpp"
#include "app/desktop/janela_pulso.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/ligacao/servidor_banco_ipc.hpp"
#include "data/log_local.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {
namespace janelas_flutuantes {
namespace {

constexpr std::string_view kConversa = "--zerezi-floating-chat=";
constexpr std::string_view kPulso = "--zerezi-parent-heartbeat=";
constexpr std::string_view kPorta = "--zerezi-db-port=";
constexpr std::string_view kToken = "--zerezi-db-token=";

bool comeca(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Lenient: a malformed escape leaves the text as it came.
std::string decodificar(const std::string& s) {
  gchar* d = g_uri_unescape_string(s.c_str(), nullptr);
  if (!d) return s;
  std::string r = d;
  g_free(d);
  return r;
}

std::string codificar(const std::string& s) {
  // Letters, digits and - _ . ! ~ * ' ( ) stay; everything else is escaped.
  gchar* e = g_uri_escape_string(s.c_str(), "!~*'()", FALSE);
  std::string r = e;
  g_free(e);
  return r;
}

std::optional<int> portaDe(const std::string& texto) {
  std::string t = base::aparar(texto);
  int v = 0;
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || erro != std::errc() || fim != t.data() + t.size() || v <= 0) return std::nullopt;
  return v;
}

std::optional<std::string> canalDoProcesso(const std::vector<std::string>& argumentos) {
  static bool lido = false;
  static std::optional<std::string> conteudo;
  if (lido) return conteudo;
  lido = true;
  std::optional<int> fd;
  const std::string_view opcao = kOpcaoDoCanal;
  for (const auto& a : argumentos)
    if (comeca(a, opcao)) fd = janela_canal::descritorDe(std::string_view(a).substr(opcao.size()));
  if (fd) conteudo = janela_canal::lerEFechar(*fd);
  return conteudo;
}

} // namespace

std::optional<ConfigJanelaFlutuante> configJanelaFlutuante(const std::vector<std::string>& argumentos,
                                                           const std::optional<std::string>& canal) {
  std::optional<std::string> conversa, porta;
  for (const auto& a : argumentos) {
    if (comeca(a, kConversa)) conversa = decodificar(a.substr(kConversa.size()));
    else if (comeca(a, kPulso) || comeca(a, kToken)) return std::nullopt;
    else if (comeca(a, kPorta)) porta = a.substr(kPorta.size());
  }
  std::string token, pulso;
  if (canal) {
    const auto quebra = canal->find('\n');
    token = canal->substr(0, quebra);
    if (quebra != std::string::npos) pulso = canal->substr(quebra + 1);
  }
  ConfigJanelaFlutuante c;
  c.conversaId = base::aparar(conversa.value_or(""));
  c.heartbeat = base::aparar(pulso);
  c.banco.token = base::aparar(token);
  auto p = porta ? portaDe(*porta) : std::nullopt;
  if (c.conversaId.empty() || c.banco.token.empty() || !p) return std::nullopt;
  c.banco.porta = *p;
  return c;
}

std::optional<ConfigJanelaFlutuante> configJanelaFlutuante(const std::vector<std::string>& argumentos) {
  return configJanelaFlutuante(argumentos, canalDoProcesso(argumentos));
}

PreparoDaJanelaFilha preparoDaJanelaFlutuante(const std::string& conversaId, const EndpointBancoIpc& banco,
                                             const std::string& pulso) {
  PreparoDaJanelaFilha p;
  p.argumentos = {std::string(kConversa) + codificar(base::aparar(conversaId)),
                  std::string(kPorta) + std::to_string(banco.porta)};
  p.segredo = banco.token + "\n" + pulso;
  p.opcaoDoSegredo = kOpcaoDoCanal;
  return p;
}

base::Tarefa<void> vigiarJanelaPrincipal(ConfigJanelaFlutuante config, std::function<void()> aoSumir,
                                         std::chrono::milliseconds intervalo, std::chrono::milliseconds idadeMaxima) {
  if (config.heartbeat.empty()) co_return;
  for (;;) {
    co_await base::esperar(intervalo);
    auto idade = janela_pulso::idadeEmMs(config.heartbeat);
    if (!idade || *idade > idadeMaxima.count()) {
      if (aoSumir) aoSumir();
      co_return;
    }
  }
}

} // namespace janelas_flutuantes

// One child window, from the moment its key is taken until its process ended
// and its end callback ran.
struct JanelasFlutuantes::Janela {
  std::string chave;
  std::function<base::Tarefa<void>()> aoEncerrar;
  std::function<bool()> emAtividade;
  GSubprocess* processo = nullptr;
  bool iniciando = true;  // the key is taken but not yet registered
  bool terminou = false;  // the process is gone
  bool encerrada = false; // the end callback ran
  ~Janela() {
    if (processo) g_object_unref(processo);
  }
};

namespace janelas_flutuantes_detalhe {

using Janela = JanelasFlutuantes::Janela;

std::map<std::string, std::shared_ptr<Janela>>& janelas() {
  static auto* m = new std::map<std::string, std::shared_ptr<Janela>>();
  return *m;
}

void esquecer(const std::shared_ptr<Janela>& j) {
  auto& m = janelas();
  if (auto it = m.find(j->chave); it != m.end() && it->second == j) m.erase(it);
}

// Runs the window's end callback, once.
base::Tarefa<void> encerrar(std::shared_ptr<Janela> j) {
  if (j->encerrada) co_return;
  j->encerrada = true;
  if (!j->aoEncerrar) co_return;
  try {
    auto fim = j->aoEncerrar();
    co_await std::move(fim);
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("janela_filha_encerrar_falhou");
  }
}

base::Tarefa<void> vigiar(std::shared_ptr<Janela> j, std::function<void(const std::string&)> aoSair) {
  GSubprocess* p = j->processo;
  auto r = co_await base::gio([p](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_subprocess_wait_async(p, c, cb, d);
  });
  g_subprocess_wait_finish(p, r, nullptr);
  j->terminou = true;
  auto& m = janelas();
  if (auto it = m.find(j->chave); it != m.end() && it->second == j) {
    m.erase(it);
    if (aoSair) aoSair(j->chave);
  }
  co_await encerrar(j);
}

std::string executavelDoProcesso() {
  gchar* c = g_file_read_link("/proc/self/exe", nullptr);
  std::string r = c ? c : "";
  g_free(c);
  return r;
}

GSubprocess* iniciarProcesso(const std::string& executavel, const PreparoDaJanelaFilha& preparo) {
  GSubprocessLauncher* l =
      g_subprocess_launcher_new(GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  for (const auto& [nome, valor] : preparo.ambiente) g_subprocess_launcher_setenv(l, nome.c_str(), valor.c_str(), TRUE);
  std::vector<std::string> argumentos = preparo.argumentos;
  if (!preparo.opcaoDoSegredo.empty()) {
    int fd = -1;
    try {
      fd = janela_canal::abrirComConteudo(preparo.segredo);
    } catch (...) {
      g_object_unref(l);
      throw;
    }
    // The launcher owns the descriptor from here and closes it in this process.
    g_subprocess_launcher_take_fd(l, fd, janela_canal::kDescritorNaFilha);
    argumentos.push_back(preparo.opcaoDoSegredo + std::to_string(janela_canal::kDescritorNaFilha));
  }
  std::vector<const gchar*> argv;
  argv.push_back(executavel.c_str());
  for (const auto& a : argumentos) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_launcher_spawnv(l, argv.data(), &erro);
  g_object_unref(l);
  if (!p) {
    const std::string motivo = erro ? erro->message : "?";
    g_clear_error(&erro);
    throw std::runtime_error("janela filha: " + motivo);
  }
  return p;
}

bool vivas(const std::vector<std::shared_ptr<Janela>>& js) {
  for (const auto& j : js)
    if (j->processo && !j->terminou) return true;
  return false;
}

// SIGTERM, the grace period, then SIGKILL for whoever is still there.
base::Tarefa<void> terminarEEsperar(std::vector<std::shared_ptr<Janela>> js) {
  for (auto& j : js)
    if (j->processo && !j->terminou) g_subprocess_send_signal(j->processo, SIGTERM);
  const auto ate = std::chrono::steady_clock::now() + JanelasFlutuantes::kPrazoParaEncerrar;
  while (vivas(js) && std::chrono::steady_clock::now() < ate) co_await base::esperar(std::chrono::milliseconds(25));
  if (!vivas(js)) co_return;
  for (auto& j : js)
    if (j->processo && !j->terminou) g_subprocess_force_exit(j->processo);
  for (int i = 0; i < 40 && vivas(js); ++i) co_await base::esperar(std::chrono::milliseconds(25));
}

} // namespace janelas_flutuantes_detalhe

JanelasFlutuantes::JanelasFlutuantes() = default;
JanelasFlutuantes::~JanelasFlutuantes() = default;

JanelasFlutuantes& JanelasFlutuantes::instance() {
  static auto* j = new JanelasFlutuantes(); // children outlive no static order
  return *j;
}

base::Tarefa<ResultadoJanelaFlutuante> JanelasFlutuantes::abrir(std::string conversaId) {
  // No floating chat windows on this desktop.
  constexpr bool kSuportadas = false;
  const std::string chave = base::aparar(conversaId);
  auto abrir = abrirPreparada(chave, true, kSuportadas, {}, {}, {}, [this, chave] { return prepararFlutuante(chave); });
  co_return co_await std::move(abrir);
}

base::Tarefa<PreparoDaJanelaFilha> JanelasFlutuantes::prepararFlutuante(std::string conversaId) {
  if (!pulso_) {
    pulso_ = ArquivoDoPulso::criar();
    pulso_->bater();
    base::disparar(pulsar(geracao_), "pulso das janelas flutuantes");
  }
  const std::string caminho = pulso_->caminho();
  if (!banco_) {
    auto iniciar = ServidorBancoIpc::iniciar(
        [](std::string acao, nlohmann::json dados) { return Db::instance().executarIpc(std::move(acao), std::move(dados)); });
    auto servidor = co_await std::move(iniciar);
    if (!banco_) banco_ = std::move(servidor);
    else {
      auto fechar = servidor->fechar();
      co_await std::move(fechar);
    }
  }
  co_return janelas_flutuantes::preparoDaJanelaFlutuante(conversaId, banco_->endpoint(), caminho);
}

base::Tarefa<void> JanelasFlutuantes::pulsar(std::uint64_t geracao) {
  for (;;) {
    co_await base::esperar(janelas_flutuantes::kIntervaloDoPulso);
    if (geracao != geracao_ || !pulso_) co_return;
    pulso_->bater();
    if (aoMudarConversas && !pulsoOcupado_ && !flutuantes_.empty()) {
      pulsoOcupado_ = true;
      const std::set<std::string> copia = flutuantes_;
      try {
        aoMudarConversas(copia);
      } catch (const std::exception&) {
        LogLocal::instance().registrarFalha("janela_flutuante_pulso_falhou");
      }
      pulsoOcupado_ = false;
    }
  }
}

base::Tarefa<ResultadoJanelaFlutuante> JanelasFlutuantes::abrirMensagens(
    std::function<bool()> aindaValido, std::function<base::Tarefa<void>()> aoEncerrar, std::string chave,
    std::function<bool()> emAtividade, std::function<base::Tarefa<PreparoDaJanelaFilha>()> preparar) {
  auto abrir = abrirPreparada("mensagens:" + chave, false, true, std::move(aindaValido), std::move(aoEncerrar),
                              std::move(emAtividade), std::move(preparar));
  co_return co_await std::move(abrir);
}

base::Tarefa<ResultadoJanelaFlutuante> JanelasFlutuantes::abrirPreparada(
    std::string chave, bool flutuante, bool suportada, std::function<bool()> aindaValido,
    std::function<base::Tarefa<void>()> aoEncerrar, std::function<bool()> emAtividade,
    std::function<base::Tarefa<PreparoDaJanelaFilha>()> preparar) {
  using namespace janelas_flutuantes_detalhe;
  if (!suportada) co_return ResultadoJanelaFlutuante::indisponivel;
  if (chave.empty()) co_return ResultadoJanelaFlutuante::falhou;
  auto& m = janelas();
  if (m.count(chave)) co_return ResultadoJanelaFlutuante::jaAberta;
  if (cheio()) co_return ResultadoJanelaFlutuante::limite;

  auto j = std::make_shared<Janela>();
  j->chave = chave;
  j->aoEncerrar = std::move(aoEncerrar);
  m[chave] = j;
  const std::uint64_t geracao = geracao_;
  // The entry itself is the start token: fecharTodas or a later open of the
  // key after ours ended replace or drop it.
  auto valida = [&] {
    auto it = m.find(chave);
    return geracao == geracao_ && it != m.end() && it->second == j && (!aindaValido || aindaValido());
  };

  bool falhou = false;
  try {
    auto preparo = preparar();
    PreparoDaJanelaFilha p = co_await std::move(preparo);
    if (!valida()) throw std::runtime_error("janela filha: já não vale");
    const std::string exe = executavel_.empty() ? executavelDoProcesso() : executavel_;
    if (exe.empty()) throw std::runtime_error("janela filha: executável desconhecido");
    j->processo = iniciarProcesso(exe, p);
    auto sair = [this](const std::string& k) { flutuantes_.erase(k); };
    base::disparar(vigiar(j, sair), "vigiar a janela filha");
    if (!valida()) falhou = true;
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("janela_filha_abrir_falhou", std::current_exception());
    falhou = true;
  }
  if (falhou) {
    esquecer(j);
    auto parar = terminarEEsperar({j});
    co_await std::move(parar);
    co_await encerrar(j);
    co_return ResultadoJanelaFlutuante::falhou;
  }
  j->iniciando = false;
  j->emAtividade = std::move(emAtividade);
  if (flutuante) flutuantes_.insert(chave);
  co_return ResultadoJanelaFlutuante::abriu;
}

bool JanelasFlutuantes::abertaMensagens(const std::string& chave) const {
  return janelas_flutuantes_detalhe::janelas().count("mensagens:" + chave) > 0;
}

int JanelasFlutuantes::pidDaJanela(const std::string& chaveCompleta) const {
  auto& m = janelas_flutuantes_detalhe::janelas();
  auto it = m.find(chaveCompleta);
  if (it == m.end() || !it->second->processo || it->second->terminou) return 0;
  const gchar* id = g_subprocess_get_identifier(it->second->processo);
  return id ? std::atoi(id) : 0;
}

std::size_t JanelasFlutuantes::quantas() const { return janelas_flutuantes_detalhe::janelas().size(); }

base::Tarefa<void> JanelasFlutuantes::fecharTodas() {
  using namespace janelas_flutuantes_detalhe;
  ++geracao_;
  // Opens under way see the new generation and end themselves.
  std::vector<std::shared_ptr<Janela>> abertas;
  for (auto& [_, j] : janelas())
    if (!j->iniciando) abertas.push_back(j);
  janelas().clear();
  flutuantes_.clear();
  for (auto& j : abertas) co_await encerrar(j);
  auto parar = terminarEEsperar(abertas);
  co_await std::move(parar);

  pulso_.reset();
  if (auto banco = std::move(banco_)) {
    try {
      auto fechar = banco->fechar();
      co_await std::move(fechar);
    } catch (const std::exception&) {
      LogLocal::instance().registrarFalha("janela_filha_banco_fechar_falhou");
    }
  }
}

bool JanelasFlutuantes::temTrabalhoAtivo() const {
  for (const auto& [_, j] : janelas_flutuantes_detalhe::janelas()) {
    if (!j->iniciando && j->emAtividade && j->emAtividade()) return true;
  }
  return false;
}

} // namespace zerezi
