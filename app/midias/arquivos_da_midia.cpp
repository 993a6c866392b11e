#include "app/midias/arquivos_da_midia.hpp"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/midias/fonte_da_midia.hpp"
#include "base/fluxo.hpp"
#include "core/documentos/midia_privada.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "data/registros/provider_profile.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "rede/transporte_http.hpp"
#include "sync/zi_vidu.hpp"

namespace fs = std::filesystem;

namespace zerezi::midias {
namespace {

constexpr std::chrono::milliseconds kPrazoDaWeb{20000};

std::string pastaDeCache() {
  if (const char* xdg = g_getenv("XDG_CACHE_HOME"); xdg && g_path_is_absolute(xdg)) return xdg;
  const std::string casa = plataforma::pastaPessoalOuNada();
  return casa.empty() ? std::string() : casa + "/.cache";
}

void gravarPrivado(const std::string& caminho, const std::string& bytes) {
  const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, g_strerror(errno));
  std::size_t escrito = 0;
  while (escrito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      ::unlink(caminho.c_str());
      throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, g_strerror(e));
    }
    escrito += static_cast<std::size_t>(n);
  }
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    ::unlink(caminho.c_str());
    throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, "não consegui gravar o arquivo");
  }
}

} // namespace

namespace {

void criarPrivada(const std::string& pasta) {
  if (g_mkdir_with_parents(pasta.c_str(), 0700) != 0) throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, g_strerror(errno));
  // An older folder may have been made with a wider mode.
  ::chmod(pasta.c_str(), 0700);
}

// The folders of processes that ended without removing their files (a crash).
void varrerProcessosEncerrados(const std::string& base) {
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), fim; !ec && it != fim; it.increment(ec)) {
    const std::string nome = it->path().filename().string();
    char* resto = nullptr;
    const long pid = std::strtol(nome.c_str(), &resto, 10);
    if (pid <= 0 || (resto && *resto) || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ec2;
    fs::remove_all(it->path(), ec2);
  }
}

} // namespace

std::string pastaPrivadaDasMidias() {
  const std::string cache = pastaDeCache();
  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (cache.empty() || suporte.empty())
    throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, "pasta de cache indisponível");
  const std::string base = cache + "/" + fs::path(suporte).filename().string() + "/midias";
  criarPrivada(base);
  // One folder per process: a floating window's files are its own.
  const std::string pasta = base + "/" + std::to_string(::getpid());
  static std::string varrida;
  if (varrida != base) {
    varrida = base;
    varrerProcessosEncerrados(base);
  }
  criarPrivada(pasta);
  return pasta;
}

void limparPastaPrivadaDasMidias() {
  std::string pasta;
  try {
    pasta = pastaPrivadaDasMidias();
  } catch (const ErroDaMidia&) {
    return;
  }
  std::error_code ec;
  for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) || it->is_symlink(ec2)) fs::remove(it->path(), ec2);
  }
}

ArquivoDaMidia::~ArquivoDaMidia() { apagar(); }

ArquivoDaMidia::ArquivoDaMidia(ArquivoDaMidia&& o) noexcept
    : caminho_(std::move(o.caminho_)), nosso_(std::exchange(o.nosso_, false)) {
  o.caminho_.clear();
}

ArquivoDaMidia& ArquivoDaMidia::operator=(ArquivoDaMidia&& o) noexcept {
  if (this != &o) {
    apagar();
    caminho_ = std::move(o.caminho_);
    nosso_ = std::exchange(o.nosso_, false);
    o.caminho_.clear();
  }
  return *this;
}

void ArquivoDaMidia::apagar() {
  if (nosso_ && !caminho_.empty()) ::unlink(caminho_.c_str());
  nosso_ = false;
}

std::vector<std::uint8_t> lerBytesDoArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, "arquivo ausente");
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::string bytesDoEnderecoDeDados(const std::string& endereco) {
  const auto virgula = endereco.find(',');
  if (!endereco.starts_with("data:") || virgula == std::string::npos)
    throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, "endereço de dados inválido");
  const std::string cabeca = endereco.substr(5, virgula - 5);
  const std::string corpo = endereco.substr(virgula + 1);
  if (cabeca.ends_with(";base64")) {
    for (char c : corpo)
      if (!g_ascii_isalnum(c) && c != '+' && c != '/' && c != '=' && c != '\n' && c != '\r')
        throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, "endereço de dados inválido");
    gsize n = 0;
    guchar* b = g_base64_decode(corpo.c_str(), &n);
    std::string r(reinterpret_cast<const char*>(b), n);
    g_free(b);
    return r;
  }
  char* t = g_uri_unescape_string(corpo.c_str(), nullptr);
  if (!t) throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, "endereço de dados inválido");
  std::string r = t;
  g_free(t);
  return r;
}

base::Tarefa<std::optional<std::string>> baixarMidiaPrivadaDaConta(AppState& estado, std::string fonte) {
  // The state is read again at every step, so a sign-out or another profile
  // met halfway gives none.
  FontesDaMidiaPrivada fontes;
  fontes.identidade = [&estado]() -> std::optional<IdentidadeDaMidiaPrivada> {
    const auto& conta = sincronizacaoDaConta(estado).conta;
    const ProviderProfile* perfil = projetosRemotos(estado).provedorDaCasa();
    if (!perfil) perfil = sincronizacaoDaConta(estado).syncProvider();
    if (!conta || !perfil) return std::nullopt;
    return IdentidadeDaMidiaPrivada{.conta = conta->id,
                                    .perfil = perfil->id(),
                                    .base = perfil->baseUrl,
                                    .ziVidu = perfil->ziVidu,
                                    .convidado = perfil->guestAccess};
  };
  fontes.chave = [&estado](std::string perfil) -> base::Tarefa<std::string> {
    auto ler = provedoresEMotores(estado).keyOf(std::move(perfil));
    co_return co_await std::move(ler);
  };
  auto baixar = baixarMidiaPrivada(std::move(fonte), std::move(fontes));
  co_return co_await std::move(baixar);
}

base::Tarefa<ArquivoDaMidia> arquivoDaFonte(AppState& estado, std::string fonte, std::string mime, std::string nome) {
  const std::string sessao = sessaoDaMidia(estado);
  const TipoDaFonte tipo = tipoDaFonte(fonte);
  const bool daSala = miniaturas_compartilhadas::ehMidiaCompartilhada(fonte);
  if (tipo == TipoDaFonte::local && !daSala) {
    const std::string caminho = caminhoDaFonteLocal(fonte);
    std::error_code ec;
    if (caminho.empty() || !fs::exists(caminho, ec)) throw ErroDaMidia(ErroDaMidia::Tipo::arquivo, "arquivo ausente");
    conferirSessaoDaMidia(estado, sessao);
    co_return ArquivoDaMidia(caminho, false);
  }
  std::string bytes;
  if (daSala) {
    auto baixar = miniaturas_compartilhadas::baixarMidiaCompartilhada(fonte);
    auto r = co_await std::move(baixar);
    if (!r) throw ErroDaMidia(ErroDaMidia::Tipo::http, "acesso indisponível");
    bytes = std::move(*r);
  } else if (tipo == TipoDaFonte::dados) {
    bytes = bytesDoEnderecoDeDados(fonte);
  } else if (tipo == TipoDaFonte::autenticada) {
    auto baixar = baixarMidiaPrivadaDaConta(estado, fonte);
    auto r = co_await std::move(baixar);
    if (!r) throw ErroDaMidia(ErroDaMidia::Tipo::http, "acesso indisponível");
    bytes = std::move(*r);
  } else {
    auto pedido = transporte::pedirTexto("GET", fonte, {}, kPrazoDaWeb);
    transporte::RespostaHttp r = co_await std::move(pedido);
    if (r.status < 200 || r.status > 299) throw ErroDaMidia(ErroDaMidia::Tipo::http, "HTTP " + std::to_string(r.status));
    bytes = std::move(r.corpo);
  }
  conferirSessaoDaMidia(estado, sessao);
  const std::string pasta = pastaPrivadaDasMidias();
  const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const std::string caminho =
      pasta + "/zerezi-arquivo-" + std::to_string(agora) + extensaoDaMidia(fonte, mime, nome);
  auto escrever = base::emTrabalhador([caminho, b = std::move(bytes)] { gravarPrivado(caminho, b); });
  co_await std::move(escrever);
  ArquivoDaMidia arquivo(caminho, true);
  // A file written for an account that is no longer current goes at once.
  conferirSessaoDaMidia(estado, sessao);
  co_return arquivo;
}

} // namespace zerezi::midias
