#include "core/previa/previa.hpp"

#include <glib.h>

#include <filesystem>

#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/previa/servidor_previa.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

const char* nomeDe(DestinoPrevia d) {
  switch (d) {
  case DestinoPrevia::zerezi: return "zerezi";
  case DestinoPrevia::navegadorPadrao: return "navegadorPadrao";
  case DestinoPrevia::edge: return "edge";
  case DestinoPrevia::chrome: return "chrome";
  }
  return "zerezi";
}

bool Previa::ehArquivoVisivel(std::string_view bruto) {
  const std::string nome = base::minusculas(base::aparar(bruto));
  const std::size_t barra = nome.find_last_of("/\\");
  const std::string ultimo = barra == std::string::npos ? nome : nome.substr(barra + 1);
  const std::size_t ponto = ultimo.rfind('.');
  if (ponto == std::string::npos) return false;
  const std::string ext = ultimo.substr(ponto + 1);
  for (const char* v : {"html", "htm", "xhtml", "svg", "php", "phtml"})
    if (ext == v) return true;
  return false;
}

std::optional<std::string> Previa::arquivoAusente(std::string_view uri, std::optional<std::string> caminhoLocal) {
  const std::string u(uri);
  if (!caminhoLocal && u.rfind("file:", 0) == 0) {
    gchar* host = nullptr;
    gchar* c = g_filename_from_uri(u.c_str(), &host, nullptr);
    // A file address with a host names no file of this device.
    const bool comHost = host && *host;
    g_free(host);
    if (!c || comHost) {
      g_free(c);
      return u;
    }
    caminhoLocal = c;
    g_free(c);
  }
  if (caminhoLocal && !base::aparar(*caminhoLocal).empty()) {
    std::error_code e;
    if (!std::filesystem::exists(*caminhoLocal, e)) return *caminhoLocal;
    return std::nullopt;
  }
  if (base::aparar(u).empty()) return std::string("(vazio)");
  return std::nullopt;
}

std::string Previa::raizDoArquivo(const std::string& arquivo) {
  namespace fs = std::filesystem;
  std::error_code e;
  const fs::path a = fs::absolute(arquivo, e).lexically_normal();
  std::vector<Projeto> candidatos;
  auto& p = Projetos::instance();
  // Work fenced to the companion's folders has no current project.
  if (p.atual && !Permissoes::naCercaDaDazudir()) candidatos.push_back(*p.atual);
  for (const auto& r : p.recentes) candidatos.push_back(r);
  for (const auto& [nome, c] : p.conhecidos) candidatos.push_back(c);
  std::string melhor;
  for (const auto& c : candidatos) {
    if (c.onde != OndeMora::local || c.caminho.empty()) continue;
    const fs::path raiz = fs::absolute(c.caminho, e).lexically_normal();
    const auto rel = a.lexically_relative(raiz);
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string r = raiz.string();
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    if (r.size() > melhor.size()) melhor = r;
  }
  return melhor.empty() ? a.parent_path().string() : melhor;
}

base::Tarefa<std::string> Previa::enderecoLocal(std::string arquivo) {
  const std::string raiz = raizDoArquivo(arquivo);
  auto abrir = ServidorPrevia::abrir(std::move(arquivo), raiz);
  co_return (co_await std::move(abrir)).url;
}

bool Previa::abrirCom(const std::string& uri, const std::string& executavel) {
  GUri* u = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!u) return false;
  const std::string esquema = g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "";
  const bool web = (esquema == "http" || esquema == "https") && g_uri_get_host(u) && *g_uri_get_host(u);
  g_uri_unref(u);
  if (!web) return false;
  std::string exe = executavel, arg = uri;
  char* argv[] = {exe.data(), arg.data(), nullptr};
  const auto opcoes = static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                                               G_SPAWN_STDIN_FROM_DEV_NULL);
  return g_spawn_async(nullptr, argv, nullptr, opcoes, nullptr, nullptr, nullptr, nullptr);
}

bool Previa::abrirCom(const std::string& uri, const NavegadorInstalado& navegador) {
  return abrirCom(uri, navegador.caminho);
}

Previa::AbrirNoNavegadorPadrao& Previa::abrirNoNavegadorPadrao() {
  static AbrirNoNavegadorPadrao f;
  return f;
}

base::Tarefa<std::vector<NavegadorInstalado>> Previa::navegadoresInstalados() {
  co_return co_await base::emTrabalhador([] { return navegadores_instalados::detectarNavegadoresDesktop(); });
}

namespace {

bool destinoEnderecoWeb(const std::string& uri) {
  GUri* u = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!u) return false;
  const std::string esquema = g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "";
  const bool web = (esquema == "http" || esquema == "https") && g_uri_get_host(u) && *g_uri_get_host(u);
  g_uri_unref(u);
  return web;
}

} // namespace

base::Tarefa<bool> Previa::abrirUriFora(std::string uri, std::optional<std::string> caminhoLocal, bool preferirChrome,
                                        bool preferirEdge) {
  try {
    if (uri.starts_with("file:")) {
      gchar* host = nullptr;
      gchar* c = g_filename_from_uri(uri.c_str(), &host, nullptr);
      const bool comHost = host && *host;
      g_free(host);
      if (comHost) {
        g_free(c);
        co_return false;
      }
      if (!caminhoLocal && c) caminhoLocal = c;
      g_free(c);
      if (arquivoAusente(uri, caminhoLocal)) co_return false;
      if (!caminhoLocal) co_return false;
      // A local page always goes through the preview server, so its links resolve.
      auto endereco = enderecoLocal(*caminhoLocal);
      uri = co_await std::move(endereco);
    } else if (arquivoAusente(uri, caminhoLocal)) {
      co_return false;
    }
    if (!destinoEnderecoWeb(uri)) co_return false;
    if (!preferirChrome && !preferirEdge) {
      if (!abrirNoNavegadorPadrao()) co_return false;
      auto abrir = abrirNoNavegadorPadrao()(uri);
      co_return co_await std::move(abrir);
    }
    const std::string querido = preferirEdge ? "edge" : "chrome";
    auto detectar = navegadoresInstalados();
    const auto instalados = co_await std::move(detectar);
    for (const auto& n : instalados)
      if (n.id == querido) co_return abrirCom(uri, n);
    co_return false;
  } catch (const std::exception& e) {
    g_debug("[previa] nao abri fora: %s", e.what());
  }
  co_return false;
}

// Before the settings are read there is no choice yet: the default holds.
DestinoPrevia Previa::destinoPadrao(const Store& store) {
  if (!store.pronto()) return DestinoPrevia::zerezi;
  const std::string nome = store.destinoPrevia();
  for (DestinoPrevia d : kDestinosPrevia)
    if (nome == nomeDe(d)) return d;
  return DestinoPrevia::zerezi;
}

base::Tarefa<void> Previa::definirDestinoPadrao(Store& store, DestinoPrevia destino) {
  if (!store.pronto()) co_return;
  auto t = store.setDestinoPrevia(nomeDe(destino));
  co_await std::move(t);
}

} // namespace zerezi
