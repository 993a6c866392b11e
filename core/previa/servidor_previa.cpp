#include "core/previa/servidor_previa.hpp"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "rede/guarda_do_servidor.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

bool dentroDaRaiz(const fs::path& raiz, const fs::path& caminho) {
  const auto r = raiz.lexically_normal();
  const auto c = caminho.lexically_normal();
  auto [fimRaiz, _] = std::mismatch(r.begin(), r.end(), c.begin(), c.end());
  return fimRaiz == r.end();
}

bool segredoIgual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned diferenca = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diferenca |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diferenca == 0;
}

// 24 bytes of the kernel's random source, as 48 hex digits.
std::string novoSegredo() {
  unsigned char bytes[24];
  std::size_t lidos = 0;
  while (lidos < sizeof bytes) {
    const ssize_t n = getrandom(bytes + lidos, sizeof bytes - lidos, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random source");
    }
    lidos += static_cast<std::size_t>(n);
  }
  std::string s;
  for (unsigned char b : bytes) {
    char parte[3];
    g_snprintf(parte, sizeof parte, "%02x", b);
    s += parte;
  }
  return s;
}

std::string nomeDoCookie(int porta) { return "zerezi_preview_" + std::to_string(porta); }

std::string tipoDe(const fs::path& p) {
  static const std::map<std::string, std::string> tipos = {
      {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
      {".xhtml", "text/html; charset=utf-8"},   {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},          {".svg", "image/svg+xml"},
      {".png", "image/png"},                  {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},                {".gif", "image/gif"},
      {".webp", "image/webp"},                {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
  };
  auto it = tipos.find(base::minusculasAscii(p.extension().string()));
  return it == tipos.end() ? "application/octet-stream" : it->second;
}

struct ServidorEstatico {
  SoupServer* servidor = nullptr;
  fs::path raiz;
  std::string segredo;
  std::string cookie;
  int porta = 0;
  // Unsaved editor text served instead of the file, by resolved path.
  std::map<std::string, std::string> conteudos;
  ~ServidorEstatico() {
    if (servidor) {
      soup_server_disconnect(servidor);
      g_object_unref(servidor);
    }
  }
};

std::map<std::string, std::unique_ptr<ServidorEstatico>>& servidores() {
  static std::map<std::string, std::unique_ptr<ServidorEstatico>> m;
  return m;
}

void atenderPedido(ServidorEstatico* s, SoupServerMessage* msg);

void atender(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer d) {
  try {
    atenderPedido(static_cast<ServidorEstatico*>(d), msg);
  } catch (const std::exception&) {
    soup_server_message_set_status(msg, 500, nullptr);
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "", 0);
  }
}

void atenderPedido(ServidorEstatico* s, SoupServerMessage* msg) {
  GUri* uri = soup_server_message_get_uri(msg);
  const std::string caminho = g_uri_get_path(uri);
  gchar** segmentos = g_strsplit(caminho.c_str(), "/", -1);
  std::vector<std::string> partes;
  for (gchar** p = segmentos; *p; ++p) {
    if (!**p) continue;
    gchar* decodificado = g_uri_unescape_string(*p, nullptr);
    partes.emplace_back(decodificado ? decodificado : "");
    g_free(decodificado);
  }
  g_strfreev(segmentos);

  bool pelaRota = !partes.empty() && segredoIgual(partes.front(), s->segredo);
  bool peloCookie = false;
  if (const char* c = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cookie")) {
    // "a=1; b=2": each pair compared, the secret in constant time.
    gchar** pares = g_strsplit(c, ";", -1);
    for (gchar** p = pares; *p; ++p) {
      const std::string par = base::aparar(*p);
      const auto igual = par.find('=');
      if (igual != std::string::npos && par.substr(0, igual) == s->cookie &&
          segredoIgual(par.substr(igual + 1), s->segredo))
        peloCookie = true;
    }
    g_strfreev(pares);
  }
  if (!pelaRota && !peloCookie) {
    soup_server_message_set_status(msg, 404, nullptr);
    return;
  }
  SoupCookie* acesso = soup_cookie_new(s->cookie.c_str(), s->segredo.c_str(), "127.0.0.1", "/", -1);
  soup_cookie_set_http_only(acesso, TRUE);
  soup_cookie_set_same_site_policy(acesso, SOUP_SAME_SITE_POLICY_STRICT);
  gchar* cabecalho = soup_cookie_to_set_cookie_header(acesso);
  soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie", cabecalho);
  g_free(cabecalho);
  soup_cookie_free(acesso);

  fs::path relativo;
  for (std::size_t i = pelaRota ? 1 : 0; i < partes.size(); ++i) relativo /= partes[i];
  fs::path candidato = (s->raiz / (relativo.empty() ? fs::path("index.html") : relativo)).lexically_normal();
  if (!dentroDaRaiz(s->raiz, candidato)) {
    soup_server_message_set_status(msg, 403, nullptr);
    return;
  }
  std::error_code e;
  if (fs::is_directory(candidato, e)) candidato /= "index.html";
  if (fs::exists(candidato, e)) {
    // A link that leads out of the root is not followed.
    const fs::path real = fs::canonical(candidato, e);
    if (e || !dentroDaRaiz(s->raiz, real)) {
      soup_server_message_set_status(msg, 403, nullptr);
      return;
    }
    candidato = real;
  }
  if (auto it = s->conteudos.find(candidato.string()); it != s->conteudos.end()) {
    soup_server_message_set_status(msg, 200, nullptr);
    soup_server_message_set_response(msg, tipoDe(candidato).c_str(), SOUP_MEMORY_COPY, it->second.data(),
                                     it->second.size());
    return;
  }
  if (!fs::is_regular_file(candidato, e)) {
    soup_server_message_set_status(msg, 404, nullptr);
    return;
  }
  std::ifstream in(candidato, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  soup_server_message_set_status(msg, 200, nullptr);
  soup_server_message_set_response(msg, tipoDe(candidato).c_str(), SOUP_MEMORY_COPY, bytes.data(), bytes.size());
}

ServidorEstatico& servidorDe(const fs::path& raiz) {
  auto& m = servidores();
  if (auto it = m.find(raiz.string()); it != m.end()) return *it->second;
  auto s = std::make_unique<ServidorEstatico>();
  s->raiz = raiz;
  s->segredo = novoSegredo();
  s->servidor = soup_server_new(nullptr, nullptr);
  // Pages of this computer's preview only: what is served needs no body, and
  // a Host of any other name is a page elsewhere rebinding its own.
  guarda::instalar(s->servidor, {.limiteDoCorpo = 1u << 20,
                                 .maxConexoes = 32,
                                 .conferir = [](SoupServerMessage* msg) -> std::optional<guarda::Resposta> {
                                   // The port may be left out: the preview's own probe does.
                                   const bool comHost = soup_message_headers_get_one(
                                       soup_server_message_get_request_headers(msg), "Host");
                                   if (!guarda::parLocal(msg) || (comHost && !guarda::hostLocal(msg, 0)))
                                     return guarda::Resposta{403};
                                   return std::nullopt;
                                 }});
  soup_server_add_handler(s->servidor, nullptr, atender, s.get(), nullptr);
  GError* erro = nullptr;
  if (!soup_server_listen_local(s->servidor, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro)) {
    const std::string m = erro->message;
    g_error_free(erro);
    throw std::runtime_error(m);
  }
  GSList* uris = soup_server_get_uris(s->servidor);
  s->porta = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  s->cookie = nomeDoCookie(s->porta);
  auto& r = *s;
  m[raiz.string()] = std::move(s);
  return r;
}

// Hands every request of the PHP built-in server: the token or the cookie,
// then a regular file inside the root, PHP run and anything else sent.
constexpr const char* kRoteadorPhp = R"PHP(<?php
$__zp_t = (string)getenv('ZEREZI_PREVIEW_TOKEN');
$__zp_c = (string)getenv('ZEREZI_PREVIEW_COOKIE');
$__zp_r = realpath((string)getenv('ZEREZI_PREVIEW_ROOT'));
$__zp_p = parse_url($_SERVER['REQUEST_URI'] ?? '/', PHP_URL_PATH);
$__zp_p = is_string($__zp_p) ? rawurldecode($__zp_p) : '/';
$__zp_pre = '/' . $__zp_t;
$__zp_tem = $__zp_t !== '' && ($__zp_p === $__zp_pre || strncmp($__zp_p, $__zp_pre . '/', strlen($__zp_pre) + 1) === 0);
$__zp_ok = $__zp_tem || ($__zp_t !== '' && isset($_COOKIE[$__zp_c]) && is_string($_COOKIE[$__zp_c])
  && hash_equals($__zp_t, $_COOKIE[$__zp_c]));
if (!$__zp_ok || $__zp_r === false) { http_response_code(404); exit; }
setcookie($__zp_c, $__zp_t, ['path' => '/', 'httponly' => true, 'samesite' => 'Strict']);
if ($__zp_tem) { $__zp_p = substr($__zp_p, strlen($__zp_pre)); if ($__zp_p === '') $__zp_p = '/'; }
$__zp_s = DIRECTORY_SEPARATOR;
$__zp_f = realpath($__zp_r . $__zp_s . ltrim(str_replace(['/', '\\'], $__zp_s, $__zp_p), $__zp_s));
$__zp_a = $__zp_s === '\\' ? strtolower((string)$__zp_f) : (string)$__zp_f;
$__zp_b = $__zp_s === '\\' ? strtolower($__zp_r) : $__zp_r;
if ($__zp_f === false || !($__zp_a === $__zp_b || strncmp($__zp_a, $__zp_b . $__zp_s, strlen($__zp_b) + 1) === 0)
  || !is_file($__zp_f)) { http_response_code(404); exit; }
if (preg_match('/\.(php|phtml)$/i', $__zp_f)) {
  $_SERVER['SCRIPT_FILENAME'] = $__zp_f;
  $_SERVER['SCRIPT_NAME'] = $__zp_p;
  $_SERVER['PHP_SELF'] = $__zp_p;
  chdir(dirname($__zp_f));
  $__zerezi_pagina = $__zp_f;
  unset($__zp_t, $__zp_c, $__zp_r, $__zp_p, $__zp_pre, $__zp_tem, $__zp_ok, $__zp_s, $__zp_f, $__zp_a, $__zp_b);
  require $__zerezi_pagina;
  exit;
}
$__zp_m = ['html' => 'text/html; charset=utf-8', 'htm' => 'text/html; charset=utf-8',
  'css' => 'text/css; charset=utf-8', 'js' => 'text/javascript; charset=utf-8',
  'mjs' => 'text/javascript; charset=utf-8', 'json' => 'application/json; charset=utf-8',
  'svg' => 'image/svg+xml', 'png' => 'image/png', 'jpg' => 'image/jpeg', 'jpeg' => 'image/jpeg',
  'gif' => 'image/gif', 'webp' => 'image/webp', 'ico' => 'image/x-icon', 'wasm' => 'application/wasm'];
header('Content-Type: ' . ($__zp_m[strtolower(pathinfo($__zp_f, PATHINFO_EXTENSION))] ?? 'application/octet-stream'));
readfile($__zp_f);
exit;
)PHP";

struct ServidorPhp {
  int porta = 0;
  GPid pid = 0;
  bool terminou = false;
  std::string segredo, cookie, roteador;
};

struct PartidaPhp {
  bool feita = false;
  std::shared_ptr<ServidorPhp> servidor;
  std::exception_ptr erro;
};

std::map<std::string, std::shared_ptr<ServidorPhp>>& servidoresPhp() {
  static std::map<std::string, std::shared_ptr<ServidorPhp>> m;
  return m;
}

std::map<std::string, std::shared_ptr<PartidaPhp>>& partidasPhp() {
  static std::map<std::string, std::shared_ptr<PartidaPhp>> m;
  return m;
}

void apagarRoteador(const std::string& caminho) {
  std::error_code e;
  if (!caminho.empty()) fs::remove(caminho, e);
}

void sinalizar(const ServidorPhp& s, int sinal) {
  if (!s.terminou && s.pid > 0) kill(s.pid, sinal);
}

// Asks the port for the root folder with the token: only our own router
// answers it with our access cookie, so a foreign program that took the
// port between choosing and binding it is never taken for the preview.
bool portaResponde(int porta, const std::string& segredo, const std::string& cookie) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(porta));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = false;
  auto esperar = [fd](short evento, int ms) {
    pollfd p{fd, evento, 0};
    return poll(&p, 1, ms) == 1 && (p.revents & evento);
  };
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || (errno == EINPROGRESS && esperar(POLLOUT, 250))) {
    int erro = 0;
    socklen_t n = sizeof erro;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &n) == 0 && erro == 0) {
      const std::string pedido = "GET /" + segredo + "/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
      std::string resposta;
      if (send(fd, pedido.data(), pedido.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(pedido.size())) {
        char buf[2048];
        while (resposta.find("\r\n\r\n") == std::string::npos && resposta.size() < 16384 && esperar(POLLIN, 1000)) {
          const ssize_t r = recv(fd, buf, sizeof buf, 0);
          if (r <= 0) break;
          resposta.append(buf, static_cast<std::size_t>(r));
        }
      }
      ok = resposta.find(cookie + "=" + segredo) != std::string::npos;
    }
  }
  close(fd);
  return ok;
}

base::Tarefa<bool> portaAtiva(int porta, std::string segredo, std::string cookie) {
  // Named first: g++ 12 frees a lambda built inside the co_await operand twice.
  auto sondar = [porta, segredo, cookie] { return portaResponde(porta, segredo, cookie); };
  const bool responde = co_await base::emTrabalhador(std::move(sondar));
  co_return responde;
}

int portaLivre() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0;
  close(fd);
  if (!ok) throw std::runtime_error("could not bind 127.0.0.1");
  return ntohs(a.sin_port);
}

base::Tarefa<std::optional<std::string>> localizarPhp() {
  try {
    auto which = base::executarProcesso({"which", "php"});
    auto r = co_await std::move(which);
    if (r.status != 0) co_return std::nullopt;
    std::optional<std::string> primeira;
    gchar** linhas = g_regex_split_simple("[\\r\\n]+", r.saida.c_str(), G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT);
    for (gchar** l = linhas; l && *l && !primeira; ++l) {
      const std::string aparada = base::aparar(*l);
      if (!aparada.empty()) primeira = aparada;
    }
    g_strfreev(linhas);
    co_return primeira;
  } catch (const std::exception&) {
  }
  co_return std::nullopt;
}

std::string criarRoteadorPhp() {
  const fs::path caminho = fs::temp_directory_path() / ("zerezi-preview-" + novoSegredo() + ".php");
  std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
  saida << kRoteadorPhp;
  saida.flush();
  saida.close();
  if (!saida) throw std::runtime_error("could not write " + caminho.string());
  return caminho.string();
}

void iniciarPhp(ServidorPhp& s, const std::string& php, const std::string& raiz) {
  const std::string endereco = "127.0.0.1:" + std::to_string(s.porta);
  std::vector<std::string> args = {php, "-S", endereco, "-t", raiz, s.roteador};
  std::vector<std::string> ambiente = ambienteDoPhpDaPrevia(s.segredo, s.cookie, raiz);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : ambiente) envp.push_back(e.data());
  envp.push_back(nullptr);
  GError* erro = nullptr;
  // Its output is not read: both streams go to /dev/null, so no pipe can fill.
  const auto opcoes = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL);
  if (!g_spawn_async(raiz.c_str(), argv.data(), envp.data(), opcoes, nullptr, nullptr, &s.pid, &erro)) {
    const std::string m = erro ? erro->message : "php";
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
  s.terminou = false;
}

void vigiarPhp(const std::shared_ptr<ServidorPhp>& s) {
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, s->pid,
      +[](GPid pid, gint, gpointer d) {
        auto* s = static_cast<std::shared_ptr<ServidorPhp>*>(d);
        if ((*s)->pid == pid) (*s)->terminou = true;
        g_spawn_close_pid(pid);
      },
      new std::shared_ptr<ServidorPhp>(s), +[](gpointer d) { delete static_cast<std::shared_ptr<ServidorPhp>*>(d); });
}

base::Tarefa<void> pararPhp(std::shared_ptr<ServidorPhp> s, std::chrono::milliseconds prazo) {
  sinalizar(*s, SIGTERM);
  for (auto passado = std::chrono::milliseconds(0); !s->terminou && passado < prazo;
       passado += std::chrono::milliseconds(20))
    co_await base::esperar(std::chrono::milliseconds(20));
  sinalizar(*s, SIGKILL);
  apagarRoteador(s->roteador);
}

base::Tarefa<std::shared_ptr<ServidorPhp>> criarOuReusarServidorPhp(std::string raiz) {
  auto& m = servidoresPhp();
  if (auto it = m.find(raiz); it != m.end()) {
    auto atual = it->second;
    auto sonda = portaAtiva(atual->porta, atual->segredo, atual->cookie);
    if (co_await std::move(sonda)) co_return atual;
    if (auto de = m.find(raiz); de != m.end() && de->second == atual) m.erase(de);
    sinalizar(*atual, SIGTERM);
    apagarRoteador(atual->roteador);
  }
  auto localizar = localizarPhp();
  const std::optional<std::string> php = co_await std::move(localizar);
  if (!php) throw FalhaServidorPrevia("php_nao_instalado");

  auto s = std::make_shared<ServidorPhp>();
  s->segredo = novoSegredo();
  s->roteador = criarRoteadorPhp();
  // The port is chosen by binding and closing it, so another program may
  // take it before php binds: php then exits at once, and a new port is tried.
  constexpr int kTentativasDePorta = 4;
  for (int tentativa = 0; tentativa < kTentativasDePorta; ++tentativa) {
    try {
      s->porta = portaLivre();
      s->cookie = nomeDoCookie(s->porta);
      iniciarPhp(*s, *php, raiz);
    } catch (...) {
      apagarRoteador(s->roteador);
      throw;
    }
    vigiarPhp(s);
    m[raiz] = s;
    for (int i = 0; i < 30; ++i) {
      auto sonda = portaAtiva(s->porta, s->segredo, s->cookie);
      const bool responde = co_await std::move(sonda);
      if (responde && !s->terminou) co_return s;
      if (s->terminou) break;
      co_await base::esperar(std::chrono::milliseconds(100));
    }
    if (!s->terminou) break; // alive but silent: no other port will help
  }
  if (auto it = m.find(raiz); it != m.end() && it->second == s) m.erase(it);
  sinalizar(*s, SIGTERM);
  apagarRoteador(s->roteador);
  throw FalhaServidorPrevia("php_nao_iniciou");
}

base::Tarefa<std::shared_ptr<ServidorPhp>> servidorPhp(std::string raiz) {
  auto& partidas = partidasPhp();
  std::shared_ptr<PartidaPhp> partida;
  if (auto it = partidas.find(raiz); it != partidas.end()) {
    partida = it->second;
  } else {
    partida = std::make_shared<PartidaPhp>();
    partidas[raiz] = partida;
    try {
      auto criar = criarOuReusarServidorPhp(raiz);
      partida->servidor = co_await std::move(criar);
    } catch (...) {
      partida->erro = std::current_exception();
    }
    partida->feita = true;
    if (auto it = partidasPhp().find(raiz); it != partidasPhp().end() && it->second == partida)
      partidasPhp().erase(it);
  }
  while (!partida->feita) co_await base::esperar(std::chrono::milliseconds(20));
  if (partida->erro) std::rethrow_exception(partida->erro);
  co_return partida->servidor;
}

std::string enderecoDe(int porta, const std::string& segredo, const fs::path& relativo) {
  std::string url = "http://127.0.0.1:" + std::to_string(porta) + "/" + segredo;
  for (const auto& parte : relativo) {
    gchar* c = g_uri_escape_string(parte.string().c_str(), nullptr, FALSE);
    url += "/";
    url += c;
    g_free(c);
  }
  return url;
}

} // namespace

std::vector<std::string> ambienteDoPhpDaPrevia(const std::string& segredo, const std::string& cookie,
                                               const std::string& raiz) {
  // Nothing of this process's own variables beyond these: keys, tokens and
  // session addresses of the application stay out of the project's PHP code.
  static constexpr const char* kNeutras[] = {"PATH", "LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "TZ", "TMPDIR"};
  std::vector<std::string> r;
  for (const char* nome : kNeutras)
    if (const char* v = g_getenv(nome)) r.push_back(std::string(nome) + "=" + v);
  r.push_back("ZEREZI_PREVIEW_TOKEN=" + segredo);
  r.push_back("ZEREZI_PREVIEW_COOKIE=" + cookie);
  r.push_back("ZEREZI_PREVIEW_ROOT=" + raiz);
  return r;
}

std::string mensagemFalhaServidorPrevia(const FalhaServidorPrevia& falha) {
  static const std::map<std::string, std::string> textos = {
      {"raiz_inexistente", "A pasta do projeto não existe mais neste aparelho."},
      {"arquivo_inexistente", "O arquivo da prévia não existe mais."},
      {"arquivo_fora_do_projeto", "O arquivo está fora da pasta do projeto e não pode ser servido."},
      {"php_nao_salvo", "Salve o arquivo PHP antes de abrir a prévia, para executar exatamente o conteúdo do projeto."},
      {"php_nao_instalado", "PHP não está instalado neste aparelho. Instale o PHP para executar a prévia."},
      {"php_nao_iniciou", "O PHP está instalado, mas o servidor local de prévia não iniciou."},
      {"php_projeto_nao_local", "A prévia PHP precisa de um projeto local neste aparelho. Projetos SSH ou de rede "
                                "continuam disponíveis no editor."},
  };
  auto it = textos.find(falha.codigo);
  if (it != textos.end()) return it->second;
  return "Não consegui iniciar a prévia local (" + falha.codigo + ").";
}

base::Tarefa<ResultadoServidorPrevia> ServidorPrevia::abrir(std::string arquivo, std::string raiz,
                                                            std::optional<std::string> conteudoAtual) {
  std::error_code e;
  const fs::path r = fs::absolute(raiz, e).lexically_normal();
  if (!fs::is_directory(r, e)) throw FalhaServidorPrevia("raiz_inexistente");
  const fs::path raizReal = fs::canonical(r, e);
  const fs::path a = fs::absolute(arquivo, e).lexically_normal();
  if (!fs::is_regular_file(a, e)) throw FalhaServidorPrevia("arquivo_inexistente");
  const fs::path arquivoReal = fs::canonical(a, e);
  if (!dentroDaRaiz(raizReal, arquivoReal)) throw FalhaServidorPrevia("arquivo_fora_do_projeto");
  const fs::path relativo = arquivoReal.lexically_relative(raizReal);
  const std::string ext = base::minusculasAscii(arquivoReal.extension().string());
  if (ext == ".php" || ext == ".phtml") {
    if (conteudoAtual) throw FalhaServidorPrevia("php_nao_salvo");
    auto obter = servidorPhp(raizReal.string());
    auto php = co_await std::move(obter);
    co_return ResultadoServidorPrevia{enderecoDe(php->porta, php->segredo, relativo)};
  }
  auto& s = servidorDe(raizReal);
  if (conteudoAtual) s.conteudos[arquivoReal.string()] = std::move(*conteudoAtual);
  else s.conteudos.erase(arquivoReal.string());
  co_return ResultadoServidorPrevia{enderecoDe(s.porta, s.segredo, relativo)};
}

namespace {

struct EnderecoLocal {
  int porta = 0;
  std::string primeiroSegmento;
};

// The port and first path segment of an http address on 127.0.0.1.
std::optional<EnderecoLocal> enderecoLocal(const std::string& texto) {
  GUri* u = g_uri_parse(texto.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!u) return std::nullopt;
  std::optional<EnderecoLocal> r;
  const char* esquema = g_uri_get_scheme(u);
  const char* host = g_uri_get_host(u);
  if (esquema && g_ascii_strcasecmp(esquema, "http") == 0 && host && std::string(host) == "127.0.0.1" &&
      !g_uri_get_userinfo(u) && g_uri_get_port(u) > 0) {
    EnderecoLocal e{.porta = g_uri_get_port(u)};
    const std::string caminho = g_uri_get_path(u);
    const std::size_t inicio = caminho.find_first_not_of('/');
    if (inicio != std::string::npos) {
      const std::size_t fim = caminho.find('/', inicio);
      e.primeiroSegmento = caminho.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    }
    r = std::move(e);
  }
  g_uri_unref(u);
  return r;
}

} // namespace

bool ServidorPrevia::serve(const std::string& destino, const std::string& origem) {
  const auto d = enderecoLocal(destino);
  if (!d) return false;
  const auto o = enderecoLocal(origem);
  auto admite = [&](int porta, const std::string& segredo) {
    if (porta != d->porta) return false;
    return segredoIgual(d->primeiroSegmento, segredo) || (o && o->porta == porta);
  };
  for (const auto& [raiz, s] : servidores())
    if (admite(s->porta, s->segredo)) return true;
  for (const auto& [raiz, s] : servidoresPhp())
    if (!s->terminou && admite(s->porta, s->segredo)) return true;
  return false;
}

// Called on shutdown; a start still under way is waited for first.
base::Tarefa<void> ServidorPrevia::encerrar() {
  while (!partidasPhp().empty()) co_await base::esperar(std::chrono::milliseconds(20));
  servidores().clear();
  auto php = std::move(servidoresPhp());
  servidoresPhp().clear();
  for (auto& [raiz, s] : php) {
    auto parar = pararPhp(s, std::chrono::seconds(2));
    co_await std::move(parar);
  }
}

} // namespace zerezi
