#include "core/abrir_pagina/abertura_de_pagina.hpp"

#include <glib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {

namespace {

const base::Regex& esquema() {
  static const base::Regex r("^[a-zA-Z][a-zA-Z0-9+.-]*:");
  return r;
}
const base::Regex& semEsquemaLoopback() {
  static const base::Regex r("^(localhost|127\\.\\d+\\.\\d+\\.\\d+|\\[::1\\])(:\\d+)?(/|$)", {.ignorarCaixa = true});
  return r;
}
const base::Regex& unidadeWindows() {
  static const base::Regex r("^[a-zA-Z]:[\\\\/]");
  return r;
}

bool comecaSemCaixa(const std::string& s, std::string_view p) {
  return s.size() >= p.size() && g_ascii_strncasecmp(s.c_str(), p.data(), p.size()) == 0;
}

std::optional<EnderecoDeAbertura> lerEndereco(const std::string& texto) {
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  EnderecoDeAbertura e;
  char* s = g_uri_to_string(uri);
  e.texto = s ? s : texto;
  g_free(s);
  e.esquema = base::minusculasAscii(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  e.host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  e.porta = g_uri_get_port(uri);
  g_uri_unref(uri);
  return e;
}

// "file:" addresses as POSIX paths; none when the address cannot be one.
std::optional<std::string> caminhoDoArquivo(const std::string& texto) {
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const char* host = g_uri_get_host(uri);
  const bool ok = (!host || !*host) && !g_uri_get_query(uri) && !g_uri_get_fragment(uri);
  std::string caminho = g_uri_get_path(uri);
  g_uri_unref(uri);
  if (!ok) return std::nullopt;
  return caminho;
}

constexpr std::array<std::string_view, 15> kExtensoesDePagina{"html", "htm", "xhtml", "svg", "pdf", "php",  "phtml", "md",
                                                              "txt",  "json", "png", "jpg", "jpeg", "gif", "webp"};

bool extensaoDePagina(const std::string& texto) {
  const std::size_t barra = texto.find_last_of("/\\");
  const std::string segmento = barra == std::string::npos ? texto : texto.substr(barra + 1);
  const std::size_t ponto = segmento.rfind('.');
  if (ponto == std::string::npos) return false;
  const std::string ext = base::minusculasAscii(segmento.substr(ponto + 1));
  return std::find(kExtensoesDePagina.begin(), kExtensoesDePagina.end(), ext) != kExtensoesDePagina.end();
}

int portaPadrao(const EnderecoDeAbertura& e) {
  if (e.porta > 0) return e.porta;
  return e.esquema == "https" ? 443 : 80;
}

PedidoDeAbertura de(TipoDeAbertura tipo, std::string caminho = {}) {
  return PedidoDeAbertura{.tipo = tipo, .uri = std::nullopt, .caminho = std::move(caminho)};
}

} // namespace

bool PedidoDeAbertura::loopback() const {
  if (!uri) return false;
  const std::string h = base::minusculasAscii(uri->host);
  if (h == "localhost" || h.ends_with(".localhost") || h == "::1" || h == "[::1]") return true;
  static const base::Regex v4("^127\\.\\d+\\.\\d+\\.\\d+$");
  return v4.testar(h);
}

PedidoDeAbertura AberturaDePagina::classificar(const std::string& alvo) {
  std::string t = base::aparar(alvo);
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
    t = base::aparar(t.substr(1, t.size() - 2));
  if (t.size() >= 2 && t.front() == '<' && t.back() == '>') t = t.substr(1, t.size() - 2);
  if (t.size() >= 4 && t[0] == '/' && g_ascii_isalpha(t[1]) && t[2] == ':' && (t[3] == '/' || t[3] == '\\'))
    t.erase(0, 1);

  if (t.empty() || comecaSemCaixa(t, "about:blank")) return de(TipoDeAbertura::vazio);
  if (comecaSemCaixa(t, "file:")) {
    const auto caminho = caminhoDoArquivo(t);
    if (!caminho) return de(TipoDeAbertura::invalido);
    if (base::aparar(*caminho).empty()) return de(TipoDeAbertura::vazio);
    return de(TipoDeAbertura::local, *caminho);
  }
  if (unidadeWindows().testar(t) || t.starts_with("\\\\")) return de(TipoDeAbertura::local, t);
  if (semEsquemaLoopback().testar(t)) t = "http://" + t;
  if (esquema().testar(t)) {
    auto e = lerEndereco(t);
    if (!e || (e->esquema != "http" && e->esquema != "https") || e->host.empty()) return de(TipoDeAbertura::invalido);
    return PedidoDeAbertura{.tipo = TipoDeAbertura::web, .uri = std::move(e), .caminho = ""};
  }
  if (t.starts_with("/") || t.starts_with("./") || t.starts_with(".\\") || t.starts_with("../") || t.starts_with("~") ||
      t.find('\\') != std::string::npos)
    return de(TipoDeAbertura::local, t);
  return extensaoDePagina(t) ? de(TipoDeAbertura::local, t) : de(TipoDeAbertura::invalido);
}

base::Tarefa<bool> AberturaDePagina::servidorLocalResponde(EnderecoDeAbertura endereco) {
  std::string host = endereco.host;
  if (base::minusculasAscii(host) == "localhost") host = "127.0.0.1";
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string porta = std::to_string(portaPadrao(endereco));
  auto tentar = [host, porta]() -> bool {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    addrinfo dica{};
    dica.ai_socktype = SOCK_STREAM;
    dica.ai_flags = AI_NUMERICSERV;
    addrinfo* lista = nullptr;
    if (::getaddrinfo(host.c_str(), porta.c_str(), &dica, &lista) != 0) return false;
    bool ligou = false;
    for (addrinfo* a = lista; a && !ligou; a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
        ligou = true;
      } else if (errno == EINPROGRESS) {
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLOUT, 0};
        if (resta > 0 && ::poll(&p, 1, static_cast<int>(resta)) == 1) {
          int erro = 0;
          socklen_t n = sizeof erro;
          ligou = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &n) == 0 && erro == 0;
        }
      }
      ::close(fd);
    }
    ::freeaddrinfo(lista);
    return ligou;
  };
  co_return co_await base::emTrabalhador(std::move(tentar));
}

std::string AberturaDePagina::enderecoInvalido(const std::string& alvo) {
  return "Não abri o navegador: \"" + alvo + "\" não é um endereço http(s) nem um arquivo do projeto.";
}

std::string AberturaDePagina::arquivoInexistente(const std::string& caminho) {
  return "O arquivo " + caminho +
         " não existe ainda. Nada foi aberto no navegador: crie o arquivo primeiro (ou confira o caminho) e tente de "
         "novo.";
}

std::string AberturaDePagina::servidorParado(const EnderecoDeAbertura& endereco) {
  return "Nada está respondendo em " + endereco.host + ":" + std::to_string(portaPadrao(endereco)) +
         ". O servidor local não está rodando (os servidores iniciados pelo Code são encerrados no fim da resposta). "
         "Para uma página estática, abra o arquivo direto (caminho do .html) que o Zerezi serve com segurança.";
}

std::string AberturaDePagina::erroDaExtensao(const std::string& codigo) {
  if (codigo == "empty_url")
    return "Não abri o navegador: o endereço veio vazio. Informe a URL (http/https) ou o caminho do arquivo do projeto.";
  if (codigo == "invalid_url") return "O navegador recusou o endereço: só http(s) pode ser aberto pela extensão.";
  if (codigo == "file_access_required")
    return "O navegador bloqueia arquivos locais (file://) para extensões e deixaria a aba em branco. O Zerezi abre "
           "arquivos do projeto por um endereço local próprio; se quiser mesmo file://, ligue em chrome://extensions → "
           "Zerezi no navegador → Detalhes → \"Permitir acesso a URLs de arquivo\".";
  if (codigo == "file_url_use_app")
    return "Arquivos locais são abertos pelo Zerezi por um endereço local próprio, não pela extensão. Informe o caminho "
           "do arquivo.";
  if (codigo == "blank_tab")
    return "A página não carregou: a aba ficou em branco (about:blank) e foi fechada. Confira se o endereço existe e "
           "está acessível.";
  return codigo;
}

} // namespace zerezi
