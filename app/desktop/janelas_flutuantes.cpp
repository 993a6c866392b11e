#include "app/desktop/janelas_flutuantes.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <ctime>

#include "base/texto.hpp"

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

JanelasFlutuantes& JanelasFlutuantes::instance() {
  static JanelasFlutuantes j;
  return j;
}

// No child window is started until the floating-window launcher lands, so
// there is nothing to kill or wait for yet.
base::Tarefa<void> JanelasFlutuantes::fecharTodas() { co_return; }

bool JanelasFlutuantes::temTrabalhoAtivo() const { return false; }

} // namespace zerezi
