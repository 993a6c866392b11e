#include "ssh_libssh/cliente_libssh.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <glib.h>

#include "ssh_libssh/entrada_ssh.hpp"
#include "ssh_libssh/sessao_libssh.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {

namespace libssh {

namespace {

using RelogioSsh = std::chrono::steady_clock;
constexpr auto kPulsoSsh = std::chrono::seconds(10);


gboolean entregarNoLaco(gpointer dado) {
  (*static_cast<std::function<void()>*>(dado))();
  return G_SOURCE_REMOVE;
}

void soltarEntrega(gpointer dado) { delete static_cast<std::function<void()>*>(dado); }

void lacoDaSessao(std::shared_ptr<Nucleo> n) {
  auto proximoPulso = RelogioSsh::now() + kPulsoSsh;
  for (;;) {
    std::deque<std::function<void()>> trabalhos;
    {
      std::lock_guard<std::mutex> l(n->trava);
      trabalhos.swap(n->fila);
      if (trabalhos.empty() && n->parar) break;
    }
    for (auto& t : trabalhos) t();
    bool comSocket = false;
    if (n->conectada) {
      for (std::size_t i = 0; i < n->bombas.size();) {
        if (n->bombas[i]->bombear()) ++i;
        else n->bombas.erase(n->bombas.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (!ssh_is_connected(n->sessao)) {
        n->perdida();
      } else if (RelogioSsh::now() >= proximoPulso) {
        ssh_send_ignore(n->sessao, "");
        proximoPulso = RelogioSsh::now() + kPulsoSsh;
      }
      comSocket = n->conectada;
    }
    {
      std::lock_guard<std::mutex> l(n->trava);
      if (!n->fila.empty() || n->parar) continue;
    }
    pollfd fds[2] = {{n->acordar, POLLIN, 0}, {comSocket ? ssh_get_fd(n->sessao) : -1, POLLIN, 0}};
    int espera = -1;
    if (comSocket) {
      const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(proximoPulso - RelogioSsh::now());
      espera = static_cast<int>(std::max<long long>(0, falta.count()));
      // Output already buffered by libssh does not wake the socket.
      if (!n->bombas.empty()) espera = std::min(espera, 200);
    }
    ::poll(fds, 2, espera);
    if (fds[0].revents & POLLIN) {
      std::uint64_t v;
      [[maybe_unused]] auto lidos = ::read(n->acordar, &v, sizeof v);
    }
    // Nothing reads the socket without a shell: let libssh take what came
    // (a closed connection among it).
    if (comSocket && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && n->bombas.empty())
      ssh_blocking_flush(n->sessao, 0);
  }
  if (n->conectada) ssh_disconnect(n->sessao);
  n->conectada = false;
  ssh_free(n->sessao);
  n->sessao = nullptr;
}

} // namespace

void noLacoPrincipal(std::function<void()> fn) {
  GSource* fonte = g_idle_source_new();
  g_source_set_priority(fonte, G_PRIORITY_DEFAULT);
  g_source_set_callback(fonte, entregarNoLaco, new std::function<void()>(std::move(fn)), soltarEntrega);
  g_source_attach(fonte, g_main_context_default());
  g_source_unref(fonte);
}

void Nucleo::pedir(std::function<void()> trabalho) {
  {
    std::lock_guard<std::mutex> l(trava);
    fila.push_back(std::move(trabalho));
  }
  const std::uint64_t um = 1;
  [[maybe_unused]] auto escritos = ::write(acordar, &um, sizeof um);
}

void Nucleo::perdida() {
  if (!conectada) return;
  conectada = false;
  // Closed first, so a shell's end reads as a lost connection.
  noLacoPrincipal([n = shared_from_this()] { n->caiu = true; });
  auto bombasAgora = std::move(bombas);
  bombas.clear();
  for (auto& b : bombasAgora) b->perdida();
  noLacoPrincipal([n = shared_from_this()] {
    if (n->aoCair) n->aoCair();
  });
}

Sessao::Sessao() : n_(std::make_shared<Nucleo>()) {
  n_->sessao = ssh_new();
  n_->acordar = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (!n_->sessao || n_->acordar < 0) throw std::runtime_error("não consegui criar a sessão SSH");
  std::thread(lacoDaSessao, n_).detach();
}

Sessao::~Sessao() {
  n_->aoCair = nullptr;
  {
    std::lock_guard<std::mutex> l(n_->trava);
    n_->parar = true;
  }
  n_->pedir([] {});
}

} // namespace libssh

namespace {

using libssh::Nucleo;
using libssh::Sessao;

std::string erroDaSessao(ssh_session s) {
  const char* e = ssh_get_error(s);
  return e && *e ? e : "erro desconhecido";
}

std::string impressaoSha256(ssh_key chave) {
  unsigned char* hash = nullptr;
  size_t tamanho = 0;
  if (ssh_get_publickey_hash(chave, SSH_PUBLICKEY_HASH_SHA256, &hash, &tamanho) != SSH_OK)
    throw std::runtime_error("não consegui ler a chave do servidor");
  gchar* b64 = g_base64_encode(hash, tamanho);
  ssh_clean_pubkey_hash(&hash);
  std::string r = b64;
  g_free(b64);
  while (!r.empty() && r.back() == '=') r.pop_back();
  return "SHA256:" + r;
}

// The negotiated host-key algorithm. RSA keys are asked for with SHA-2 only,
// rsa-sha2-512 first, which every server with such a key offers.
std::string tipoDaChaveDoServidor(ssh_key chave) {
  const auto tipo = ssh_key_type(chave);
  if (tipo == SSH_KEYTYPE_RSA) return "rsa-sha2-512";
  const char* nome = ssh_key_type_to_char(tipo);
  return nome ? nome : "desconhecido";
}

constexpr long kPrazoDoSocket = 15;
constexpr const char* kAlgoritmosDeChave =
    "ssh-ed25519,ecdsa-sha2-nistp521,ecdsa-sha2-nistp384,ecdsa-sha2-nistp256,rsa-sha2-512,rsa-sha2-256";

// Whether a private key text is protected by a passphrase.
bool chaveCifrada(const std::string& texto) {
  if (texto.find("ENCRYPTED") != std::string::npos) return true;
  const std::string inicio = "-----BEGIN OPENSSH PRIVATE KEY-----";
  const auto a = texto.find(inicio);
  if (a == std::string::npos) return false;
  const auto b = texto.find("-----END", a + inicio.size());
  std::string corpo = texto.substr(a + inicio.size(), b == std::string::npos ? std::string::npos : b - a - inicio.size());
  gsize n = 0;
  guchar* bytes = g_base64_decode(corpo.c_str(), &n);
  std::string binario(reinterpret_cast<char*>(bytes), n);
  g_free(bytes);
  // "openssh-key-v1\0", then the cipher name as a length-prefixed string.
  const std::size_t p = 15;
  if (binario.size() < p + 4) return false;
  const auto tam = (std::uint32_t(std::uint8_t(binario[p])) << 24) | (std::uint32_t(std::uint8_t(binario[p + 1])) << 16) |
                   (std::uint32_t(std::uint8_t(binario[p + 2])) << 8) | std::uint32_t(std::uint8_t(binario[p + 3]));
  return binario.compare(p + 4, tam, "none") != 0;
}

struct IdentidadeOferecida {
  std::string tipo;
  std::string impressao;
};

// Opens the socket and runs the key exchange.
IdentidadeOferecida abrirSocket(ssh_session s, const Servidor& servidor) {
  const int porta = servidor.porta;
  const long prazo = kPrazoDoSocket;
  const int naoLer = 0;
  const int semAtraso = 1;
  ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &naoLer);
  ssh_options_set(s, SSH_OPTIONS_HOST, servidor.host.c_str());
  ssh_options_set(s, SSH_OPTIONS_PORT, &porta);
  ssh_options_set(s, SSH_OPTIONS_USER, servidor.usuario.c_str());
  ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &prazo);
  ssh_options_set(s, SSH_OPTIONS_NODELAY, &semAtraso);
  ssh_options_set(s, SSH_OPTIONS_HOSTKEYS, kAlgoritmosDeChave);
  if (ssh_connect(s) != SSH_OK) {
    std::string e = erroDaSessao(s);
    // The words the failure table reads.
    if (e.find("resolve hostname") != std::string::npos || e.find("Name or service") != std::string::npos)
      e = "failed host lookup: " + e;
    else if (e.find("imeout") != std::string::npos && e.find("timed out") == std::string::npos)
      e = "timed out: " + e;
    throw std::runtime_error(e);
  }
  ssh_key chave = nullptr;
  if (ssh_get_server_publickey(s, &chave) != SSH_OK) throw std::runtime_error(erroDaSessao(s));
  IdentidadeOferecida r;
  try {
    r = {tipoDaChaveDoServidor(chave), impressaoSha256(chave)};
  } catch (...) {
    ssh_key_free(chave);
    throw;
  }
  ssh_key_free(chave);
  return r;
}

void autenticarNaSessao(ssh_session s, const std::optional<std::string>& chave, const std::optional<std::string>& frase,
                const std::optional<std::string>& senha) {
  if (chave) {
    ssh_key par = nullptr;
    if (ssh_pki_import_privkey_base64(chave->c_str(), frase ? frase->c_str() : nullptr, nullptr, nullptr, &par) !=
        SSH_OK) {
      if (chaveCifrada(*chave)) throw std::runtime_error("passphrase: could not decrypt the private key");
      throw std::runtime_error("keydecode: unsupported key format");
    }
    const int r = ssh_userauth_publickey(s, nullptr, par);
    ssh_key_free(par);
    if (r == SSH_AUTH_SUCCESS) return;
    if (r == SSH_AUTH_ERROR) throw std::runtime_error("auth: " + erroDaSessao(s));
  }
  if (senha) {
    const int r = ssh_userauth_password(s, nullptr, senha->c_str());
    if (r == SSH_AUTH_SUCCESS) return;
    if (r == SSH_AUTH_ERROR) throw std::runtime_error("auth: " + erroDaSessao(s));
  }
  throw std::runtime_error("authentication refused: " + erroDaSessao(s));
}

// ---- shells ----

// The main side of a shell; the thread reaches it only through the loop.
struct LadoDoShell {
  CanalDeShell* dono = nullptr;
  bool terminou = false;
  // A command's exit status, set on the main loop before aoTerminar.
  std::optional<int> status;

  static void receber(const std::shared_ptr<LadoDoShell>& lado, std::string bytes, bool doErro) {
    libssh::noLacoPrincipal([lado, bytes = std::move(bytes), doErro] {
      if (lado->dono && !lado->terminou && lado->dono->aoReceber) lado->dono->aoReceber(bytes, doErro);
    });
  }
  static void terminar(const std::shared_ptr<LadoDoShell>& lado, std::optional<int> status = std::nullopt) {
    libssh::noLacoPrincipal([lado, status] {
      if (!lado->dono || lado->terminou) return;
      lado->terminou = true;
      lado->status = status;
      if (auto f = lado->dono->aoTerminar) f();
    });
  }
};

// The thread side of a shell.
class ShellNoLaco : public libssh::Bomba {
public:
  ShellNoLaco(ssh_channel c, std::shared_ptr<LadoDoShell> lado, bool comStatus = false)
      : canal(c), lado_(std::move(lado)), comStatus_(comStatus) {}
  ~ShellNoLaco() override { soltar(); }

  bool bombear() override {
    if (!canal) return false;
    char buf[32768];
    for (int doErro = 0; doErro < 2; ++doErro) {
      std::string juntos;
      for (;;) {
        const int n = ssh_channel_read_nonblocking(canal, buf, sizeof buf, doErro);
        if (n <= 0) break;
        juntos.append(buf, static_cast<std::size_t>(n));
        if (juntos.size() >= (1u << 20)) break;
      }
      if (!juntos.empty()) LadoDoShell::receber(lado_, std::move(juntos), doErro != 0);
    }
    if (ssh_channel_is_eof(canal) || ssh_channel_is_closed(canal)) {
      if (ssh_channel_poll(canal, 0) > 0 || ssh_channel_poll(canal, 1) > 0) return true;
      encerrar(false);
      return false;
    }
    return true;
  }
  void perdida() override { encerrar(false); }

  void escrever(const std::string& bytes) {
    std::size_t feito = 0;
    while (canal && feito < bytes.size()) {
      const int n = ssh_channel_write(canal, bytes.data() + feito, static_cast<uint32_t>(bytes.size() - feito));
      if (n <= 0) break;
      feito += static_cast<std::size_t>(n);
    }
  }
  void redimensionar(int colunas, int linhas) {
    if (canal) ssh_channel_change_pty_size(canal, colunas, linhas);
  }
  void encerrar(bool matar) {
    if (!canal) return;
    if (matar) ssh_channel_request_send_signal(canal, "KILL");
    std::optional<int> status;
    // A command that ended by a signal has no exit status.
    if (comStatus_ && !matar && ssh_channel_is_eof(canal)) {
      const int s = ssh_channel_get_exit_status(canal);
      if (s >= 0) status = s;
    }
    soltar();
    LadoDoShell::terminar(lado_, status);
  }
  void sinalizar(const std::string& sinal) {
    if (canal) ssh_channel_request_send_signal(canal, sinal.c_str());
  }

  ssh_channel canal;

private:
  void soltar() {
    if (!canal) return;
    if (!ssh_channel_is_closed(canal)) ssh_channel_close(canal);
    ssh_channel_free(canal);
    canal = nullptr;
  }
  std::shared_ptr<LadoDoShell> lado_;
  bool comStatus_ = false;
};

class ShellLibssh : public CanalDeShell {
public:
  ShellLibssh(std::shared_ptr<Sessao> sessao, std::shared_ptr<ShellNoLaco> noLaco, std::shared_ptr<LadoDoShell> lado)
      : sessao_(std::move(sessao)), noLaco_(std::move(noLaco)), lado_(std::move(lado)) {
    lado_->dono = this;
  }
  ~ShellLibssh() override {
    lado_->dono = nullptr;
    if (!lado_->terminou) encerrar();
  }
  void escrever(std::string_view bytes) override {
    sessao_->nucleo().pedir([c = noLaco_, b = std::string(bytes)] { c->escrever(b); });
  }
  void redimensionar(int colunas, int linhas) override {
    sessao_->nucleo().pedir([c = noLaco_, colunas, linhas] { c->redimensionar(colunas, linhas); });
  }
  void encerrar() override {
    sessao_->nucleo().pedir([c = noLaco_] { c->encerrar(true); });
  }

private:
  std::shared_ptr<Sessao> sessao_;
  std::shared_ptr<ShellNoLaco> noLaco_;
  std::shared_ptr<LadoDoShell> lado_;
};

// A command without a terminal, pumped like a shell.
class ExecucaoLibssh : public CanalDeExecucao {
public:
  ExecucaoLibssh(std::shared_ptr<Sessao> sessao, std::shared_ptr<ShellNoLaco> noLaco, std::shared_ptr<LadoDoShell> lado)
      : sessao_(std::move(sessao)), noLaco_(std::move(noLaco)), lado_(std::move(lado)) {
    lado_->dono = this;
  }
  ~ExecucaoLibssh() override {
    lado_->dono = nullptr;
    if (!lado_->terminou) encerrar();
  }
  void escrever(std::string_view bytes) override {
    sessao_->nucleo().pedir([c = noLaco_, b = std::string(bytes)] { c->escrever(b); });
  }
  void redimensionar(int, int) override {}
  void encerrar() override {
    sessao_->nucleo().pedir([c = noLaco_] { c->encerrar(true); });
  }
  std::optional<int> status() const override { return lado_->status; }
  void sinalizar(const std::string& sinal) override {
    sessao_->nucleo().pedir([c = noLaco_, sinal] { c->sinalizar(sinal); });
  }

private:
  std::shared_ptr<Sessao> sessao_;
  std::shared_ptr<ShellNoLaco> noLaco_;
  std::shared_ptr<LadoDoShell> lado_;
};

// ---- remote forwards ----

// The main side of a listener: hands each connection to its owner.
struct LadoDoEncaminhamento {
  EncaminhamentoRemoto* dono = nullptr;
  std::weak_ptr<Sessao> sessao;
};

// The thread side: takes the connections the server forwards to its port.
class EncaminhamentoNoLaco : public libssh::Bomba {
public:
  EncaminhamentoNoLaco(Nucleo& n, int porta, std::shared_ptr<LadoDoEncaminhamento> lado)
      : n_(n), porta_(porta), lado_(std::move(lado)) {}
  int porta() const { return porta_; }
  bool bombear() override {
    if (fechado) return false;
    for (int destino = 0;;) {
      ssh_channel c = ssh_channel_open_forward_port(n_.sessao, 0, &destino, nullptr, nullptr);
      if (!c) break;
      if (destino != porta_) {
        ssh_channel_close(c);
        ssh_channel_free(c);
        continue;
      }
      auto ladoDoCanal = std::make_shared<LadoDoShell>();
      auto canal = std::make_shared<ShellNoLaco>(c, ladoDoCanal);
      n_.bombas.push_back(canal);
      libssh::noLacoPrincipal([lado = lado_, canal, ladoDoCanal] {
        auto sessao = lado->sessao.lock();
        if (!lado->dono || !sessao || !lado->dono->aoChegar) {
          if (sessao) sessao->nucleo().pedir([canal] { canal->encerrar(false); });
          return;
        }
        lado->dono->aoChegar(std::make_unique<ShellLibssh>(std::move(sessao), canal, ladoDoCanal));
      });
    }
    return true;
  }
  void perdida() override { fechado = true; }
  void cancelar() {
    if (fechado) return;
    fechado = true;
    ssh_channel_cancel_forward(n_.sessao, "127.0.0.1", porta_);
  }

  bool fechado = false;

private:
  Nucleo& n_;
  int porta_;
  std::shared_ptr<LadoDoEncaminhamento> lado_;
};

class EncaminhamentoLibssh : public EncaminhamentoRemoto {
public:
  EncaminhamentoLibssh(std::shared_ptr<Sessao> sessao, std::shared_ptr<EncaminhamentoNoLaco> noLaco,
                       std::shared_ptr<LadoDoEncaminhamento> lado, int porta)
      : sessao_(std::move(sessao)), noLaco_(std::move(noLaco)), lado_(std::move(lado)), porta_(porta) {
    lado_->dono = this;
  }
  ~EncaminhamentoLibssh() override { fechar(); }
  int porta() const override { return porta_; }
  void fechar() override {
    lado_->dono = nullptr;
    if (fechado_) return;
    fechado_ = true;
    sessao_->nucleo().pedir([c = noLaco_] { c->cancelar(); });
  }

private:
  std::shared_ptr<Sessao> sessao_;
  std::shared_ptr<EncaminhamentoNoLaco> noLaco_;
  std::shared_ptr<LadoDoEncaminhamento> lado_;
  int porta_;
  bool fechado_ = false;
};

// ---- command channels ----

// The main side of a command channel; the thread reaches it only through the loop.
struct LadoDoComando {
  CanalDeComando* dono = nullptr;
  bool terminou = false;

  static void receber(const std::shared_ptr<LadoDoComando>& lado, std::string bytes, bool doErro) {
    libssh::noLacoPrincipal([lado, bytes = std::move(bytes), doErro] {
      if (lado->dono && !lado->terminou && lado->dono->aoReceber) lado->dono->aoReceber(bytes, doErro);
    });
  }
  static void terminar(const std::shared_ptr<LadoDoComando>& lado, std::optional<int> status) {
    libssh::noLacoPrincipal([lado, status] {
      if (!lado->dono || lado->terminou) return;
      lado->terminou = true;
      if (auto f = lado->dono->aoTerminar) f(status);
    });
  }
};

// The thread side of a command channel. Input goes out as the remote window
// allows, between reads, so a command that writes much before it reads all
// its input never stalls the pump.
class ComandoNoLaco : public libssh::Bomba {
public:
  ComandoNoLaco(ssh_channel c, std::shared_ptr<LadoDoComando> lado) : canal(c), lado_(std::move(lado)) {}
  ~ComandoNoLaco() override { soltar(); }

  bool bombear() override {
    if (!canal) return false;
    enviarEntrada();
    char buf[32768];
    for (int doErro = 0; doErro < 2; ++doErro) {
      std::string juntos;
      for (;;) {
        const int n = ssh_channel_read_nonblocking(canal, buf, sizeof buf, doErro);
        if (n <= 0) break;
        juntos.append(buf, static_cast<std::size_t>(n));
        if (juntos.size() >= (1u << 20)) break;
      }
      if (!juntos.empty()) LadoDoComando::receber(lado_, std::move(juntos), doErro != 0);
    }
    if (ssh_channel_is_eof(canal) || ssh_channel_is_closed(canal)) {
      if (ssh_channel_poll(canal, 0) > 0 || ssh_channel_poll(canal, 1) > 0) return true;
      const int status = ssh_channel_get_exit_status(canal);
      soltar();
      LadoDoComando::terminar(lado_, status < 0 ? std::nullopt : std::optional<int>(status));
      return false;
    }
    return true;
  }
  void perdida() override {
    soltar();
    LadoDoComando::terminar(lado_, std::nullopt);
  }

  void escrever(const std::string& bytes) {
    entrada_.append(bytes);
    enviarEntrada();
  }
  void fecharEntrada() {
    fimDaEntrada_ = true;
    enviarEntrada();
  }
  void encerrar() {
    if (!canal) return;
    ssh_channel_request_send_signal(canal, "TERM");
    soltar();
    LadoDoComando::terminar(lado_, std::nullopt);
  }

  ssh_channel canal;

private:
  void enviarEntrada() {
    while (canal && enviados_ < entrada_.size()) {
      const std::size_t janela = ssh_channel_window_size(canal);
      if (janela == 0) return;
      const std::size_t n = std::min({janela, entrada_.size() - enviados_, std::size_t{32768}});
      const int escritos = ssh_channel_write(canal, entrada_.data() + enviados_, static_cast<uint32_t>(n));
      if (escritos <= 0) return;
      enviados_ += static_cast<std::size_t>(escritos);
    }
    if (canal && fimDaEntrada_ && !eofEnviado_) {
      entrada_.clear();
      enviados_ = 0;
      ssh_channel_send_eof(canal);
      eofEnviado_ = true;
    }
  }
  void soltar() {
    if (!canal) return;
    if (!ssh_channel_is_closed(canal)) ssh_channel_close(canal);
    ssh_channel_free(canal);
    canal = nullptr;
  }
  std::shared_ptr<LadoDoComando> lado_;
  std::string entrada_;
  std::size_t enviados_ = 0;
  bool fimDaEntrada_ = false;
  bool eofEnviado_ = false;
};

class ComandoLibssh : public CanalDeComando {
public:
  ComandoLibssh(std::shared_ptr<Sessao> sessao, std::shared_ptr<ComandoNoLaco> noLaco,
                std::shared_ptr<LadoDoComando> lado)
      : sessao_(std::move(sessao)), noLaco_(std::move(noLaco)), lado_(std::move(lado)) {
    lado_->dono = this;
  }
  ~ComandoLibssh() override {
    lado_->dono = nullptr;
    if (!lado_->terminou) sessao_->nucleo().pedir([c = noLaco_] { c->encerrar(); });
  }
  void escrever(std::string_view bytes) override {
    sessao_->nucleo().pedir([c = noLaco_, b = std::string(bytes)] { c->escrever(b); });
  }
  void fecharEntrada() override {
    sessao_->nucleo().pedir([c = noLaco_] { c->fecharEntrada(); });
  }
  void encerrar() override {
    sessao_->nucleo().pedir([c = noLaco_] { c->encerrar(); });
  }

private:
  std::shared_ptr<Sessao> sessao_;
  std::shared_ptr<ComandoNoLaco> noLaco_;
  std::shared_ptr<LadoDoComando> lado_;
};

// ---- commands ----

SaidaDaExecucao executarNoLaco(Nucleo& n, const std::string& comando) {
  if (!n.conectada) throw std::runtime_error("a conexão SSH está fechada");
  ssh_channel c = ssh_channel_new(n.sessao);
  if (!c) throw std::runtime_error(erroDaSessao(n.sessao));
  struct Soltar {
    ssh_channel c;
    ~Soltar() {
      if (!ssh_channel_is_closed(c)) ssh_channel_close(c);
      ssh_channel_free(c);
    }
  } soltar{c};
  if (ssh_channel_open_session(c) != SSH_OK || ssh_channel_request_exec(c, comando.c_str()) != SSH_OK)
    throw std::runtime_error(erroDaSessao(n.sessao));
  SaidaDaExecucao r;
  char buf[32768];
  for (;;) {
    const int lido = ssh_channel_read_timeout(c, buf, sizeof buf, 0, 500);
    if (lido == SSH_ERROR) throw std::runtime_error(erroDaSessao(n.sessao));
    if (lido > 0) r.saida.append(buf, static_cast<std::size_t>(lido));
    for (int e; (e = ssh_channel_read_nonblocking(c, buf, sizeof buf, 1)) > 0;)
      r.erros.append(buf, static_cast<std::size_t>(e));
    if (lido <= 0 && ssh_channel_is_eof(c) && ssh_channel_poll(c, 0) <= 0 && ssh_channel_poll(c, 1) <= 0) break;
    if (!ssh_is_connected(n.sessao)) throw std::runtime_error("a conexão caiu durante o comando");
  }
  ssh_channel_send_eof(c);
  r.status = ssh_channel_get_exit_status(c);
  return r;
}

// ---- the connection ----

class ClienteLibssh : public ClienteSsh {
public:
  explicit ClienteLibssh(std::shared_ptr<Sessao> sessao) : sessao_(std::move(sessao)) {
    sessao_->nucleo().aoCair = [this] {
      aberto_ = false;
      if (aoEncerrar) aoEncerrar();
    };
  }
  ~ClienteLibssh() override {
    sessao_->nucleo().aoCair = nullptr;
    fechar();
  }

  bool aberto() const override { return aberto_ && !sessao_->nucleo().caiu; }

  base::Tarefa<std::string> executar(std::string comando) override {
    auto r = executarComStatus(std::move(comando));
    auto feito = co_await std::move(r);
    co_return std::move(feito.saida);
  }

  base::Tarefa<SaidaDaExecucao> executarComStatus(std::string comando) override {
    return executarEm(sessao_, std::move(comando));
  }

  base::Tarefa<std::unique_ptr<CanalDeShell>> abrirShell(int colunas, int linhas) override {
    return abrirShellEm(sessao_, colunas, linhas);
  }

  base::Tarefa<std::unique_ptr<CanalDeExecucao>> abrirExecucao(std::string comando) override {
    return abrirExecucaoEm(sessao_, std::move(comando));
  }

  base::Tarefa<std::unique_ptr<EncaminhamentoRemoto>> encaminharDoServidor() override {
    return encaminharEm(sessao_);
  }

  base::Tarefa<std::unique_ptr<CanalDeComando>> abrirComando(std::string comando) override {
    return abrirComandoEm(sessao_, std::move(comando));
  }

  void fechar() override {
    if (!aberto_) return;
    aberto_ = false;
    sessao_->nucleo().pedir([n = sessao_->compartilhado()] {
      if (!n->conectada) return;
      auto bombas = std::move(n->bombas);
      n->bombas.clear();
      for (auto& b : bombas) b->perdida();
      n->conectada = false;
      ssh_disconnect(n->sessao);
    });
  }

  const std::shared_ptr<Sessao>& sessao() const { return sessao_; }

private:
  // Free coroutines hold the session, so a client freed meanwhile is no harm.
  static base::Tarefa<SaidaDaExecucao> executarEm(std::shared_ptr<Sessao> sessao, std::string comando) {
    auto pedido = sessao->executar([n = sessao->compartilhado(), comando] { return executarNoLaco(*n, comando); });
    co_return co_await std::move(pedido);
  }

  static base::Tarefa<std::unique_ptr<CanalDeShell>> abrirShellEm(std::shared_ptr<Sessao> sessao, int colunas,
                                                                  int linhas) {
    auto lado = std::make_shared<LadoDoShell>();
    auto pedido = sessao->executar([n = sessao->compartilhado(), lado, colunas, linhas] {
      if (!n->conectada) throw std::runtime_error("a conexão SSH está fechada");
      ssh_channel c = ssh_channel_new(n->sessao);
      if (!c) throw std::runtime_error(erroDaSessao(n->sessao));
      if (ssh_channel_open_session(c) != SSH_OK ||
          ssh_channel_request_pty_size(c, "xterm-256color", colunas, linhas) != SSH_OK ||
          ssh_channel_request_shell(c) != SSH_OK) {
        const std::string e = erroDaSessao(n->sessao);
        ssh_channel_free(c);
        throw std::runtime_error("o servidor recusou o shell: " + e);
      }
      auto shell = std::make_shared<ShellNoLaco>(c, lado);
      n->bombas.push_back(shell);
      return shell;
    });
    auto noLaco = co_await std::move(pedido);
    co_return std::make_unique<ShellLibssh>(std::move(sessao), std::move(noLaco), std::move(lado));
  }

  static base::Tarefa<std::unique_ptr<CanalDeExecucao>> abrirExecucaoEm(std::shared_ptr<Sessao> sessao,
                                                                         std::string comando) {
    auto lado = std::make_shared<LadoDoShell>();
    auto pedido = sessao->executar([n = sessao->compartilhado(), lado, comando] {
      if (!n->conectada) throw std::runtime_error("a conexão SSH está fechada");
      ssh_channel c = ssh_channel_new(n->sessao);
      if (!c) throw std::runtime_error(erroDaSessao(n->sessao));
      if (ssh_channel_open_session(c) != SSH_OK || ssh_channel_request_exec(c, comando.c_str()) != SSH_OK) {
        const std::string e = erroDaSessao(n->sessao);
        ssh_channel_free(c);
        throw std::runtime_error("o servidor recusou o comando: " + e);
      }
      ssh_channel_send_eof(c);
      auto execucao = std::make_shared<ShellNoLaco>(c, lado, true);
      n->bombas.push_back(execucao);
      return execucao;
    });
    auto noLaco = co_await std::move(pedido);
    co_return std::make_unique<ExecucaoLibssh>(std::move(sessao), std::move(noLaco), std::move(lado));
  }

  static base::Tarefa<std::unique_ptr<EncaminhamentoRemoto>> encaminharEm(std::shared_ptr<Sessao> sessao) {
    auto lado = std::make_shared<LadoDoEncaminhamento>();
    lado->sessao = sessao;
    auto pedido = sessao->executar([n = sessao->compartilhado(), lado] {
      if (!n->conectada) throw std::runtime_error("a conexão SSH está fechada");
      int porta = 0;
      if (ssh_channel_listen_forward(n->sessao, "127.0.0.1", 0, &porta) != SSH_OK || porta <= 0)
        throw std::runtime_error("o servidor recusou o encaminhamento: " + erroDaSessao(n->sessao));
      auto escuta = std::make_shared<EncaminhamentoNoLaco>(*n, porta, lado);
      n->bombas.push_back(escuta);
      return escuta;
    });
    auto noLaco = co_await std::move(pedido);
    const int porta = noLaco->porta();
    co_return std::make_unique<EncaminhamentoLibssh>(std::move(sessao), std::move(noLaco), std::move(lado), porta);
  }

  static base::Tarefa<std::unique_ptr<CanalDeComando>> abrirComandoEm(std::shared_ptr<Sessao> sessao,
                                                                      std::string comando) {
    auto lado = std::make_shared<LadoDoComando>();
    auto pedido = sessao->executar([n = sessao->compartilhado(), lado, comando] {
      if (!n->conectada) throw std::runtime_error("a conexão SSH está fechada");
      ssh_channel c = ssh_channel_new(n->sessao);
      if (!c) throw std::runtime_error(erroDaSessao(n->sessao));
      if (ssh_channel_open_session(c) != SSH_OK || ssh_channel_request_exec(c, comando.c_str()) != SSH_OK) {
        const std::string e = erroDaSessao(n->sessao);
        if (!ssh_channel_is_closed(c)) ssh_channel_close(c);
        ssh_channel_free(c);
        throw std::runtime_error("o servidor recusou o comando: " + e);
      }
      auto noLaco = std::make_shared<ComandoNoLaco>(c, lado);
      n->bombas.push_back(noLaco);
      return noLaco;
    });
    auto noLaco = co_await std::move(pedido);
    co_return std::make_unique<ComandoLibssh>(std::move(sessao), std::move(noLaco), std::move(lado));
  }

  std::shared_ptr<Sessao> sessao_;
  bool aberto_ = true;
};

} // namespace

base::Tarefa<std::unique_ptr<ClienteSsh>> conectarComLibssh(PedidoDeConexaoSsh pedido) {
  auto sessao = std::make_shared<Sessao>();
  auto n = sessao->compartilhado();
  const Servidor servidor = pedido.servidor;
  // Temporaries stay out of co_await expressions: g++ 12 destroys them twice.
  auto socket = sessao->executar([n, servidor] { return abrirSocket(n->sessao, servidor); });
  const IdentidadeOferecida oferecida = co_await std::move(socket);
  // The person (or the trusted keys) decide on the main loop, before any
  // credential leaves this computer.
  bool confiavel = false;
  if (pedido.conferirIdentidade) {
    auto conferir = pedido.conferirIdentidade(oferecida.tipo, oferecida.impressao);
    confiavel = co_await std::move(conferir);
  }
  if (!confiavel) throw std::runtime_error("a identidade do servidor não foi aceita");
  auto autenticacao =
      sessao->executar([n, chave = pedido.chavePrivada, frase = pedido.senhaDaChave, senha = pedido.senha] {
        autenticarNaSessao(n->sessao, chave, frase, senha);
        n->conectada = true;
      });
  co_await std::move(autenticacao);
  co_return std::make_unique<ClienteLibssh>(std::move(sessao));
}

std::shared_ptr<libssh::Sessao> libssh::sessaoDe(ClienteSsh& cliente) {
  auto* c = dynamic_cast<ClienteLibssh*>(&cliente);
  return c ? c->sessao() : nullptr;
}

} // namespace zerezi

extern "C" const ZereziSsh* zerezi_ssh_entrada(int versao) {
  static const ZereziSsh tabela{&zerezi::conectarComLibssh, &zerezi::abrirSftpComLibssh};
  return versao == ZEREZI_SSH_VERSAO ? &tabela : nullptr;
}
