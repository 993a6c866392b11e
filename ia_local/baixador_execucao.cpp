// The download run: one model at a time from the queue, each file through a
// ".part" file beside its final name, resumed with a range request, checked
// for size and SHA-256 and only then moved into place.
#include "ia_local/baixador.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>

#include "base/sinal.hpp"
#include "rede/transporte_http.hpp"
#include "sync/primitivas_cripto.hpp"
#include "textos/idioma.hpp"
#include "textos/tabelas.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kGiB = 1073741824;
constexpr int kMaximoDePedidos = 8;
constexpr const char* kAgente = "ChatZereziIA";
constexpr std::chrono::seconds kPrazoDeConexao{20};
constexpr std::chrono::seconds kPrazoDeInatividade{30};
// The body is written and hashed on a worker a batch at a time: one hop per
// few MiB instead of one per TLS record.
constexpr std::size_t kLoteDoCorpo = 4 * 1048576;
// A pause is seen between two slices of a hash on the worker.
constexpr std::int64_t kFatiaDoHash = 16 * 1048576;
constexpr std::chrono::milliseconds kIntervaloDeAviso{250};

const char* const kSemEspaco = "Falta espaço no disco: o modelo precisa de mais {n} GB livres nesta pasta.";
const char* const kIncompleto = "O arquivo chegou incompleto. Toque em \"Continuar\" para completar.";
const char* const kDiferente =
    "O arquivo chegou diferente do original (SHA-256 não confere) e foi apagado. Baixe de novo.";
const char* const kNaoRespondeu = "O servidor do modelo não respondeu direito.";
const char* const kExigeLogin = "Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro.";
const char* const kNaoExiste = "O arquivo não existe mais no Hugging Face.";
const char* const kErroDoHub = "O Hugging Face respondeu com erro {n}. Tente de novo em alguns minutos.";
const char* const kCaiu = "A conexão caiu. Toque em \"Continuar\" para retomar de onde parou.";
const char* const kSemSha256 = "Este arquivo não tem um SHA-256 conhecido para ser conferido, por isso não foi baixado.";

namespace tabela {
using textos::Traducao;
constexpr Traducao kLinhas[] = {
    {"Falta espaço no disco: o modelo precisa de mais {n} GB livres nesta pasta.",
     "Not enough disk space: the model needs {n} GB more free in this folder.",
     "Falta espacio en el disco: el modelo necesita {n} GB libres más en esta carpeta.",
     "ディスクの空き容量が足りません。このフォルダーにはあと {n} GB の空きが必要です。"},
    {"O arquivo chegou incompleto. Toque em \"Continuar\" para completar.",
     "The file arrived incomplete. Tap \"Continue\" to complete it.",
     "El archivo llegó incompleto. Toca \"Continuar\" para completarlo.",
     "ファイルが途中までしか届きませんでした。「続ける」をタップして完了させてください。"},
    {"O arquivo chegou diferente do original (SHA-256 não confere) e foi apagado. Baixe de novo.",
     "The file arrived different from the original (SHA-256 does not match) and was deleted. Download it again.",
     "El archivo llegó distinto del original (el SHA-256 no coincide) y se borró. Descárgalo de nuevo.",
     "ファイルが元のものと異なっていた（SHA-256 が一致しない）ため削除しました。もう一度ダウンロードしてください。"},
    {"O servidor do modelo não respondeu direito.", "The model's server did not answer properly.",
     "El servidor del modelo no respondió bien.", "モデルのサーバーが正しく応答しませんでした。"},
    {"Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro.",
     "This model requires signing in and accepting a license on the Hugging Face site. Choose another one.",
     "Este modelo exige iniciar sesión y aceptar una licencia en el sitio de Hugging Face. Elige otro.",
     "このモデルには Hugging Face のサイトでのログインとライセンスへの同意が必要です。別のモデルを選んでください。"},
    {"O arquivo não existe mais no Hugging Face.", "The file no longer exists on Hugging Face.",
     "El archivo ya no existe en Hugging Face.", "このファイルは Hugging Face にもう存在しません。"},
    {"O Hugging Face respondeu com erro {n}. Tente de novo em alguns minutos.",
     "Hugging Face answered with error {n}. Try again in a few minutes.",
     "Hugging Face respondió con el error {n}. Inténtalo de nuevo en unos minutos.",
     "Hugging Face がエラー {n} を返しました。数分後にもう一度お試しください。"},
    {"A conexão caiu. Toque em \"Continuar\" para retomar de onde parou.",
     "The connection dropped. Tap \"Continue\" to pick up where it stopped.",
     "La conexión se cayó. Toca \"Continuar\" para seguir donde se detuvo.",
     "接続が切れました。「続ける」をタップすると中断したところから再開します。"},
    {"Este arquivo não tem um SHA-256 conhecido para ser conferido, por isso não foi baixado.",
     "This file has no known SHA-256 to be checked against, so it was not downloaded.",
     "Este archivo no tiene un SHA-256 conocido para verificarlo, por eso no se descargó.",
     "このファイルには確認に使える既知の SHA-256 がないため、ダウンロードしませんでした。"},
};
textos::RegistroDeTabela registro(kLinhas);
} // namespace tabela

// A failure whose text is already the one for the user.
class FalhaDoDownload : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The transfer stopped because the download was paused.
struct Pausa {};

std::string comNumero(const char* texto, const std::string& n) { return preencher(t(texto), {{"n", n}}); }

// The length of a regular file; -1 when there is none.
std::int64_t tamanhoDe(const std::string& caminho) {
  std::error_code e;
  if (!fs::is_regular_file(caminho, e)) return -1;
  const auto n = fs::file_size(caminho, e);
  return e ? -1 : static_cast<std::int64_t>(n);
}

// Joined under `base` part by part; "", "." and ".." never climb out of it.
std::string juntarPartes(const std::string& base, const std::string& caminho) {
  fs::path r(base);
  std::size_t i = 0;
  for (;;) {
    const std::size_t barra = caminho.find('/', i);
    const std::string parte = caminho.substr(i, barra == std::string::npos ? std::string::npos : barra - i);
    if (!parte.empty() && parte != "." && parte != "..") r /= parte;
    if (barra == std::string::npos) break;
    i = barra + 1;
  }
  return r.string();
}

bool ehHttps(const std::string& uri) {
  GUri* u = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return false;
  const char* esquema = g_uri_get_scheme(u);
  const char* host = g_uri_get_host(u);
  const bool ok = esquema && g_ascii_strcasecmp(esquema, "https") == 0 && host && *host;
  g_uri_unref(u);
  return ok;
}

std::string hostDe(const std::string& uri) {
  GUri* u = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return {};
  const char* h = g_uri_get_host(u);
  std::string r = h ? h : "";
  g_uri_unref(u);
  return r;
}

base::Tarefa<void> apagar(std::string caminho) {
  auto remocao = base::emTrabalhador([caminho] {
    std::error_code e;
    fs::remove(caminho, e);
  });
  co_await remocao;
}

// OpenSSL's SHA-256 runs several times faster than GLib's on a model's gigabytes.
// Shared, so that work on a worker still has it when the run is dropped.
class Hash {
public:
  void somar(const void* bytes, std::size_t n) { h_->somar(bytes, n); }
  std::string fechar() { return h_->fechar(); }
  std::shared_ptr<primitivas::Sha256EmPartes> partes() const { return h_; }

private:
  std::shared_ptr<primitivas::Sha256EmPartes> h_ = std::make_shared<primitivas::Sha256EmPartes>();
};

// The first `ate` bytes of `caminho` into `hash`, on a worker, one slice at a
// time so that a pause stops it between slices.
base::Tarefa<void> hashear(Baixador& b, std::string caminho, std::int64_t ate, Hash& hash) {
  Hash* h = &hash;
  std::int64_t feito = 0;
  while (feito < ate) {
    if (b.pausando) throw Pausa{};
    const std::int64_t fatia = std::min(ate - feito, kFatiaDoHash);
    auto leitura = base::emTrabalhador([caminho, feito, fatia, h]() -> std::int64_t {
      const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) throw std::system_error(errno, std::generic_category(), caminho);
      std::vector<guchar> buf(1048576);
      std::int64_t lidos = 0;
      while (lidos < fatia) {
        const auto quero = static_cast<std::size_t>(std::min<std::int64_t>(fatia - lidos, buf.size()));
        const ssize_t n = ::pread(fd, buf.data(), quero, static_cast<off_t>(feito + lidos));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        h->somar(buf.data(), static_cast<std::size_t>(n));
        lidos += n;
      }
      ::close(fd);
      return lidos;
    });
    const std::int64_t n = co_await leitura;
    if (n < fatia) throw std::runtime_error("o arquivo encolheu durante a conferência: " + caminho);
    feito += n;
  }
}

// A ".part" file open for writing through GIO; closed by the run, or at the
// latest when dropped.
class Escrita {
public:
  Escrita() = default;
  Escrita(const Escrita&) = delete;
  Escrita& operator=(const Escrita&) = delete;
  // The last reference closes the stream: a worker may still be writing on it.
  ~Escrita() {
    if (s_) g_object_unref(s_);
  }

  // From the start (the old content dropped), or after what is there.
  base::Tarefa<void> abrir(std::string caminho, bool doInicio) {
    if (doInicio) co_await apagar(caminho);
    GFile* f = g_file_new_for_path(caminho.c_str());
    auto iniciar = [f](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_file_append_to_async(f, G_FILE_CREATE_NONE, G_PRIORITY_DEFAULT, c, cb, d);
    };
    auto chamada = base::gio(iniciar);
    base::ResultadoGio r = co_await chamada;
    GError* erro = nullptr;
    GFileOutputStream* s = g_file_append_to_finish(f, r, &erro);
    g_object_unref(f);
    if (!s) lancar(erro, caminho);
    s_ = G_OUTPUT_STREAM(s);
  }

  // A new reference, for a worker to write on while nothing else does.
  GOutputStream* fluxo() const { return s_ ? G_OUTPUT_STREAM(g_object_ref(s_)) : nullptr; }

  // Blocking: on a worker only.
  static void escreverJa(GOutputStream* s, const char* bytes, std::size_t n) {
    GError* erro = nullptr;
    if (!g_output_stream_write_all(s, bytes, n, nullptr, nullptr, &erro)) lancar(erro, "");
  }

  base::Tarefa<void> fechar() {
    if (!s_) co_return;
    GOutputStream* s = s_;
    s_ = nullptr;
    auto iniciar = [s](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_output_stream_close_async(s, G_PRIORITY_DEFAULT, c, cb, d);
    };
    auto chamada = base::gio(iniciar);
    base::ResultadoGio r = co_await chamada;
    GError* erro = nullptr;
    const bool ok = g_output_stream_close_finish(s, r, &erro);
    g_object_unref(s);
    if (!ok) lancar(erro, "");
  }

private:
  [[noreturn]] static void lancar(GError* erro, const std::string& caminho) {
    std::string m = erro ? erro->message : "falha de escrita";
    if (erro) g_error_free(erro);
    throw std::runtime_error(caminho.empty() ? m : caminho + ": " + m);
  }
  GOutputStream* s_ = nullptr;
};

// A batch on its way to disk.
struct LoteEmVoo {
  base::Sinal pronto;
  std::exception_ptr falha;
};

// Writes and hashes `n` bytes of `lote` on a worker; all it touches is
// shared, so a run dropped meanwhile leaves the worker nothing dangling.
base::Tarefa<void> gravarLote(std::shared_ptr<LoteEmVoo> voo, std::shared_ptr<GOutputStream> s,
                              std::shared_ptr<primitivas::Sha256EmPartes> h, std::shared_ptr<std::string> lote,
                              std::size_t n) {
  try {
    auto trabalho = base::emTrabalhador([s, h, lote, n] {
      Escrita::escreverJa(s.get(), lote->data(), n);
      h->somar(lote->data(), n);
    });
    co_await trabalho;
  } catch (...) {
    voo->falha = std::current_exception();
  }
  voo->pronto.disparar();
}

// The body gathered into batches, each written and hashed on a worker while
// the next one is read; one batch at a time, so order and the hash hold.
class GravadorEmLotes {
public:
  GravadorEmLotes(const Escrita& escrita, const Hash& hash)
      : s_(escrita.fluxo(), g_object_unref), h_(hash.partes()) {}

  char* livre() { return lote_->data() + cheio_; }
  std::size_t espaco() const { return lote_->size() - cheio_; }
  void encher(std::size_t n) { cheio_ += n; }

  // What is gathered goes to a worker once the batch before it is done.
  base::Tarefa<void> entregar() {
    co_await terminar();
    if (cheio_ == 0) co_return;
    auto voo = std::make_shared<LoteEmVoo>();
    escopo_.disparar(gravarLote(voo, s_, h_, lote_, cheio_), "gravar o download");
    anterior_ = std::move(voo);
    std::swap(lote_, reserva_);
    cheio_ = 0;
  }

  // Waits for the batch on the worker and throws its failure.
  base::Tarefa<void> terminar() {
    if (!anterior_) co_return;
    const std::shared_ptr<LoteEmVoo> voo = std::move(anterior_);
    auto espera = voo->pronto.esperar();
    co_await espera;
    if (voo->falha) std::rethrow_exception(voo->falha);
  }

private:
  std::shared_ptr<GOutputStream> s_;
  std::shared_ptr<primitivas::Sha256EmPartes> h_;
  std::shared_ptr<std::string> lote_ = std::make_shared<std::string>(kLoteDoCorpo, '\0');
  std::shared_ptr<std::string> reserva_ = std::make_shared<std::string>(kLoteDoCorpo, '\0');
  std::size_t cheio_ = 0;
  std::shared_ptr<LoteEmVoo> anterior_;
  base::EscopoDeTarefas escopo_;
};

class Execucao {
public:
  Execucao(Baixador& b, std::shared_ptr<Download> d) : b_(b), d_(std::move(d)) {}

  // Any but a requeued download follows the run; a paused one waits for
  // its unwinding untouched.
  void mudar(EstadoDoDownload e) {
    if (b_.pausando) return;
    d_->estado = e;
  }

  base::Tarefa<void> arquivo(const ArquivoDoModelo& a, std::int64_t antes) {
    const std::string destino = Baixador::_destino(*d_, a);
    const std::string part = destino + ".part";
    const std::int64_t pronto = tamanhoDe(destino);
    if (pronto >= 0 && pronto == a.tamanho) {
      if (a.sha256.empty()) {
        d_->baixados = antes + a.tamanho;
        co_return;
      }
      // Right size is not right content: a file left by anything else than
      // this run counts only once its digest matches.
      mudar(EstadoDoDownload::conferindo);
      b_.notifyListeners();
      Hash h;
      co_await hashear(b_, destino, pronto, h);
      if (h.fechar() == a.sha256) {
        mudar(EstadoDoDownload::baixando);
        d_->baixados = antes + a.tamanho;
        co_return;
      }
      co_await apagar(destino);
      mudar(EstadoDoDownload::baixando);
    }

    fs::create_directories(fs::path(destino).parent_path());
    std::int64_t feito = std::max<std::int64_t>(tamanhoDe(part), 0);
    if (a.tamanho > 0 && feito > a.tamanho) {
      co_await apagar(part);
      feito = 0;
    }
    auto hash = std::make_unique<Hash>();
    if (feito > 0) {
      mudar(EstadoDoDownload::conferindo);
      b_.notifyListeners();
      co_await hashear(b_, part, feito, *hash);
      mudar(EstadoDoDownload::baixando);
    }
    d_->baixados = antes + feito;
    b_.notifyListeners();

    if (a.tamanho == 0 || feito < a.tamanho) {
      auto abertura = abrir(b_.endereco(d_->modelo.repo, a.nome), feito);
      transporte::RespostaEmFluxo resposta = co_await std::move(abertura);
      if (b_.pausando) throw Pausa{};
      const int status = resposta.status();
      Escrita escrita;
      if (status == 206) {
        co_await escrita.abrir(part, false);
      } else if (status == 200 && feito == 0) {
        co_await escrita.abrir(part, true);
      } else if (status == 200) {
        // The server ignored the range: what it sends is the whole file.
        hash = std::make_unique<Hash>();
        co_await escrita.abrir(part, true);
        co_await copiar(resposta, escrita, *hash, antes);
        co_await conferirEFinalizar(a, part, destino, hash->fechar());
        d_->baixados = antes + a.tamanho;
        co_return;
      } else if (status == 416 && feito > 0) {
        co_await conferirEFinalizar(a, part, destino, hash->fechar());
        d_->baixados = antes + std::max<std::int64_t>(tamanhoDe(destino), 0);
        co_return;
      } else {
        throw FalhaDoDownload(Baixador::_mensagemHttp(status));
      }
      co_await copiar(resposta, escrita, *hash, antes + feito);
    }
    co_await conferirEFinalizar(a, part, destino, hash->fechar());
    d_->baixados = antes + a.tamanho;
  }

private:
  // Redirects followed by hand, each to https only.
  base::Tarefa<transporte::RespostaEmFluxo> abrir(std::string uri, std::int64_t desde) {
    for (int pedido = 0; pedido < kMaximoDePedidos; ++pedido) {
      // A model file never comes over plain http, nor from a redirect to it.
      if (!ehHttps(uri)) throw FalhaDoDownload(t(kNaoRespondeu));
      auto novo = b_.criarCliente();
      soup_session_set_timeout(novo->sessao(), static_cast<guint>(kPrazoDeInatividade.count()));
      soup_session_set_user_agent(novo->sessao(), kAgente);
      b_.cliente = std::move(novo);
      b_.servidorAtual = hostDe(uri);
      transporte::PedidoHttp p("GET", uri);
      soup_message_add_flags(p.msg(), SOUP_MESSAGE_NO_REDIRECT);
      if (desde > 0) p.cabecalho("Range", "bytes=" + std::to_string(desde) + "-");
      auto envio = transporte::sendOrThrow(*b_.cliente, p, kPrazoDeConexao + kPrazoDeInatividade);
      transporte::RespostaEmFluxo r = co_await std::move(envio);
      const int status = r.status();
      if (status < 300 || status > 399) co_return r;
      const std::string local = r.cabecalho("Location");
      if (local.empty()) break;
      gchar* junto = g_uri_resolve_relative(uri.c_str(), local.c_str(), G_URI_FLAGS_NONE, nullptr);
      if (!junto) break;
      uri = junto;
      g_free(junto);
    }
    throw FalhaDoDownload(t(kNaoRespondeu));
  }

  base::Tarefa<void> copiar(transporte::RespostaEmFluxo& resposta, Escrita& escrita, Hash& hash,
                            std::int64_t inicio) {
    using Relogio = std::chrono::steady_clock;
    auto comecoDaJanela = Relogio::now();
    std::int64_t janela = 0;
    std::exception_ptr falha;
    GravadorEmLotes gravador(escrita, hash);
    auto entregue = comecoDaJanela;
    try {
      for (;;) {
        // The pause falls between two reads; what has arrived is kept.
        if (b_.pausando) throw Pausa{};
        auto leitura = resposta.lerEm(gravador.livre(), gravador.espaco());
        const std::size_t lidos = co_await std::move(leitura);
        if (lidos == 0) break;
        gravador.encher(lidos);
        const auto n = static_cast<std::int64_t>(lidos);
        inicio += n;
        d_->baixados = inicio;
        janela += n;
        const auto agora = Relogio::now();
        // A slow body still reaches the disk as it comes, not only in full batches.
        if (gravador.espaco() == 0 || agora - entregue >= kIntervaloDeAviso) {
          entregue = agora;
          co_await gravador.entregar();
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora - comecoDaJanela).count();
        if (ms >= 1000) {
          d_->velocidade = static_cast<double>(janela) * 1000.0 / static_cast<double>(ms);
          comecoDaJanela = agora;
          janela = 0;
        }
        if (agora - b_.ultimoAviso >= kIntervaloDeAviso) {
          b_.ultimoAviso = agora;
          b_.notifyListeners();
        }
      }
    } catch (...) {
      falha = std::current_exception();
    }
    // Whatever arrived reaches the disk, on a failure or a pause too.
    try {
      co_await gravador.entregar();
      co_await gravador.terminar();
    } catch (...) {
      if (!falha) falha = std::current_exception();
    }
    try {
      co_await escrita.fechar();
    } catch (...) {
      if (!falha) falha = std::current_exception();
    }
    if (falha) std::rethrow_exception(falha);
    // A paused file is never finalised, even when its body was complete.
    if (b_.pausando) throw Pausa{};
  }

  base::Tarefa<void> conferirEFinalizar(const ArquivoDoModelo& a, std::string part, std::string destino,
                                        std::string digest) {
    mudar(EstadoDoDownload::conferindo);
    b_.notifyListeners();
    if (a.tamanho >= 1 && tamanhoDe(part) != a.tamanho) throw FalhaDoDownload(t(kIncompleto));
    if (!a.sha256.empty() && digest != a.sha256) {
      co_await apagar(part);
      throw FalhaDoDownload(t(kDiferente));
    }
    std::error_code e;
    fs::remove(destino, e);
    fs::rename(part, destino);
    mudar(EstadoDoDownload::baixando);
  }

  Baixador& b_;
  std::shared_ptr<Download> d_;
};

base::Tarefa<void> laco(Baixador& b) {
  try {
    for (;;) {
      std::shared_ptr<Download> proximo;
      for (const auto& d : b.downloads)
        if (d->estado == EstadoDoDownload::naFila) {
          proximo = d;
          break;
        }
      if (!proximo) break;
      auto um = b._baixarModelo(std::move(proximo));
      co_await std::move(um);
    }
  } catch (const std::exception& e) {
    g_warning("[ia-local] fila de downloads: %s", e.what());
  }
  b.ocupado = false;
  b.notifyListeners();
}

} // namespace

std::string Baixador::_mensagemHttp(int status) {
  if (status == 401 || status == 403) return t(kExigeLogin);
  if (status == 404) return t(kNaoExiste);
  return comNumero(kErroDoHub, std::to_string(status));
}

std::string Baixador::pastaDoModelo(const std::string& pastaBase, const std::string& repo) {
  return juntarPartes(pastaBase, repo);
}

std::string Baixador::_destino(const Download& download, const ArquivoDoModelo& arquivo) {
  return juntarPartes(download.pasta, arquivo.nome);
}

std::shared_ptr<Download> Baixador::baixar(const ModeloParaBaixar& modelo, const std::string& pastaBase) {
  auto d = porId(modelo.id);
  if (d) {
    if (d->estado != EstadoDoDownload::concluido) {
      d->estado = EstadoDoDownload::naFila;
      d->erro.clear();
    }
  } else {
    d = std::make_shared<Download>();
    d->modelo = modelo;
    d->pasta = pastaDoModelo(pastaBase, modelo.repo);
    downloads.push_back(d);
  }
  base::disparar(_gravarRegistro(), "gravar o registro de downloads");
  _processar();
  notifyListeners();
  return d;
}

void Baixador::retomar(const std::string& id) {
  if (auto d = porId(id)) baixar(d->modelo, "");
}

base::Tarefa<void> Baixador::cancelar(std::string id) {
  auto d = porId(id);
  if (!d) co_return;
  pausar(id);
  while (atual == d) co_await base::esperar(std::chrono::milliseconds(30));
  for (const auto& a : d->modelo.arquivos) {
    std::error_code e;
    fs::remove(_destino(*d, a) + ".part", e);
  }
  std::erase(downloads, d);
  co_await _gravarRegistro();
  notifyListeners();
}

base::Tarefa<void> Baixador::esquecerConcluidos(std::function<bool(const Download&)> teste) {
  const std::size_t antes = downloads.size();
  std::erase_if(downloads, [&](const std::shared_ptr<Download>& d) {
    return d->estado == EstadoDoDownload::concluido && teste(*d);
  });
  if (downloads.size() == antes) co_return;
  co_await _gravarRegistro();
  notifyListeners();
}

void Baixador::_processar() {
  if (ocupado) return;
  ocupado = true;
  rodada_.disparar(laco(*this), "baixar modelos");
}

base::Tarefa<void> Baixador::_baixarModelo(std::shared_ptr<Download> d) {
  atual = d;
  pausando = false;
  d->estado = EstadoDoDownload::baixando;
  d->erro.clear();
  notifyListeners();
  Execucao execucao(*this, d);
  try {
    if (exigirSha256)
      for (const auto& a : d->modelo.arquivos)
        if (a.sha256.empty()) throw FalhaDoDownload(t(kSemSha256));
    fs::create_directories(d->pasta);

    std::int64_t precisa = 0;
    for (const auto& a : d->modelo.arquivos) {
      const std::string destino = _destino(*d, a);
      if (tamanhoDe(destino) == a.tamanho) continue;
      // A ".part" beyond an unknown size must not lower what the others need.
      precisa += std::max<std::int64_t>(a.tamanho - std::max<std::int64_t>(tamanhoDe(destino + ".part"), 0), 0);
    }
    if (discoLivre) {
      auto consulta = discoLivre(d->pasta);
      const std::optional<std::int64_t> livre = co_await std::move(consulta);
      if (livre && *livre < precisa + kGiB) {
        // Rounded up, so that freeing what is asked is enough.
        const double falta = std::ceil(static_cast<double>(precisa + kGiB - *livre) * 10.0 / kGiB) / 10.0;
        char n[32];
        g_ascii_formatd(n, sizeof n, "%.1f", falta);
        throw FalhaDoDownload(comNumero(kSemEspaco, n));
      }
    }
    if (pausando) throw Pausa{};

    std::int64_t antes = 0;
    for (const auto& a : d->modelo.arquivos) {
      auto um = execucao.arquivo(a, antes);
      co_await std::move(um);
      antes += a.tamanho;
    }
    if (pausando) throw Pausa{};
    d->baixados = d->total();
    d->estado = EstadoDoDownload::concluido;
    if (aoConcluir) aoConcluir(*d);
  } catch (const Pausa&) {
    if (d->estado != EstadoDoDownload::naFila) d->estado = EstadoDoDownload::pausado;
  } catch (const FalhaDoDownload& f) {
    d->estado = EstadoDoDownload::erro;
    d->erro = f.what();
  } catch (const std::exception& e) {
    if (pausando) {
      if (d->estado != EstadoDoDownload::naFila) d->estado = EstadoDoDownload::pausado;
    } else {
      d->estado = EstadoDoDownload::erro;
      d->erro = t(kCaiu);
      g_debug("[ia-local] download %s (%s): %s", d->modelo.id.c_str(), servidorAtual.c_str(), e.what());
    }
  } catch (...) {
    if (!pausando) {
      d->estado = EstadoDoDownload::erro;
      d->erro = t(kCaiu);
    } else if (d->estado != EstadoDoDownload::naFila) {
      d->estado = EstadoDoDownload::pausado;
    }
  }
  d->velocidade = 0;
  atual.reset();
  cliente.reset();
  co_await _gravarRegistro();
  notifyListeners();
}

} // namespace zerezi
