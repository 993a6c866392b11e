#include "core/ferramentas/navegacao/captura_local.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/navegacao/pagina_privado.hpp"

namespace fs = std::filesystem;

namespace zerezi {

const char* const kCapturaPrecisaDeSandbox =
    "Este computador não deixou o sandbox do navegador subir, e sem sandbox o print não é tirado sem a permissão da "
    "pessoa. Ela pode permitir em Ajustes > Navegadores conectados > \"Permitir print sem sandbox\" (só para páginas "
    "deste computador), ou rodar o Zerezi como um usuário comum em vez de root. Não repita a chamada antes disso.";

namespace {

constexpr const char* kCapturaCaminhosFixos[] = {
    "/usr/bin/google-chrome",     "/usr/bin/google-chrome-stable", "/opt/google/chrome/chrome",
    "/usr/bin/chromium",          "/usr/bin/chromium-browser",     "/snap/bin/chromium",
    "/usr/bin/microsoft-edge",    "/opt/microsoft/msedge/msedge",  "/usr/bin/brave-browser",
    "/opt/brave.com/brave/brave-browser"};
constexpr const char* kCapturaNomesNoPath[] = {"google-chrome",         "google-chrome-stable", "chromium",
                                               "chromium-browser",      "microsoft-edge",       "microsoft-edge-stable",
                                               "brave-browser",         "chrome-headless-shell"};
// Beyond the page's own wait: the browser's start and the page's load.
constexpr std::chrono::milliseconds kCapturaFolga{30000};
std::chrono::milliseconds capturaFolga = kCapturaFolga;
constexpr std::size_t kCapturaMaximoDosErros = 8000;
constexpr std::chrono::milliseconds kCapturaPassoDoArquivo{250};
constexpr std::chrono::milliseconds kCapturaEsperaDoArquivo{10000};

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
  if (!raiz || base::aparar(*raiz).empty()) return "file:// só vale para arquivo dentro do projeto local aberto.";
  // A query or fragment would be dropped or read as part of the name.
  if (g_uri_get_query(u) || g_uri_get_fragment(u)) return "Caminho de arquivo inválido.";
  gchar* nome = g_filename_from_uri(url.c_str(), nullptr, nullptr);
  if (!nome || !g_path_is_absolute(nome)) {
    g_free(nome);
    return "Caminho de arquivo inválido.";
  }
  const std::string caminho = fs::path(nome).lexically_normal().string();
  g_free(nome);
  if (!capturaDentroDe(caminho, base::aparar(*raiz))) return "Esse arquivo está fora da pasta do projeto: " + caminho;
  if (dentroDaCerca && !dentroDaCerca(caminho)) return "Fora das pastas permitidas: " + caminho;
  return std::nullopt;
}

bool capturaArquivoExiste(const std::string& caminho) {
  std::error_code e;
  return !caminho.empty() && fs::is_regular_file(caminho, e);
}

// The browser refuses to start its sandbox (as root, or where user
// namespaces are off); nothing else earns the retry without it.
bool capturaSandboxFalhou(const std::string& erros) {
  const std::string e = base::minusculasAscii(erros);
  return e.find("no usable sandbox") != std::string::npos ||
         e.find("running as root without --no-sandbox") != std::string::npos ||
         e.find("sandbox_host_linux") != std::string::npos || e.find("setuid sandbox") != std::string::npos;
}

std::string capturaUltimasLinhas(const std::string& texto, std::size_t quantas) {
  std::size_t fim = texto.size();
  std::size_t inicio = fim;
  for (std::size_t linhas = 0; inicio > 0; --inicio) {
    if (texto[inicio - 1] == '\n' && ++linhas == quantas) break;
  }
  return texto.substr(inicio);
}

std::uintmax_t capturaTamanho(const std::string& arquivo) {
  std::error_code e;
  const auto n = fs::file_size(arquivo, e);
  return e ? 0 : n;
}

base::Tarefa<CapturaDePagina> capturaRodar(std::string navegador, std::string url, int largura, int altura,
                                           int esperarMs, bool comSandbox) {
  // The folder goes with the run, whatever way it ends.
  struct CapturaPasta {
    std::string caminho;
    ~CapturaPasta() {
      std::error_code e;
      if (!caminho.empty()) fs::remove_all(caminho, e);
    }
  };
  CapturaPasta pasta;
  auto criar = [] {
    gchar* p = g_dir_make_tmp("zerezi_captura_XXXXXX", nullptr);
    std::string r = p ? p : "";
    g_free(p);
    return r;
  };
  pasta.caminho = co_await base::emTrabalhador(criar);
  CapturaDePagina c;
  if (pasta.caminho.empty()) {
    c.erro = "Não consegui iniciar " + navegador + ": sem pasta temporária.";
    co_return c;
  }
  const std::string arquivo = (fs::path(pasta.caminho) / "pagina.png").string();
  const std::string perfil = (fs::path(pasta.caminho) / "perfil").string();
  std::vector<std::string> argumentos{navegador,
                                      "--headless=new",
                                      "--disable-gpu",
                                      "--hide-scrollbars",
                                      "--no-first-run",
                                      "--no-default-browser-check",
                                      "--disable-extensions",
                                      "--disable-sync",
                                      "--disable-background-networking",
                                      "--mute-audio",
                                      // Never the desktop keyring: unlocking it may wait on a prompt.
                                      "--password-store=basic"};
  if (!comSandbox) argumentos.push_back("--no-sandbox");
  argumentos.push_back("--user-data-dir=" + perfil);
  argumentos.push_back("--screenshot=" + arquivo);
  argumentos.push_back("--window-size=" + std::to_string(largura) + "," + std::to_string(altura));
  argumentos.push_back("--force-device-scale-factor=1");
  if (esperarMs > 0) argumentos.push_back("--virtual-time-budget=" + std::to_string(esperarMs));
  argumentos.push_back(url);

  const auto limite = capturaFolga + std::chrono::milliseconds(std::clamp(esperarMs, 0, 15000));
  base::Cancelamento fim;
  std::optional<int> status;
  std::string erros;
  {
    pagina::Prazo prazo(limite, fim);
    try {
      auto execucao = base::executarProcesso(std::move(argumentos), {}, fim);
      base::ResultadoDeProcesso r = co_await std::move(execucao);
      status = r.status;
      erros = std::move(r.erros);
    } catch (const base::TarefaCancelada&) {
      if (!prazo.esgotado()) throw;
    } catch (const std::runtime_error& e) {
      c.erro = "Não consegui iniciar " + navegador + ": " + e.what();
      co_return c;
    }
  }
  if (erros.size() > kCapturaMaximoDosErros) erros.resize(kCapturaMaximoDosErros);
  erros = base::utf8Leniente(erros);

  // The browser may still be writing the file as it exits.
  if (status == 0) {
    std::uintmax_t antes = capturaTamanho(arquivo);
    for (auto esperado = std::chrono::milliseconds(0); esperado < kCapturaEsperaDoArquivo;
         esperado += kCapturaPassoDoArquivo) {
      auto passo = base::esperar(kCapturaPassoDoArquivo);
      co_await passo;
      const std::uintmax_t agora = capturaTamanho(arquivo);
      if (agora > 0 && agora == antes) break;
      antes = agora;
    }
  }
  auto ler = [arquivo]() -> std::optional<std::vector<std::uint8_t>> {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return std::nullopt;
    return bytes;
  };
  c.png = co_await base::emTrabalhador(ler);
  if (c.png) {
    c.semSandbox = !comSandbox;
  } else if (!status) {
    c.erro = "O navegador não terminou em " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limite).count()) +
             "s e não gerou o print. Confira se o servidor local está no ar.";
  } else {
    c.erro = "O navegador saiu com código " + std::to_string(*status) + " sem gerar o print.";
    const std::string aparado = base::aparar(erros);
    if (!aparado.empty()) c.erro += "\n" + capturaUltimasLinhas(aparado, 6);
    c.sandboxFalhou = capturaSandboxFalhou(aparado);
  }
  auto limpar = [caminho = std::exchange(pasta.caminho, {})] {
    std::error_code e;
    fs::remove_all(caminho, e);
  };
  co_await base::emTrabalhador(std::move(limpar));
  co_return c;
}

std::vector<std::string> capturaEntradasDoPath(const CapturaLocal::Ambiente& ambiente) {
  auto it = ambiente.find("PATH");
  if (it == ambiente.end()) it = ambiente.find("Path");
  std::vector<std::string> entradas;
  if (it == ambiente.end()) return entradas;
  const std::string& path = it->second;
  for (std::size_t i = 0; i <= path.size();) {
    const std::size_t fim = std::min(path.find(':', i), path.size());
    std::string e = base::aparar(std::string_view(path).substr(i, fim - i));
    if (!e.empty()) entradas.push_back(std::move(e));
    i = fim + 1;
  }
  return entradas;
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

std::vector<std::string> CapturaLocal::candidatos(const Ambiente& ambiente) {
  std::vector<std::string> r;
  if (auto it = ambiente.find("ZEREZI_NAVEGADOR"); it != ambiente.end())
    if (std::string escolhido = base::aparar(it->second); !escolhido.empty()) r.push_back(std::move(escolhido));
  for (const char* c : kCapturaCaminhosFixos) r.emplace_back(c);
  for (const auto& pasta : capturaEntradasDoPath(ambiente))
    for (const char* nome : kCapturaNomesNoPath) r.push_back((fs::path(pasta) / nome).string());
  return r;
}

std::optional<std::string> CapturaLocal::localizar() {
  Ambiente ambiente;
  for (const char* chave : {"ZEREZI_NAVEGADOR", "PATH", "Path"})
    if (const char* v = std::getenv(chave)) ambiente[chave] = v;
  if (auto it = ambiente.find("ZEREZI_NAVEGADOR"); it != ambiente.end() && !base::aparar(it->second).empty()) {
    const std::string escolhido = base::aparar(it->second);
    if (escolhido.find('/') != std::string::npos) return capturaArquivoExiste(escolhido) ? std::optional(escolhido) : std::nullopt;
    gchar* achado = g_find_program_in_path(escolhido.c_str());
    std::optional<std::string> r = achado ? std::optional<std::string>(achado) : std::nullopt;
    g_free(achado);
    return r;
  }
  for (const auto& c : candidatos(ambiente))
    if (capturaArquivoExiste(c)) return c;
  return std::nullopt;
}

void CapturaLocal::usarFolgaEmTestes(std::chrono::milliseconds folga) { capturaFolga = folga; }

base::Tarefa<CapturaDePagina> CapturaLocal::capturar(std::string url, std::string navegador, int largura, int altura,
                                                     int esperarMs, SandboxDoNavegador sandbox) {
  auto primeira = capturaRodar(navegador, url, largura, altura, esperarMs, true);
  CapturaDePagina c = co_await std::move(primeira);
  if (c.png || !c.sandboxFalhou || sandbox != SandboxDoNavegador::dispensavelComConsentimento) co_return c;
  auto segunda = capturaRodar(navegador, url, largura, altura, esperarMs, false);
  CapturaDePagina sem = co_await std::move(segunda);
  co_return sem;
}

} // namespace zerezi
