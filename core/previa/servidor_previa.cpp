#include "core/previa/servidor_previa.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "base/texto.hpp"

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

std::string novoSegredo() {
  std::string s;
  for (int i = 0; i < 6; ++i) {
    char parte[9];
    g_snprintf(parte, sizeof parte, "%08x", g_random_int());
    s += parte;
  }
  return s;
}

std::string tipoDe(const fs::path& p) {
  static const std::map<std::string, std::string> tipos = {
      {".html", "text/html; charset=utf-8"}, {".htm", "text/html; charset=utf-8"},
      {".xhtml", "application/xhtml+xml"},   {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json"},          {".svg", "image/svg+xml"},
      {".png", "image/png"},                  {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},                {".gif", "image/gif"},
      {".webp", "image/webp"},                {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},  {".wasm", "application/wasm"},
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

void atender(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer d) {
  auto* s = static_cast<ServidorEstatico*>(d);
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
  if (!fs::is_regular_file(candidato, e)) {
    soup_server_message_set_status(msg, 404, nullptr);
    return;
  }
  // A link that leads out of the root is not followed.
  if (!dentroDaRaiz(s->raiz, fs::canonical(candidato, e)) || e) {
    soup_server_message_set_status(msg, 403, nullptr);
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
  s->cookie = "zerezi_previa_" + std::to_string(s->porta);
  auto& r = *s;
  m[raiz.string()] = std::move(s);
  return r;
}

} // namespace

std::string mensagemFalhaServidorPrevia(const FalhaServidorPrevia& falha) {
  static const std::map<std::string, std::string> textos = {
      {"raiz_inexistente", "A pasta do projeto não existe mais neste aparelho."},
      {"arquivo_inexistente", "O arquivo da prévia não existe mais."},
      {"arquivo_fora_do_projeto", "O arquivo está fora da pasta do projeto e não pode ser servido."},
  };
  auto it = textos.find(falha.codigo);
  if (it != textos.end()) return it->second;
  return "Não consegui iniciar a prévia local (" + falha.codigo + ").";
}

base::Tarefa<ResultadoServidorPrevia> ServidorPrevia::abrir(std::string arquivo, std::string raiz) {
  std::error_code e;
  const fs::path r = fs::absolute(raiz, e).lexically_normal();
  if (!fs::is_directory(r, e)) throw FalhaServidorPrevia("raiz_inexistente");
  const fs::path raizReal = fs::canonical(r, e);
  const fs::path a = fs::absolute(arquivo, e).lexically_normal();
  if (!fs::is_regular_file(a, e)) throw FalhaServidorPrevia("arquivo_inexistente");
  const fs::path arquivoReal = fs::canonical(a, e);
  if (!dentroDaRaiz(raizReal, arquivoReal)) throw FalhaServidorPrevia("arquivo_fora_do_projeto");
  const std::string ext = base::minusculasAscii(arquivoReal.extension().string());
  if (ext == ".php" || ext == ".phtml") throw FalhaServidorPrevia("php_indisponivel");
  auto& s = servidorDe(raizReal);
  std::string url = "http://127.0.0.1:" + std::to_string(s.porta) + "/" + s.segredo;
  for (const auto& parte : arquivoReal.lexically_relative(raizReal)) {
    gchar* c = g_uri_escape_string(parte.string().c_str(), nullptr, FALSE);
    url += "/";
    url += c;
    g_free(c);
  }
  co_return ResultadoServidorPrevia{url};
}

// Servers close with the process's other loopback services.
base::Tarefa<void> ServidorPrevia::encerrar() {
  servidores().clear();
  co_return;
}

} // namespace zerezi
