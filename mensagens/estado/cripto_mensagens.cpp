#include "mensagens/estado/cripto_mensagens.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <gio/gio.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace cripto_mensagens_detalhe {

namespace p = primitivas;

[[noreturn]] void invalido() { throw EnvelopeInvalido::instancia(); }

std::string aparado(std::string_view s) {
  auto branco = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v'; };
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The secret kept in a value: exactly 32 bytes once decoded.
std::optional<std::string> segredoDe(std::string_view texto) {
  if (texto.empty()) return std::nullopt;
  std::string bytes;
  if (!CriptoMensagens::deTexto(texto, bytes) || bytes.size() != 32) {
    p::apagar(bytes);
    return std::nullopt;
  }
  return bytes;
}

// The side file's trimmed content; nothing when it is missing, not a
// regular file, too long to be a key, or unreadable.
std::optional<std::string> lerLateral(const std::string& caminho) {
  int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 4096) {
    ::close(fd);
    return std::nullopt;
  }
  std::string conteudo;
  char buf[512];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      p::apagar(conteudo);
      p::apagar(buf, sizeof buf);
      return std::nullopt;
    }
    if (n == 0) break;
    conteudo.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  p::apagar(buf, sizeof buf);
  std::string r = aparado(conteudo);
  p::apagar(conteudo);
  return r;
}

[[noreturn]] void falhaDoArquivo(const std::string& passo) {
  throw std::runtime_error("arquivo da chave: " + passo + ": " + std::strerror(errno));
}

// The file holds its secret with mode 0600 from its first byte: written to a
// fresh ".tmp" created with that mode, then renamed into place.
void gravarLateral(const std::string& caminho, const std::string& texto) {
  std::string pasta = caminho;
  auto barra = pasta.rfind('/');
  pasta = barra == std::string::npos ? std::string(".") : pasta.substr(0, barra);
  if (!pasta.empty() && g_mkdir_with_parents(pasta.c_str(), 0700) != 0) falhaDoArquivo("pasta");
  const std::string tmp = caminho + ".tmp";
  int fd = -1;
  for (int tentativa = 0; tentativa < 2 && fd < 0; ++tentativa) {
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A leftover of an interrupted write: it never held a key in use.
    if (fd < 0 && errno == EEXIST && tentativa == 0) ::unlink(tmp.c_str());
    else if (fd < 0) falhaDoArquivo("criar");
  }
  std::size_t feito = 0;
  while (feito < texto.size()) {
    ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = e;
      falhaDoArquivo("gravar");
    }
    feito += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    falhaDoArquivo("gravar");
  }
  if (::rename(tmp.c_str(), caminho.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    falhaDoArquivo("renomear");
  }
}

// Whether a secret service holds its name on the session bus. After a failed
// call libsecret has already tried to start one, so no owner now means none
// answers here.
base::Tarefa<bool> servicoDeSegredosResponde() {
  GError* erro = nullptr;
  auto r = co_await base::gio([](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_bus_get(G_BUS_TYPE_SESSION, c, cb, d);
  });
  GDBusConnection* bus = g_bus_get_finish(r, &erro);
  if (!bus) {
    if (erro) g_error_free(erro);
    co_return false;
  }
  auto resposta = co_await base::gio([bus](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
                           G_DBUS_CALL_FLAGS_NONE, 5000, c, cb, d);
  });
  GVariant* v = g_dbus_connection_call_finish(bus, resposta, &erro);
  g_object_unref(bus);
  if (!v) {
    if (erro) g_error_free(erro);
    co_return false;
  }
  gboolean tem = FALSE;
  g_variant_get(v, "(b)", &tem);
  g_variant_unref(v);
  co_return tem == TRUE;
}

// Whether the keyring's default collection is locked. libsecret answers "no
// such entry" for an entry it could not unlock, so an absent answer from a
// locked keyring proves nothing.
base::Tarefa<bool> colecaoPadraoTrancada() {
  GError* erro = nullptr;
  auto r = co_await base::gio([](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_bus_get(G_BUS_TYPE_SESSION, c, cb, d);
  });
  GDBusConnection* bus = g_bus_get_finish(r, &erro);
  if (!bus) {
    if (erro) g_error_free(erro);
    co_return false;
  }
  auto resposta = co_await base::gio([bus](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_dbus_connection_call(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets/aliases/default",
                           "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, c, cb, d);
  });
  GVariant* v = g_dbus_connection_call_finish(bus, resposta, &erro);
  g_object_unref(bus);
  // No default collection yet: the first write makes one.
  if (!v) {
    if (erro) g_error_free(erro);
    co_return false;
  }
  GVariant* dentro = nullptr;
  g_variant_get(v, "(v)", &dentro);
  const bool trancada = dentro && g_variant_is_of_type(dentro, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(dentro);
  if (dentro) g_variant_unref(dentro);
  g_variant_unref(v);
  co_return trancada;
}

enum class Leitura { valor, ausente, falhou };

} // namespace cripto_mensagens_detalhe

const EnvelopeInvalido& EnvelopeInvalido::instancia() {
  static const EnvelopeInvalido e;
  return e;
}

std::string CriptoMensagens::aleatorio(std::size_t n) { return primitivas::aleatorios(n); }

std::string CriptoMensagens::emTexto(std::string_view bytes) { return primitivas::b64(bytes); }

bool CriptoMensagens::deTexto(std::string_view texto, std::string& bytes) {
  std::string comPreenchimento(texto);
  comPreenchimento.append((4 - texto.size() % 4) % 4, '=');
  bool ok = primitivas::deB64(comPreenchimento, bytes);
  primitivas::apagar(comPreenchimento);
  return ok;
}

std::string CriptoMensagens::selar(std::string_view chave, std::string_view texto) {
  namespace p = primitivas;
  if (texto.empty()) return {};
  const std::string nonce = p::aleatorios(p::kNonceGcm);
  std::string corpo = nonce + p::selarGcm(chave, nonce, {}, texto);
  std::string r = p::b64(corpo);
  p::apagar(corpo);
  return r;
}

std::string CriptoMensagens::abrir(std::string_view chave, std::string_view selado) noexcept {
  namespace p = primitivas;
  if (selado.empty()) return {};
  try {
    std::string bytes;
    if (!deTexto(selado, bytes) || bytes.size() < kMinimoLocal) return {};
    std::string_view b(bytes);
    std::string texto = p::abrirGcm(chave, b.substr(0, p::kNonceGcm), {},
                                    b.substr(p::kNonceGcm, b.size() - p::kNonceGcm - p::kTagGcm),
                                    b.substr(b.size() - p::kTagGcm));
    if (!g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr)) {
      p::apagar(texto);
      return {};
    }
    return texto;
  } catch (...) {
    return {};
  }
}

base::Tarefa<std::string> CriptoMensagens::selarLocal(std::string chave, std::string texto) {
  primitivas::Apagando k(std::move(chave));
  co_return selar(k.bytes, texto);
}

base::Tarefa<std::string> CriptoMensagens::abrirLocal(std::string chave, std::string selado) {
  primitivas::Apagando k(std::move(chave));
  co_return abrir(k.bytes, selado);
}

base::Tarefa<std::string> CriptoMensagens::publicaDe(std::string semente) {
  primitivas::Apagando s(std::move(semente));
  co_return primitivas::publicaX25519(s.bytes);
}

nlohmann::json CriptoMensagens::abrirEnvelopeAgora(std::string_view aparelho, std::string_view envelope,
                                                    std::string_view semente) {
  namespace p = primitivas;
  using cripto_mensagens_detalhe::invalido;
  try {
    std::string bytes;
    if (!deTexto(envelope, bytes)) invalido();
    if (bytes.size() < kMinimoDoEnvelope) invalido();
    std::string_view b(bytes);
    p::AcordoX25519 acordo = p::acordoX25519(semente, b.substr(0, p::kChaveX25519));
    bool zero = true;
    for (char c : acordo.compartilhado) zero = zero && c == '\0';
    if (zero) invalido();
    std::string info(kRotuloDaFila);
    info += aparelho;
    p::Apagando chave(p::hkdfSha256(acordo.compartilhado, kSalDoEnvelope, info, 32));
    const std::size_t inicio = p::kChaveX25519 + p::kNonceGcm;
    std::string texto = p::abrirGcm(chave.bytes, b.substr(p::kChaveX25519, p::kNonceGcm), aparelho,
                                    b.substr(inicio, b.size() - inicio - p::kTagGcm), b.substr(b.size() - p::kTagGcm));
    p::Apagando claro(std::move(texto));
    if (!g_utf8_validate(claro.bytes.data(), static_cast<gssize>(claro.bytes.size()), nullptr)) invalido();
    nlohmann::json evento = nlohmann::json::parse(claro.bytes);
    if (!evento.is_object()) invalido();
    return evento;
  } catch (const EnvelopeInvalido&) {
    throw;
  } catch (...) {
    invalido();
  }
}

base::Tarefa<nlohmann::json> CriptoMensagens::abrirEnvelope(std::string aparelho, std::string envelope,
                                                            std::string semente) {
  primitivas::Apagando s(std::move(semente));
  co_return abrirEnvelopeAgora(aparelho, envelope, s.bytes);
}

std::string CriptoMensagens::selarEnvelope(std::string_view aparelho, std::string_view publicaDoAparelho,
                                           std::string_view evento) {
  namespace p = primitivas;
  p::AcordoX25519 acordo = p::acordoX25519({}, publicaDoAparelho);
  std::string info(kRotuloDaFila);
  info += aparelho;
  p::Apagando chave(p::hkdfSha256(acordo.compartilhado, kSalDoEnvelope, info, 32));
  const std::string nonce = p::aleatorios(p::kNonceGcm);
  return p::b64(acordo.publicaPropria + nonce + p::selarGcm(chave.bytes, nonce, aparelho, evento));
}

base::Tarefa<std::string> segredo32DoAparelho(std::string nome, std::string arquivoLateral) {
  using namespace cripto_mensagens_detalhe;
  Store* store = nullptr;
  try {
    store = &Store::instance();
  } catch (...) {
    store = nullptr;
  }

  Leitura leitura = Leitura::falhou;
  std::string motivo = "sem cofre";
  primitivas::Apagando valor;
  if (store) {
    try {
      auto l = store->lerSegredo(nome);
      auto lido = co_await std::move(l);
      if (lido) {
        valor.bytes = std::move(*lido);
        leitura = Leitura::valor;
      } else {
        leitura = Leitura::ausente;
      }
    } catch (const std::exception& e) {
      motivo = e.what();
      leitura = Leitura::falhou;
    }
  }

  if (leitura != Leitura::valor || valor.bytes.empty()) {
    auto t = base::emTrabalhador([caminho = arquivoLateral] { return lerLateral(caminho); });
    auto lateral = co_await std::move(t);
    if (lateral) {
      valor.bytes = std::move(*lateral);
      primitivas::apagar(*lateral);
    }
  }
  if (auto segredo = segredoDe(valor.bytes)) co_return std::move(*segredo);

  // A failed read is not a missing entry: minting here would orphan every
  // row sealed under the key the keyring still holds.
  bool semServico = store == nullptr;
  if (!semServico && leitura == Leitura::falhou) {
    auto t = servicoDeSegredosResponde();
    semServico = !(co_await std::move(t));
    if (!semServico) throw SegredoInacessivel("o cofre de segredos não entregou a chave: " + motivo);
  }

  if (!semServico && leitura == Leitura::ausente) {
    auto t = colecaoPadraoTrancada();
    if (co_await std::move(t)) throw SegredoInacessivel("o cofre de segredos está trancado");
  }

  primitivas::Apagando novo(CriptoMensagens::aleatorio(32));
  primitivas::Apagando texto(CriptoMensagens::emTexto(novo.bytes));
  if (!semServico) {
    std::optional<std::string> falha;
    try {
      auto g = store->gravarSegredo(nome, texto.bytes);
      co_await std::move(g);
      co_return novo.bytes;
    } catch (const std::exception& e) {
      falha = e.what();
    }
    auto t = servicoDeSegredosResponde();
    const bool responde = co_await std::move(t);
    if (responde) throw SegredoInacessivel("o cofre de segredos recusou a chave: " + *falha);
  }
  auto t = base::emTrabalhador([caminho = arquivoLateral, conteudo = texto.bytes]() mutable {
    gravarLateral(caminho, conteudo);
    primitivas::apagar(conteudo);
  });
  co_await std::move(t);
  co_return novo.bytes;
}

} // namespace zerezi
