#include "core/inteligencia/lsp_sessao.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <gio/gunixoutputstream.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <cctype>
#include <optional>
#include <string_view>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/processo.hpp"
#include "base/texto.hpp"

namespace zerezi::lsp {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

constexpr auto kEsperaDoShutdown = std::chrono::seconds(2);
constexpr auto kEsperaDoFim = std::chrono::seconds(2);
constexpr auto kEsperaDeDiagnosticos = std::chrono::seconds(3);

void semBloqueio(int fd) {
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}


// The first "Content-Length:" of a header block, without regard to case,
// then white space and digits: none when absent, -1 when unreadable.
std::optional<long long> tamanhoDoCabecalho(std::string_view cabecalho) {
  static constexpr std::string_view kChave = "content-length:";
  for (std::size_t i = 0; i + kChave.size() <= cabecalho.size(); ++i) {
    std::size_t k = 0;
    while (k < kChave.size() && std::tolower(static_cast<unsigned char>(cabecalho[i + k])) == kChave[k]) ++k;
    if (k < kChave.size()) continue;
    std::size_t j = i + k;
    while (j < cabecalho.size() && std::isspace(static_cast<unsigned char>(cabecalho[j]))) ++j;
    const std::size_t digitos = j;
    long long v = 0;
    while (j < cabecalho.size() && std::isdigit(static_cast<unsigned char>(cabecalho[j]))) {
      if (v > (1LL << 40)) return -1;
      v = v * 10 + (cabecalho[j++] - '0');
    }
    if (j == digitos) continue; // no digits: not a match, look further
    return v;
  }
  return std::nullopt;
}

bool utf8Valido(const std::string& s) { return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr); }

std::string valorComoTexto(const ordered_json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_object()) return textoDoErro(v);
  if (v.is_array()) {
    std::string r = "[";
    for (std::size_t i = 0; i < v.size(); ++i) r += (i ? ", " : "") + valorComoTexto(v[i]);
    return r + "]";
  }
  return v.dump();
}

} // namespace

std::string textoDoErro(const ordered_json& erro) {
  if (!erro.is_object()) return valorComoTexto(erro);
  std::string r = "{";
  bool primeiro = true;
  for (auto it = erro.begin(); it != erro.end(); ++it) {
    r += (primeiro ? "" : ", ") + it.key() + ": " + valorComoTexto(it.value());
    primeiro = false;
  }
  return r + "}";
}

std::string uriDeArquivo(const std::string& caminho, bool pasta) {
  std::string p = caminho;
  if (pasta && !p.ends_with('/')) p += '/';
  gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
  std::string r = uri ? uri : "file://" + p;
  g_free(uri);
  // g_filename_to_uri drops nothing, but keep the folder's slash explicit.
  if (pasta && !r.ends_with('/')) r += '/';
  return r;
}

std::optional<std::string> caminhoDaUri(const std::string& uri) {
  gchar* c = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
  if (!c) return std::nullopt;
  std::string r = c;
  g_free(c);
  return r;
}

std::string canonico(const std::string& caminho) {
  std::error_code e;
  fs::path p = fs::absolute(fs::path(caminho), e);
  if (e) p = fs::path(caminho);
  std::string r = p.lexically_normal().string();
  while (r.size() > 1 && r.ends_with('/')) r.pop_back();
  return r;
}

bool dentroOuIgual(const std::string& caminho, const std::string& raiz) {
  if (caminho == raiz) return true;
  const std::string prefixo = raiz.ends_with('/') ? raiz : raiz + "/";
  return caminho.starts_with(prefixo);
}

std::string lerArquivoInteiro(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw std::runtime_error("Não consegui ler " + caminho + ".");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

SessaoLsp::SessaoLsp(const ServidorLsp& servidor, const std::string& pasta, std::chrono::milliseconds limite,
                     Relogio::time_point prazo)
    : limite_(limite), prazo_(prazo) {
  GSubprocessLauncher* lancador = g_subprocess_launcher_new(GSubprocessFlags(
      G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
  g_subprocess_launcher_set_cwd(lancador, pasta.c_str());
  std::vector<const char*> argv{servidor.executavel.c_str()};
  for (const auto& a : servidor.argumentos) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* erro = nullptr;
  processo_ = g_subprocess_launcher_spawnv(lancador, argv.data(), &erro);
  g_object_unref(lancador);
  if (!processo_) {
    std::string m = erro->message;
    g_error_free(erro);
    throw std::runtime_error(m);
  }
  entrada_ = g_unix_output_stream_get_fd(G_UNIX_OUTPUT_STREAM(g_subprocess_get_stdin_pipe(processo_)));
  saida_ = g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(g_subprocess_get_stdout_pipe(processo_)));
  erros_ = g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(g_subprocess_get_stderr_pipe(processo_)));
  semBloqueio(entrada_);
  semBloqueio(saida_);
  semBloqueio(erros_);

  ordered_json capacidadesDoCliente = ordered_json::parse(R"({
    "textDocument": {"publishDiagnostics": {}, "documentSymbol": {}, "references": {}, "definition": {},
      "hover": {"contentFormat": ["markdown", "plaintext"]}, "completion": {"completionItem": {}},
      "codeAction": {}, "formatting": {}, "callHierarchy": {}, "rename": {"prepareSupport": false}},
    "workspace": {"workspaceEdit": {"documentChanges": true}, "symbol": {}}})");
  ordered_json inicio = ordered_json::object();
  inicio["processId"] = static_cast<long long>(getpid());
  inicio["rootUri"] = uriDeArquivo(pasta, true);
  inicio["capabilities"] = std::move(capacidadesDoCliente);
  inicio["clientInfo"] = ordered_json{{"name", "Zerezi"}, {"version", "zerezi.lsp.v1"}};
  try {
    const ordered_json resposta = pedir("initialize", std::move(inicio));
    if (resposta.is_object() && resposta.contains("capabilities") && resposta["capabilities"].is_object())
      capacidades = ValorJson(resposta["capabilities"]);
    notificar("initialized", ordered_json::object());
  } catch (...) {
    // No destructor runs for a half-built session: the server goes here.
    g_subprocess_force_exit(processo_);
    g_subprocess_wait(processo_, nullptr, nullptr);
    g_object_unref(processo_);
    processo_ = nullptr;
    throw;
  }
}

SessaoLsp::~SessaoLsp() {
  fechar();
  if (processo_) g_object_unref(processo_);
}

Relogio::time_point SessaoLsp::limiteDe(std::chrono::milliseconds espera) const {
  return std::min(prazo_, Relogio::now() + espera);
}

ServidorEncerradoLsp SessaoLsp::encerrado() const {
  return ServidorEncerradoLsp(ultimoErro_.empty() ? "O servidor de linguagem encerrou antes de responder." : ultimoErro_);
}

void SessaoLsp::enviar(const ordered_json& mensagem) {
  if (entradaFechada_ || entrada_ < 0) {
    if (entrada_ >= 0) throw encerrado();
    throw ErroDeEstadoLsp("O servidor de linguagem não está recebendo mensagens.");
  }
  const std::string corpo = mensagem.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  aEscrever_ += "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
  escreverPendente();
}

void SessaoLsp::escreverPendente() {
  while (!aEscrever_.empty() && !entradaFechada_) {
    const ssize_t n = base::escreverSemSigpipe(entrada_, aEscrever_.data(), aEscrever_.size());
    if (n > 0) {
      aEscrever_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0 && errno == EINTR) continue;
    entradaFechada_ = true;
    aEscrever_.clear();
  }
}

void SessaoLsp::notificar(const std::string& metodo, ordered_json parametros) {
  enviar(ordered_json{{"jsonrpc", "2.0"}, {"method", metodo}, {"params", std::move(parametros)}});
}

ordered_json SessaoLsp::pedir(const std::string& metodo, ordered_json parametros) {
  const int id = proximoId_++;
  leitura_.pendentes.insert(id);
  enviar(ordered_json{{"jsonrpc", "2.0"}, {"id", id}, {"method", metodo}, {"params", std::move(parametros)}});
  const bool respondeu = bombear(limiteDe(limite_), [&] { return leitura_.respostas.contains(id); });
  leitura_.pendentes.erase(id);
  if (!respondeu) {
    if (saidaEncerrada_) throw encerrado();
    throw TempoEsgotadoLsp("O servidor de linguagem não respondeu a " + metodo + ".");
  }
  LeituraLsp::Resposta r = std::move(leitura_.respostas[id]);
  leitura_.respostas.erase(id);
  if (r.erro) throw ErroDeEstadoLsp(*r.erro);
  return r.resultado.json();
}

void SessaoLsp::abrirDocumento(const std::string& caminho) {
  const std::string texto = lerArquivoInteiro(caminho);
  if (!utf8Valido(texto)) throw std::runtime_error("O arquivo não é texto UTF-8: " + caminho);
  ordered_json doc = ordered_json::object();
  doc["uri"] = uriDeArquivo(caminho);
  doc["languageId"] = linguagemDe(caminho);
  doc["version"] = 1;
  doc["text"] = texto;
  notificar("textDocument/didOpen", ordered_json{{"textDocument", std::move(doc)}});
}

ordered_json SessaoLsp::esperarDiagnosticos(const std::string& caminho) {
  const std::string chave = uriDeArquivo(caminho);
  if (!leitura_.diagnosticos.contains(chave))
    bombear(limiteDe(std::chrono::duration_cast<std::chrono::milliseconds>(kEsperaDeDiagnosticos)),
            [&] { return leitura_.diagnosticos.contains(chave); });
  if (auto it = leitura_.diagnosticos.find(chave); it != leitura_.diagnosticos.end()) return it->second.json();
  // A server that died is no server without problems to report.
  if (saidaEncerrada_) throw encerrado();
  if (Relogio::now() >= prazo_) throw TempoEsgotadoLsp("O servidor de linguagem passou do tempo desta operação.");
  return ordered_json::array();
}

template <typename F>
bool SessaoLsp::bombear(Relogio::time_point ate, F pronto) {
  char bloco[65536];
  while (!pronto()) {
    if (saidaEncerrada_) return false;
    const auto agora = Relogio::now();
    if (agora >= ate) return false;
    pollfd fds[3];
    nfds_t n = 0;
    fds[n++] = {saida_, POLLIN, 0};
    const bool comErros = erros_ >= 0;
    if (comErros) fds[n++] = {erros_, POLLIN, 0};
    const bool escrevendo = !aEscrever_.empty() && !entradaFechada_;
    if (escrevendo) fds[n++] = {entrada_, POLLOUT, 0};
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(ate - agora).count();
    const int r = ::poll(fds, n, static_cast<int>(std::max<long long>(1, resta)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    if (fds[0].revents) {
      const ssize_t lidos = ::read(saida_, bloco, sizeof bloco);
      if (lidos > 0) leitura_.ler(bloco, static_cast<std::size_t>(lidos));
      else if (lidos == 0 || (errno != EAGAIN && errno != EINTR)) saidaEncerrada_ = true;
    }
    if (comErros && fds[1].revents) {
      const ssize_t lidos = ::read(erros_, bloco, sizeof bloco);
      if (lidos > 0) {
        gchar* t = g_utf8_make_valid(bloco, lidos);
        const std::string aparado = base::aparar(t);
        g_free(t);
        if (!aparado.empty()) ultimoErro_ = aparado;
      } else if (lidos == 0 || (errno != EAGAIN && errno != EINTR)) {
        erros_ = -1;
      }
    }
    if (escrevendo && fds[n - 1].revents) escreverPendente();
    if (saidaEncerrada_) {
      // What the server said last on its way out is the reason it gives.
      for (int i = 0; i < 20 && erros_ >= 0; ++i) {
        pollfd e{erros_, POLLIN, 0};
        if (::poll(&e, 1, 10) <= 0) continue;
        const ssize_t lidos = ::read(erros_, bloco, sizeof bloco);
        if (lidos <= 0) break;
        gchar* t = g_utf8_make_valid(bloco, lidos);
        const std::string aparado = base::aparar(t);
        g_free(t);
        if (!aparado.empty()) ultimoErro_ = aparado;
      }
    }
  }
  return true;
}

void LeituraLsp::ler(const char* dados, std::size_t n) {
  if (quebrada_) return;
  buffer_.append(dados, n);
  // Handled messages are cut off the front once per piece read, not once
  // per message: a flood of small notifications stays linear.
  std::size_t pos = 0;
  auto cortar = [&] { buffer_.erase(0, pos); };
  for (;;) {
    const auto fimDoCabecalho = buffer_.find("\r\n\r\n", pos);
    if (fimDoCabecalho == std::string::npos) return cortar();
    const std::string_view cabecalho(buffer_.data() + pos, fimDoCabecalho - pos);
    const bool ascii = std::all_of(cabecalho.begin(), cabecalho.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
      quebrada_ = true;
      return;
    }
    const auto tamanho = tamanhoDoCabecalho(cabecalho);
    if (!tamanho) {
      pos = fimDoCabecalho + 4;
      continue;
    }
    if (*tamanho < 0) {
      quebrada_ = true;
      return;
    }
    const std::size_t inicio = fimDoCabecalho + 4;
    const auto t = static_cast<std::size_t>(*tamanho);
    if (buffer_.size() - inicio < t) return cortar();
    const std::string_view corpo(buffer_.data() + inicio, t);
    pos = inicio + t;
    if (!g_utf8_validate(corpo.data(), static_cast<gssize>(corpo.size()), nullptr)) {
      quebrada_ = true;
      return;
    }
    // A message nested too deep to be written out again is as unreadable as ill-formed JSON.
    const ordered_json mensagem = base::campo::deFora<ordered_json>(corpo);
    if (mensagem.is_discarded()) {
      quebrada_ = true;
      return;
    }
    receber(mensagem);
  }
}

namespace {

// Our ids are ints we sent. A string, a fraction (1.5 once truncated to 1) or
// a number past an int's range is some other id and answers none of ours.
std::optional<int> idNosso(const ordered_json& id) {
  if (id.is_number_unsigned()) {
    const auto u = id.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  if (id.is_number_integer()) {
    const auto i = id.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(i);
  }
  if (!id.is_number_float()) return std::nullopt;
  const double d = id.get<double>();
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) return std::nullopt;
  return static_cast<int>(d);
}

} // namespace

void LeituraLsp::receber(const ordered_json& m) {
  if (!m.is_object()) return;
  if (!m.contains("method")) {
    auto id = m.find("id");
    if (id == m.end()) return;
    const std::optional<int> lido = idNosso(*id);
    if (!lido) return;
    const int n = *lido;
    if (!pendentes.contains(n)) return;
    Resposta r;
    if (auto e = m.find("error"); e != m.end() && !e->is_null()) r.erro = textoDoErro(*e);
    else if (auto res = m.find("result"); res != m.end()) r.resultado = ValorJson(*res);
    else r.resultado = ValorJson(ordered_json());
    respostas[n] = std::move(r);
    return;
  }
  if (m["method"] == "textDocument/publishDiagnostics" && m.contains("params") && m["params"].is_object()) {
    const auto& p = m["params"];
    const std::string uri = p.contains("uri") ? valorComoTexto(p["uri"]) : std::string();
    ordered_json lista = p.contains("diagnostics") && !p["diagnostics"].is_null() ? p["diagnostics"] : ordered_json::array();
    diagnosticos[uri] = ValorJson(std::move(lista));
  }
  // Other notifications and the server's own requests get no answer.
}

void SessaoLsp::fechar() {
  if (fechada_ || !processo_) return;
  fechada_ = true;
  try {
    limite_ = std::chrono::duration_cast<std::chrono::milliseconds>(kEsperaDoShutdown);
    prazo_ = Relogio::now() + kEsperaDoShutdown;
    pedir("shutdown", ordered_json::object());
    notificar("exit", ordered_json::object());
    escreverPendente();
  } catch (...) {
  }
  g_subprocess_send_signal(processo_, SIGTERM);
  // GLib reaps the child on its own thread; the identifier goes with it.
  const auto ate = Relogio::now() + kEsperaDoFim;
  while (g_subprocess_get_identifier(processo_) && Relogio::now() < ate)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (g_subprocess_get_identifier(processo_)) g_subprocess_force_exit(processo_);
}

} // namespace zerezi::lsp
