// The package download: streamed to the partial file, resumed when the
// server honours the range, never from another host and never past the
// signed size.
#include <fcntl.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/desktop/notificacoes.hpp"
#include "app/desktop/updater.hpp"
#include "app/desktop/updater_privado.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPedacoDoDownload = std::size_t{1} << 20;
constexpr int kRedirecionamentos = 5;
constexpr const char* kForaDoHost = "o pacote da atualização não vem do servidor de atualizações";

struct OrigemDoPacote {
  std::string host;
  int porta = -1;
  bool operator==(const OrigemDoPacote&) const = default;
};

// The origin of an https address; none for any other scheme.
std::optional<OrigemDoPacote> origemHttps(const std::string& endereco) {
  GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  std::optional<OrigemDoPacote> o;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (esquema && g_ascii_strcasecmp(esquema, "https") == 0 && host && *host) {
    gchar* h = g_ascii_strdown(host, -1);
    const int porta = g_uri_get_port(uri);
    o = OrigemDoPacote{h, porta < 0 ? 443 : porta};
    g_free(h);
  }
  g_uri_unref(uri);
  return o;
}

struct Arquivo {
  std::FILE* f = nullptr;
  ~Arquivo() { fechar(); }
  bool fechar() {
    const bool ok = !f || std::fclose(f) == 0;
    f = nullptr;
    return ok;
  }
};

// The partial file, never through a link and readable by this user only.
std::FILE* abrirParcial(const std::string& caminho, bool anexar) {
  const int fd = ::open(caminho.c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (anexar ? O_APPEND : O_TRUNC), 0600);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, anexar ? "ab" : "wb");
  if (!f) ::close(fd);
  return f;
}

[[noreturn]] void falhaDeArquivo(const char* passo) {
  throw std::runtime_error(std::string(passo) + ": " + std::strerror(errno));
}

struct Resposta {
  std::unique_ptr<transporte::PedidoHttp> pedido;
  std::optional<transporte::RespostaEmFluxo> fluxo;
};

// GET of the package, following redirects only within the update host.
base::Tarefa<Resposta> pedirPacote(transporte::ClienteHttp& cliente, std::string endereco, std::int64_t ja,
                                   base::Cancelamento fim, std::chrono::milliseconds limiteDaCabeca) {
  const auto permitida = origemHttps(Updater::enderecoDoManifesto());
  for (int saltos = 0;; ++saltos) {
    const auto origem = origemHttps(endereco);
    if (!permitida || !origem || *origem != *permitida) throw std::runtime_error(t(kForaDoHost));
    Resposta r;
    r.pedido = std::make_unique<transporte::PedidoHttp>("GET", endereco, fim);
    soup_message_add_flags(r.pedido->msg(), SOUP_MESSAGE_NO_REDIRECT);
    r.pedido->cabecalho("User-Agent", atualizacao::agenteDoUsuario());
    if (ja > 0) r.pedido->cabecalho("Range", "bytes=" + std::to_string(ja) + "-");
    auto envio = transporte::sendOrThrow(cliente, *r.pedido, limiteDaCabeca);
    r.fluxo.emplace(co_await std::move(envio));
    const int status = r.fluxo->status();
    const std::string para = r.fluxo->cabecalho("Location");
    if (status < 300 || status >= 400 || para.empty()) co_return r;
    if (saltos >= kRedirecionamentos) throw std::runtime_error(t(kForaDoHost));
    gchar* proximo = g_uri_resolve_relative(endereco.c_str(), para.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!proximo) throw std::runtime_error(t(kForaDoHost));
    endereco = proximo;
    g_free(proximo);
  }
}

std::int64_t comprimentoDoConteudo(const transporte::RespostaEmFluxo& r) {
  const std::string v = r.cabecalho("Content-Length");
  std::int64_t n = 0;
  const auto [p, e] = std::from_chars(v.data(), v.data() + v.size(), n);
  return e == std::errc() && p == v.data() + v.size() && n > 0 ? n : 0;
}

std::int64_t tamanhoDe(const std::string& caminho) {
  std::error_code ec;
  const auto n = fs::file_size(caminho, ec);
  return ec ? 0 : static_cast<std::int64_t>(n);
}

} // namespace

void Updater::_recusar(const PacoteLinux& pacote, std::string texto) {
  recusado = Recusa{pacote, texto};
  throw std::runtime_error(texto);
}

base::Tarefa<void> Updater::_baixar(PacoteLinux pacote, std::string destino) {
  if (pacote.tamanho < 1) throw std::runtime_error(t(atualizacao::kSemTamanho));
  fase = UpdateFase::baixando;
  progresso = 0;
  baixado = 0;
  total = 0;
  bytesPorSegundo = 0;
  notificar();

  const std::string parcial = destino + ".parcial";
  std::error_code ec;
  std::int64_t ja = fs::exists(parcial, ec) ? tamanhoDe(parcial) : 0;
  if (pacote.tamanho > 0 && ja > pacote.tamanho) {
    fs::remove(parcial, ec);
    ja = 0;
  }
  auto espaco = _validarEspacoParaAtualizacao(ja, destino, pacote.tamanho);
  co_await std::move(espaco);

  if (pacote.tamanho > 0 && ja == pacote.tamanho) {
    fase = UpdateFase::verificando;
    notificar();
    auto conferir = _confere(parcial, pacote.sha256);
    if (co_await std::move(conferir)) {
      fs::remove(destino, ec);
      fs::rename(parcial, destino);
      arquivoPronto = destino;
      sha256DoPronto = pacote.sha256;
      recusado.reset();
      progresso = 1;
      baixado = total = pacote.tamanho;
      fase = UpdateFase::pronto;
      _limparAntigos(destino);
      notificar();
      co_return;
    }
    fs::remove(parcial, ec);
    fase = UpdateFase::baixando;
    ja = 0;
  }

  base::Cancelamento fim;
  transporte::Prazo prazo(std::chrono::duration_cast<std::chrono::milliseconds>(prazoDoDownload), fim);
  const auto limiteDaCabeca = std::chrono::duration_cast<std::chrono::milliseconds>(limiteDeParada);
  const auto cliente = atualizacao::clienteDoHost(limiteDeParada);
  try {
    std::optional<Resposta> r;
    {
      auto primeiro = pedirPacote(*cliente, pacote.url, ja, fim, limiteDaCabeca);
      r.emplace(co_await std::move(primeiro));
    }
    if (ja > 0 && r->fluxo->status() == 206) {
      if (r->fluxo->cabecalho("Content-Range").rfind("bytes " + std::to_string(ja) + "-", 0) != 0) {
        // Another range than ours: what is on disk cannot be continued.
        r.reset();
        fs::remove(parcial, ec);
        ja = 0;
        auto de0 = pedirPacote(*cliente, pacote.url, 0, fim, limiteDaCabeca);
        r.emplace(co_await std::move(de0));
      }
    } else {
      ja = 0;
    }
    auto& fluxo = *r->fluxo;
    if (fluxo.status() >= 400) throw std::runtime_error("download HTTP " + std::to_string(fluxo.status()));
    if (fluxo.status() >= 300) throw std::runtime_error(t(kForaDoHost));

    const std::int64_t esperado = pacote.tamanho > 0 ? pacote.tamanho : comprimentoDoConteudo(fluxo) + ja;
    total = esperado;
    baixado = ja;
    progresso = esperado < 1 ? 0 : std::clamp(static_cast<double>(ja) / static_cast<double>(esperado), 0.0, 1.0);
    notificar();

    Arquivo arq;
    arq.f = abrirParcial(parcial, ja > 0);
    if (!arq.f) falhaDeArquivo(t("não consegui abrir o arquivo da atualização"));
    std::vector<char> buf(kPedacoDoDownload);
    const auto inicio = std::chrono::steady_clock::now();
    std::int64_t recebidos = 0;
    std::int64_t ultimoRelato = 0;
    for (;;) {
      // One byte past the signed size is enough to know it was overrun.
      std::size_t quanto = buf.size();
      if (pacote.tamanho > 0)
        quanto = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(buf.size()), pacote.tamanho - ja - recebidos + 1));
      auto leitura = fluxo.lerEm(buf.data(), quanto);
      const std::size_t n = co_await std::move(leitura);
      if (n == 0) break;
      if (pacote.tamanho > 0 && ja + recebidos + static_cast<std::int64_t>(n) > pacote.tamanho) {
        arq.fechar();
        fs::remove(parcial, ec);
        _recusar(pacote, t("o pacote da atualização passou do tamanho publicado"));
      }
      if (std::fwrite(buf.data(), 1, n, arq.f) != n) falhaDeArquivo(t("não consegui gravar a atualização"));
      recebidos += static_cast<std::int64_t>(n);
      const auto t =
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio).count();
      if (t - ultimoRelato >= 100000 || (esperado > 0 && ja + recebidos >= esperado)) {
        baixado = ja + recebidos;
        progresso =
            esperado > 0 ? std::clamp(static_cast<double>(baixado) / static_cast<double>(esperado), 0.0, 1.0) : 0;
        const auto ms = t / 1000;
        bytesPorSegundo = ms >= 1 ? static_cast<double>(recebidos) * 1000.0 / static_cast<double>(ms) : 0;
        notificar();
        ultimoRelato = t;
      }
    }
    if (!arq.fechar()) falhaDeArquivo(t("não consegui gravar a atualização"));
  } catch (const base::TarefaCancelada&) {
    if (!prazo.esgotado()) throw;
    throw std::runtime_error(t("o download da atualização demorou demais e foi interrompido"));
  } catch (const LlmException&) {
    if (prazo.esgotado()) throw std::runtime_error(t("o download da atualização demorou demais e foi interrompido"));
    throw;
  }

  baixado = tamanhoDe(parcial);
  if (total < 1) total = baixado;
  fase = UpdateFase::verificando;
  progresso = 0;
  bytesPorSegundo = 0;
  notificar();
  auto conferir = _confere(parcial, pacote.sha256);
  if (!co_await std::move(conferir)) {
    fs::remove(parcial, ec);
    _recusar(pacote, t("arquivo baixado não confere com a assinatura publicada"));
  }
  fs::remove(destino, ec);
  fs::rename(parcial, destino);
  arquivoPronto = destino;
  sha256DoPronto = pacote.sha256;
  recusado.reset();
  progresso = 1;
  baixado = total;
  fase = UpdateFase::pronto;
  _limparAntigos(destino);
  _avisarPronto(preencher(t("Chat Zerezi IA {versao} pronto para instalar"), {{"versao", info ? info->versionName : ""}}));
  notificar();
}

void Updater::_avisarPronto(std::string titulo) {
  if (anunciando_) {
    prontoAdiado_ = std::move(titulo);
    return;
  }
  base::disparar(
      [](std::string titulo) -> base::Tarefa<void> {
        auto aviso = Notificacoes::instance().avisarAtualizacao(
            t("Instalar"), t("Atualização baixada. Clique para instalar."), std::move(titulo));
        co_await std::move(aviso);
      }(std::move(titulo)),
      "[atualizacao] aviso de download pronto");
}

} // namespace zerezi
