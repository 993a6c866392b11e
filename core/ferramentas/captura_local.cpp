#include "core/ferramentas/captura_local.hpp"

#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/pagina_privado.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

constexpr const char* kCapturaNavegadores[] = {"google-chrome", "google-chrome-stable", "microsoft-edge",
                                        "microsoft-edge-stable", "brave-browser", "brave",
                                        "chromium", "chromium-browser"};
// Beyond the page's own wait: the browser's start and the page's load.
constexpr std::chrono::seconds kCapturaPrazo{45};

bool capturaDentroDe(const fs::path& arquivo, const fs::path& raiz) {
  const fs::path rel = arquivo.lexically_normal().lexically_relative(raiz.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

std::optional<std::string> capturaRecusaDoArquivo(GUri* u, const std::string& url,
                                           const std::function<bool(const std::string&)>& dentroDaCerca,
                                           const std::optional<std::string>& raiz) {
  const std::string host = g_uri_get_host(u) ? g_uri_get_host(u) : "";
  if (!host.empty() && base::minusculasAscii(host) != "localhost")
    return "Arquivo de outra máquina (file://" + host + ") não é aberto.";
  if (!raiz || raiz->empty()) return "file:// só vale para arquivo dentro do projeto local aberto.";
  gchar* nome = g_filename_from_uri(url.c_str(), nullptr, nullptr);
  if (!nome || !g_path_is_absolute(nome)) {
    g_free(nome);
    return "Caminho de arquivo inválido.";
  }
  const std::string caminho = fs::path(nome).lexically_normal().string();
  g_free(nome);
  if (!capturaDentroDe(caminho, *raiz)) return "Esse arquivo está fora da pasta do projeto: " + caminho;
  if (dentroDaCerca && !dentroDaCerca(caminho)) return "Fora das pastas permitidas: " + caminho;
  return std::nullopt;
}

std::optional<std::string> capturaExecutavel(const std::string& programa) {
  if (programa.empty()) return std::nullopt;
  gchar* achado = g_find_program_in_path(programa.c_str());
  if (!achado) return std::nullopt;
  std::string r(achado);
  g_free(achado);
  return r;
}

// The browser refuses to start its sandbox (as root, or where user
// namespaces are off); nothing else earns the retry without it.
bool capturaSemSandbox(const std::string& erros) {
  const std::string e = base::minusculasAscii(erros);
  return e.find("no-sandbox") != std::string::npos || e.find("no usable sandbox") != std::string::npos ||
         e.find("sandbox_host_linux") != std::string::npos || e.find("setuid sandbox") != std::string::npos;
}

struct CapturaTentativa {
  std::optional<std::vector<std::uint8_t>> png;
  std::string erros;
  bool esgotado = false;
};

base::Tarefa<CapturaTentativa> capturaTentar(std::string navegador, std::string url, int largura, int altura, int esperarMs,
                               bool semSandbox) {
  struct CapturaPastas {
    std::string perfil;
    std::string saida;
    ~CapturaPastas() {
      std::error_code e;
      if (!perfil.empty()) fs::remove_all(perfil, e);
      if (!saida.empty()) fs::remove_all(saida, e);
    }
  };
  CapturaPastas pastas;
  auto criar = [&pastas] {
    gchar* perfil = g_dir_make_tmp("zerezi-navegador-XXXXXX", nullptr);
    gchar* saida = g_dir_make_tmp("zerezi-print-XXXXXX", nullptr);
    if (perfil) pastas.perfil = perfil;
    if (saida) pastas.saida = saida;
    g_free(perfil);
    g_free(saida);
  };
  co_await base::emTrabalhador(criar);
  CapturaTentativa t;
  if (pastas.perfil.empty() || pastas.saida.empty()) {
    t.erros = "sem pasta temporária";
    co_return t;
  }
  const std::string arquivo = (fs::path(pastas.saida) / "print.png").string();
  std::vector<std::string> argumentos{navegador,
                                      "--headless",
                                      "--disable-gpu",
                                      "--hide-scrollbars",
                                      "--no-first-run",
                                      "--no-default-browser-check",
                                      "--disable-extensions",
                                      // Never the desktop keyring: unlocking it may wait on a prompt.
                                      "--password-store=basic",
                                      "--user-data-dir=" + pastas.perfil,
                                      "--screenshot=" + arquivo,
                                      "--window-size=" + std::to_string(largura) + "," + std::to_string(altura)};
  if (esperarMs > 0) argumentos.push_back("--virtual-time-budget=" + std::to_string(esperarMs));
  if (semSandbox) argumentos.push_back("--no-sandbox");
  argumentos.push_back(url);

  base::Cancelamento fim;
  pagina::Prazo prazo(kCapturaPrazo + std::chrono::milliseconds(esperarMs), fim);
  try {
    auto execucao = base::executarProcesso(std::move(argumentos), {}, fim);
    base::ResultadoDeProcesso r = co_await std::move(execucao);
    t.erros = std::move(r.erros);
  } catch (const base::TarefaCancelada&) {
    if (!prazo.esgotado()) throw;
    t.esgotado = true;
  }
  auto ler = [arquivo]() -> std::optional<std::vector<std::uint8_t>> {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return std::nullopt;
    return bytes;
  };
  t.png = co_await base::emTrabalhador(ler);
  auto limpar = [&pastas] {
    std::error_code e;
    fs::remove_all(pastas.perfil, e);
    fs::remove_all(pastas.saida, e);
    pastas.perfil.clear();
    pastas.saida.clear();
  };
  co_await base::emTrabalhador(limpar);
  co_return t;
}

} // namespace

std::optional<std::string> CercaDeCapturaLocal::recusa(const std::string& url,
                                                       const std::function<bool(const std::string&)>& dentroDaCerca,
                                                       const std::optional<std::string>& raiz) {
  const std::string aparado = base::aparar(url);
  GUri* u = g_uri_parse(aparado.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u || !g_uri_get_scheme(u) || !*g_uri_get_scheme(u)) {
    if (u) g_uri_unref(u);
    return "Endereço inválido. Use algo como http://localhost:3000/";
  }
  std::optional<std::string> r;
  const std::string esquema = base::minusculasAscii(g_uri_get_scheme(u));
  const std::string host = base::minusculasAscii(g_uri_get_host(u) ? g_uri_get_host(u) : "");
  if (esquema == "file") {
    r = capturaRecusaDoArquivo(u, aparado, dentroDaCerca, raiz);
  } else if (esquema != "http" && esquema != "https") {
    r = "Só capturo http(s) local ou file:// do projeto. Este é \"" + esquema + "\".";
  } else if (g_uri_get_userinfo(u)) {
    r = "Endereço com usuário/senha na URL não é aceito.";
  } else if (host.empty()) {
    r = "Endereço inválido. Use algo como http://localhost:3000/";
  } else if (host != "localhost" && host != "127.0.0.1" && host != "::1" && host != "0.0.0.0") {
    r = "Só capturo páginas deste aparelho (localhost, 127.0.0.1, [::1] ou 0.0.0.0). Para um site da internet use "
        "ler_pagina.";
  }
  g_uri_unref(u);
  return r;
}

std::optional<std::string> CapturaLocal::localizar() {
  if (const char* escolhido = std::getenv("ZEREZI_NAVEGADOR"); escolhido && *escolhido)
    return capturaExecutavel(base::aparar(escolhido));
  for (const char* nome : kCapturaNavegadores) {
    if (auto achado = capturaExecutavel(nome)) return achado;
  }
  return std::nullopt;
}

base::Tarefa<CapturaDePagina> CapturaLocal::capturar(std::string url, int largura, int altura, int esperarMs,
                                                     std::string navegador) {
  CapturaDePagina c;
  std::string falhaAoAbrir;
  std::optional<CapturaTentativa> t;
  try {
    auto primeira = capturaTentar(navegador, url, largura, altura, esperarMs, false);
    t = co_await std::move(primeira);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::runtime_error& e) {
    falhaAoAbrir = e.what();
  }
  if (t && !t->png && !t->esgotado && capturaSemSandbox(t->erros)) {
    c.semSandbox = true;
    auto segunda = capturaTentar(navegador, url, largura, altura, esperarMs, true);
    t = co_await std::move(segunda);
  }
  if (!t) {
    c.erro = "Não consegui abrir o navegador " + navegador + ": " + falhaAoAbrir;
  } else if (t->png) {
    c.png = std::move(t->png);
  } else if (t->esgotado) {
    c.erro = "O navegador não terminou o print a tempo.";
  }
  co_return c;
}

} // namespace zerezi
