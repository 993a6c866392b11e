#include "ia_local/logos_da_ia_local.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <glib.h>
#include <libsoup/soup.h>

#include "base/sinal.hpp"
#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/arquivos_da_ia_local.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "rede/transporte_http.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaximoDoLogo = 262144;
constexpr const char* kAgenteDosLogos = "ChatZereziIA";

// The asset folder on the scheme, host and port of the service's address.
std::string baseDosLogos() {
  std::string r;
  GUri* uri = g_uri_parse(enderecoBaseDoServico().c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return r;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (esquema && host && *host) {
    gchar* junto =
        g_uri_join(G_URI_FLAGS_NONE, esquema, nullptr, host, g_uri_get_port(uri), "/ia-local/", nullptr, nullptr);
    r = junto;
    g_free(junto);
  }
  g_uri_unref(uri);
  return r;
}

std::string resolverLogo(const std::string& base, const std::string& caminho) {
  gchar* r = g_uri_resolve_relative(base.c_str(), caminho.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!r) return {};
  std::string s = r;
  g_free(r);
  return s;
}


} // namespace

struct LogosDaIaLocal::Pendente {
  base::Sinal pronto;
  std::optional<Bytes> resultado;
};

LogosDaIaLocal& LogosDaIaLocal::instance() {
  static LogosDaIaLocal l;
  return l;
}

LogosDaIaLocal::LogosDaIaLocal() : base(baseDosLogos()) {}

base::Tarefa<std::optional<LogosDaIaLocal::Bytes>> LogosDaIaLocal::carregar(std::string caminho) {
  if (!caminhoDeLogoSeguro(caminho)) co_return std::nullopt;
  if (auto it = memoria_.find(caminho); it != memoria_.end()) co_return it->second;
  if (auto it = pendentes_.find(caminho); it != pendentes_.end()) {
    auto pendente = it->second;
    co_await pendente->pronto.esperar();
    co_return pendente->resultado;
  }
  auto pendente = std::make_shared<Pendente>();
  pendentes_[caminho] = pendente;
  std::optional<Bytes> r;
  try {
    auto carga = _carregar(caminho);
    r = co_await std::move(carga);
  } catch (const std::exception&) {
    r.reset();
  }
  // Forgotten meanwhile (tests): the result is not this run's any more.
  if (auto it = pendentes_.find(caminho); it != pendentes_.end() && it->second == pendente) {
    pendentes_.erase(it);
    memoria_[caminho] = r;
  }
  pendente->resultado = r;
  pendente->pronto.disparar();
  co_return r;
}

base::Tarefa<std::optional<LogosDaIaLocal::Bytes>> LogosDaIaLocal::_carregar(std::string caminho) {
  std::optional<std::string> arquivo;
  if (pasta) arquivo = (fs::path(*pasta) / fs::path(caminho).filename()).string();
  if (arquivo) {
    try {
      auto leitura = base::emTrabalhador([a = *arquivo] { return ia_local::lerArquivoInteiro(a); });
      std::optional<Bytes> guardado = co_await leitura;
      if (guardado && pareceImagem(*guardado)) co_return guardado;
    } catch (const std::exception&) {
    }
  }
  if (!podeBaixar) co_return std::nullopt;
  auto busca = _baixar(resolverLogo(base, caminho));
  std::optional<Bytes> bytes = co_await std::move(busca);
  if (!bytes || !pareceImagem(*bytes)) co_return std::nullopt;
  if (arquivo) {
    try {
      auto escrita = base::emTrabalhador([a = *arquivo, b = *bytes] { ia_local::substituirArquivo(a, b); });
      co_await escrita;
    } catch (const std::exception&) {
      // The logo still shows; the next run fetches it again.
    }
  }
  co_return bytes;
}

base::Tarefa<std::optional<LogosDaIaLocal::Bytes>> LogosDaIaLocal::_baixar(std::string endereco) {
  // Closed forcefully (its connections aborted) whatever the outcome.
  auto cliente = ia_local::clienteHttpIaLocal();
  SoupSession* sessao = cliente->sessao();
  soup_session_set_user_agent(sessao, kAgenteDosLogos);
  // Socket I/O, the wait between two chunks included.
  soup_session_set_timeout(sessao, static_cast<guint>(prazoDeRespostaS));
  try {
    if (endereco.empty()) throw std::runtime_error("endereço inválido");
    transporte::PedidoHttp pedido("GET", endereco);
    // Connecting, then the response's head.
    auto envio = transporte::sendOrThrow(*cliente, pedido, std::chrono::seconds(prazoDeConexaoS + prazoDeRespostaS));
    transporte::RespostaEmFluxo resposta = co_await std::move(envio);
    const int status = resposta.status();
    Bytes corpo;
    auto pedacos = resposta.pedacos(65536);
    while (auto pedaco = co_await pedacos.proximo()) {
      corpo += *pedaco;
      if (corpo.size() > kMaximoDoLogo) co_return std::nullopt;
    }
    if (status != 200) co_return std::nullopt;
    co_return corpo;
  } catch (const std::exception& e) {
    g_debug("[ia-local] logo %s: %s", endereco.c_str(), e.what());
  }
  co_return std::nullopt;
}

const LogosDaIaLocal::Bytes* LogosDaIaLocal::emMemoria(const std::string& caminho) const {
  const auto it = memoria_.find(caminho);
  if (it == memoria_.end() || !it->second) return nullptr;
  return &*it->second;
}

bool LogosDaIaLocal::tentouSemSucesso(const std::string& caminho) const {
  const auto it = memoria_.find(caminho);
  return it != memoria_.end() && !it->second;
}

void LogosDaIaLocal::esquecer() {
  memoria_.clear();
  pendentes_.clear();
}

bool LogosDaIaLocal::pareceImagem(const Bytes& b) {
  if (b.size() < 12) return false;
  if (b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) return true;
  if (static_cast<unsigned char>(b[0]) == 0x89 && b.compare(1, 3, "PNG") == 0) return true;
  return static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8;
}

} // namespace zerezi
