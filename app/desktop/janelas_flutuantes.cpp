#include "app/desktop/janelas_flutuantes.hpp"

#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <ctime>

#include "base/texto.hpp"
#include "data/log_local.hpp"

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

std::optional<int> portaDe(const std::string& texto) {
  std::string t = base::aparar(texto);
  int v = 0;
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || erro != std::errc() || fim != t.data() + t.size() || v <= 0) return std::nullopt;
  return v;
}

std::optional<std::string>& tokenGuardado() {
  static std::optional<std::string> t;
  return t;
}

std::optional<std::string> tokenDoProcesso() {
  static bool lido = false;
  if (!lido) {
    lido = true;
    if (const char* v = g_getenv(kVariavelDoTokenDoBanco)) tokenGuardado() = v;
    // Nothing this window starts may inherit it.
    g_unsetenv(kVariavelDoTokenDoBanco);
  }
  return tokenGuardado();
}

std::optional<std::int64_t> idadeEmMs(const std::string& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) return std::nullopt;
  struct timespec agora {};
  clock_gettime(CLOCK_REALTIME, &agora);
  const std::int64_t mod = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  const std::int64_t now = static_cast<std::int64_t>(agora.tv_sec) * 1000 + agora.tv_nsec / 1000000;
  return now - mod;
}

} // namespace

std::optional<ConfigJanelaFlutuante> configJanelaFlutuante(const std::vector<std::string>& argumentos,
                                                           const std::optional<std::string>& tokenDoAmbiente) {
  std::optional<std::string> conversa, pulso, porta, token;
  for (const auto& a : argumentos) {
    if (comeca(a, kConversa)) conversa = decodificar(a.substr(kConversa.size()));
    else if (comeca(a, kPulso)) pulso = decodificar(a.substr(kPulso.size()));
    else if (comeca(a, kPorta)) porta = a.substr(kPorta.size());
    else if (comeca(a, kToken)) token = a.substr(kToken.size());
  }
  if (!token) token = tokenDoAmbiente;
  ConfigJanelaFlutuante c;
  c.conversaId = base::aparar(conversa.value_or(""));
  c.heartbeat = base::aparar(pulso.value_or(""));
  c.banco.token = base::aparar(token.value_or(""));
  auto p = porta ? portaDe(*porta) : std::nullopt;
  if (c.conversaId.empty() || c.banco.token.empty() || !p) return std::nullopt;
  c.banco.porta = *p;
  return c;
}

std::optional<ConfigJanelaFlutuante> configJanelaFlutuante(const std::vector<std::string>& argumentos) {
  return configJanelaFlutuante(argumentos, tokenDoProcesso());
}

base::Tarefa<void> vigiarJanelaPrincipal(ConfigJanelaFlutuante config, std::function<void()> aoSumir,
                                         std::chrono::milliseconds intervalo, std::chrono::milliseconds idadeMaxima) {
  if (config.heartbeat.empty()) co_return;
  for (;;) {
    co_await base::esperar(intervalo);
    auto idade = idadeEmMs(config.heartbeat);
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

// Forgets the window and runs its end callback, once.
base::Tarefa<void> encerrar(std::shared_ptr<Janela> j) {
  auto& m = janelas();
  if (auto it = m.find(j->chave); it != m.end() && it->second == j) m.erase(it);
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

base::Tarefa<void> vigiar(std::shared_ptr<Janela> j) {
  GSubprocess* p = j->processo;
  auto r = co_await base::gio([p](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_subprocess_wait_async(p, c, cb, d);
  });
  g_subprocess_wait_finish(p, r, nullptr);
  j->terminou = true;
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
  std::vector<const gchar*> argv;
  argv.push_back(executavel.c_str());
  for (const auto& a : preparo.argumentos) argv.push_back(a.c_str());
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

base::Tarefa<void> matarEEsperar(std::shared_ptr<Janela> j) {
  if (!j->processo || j->terminou) co_return;
  g_subprocess_force_exit(j->processo);
  for (int i = 0; i < 60 && !j->terminou; ++i) co_await base::esperar(std::chrono::milliseconds(50));
}

} // namespace janelas_flutuantes_detalhe

JanelasFlutuantes& JanelasFlutuantes::instance() {
  static JanelasFlutuantes j;
  return j;
}

base::Tarefa<ResultadoJanelaFlutuante> JanelasFlutuantes::abrirMensagens(
    std::function<bool()> aindaValido, std::function<base::Tarefa<void>()> aoEncerrar, std::string chave,
    std::function<bool()> emAtividade, std::function<base::Tarefa<PreparoDaJanelaFilha>()> preparar) {
  using namespace janelas_flutuantes_detalhe;
  auto& m = janelas();
  const std::string completa = "mensagens:" + chave;
  if (m.count(completa)) co_return ResultadoJanelaFlutuante::jaAberta;
  if (m.size() >= kMaximoDeJanelas) co_return ResultadoJanelaFlutuante::limite;

  auto j = std::make_shared<Janela>();
  j->chave = completa;
  j->aoEncerrar = std::move(aoEncerrar);
  j->emAtividade = std::move(emAtividade);
  m[completa] = j;

  bool falhou = false;
  try {
    auto preparo = preparar();
    PreparoDaJanelaFilha p = co_await std::move(preparo);
    if (!aindaValido || !aindaValido()) throw std::runtime_error("janela filha: já não vale");
    const std::string exe = executavel_.empty() ? executavelDoProcesso() : executavel_;
    if (exe.empty()) throw std::runtime_error("janela filha: executável desconhecido");
    j->processo = iniciarProcesso(exe, p);
    base::disparar(vigiar(j), "vigiar a janela filha");
    if (!aindaValido()) falhou = true;
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("janela_filha_abrir_falhou", std::current_exception());
    falhou = true;
  }
  if (!falhou) co_return ResultadoJanelaFlutuante::abriu;
  co_await matarEEsperar(j);
  co_await encerrar(j);
  co_return ResultadoJanelaFlutuante::falhou;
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
  std::vector<std::shared_ptr<Janela>> todas;
  for (auto& [_, j] : janelas()) todas.push_back(j);
  for (auto& j : todas) {
    if (j->processo && !j->terminou) g_subprocess_force_exit(j->processo);
  }
  for (int i = 0; i < 60; ++i) {
    bool vivas = false;
    for (auto& j : todas) vivas = vivas || (j->processo && !j->terminou);
    if (!vivas) break;
    co_await base::esperar(std::chrono::milliseconds(50));
  }
  for (auto& j : todas) co_await encerrar(j);
}

bool JanelasFlutuantes::temTrabalhoAtivo() const {
  for (const auto& [_, j] : janelas_flutuantes_detalhe::janelas()) {
    if (j->emAtividade && j->emAtividade()) return true;
  }
  return false;
}

} // namespace zerezi
