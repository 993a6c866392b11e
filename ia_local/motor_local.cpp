#include "ia_local/motor_local.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/numeros.hpp"
#include "base/objeto_g.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "textos/tabelas.hpp"

namespace zerezi {

namespace fs = std::filesystem;

// Named apart: the folder is built as one unity translation unit.
namespace motor_d {

constexpr std::size_t kLinhasGuardadas = 200;
constexpr std::uintmax_t kLimiteDoRegistro = 4194304;
constexpr int kTentativasDePorta = 4;

const char* const kSemExecutavel =
    "O motor de IA local não veio neste pacote. Reinstale o Zerezi pela versão mais recente.";
const char* const kSemModelo = "O arquivo do modelo não foi encontrado.";
const char* const kSemPorta = "Não achei uma porta livre neste computador.";
const char* const kDemorou = "O modelo demorou demais para carregar. Veja o registro do motor.";
const char* const kParou = "O motor da IA local parou de responder.";
const char* const kSemMemoria = "Faltou memória para este modelo. Escolha um menor ou diminua o contexto.";
const char* const kModeloRuim = "O motor não conseguiu abrir este modelo (arquivo incompatível ou corrompido).";
const char* const kSaiu = "O motor parou (código {n}). Veja o registro do motor.";

namespace tabela {
using textos::Traducao;
constexpr Traducao kLinhas[] = {
    {"O motor de IA local não veio neste pacote. Reinstale o Zerezi pela versão mais recente.",
     "The local AI engine did not come in this package. Reinstall Zerezi from the latest version.",
     "El motor de IA local no vino en este paquete. Reinstala Zerezi desde la versión más reciente.",
     "ローカル AI エンジンがこのパッケージに含まれていません。最新版の Zerezi を再インストールしてください。"},
    {"O arquivo do modelo não foi encontrado.", "The model file was not found.",
     "No se encontró el archivo del modelo.", "モデルファイルが見つかりませんでした。"},
    {"Não achei uma porta livre neste computador.", "I couldn't find a free port on this computer.",
     "No encontré un puerto libre en esta computadora.", "このコンピューターで空いているポートが見つかりませんでした。"},
    {"O modelo demorou demais para carregar. Veja o registro do motor.",
     "The model took too long to load. See the engine log.",
     "El modelo tardó demasiado en cargar. Mira el registro del motor.",
     "モデルの読み込みに時間がかかりすぎました。エンジンのログを確認してください。"},
    {"O motor da IA local parou de responder.", "The local AI engine stopped responding.",
     "El motor de la IA local dejó de responder.", "ローカル AI エンジンが応答しなくなりました。"},
    {"Faltou memória para este modelo. Escolha um menor ou diminua o contexto.",
     "There wasn't enough memory for this model. Choose a smaller one or reduce the context.",
     "No alcanzó la memoria para este modelo. Elige uno más pequeño o reduce el contexto.",
     "このモデルにはメモリが足りませんでした。小さいモデルを選ぶか、コンテキストを減らしてください。"},
    {"O motor não conseguiu abrir este modelo (arquivo incompatível ou corrompido).",
     "The engine couldn't open this model (incompatible or corrupted file).",
     "El motor no pudo abrir este modelo (archivo incompatible o dañado).",
     "エンジンはこのモデルを開けませんでした（互換性のないファイルか、破損しています）。"},
    {"O motor parou (código {n}). Veja o registro do motor.", "The engine stopped (code {n}). See the engine log.",
     "El motor se detuvo (código {n}). Mira el registro del motor.",
     "エンジンが停止しました（コード {n}）。エンジンのログを確認してください。"},
};
textos::RegistroDeTabela registro(kLinhas);
} // namespace tabela

// A start failure whose text is already the one for the user.
class FalhaDoMotor : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

std::string minusculas(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

std::string maiusculas(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return r;
}

bool existeArquivo(const std::string& caminho) {
  std::error_code ec;
  return !caminho.empty() && fs::is_regular_file(caminho, ec);
}

void apagarSemFalhar(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

std::optional<std::string> lerArquivo(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

// Written beside the target and renamed over it, flushed to disk first.
bool escreverDuravel(const fs::path& destino, const std::string& conteudo) {
  fs::path tmp = destino;
  tmp += ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(conteudo.data(), 1, conteudo.size(), f) == conteudo.size();
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(tmp, destino, ec);
  if (!ok || ec) {
    apagarSemFalhar(tmp);
    return false;
  }
  return true;
}

std::string chaveAleatoria() {
  unsigned char bytes[16];
  std::size_t lidos = 0;
  while (lidos < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + lidos, sizeof bytes - lidos, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed");
    }
    lidos += static_cast<std::size_t>(n);
  }
  static const char* const kHex = "0123456789abcdef";
  std::string r;
  for (unsigned char b : bytes) {
    r += kHex[b >> 4];
    r += kHex[b & 0xF];
  }
  return r;
}

// Binds and closes at once; the child may still lose the port to another
// process before it binds, which the start checks afterwards.
std::optional<int> portaLivre(int preferida) {
  for (int tentativa : {preferida, 0}) {
    if (tentativa < 0 || tentativa > 65535) continue;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(tentativa));
    std::optional<int> porta;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0) {
      socklen_t n = sizeof a;
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) porta = ntohs(a.sin_port);
    }
    ::close(fd);
    if (porta && *porta > 0) return porta;
  }
  return std::nullopt;
}

enum class DonoDaPorta { ninguem, filho, estranho };

// Inodes of the listening sockets on `porta` at a loopback or any-address
// local address, over IPv4 and IPv6.
std::set<std::string> escutasNaPorta(int porta) {
  std::set<std::string> inodes;
  char portaHex[8];
  std::snprintf(portaHex, sizeof portaHex, "%04X", porta);
  for (const char* arquivo : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(arquivo);
    std::string linha;
    std::getline(in, linha); // header
    while (std::getline(in, linha)) {
      std::istringstream campos(linha);
      std::string sl, local, remoto, estado, filas, tempo, retrans, uid, timeout, inode;
      if (!(campos >> sl >> local >> remoto >> estado >> filas >> tempo >> retrans >> uid >> timeout >> inode))
        continue;
      if (estado != "0A") continue;
      auto dois = local.find(':');
      if (dois == std::string::npos || local.substr(dois + 1) != portaHex) continue;
      std::string ip = local.substr(0, dois);
      bool serve = ip == "0100007F" || ip == "00000000" || ip == std::string(32, '0') ||
                   ip == "00000000000000000000000001000000" || ip == "0000000000000000FFFF00000100007F";
      if (serve) inodes.insert(inode);
    }
  }
  return inodes;
}

std::set<std::string> socketsDoProcesso(int pid) {
  std::set<std::string> inodes;
  std::error_code ec;
  fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), fim;
  for (; !ec && it != fim; it.increment(ec)) {
    std::error_code ec2;
    std::string alvo = fs::read_symlink(it->path(), ec2).string();
    if (ec2 || !alvo.starts_with("socket:[") || alvo.back() != ']') continue;
    inodes.insert(alvo.substr(8, alvo.size() - 9));
  }
  return inodes;
}

// The key goes only to a port whose every listener is the child itself.
DonoDaPorta donoDaPorta(int pid, int porta) {
  auto escutas = escutasNaPorta(porta);
  if (escutas.empty()) return DonoDaPorta::ninguem;
  auto meus = socketsDoProcesso(pid);
  bool alheia = false;
  for (const auto& i : escutas)
    if (!meus.contains(i)) alheia = true;
  if (!alheia) return DonoDaPorta::filho;
  // A child that exits between the two readings leaves its socket listed and
  // its descriptors gone: only a listener still there after is a stranger's.
  for (const auto& i : escutasNaPorta(porta))
    if (escutas.contains(i) && !meus.contains(i) && !socketsDoProcesso(pid).contains(i)) return DonoDaPorta::estranho;
  return DonoDaPorta::ninguem;
}

bool linhaDePortaTomada(std::string_view linha) {
  auto l = minusculas(linha);
  return l.find("couldn't bind") != std::string::npos || l.find("address already in use") != std::string::npos;
}

std::string horaLocalIso() {
  std::time_t agora = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&agora, &tm);
  char b[40];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S%z", &tm);
  return b;
}

std::map<std::string, std::string> ambienteDoProcesso() {
  std::map<std::string, std::string> r;
  gchar** env = g_get_environ();
  for (gchar** p = env; p && *p; ++p) {
    std::string_view v(*p);
    auto igual = v.find('=');
    if (igual == std::string_view::npos || igual == 0) continue;
    r[std::string(v.substr(0, igual))] = std::string(v.substr(igual + 1));
  }
  g_strfreev(env);
  return r;
}


// Cancels a token once the time is up.
class Relogio {
public:
  Relogio(std::chrono::milliseconds prazo, base::Cancelamento fim) : fim_(std::move(fim)) {
    id_ = g_timeout_add(static_cast<guint>(prazo.count()), &Relogio::vencer, this);
  }
  ~Relogio() {
    if (id_) g_source_remove(id_);
  }
  Relogio(const Relogio&) = delete;
  Relogio& operator=(const Relogio&) = delete;

private:
  static gboolean vencer(gpointer p) {
    auto* r = static_cast<Relogio*>(p);
    r->id_ = 0;
    r->fim_.cancelar();
    return G_SOURCE_REMOVE;
  }
  base::Cancelamento fim_;
  guint id_ = 0;
};

// Status of GET /health, or none on any failure.
base::Tarefa<std::optional<int>> consultarSaude(int porta, std::string chave, std::chrono::milliseconds prazo) {
  base::ObjetoG<SoupSession> sessao(soup_session_new_with_options(
      "timeout", static_cast<guint>(std::clamp<long>((prazo.count() + 999) / 1000, 1, 3)), "max-conns", 2, nullptr));
  std::string url = "http://127.0.0.1:" + std::to_string(porta) + "/health";
  base::ObjetoG<SoupMessage> m(soup_message_new("GET", url.c_str()));
  if (!m) co_return std::nullopt;
  std::string autorizacao = "Bearer " + chave;
  soup_message_headers_replace(soup_message_get_request_headers(m.get()), "authorization", autorizacao.c_str());
  base::Cancelamento fim;
  Relogio relogio(prazo, fim);
  std::optional<int> status;
  try {
    SoupSession* s = sessao.get();
    SoupMessage* msg = m.get();
    auto chamada = base::gio(
        [s, msg](GCancellable* c, GAsyncReadyCallback cb, gpointer dado) {
          soup_session_send_and_read_async(s, msg, G_PRIORITY_DEFAULT, c, cb, dado);
        },
        fim);
    base::ResultadoGio r = co_await chamada;
    GError* erro = nullptr;
    GBytes* corpo = soup_session_send_and_read_finish(s, r, &erro);
    if (corpo) {
      g_bytes_unref(corpo);
      status = static_cast<int>(soup_message_get_status(msg));
    }
    if (erro) g_error_free(erro);
  } catch (const base::TarefaCancelada&) {
  }
  soup_session_abort(sessao.get());
  co_return status;
}


// Reads one output stream line by line until its end.
base::Tarefa<void> ouvirFluxo(GInputStream* cru, std::function<void(std::string)> aoLer,
                              std::function<void()> aoFechar) {
  base::ObjetoG<GDataInputStream> dados(g_data_input_stream_new(cru));
  g_data_input_stream_set_newline_type(dados.get(), G_DATA_STREAM_NEWLINE_TYPE_LF);
  for (;;) {
    GDataInputStream* s = dados.get();
    auto chamada = base::gio([s](GCancellable* c, GAsyncReadyCallback cb, gpointer u) {
      g_data_input_stream_read_line_async(s, G_PRIORITY_DEFAULT, c, cb, u);
    });
    base::ResultadoGio r;
    try {
      r = co_await chamada;
    } catch (const base::TarefaCancelada&) {
      break;
    }
    GError* erro = nullptr;
    gsize n = 0;
    char* linha = g_data_input_stream_read_line_finish(s, r, &n, &erro);
    if (erro) g_error_free(erro);
    if (!linha) break;
    gchar* valida = g_utf8_make_valid(linha, static_cast<gssize>(n));
    g_free(linha);
    std::string texto = valida;
    g_free(valida);
    if (!texto.empty() && texto.back() == '\r') texto.pop_back();
    aoLer(std::move(texto));
  }
  aoFechar();
}

template <typename P>
base::Tarefa<void> esperarSaida(std::shared_ptr<P> p, std::chrono::milliseconds prazo) {
  auto limite = std::chrono::steady_clock::now() + prazo;
  while (!p->terminou && std::chrono::steady_clock::now() < limite)
    co_await base::esperar(std::chrono::milliseconds(15));
}

} // namespace motor_d

const char* nomeDoEstado(EstadoDoMotor estado) {
  switch (estado) {
  case EstadoDoMotor::desligado: return "desligado";
  case EstadoDoMotor::ligando: return "ligando";
  case EstadoDoMotor::ligado: return "ligado";
  case EstadoDoMotor::erro: return "erro";
  }
  return "desligado";
}

// One started process and what its watchers learnt about it.
struct MotorLocal::Processo {
  base::ObjetoG<GSubprocess> sub;
  int pid = 0;
  std::uint64_t geracao = 0;
  bool terminou = false; // reaped
  bool saiu = false;     // reaped and its output read to the end
  int codigo = -1;
  int fluxosAbertos = 2;
  bool portaTomada = false;
};

struct MotorLocal::Interno {
  Opcoes opcoes;
  EstadoDoMotor estado = EstadoDoMotor::desligado;
  std::string erro;
  std::shared_ptr<const PedidoDoMotor> pedido;
  std::optional<int> porta;
  std::string chave;
  std::optional<double> tokensPorSegundo;
  std::map<std::string, BufferDoMotor> buffers;
  std::deque<std::string> linhasRecentes;
  std::uint64_t geracao = 0;
  bool registroSuspenso = false;
  std::FILE* registro = nullptr;
  std::shared_ptr<Processo> processo;
  int falhasSeguidas = 0;
  int pidProprio = static_cast<int>(::getpid());
  // Last member: its tasks die before the state they use.
  base::EscopoDeTarefas tarefas;

  fs::path arquivo(const char* nome) const { return fs::path(*opcoes.pastaDeTrabalho) / nome; }

  void escreverNoRegistro(std::string_view linha) {
    if (!registro) return;
    std::fwrite(linha.data(), 1, linha.size(), registro);
    std::fputc('\n', registro);
    std::fflush(registro);
  }
  void fecharRegistro() {
    if (registro) std::fclose(std::exchange(registro, nullptr));
  }
  void apagarArquivosDoPid() {
    if (!opcoes.pastaDeTrabalho) return;
    motor_d::apagarSemFalhar(arquivo("motor.pid"));
    motor_d::apagarSemFalhar(arquivo("motor.identidade.json"));
  }
};

MotorLocal::MotorLocal() : MotorLocal(Opcoes{}) {}
MotorLocal::MotorLocal(Opcoes opcoes) : d_(std::make_unique<Interno>()) { d_->opcoes = std::move(opcoes); }

MotorLocal::~MotorLocal() {
  // No stop was awaited: leave no engine behind.
  if (d_->processo && !d_->processo->terminou) {
    g_subprocess_force_exit(d_->processo->sub.get());
    d_->apagarArquivosDoPid();
  }
  d_->fecharRegistro();
}

// ---- pure parts ----

std::vector<std::string> MotorLocal::argumentosDoServidor(const PedidoDoMotor& pedido, int porta) {
  std::vector<std::string> a = {"--model",      pedido.caminhoDoModelo,
                                "--alias",      pedido.apelido,
                                "--host",       "127.0.0.1",
                                "--port",       std::to_string(porta),
                                "--ctx-size",   std::to_string(pedido.contexto),
                                "--n-gpu-layers", std::to_string(pedido.camadasNaGpu),
                                "--parallel",   "1",
                                "--jinja",      "--no-webui"};
  if (pedido.embeddings) a.push_back("--embedding");
  if (pedido.threads) {
    a.push_back("--threads");
    a.push_back(std::to_string(*pedido.threads));
  }
  return a;
}

std::map<std::string, std::string> MotorLocal::ambienteDoServidor(const std::map<std::string, std::string>& doPai,
                                                                  const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> r;
  for (const auto& [nome, valor] : doPai)
    if (!motor_d::maiusculas(nome).starts_with("LLAMA_")) r[nome] = valor;
  for (const auto& [nome, valor] : extra) r[nome] = valor;
  return r;
}

std::optional<double> MotorLocal::velocidadeDaLinha(std::string_view linha) {
  if (linha.find("eval time") == std::string_view::npos || linha.find("prompt eval") != std::string_view::npos)
    return std::nullopt;
  static const base::Regex kPadrao(R"(([\d.]+)\s+tokens per second)");
  auto m = kPadrao.buscar(linha);
  if (!m || !m->grupo(1)) return std::nullopt;
  return base::lerDecimal(m->grupo(1)->texto);
}

std::optional<MotorLocal::BufferLido> MotorLocal::bufferDaLinha(std::string_view linha) {
  // CUDA_Host carries no device number in the server's own lines.
  static const base::Regex kPadrao(
      R"(\b(CPU(?:_Mapped|_Host)?|CUDA\d*(?:_Host)?|Vulkan\d+|Metal)\s+(model|KV|compute|output))"
      R"( buffer size\s*=\s*([\d.]+)\s*MiB)");
  auto m = kPadrao.buscar(linha);
  if (!m) return std::nullopt;
  const std::string& dispositivo = m->grupo(1)->texto;
  if (dispositivo == "CPU_Mapped") return std::nullopt;
  const auto mib = base::lerDecimal(m->grupo(3)->texto);
  if (!mib || *mib < 0) return std::nullopt;
  BufferLido r;
  r.chave = dispositivo + "/" + m->grupo(2)->texto;
  r.registro.bytes = std::llround(*mib * 1048576.0);
  r.registro.gpu = !dispositivo.starts_with("CPU") && !dispositivo.ends_with("_Host");
  return r;
}

std::optional<std::string> MotorLocal::identidadeDoMotor(int pid) {
  if (pid < 1) return std::nullopt;
  std::string base = "/proc/" + std::to_string(pid);
  std::error_code ec;
  fs::path exe = fs::read_symlink(base + "/exe", ec);
  if (ec || exe.filename() != "llama-server") return std::nullopt;
  auto boot = motor_d::lerArquivo("/proc/sys/kernel/random/boot_id");
  auto stat = motor_d::lerArquivo(base + "/stat");
  if (!boot || !stat) return std::nullopt;
  std::string id = base::aparar(*boot);
  static const base::Regex kBoot("^[a-f0-9-]{36}$");
  static const base::Regex kNumero(R"(^\d+$)");
  if (!kBoot.testar(id)) return std::nullopt;
  auto fecha = stat->rfind(')');
  if (fecha == std::string::npos) return std::nullopt;
  // Fields after the command name, split on single spaces: state is the 1st,
  // the start time the 20th.
  std::vector<std::string> campos;
  std::string resto = stat->substr(fecha + 1);
  std::size_t i = 0;
  if (!resto.empty() && resto[0] == ' ') i = 1;
  while (i <= resto.size()) {
    auto j = resto.find(' ', i);
    if (j == std::string::npos) j = resto.size();
    campos.push_back(resto.substr(i, j - i));
    i = j + 1;
  }
  if (campos.size() < 20) return std::nullopt;
  std::string inicio = base::aparar(campos[19]);
  if (!kNumero.testar(inicio)) return std::nullopt;
  return "linux:" + id + ":" + inicio;
}

std::string MotorLocal::explicarSaida(int codigo) const {
  std::string tudo;
  for (const auto& l : d_->linhasRecentes) {
    tudo += l;
    tudo += '\n';
  }
  tudo = motor_d::minusculas(tudo);
  auto tem = [&](const char* s) { return tudo.find(s) != std::string::npos; };
  if (tem("out of memory") || tem("failed to allocate") || tem("unable to allocate")) return t(motor_d::kSemMemoria);
  if (tem("failed to load model") || tem("error loading model")) return t(motor_d::kModeloRuim);
  std::string r = t(motor_d::kSaiu);
  auto p = r.find("{n}");
  if (p != std::string::npos) r.replace(p, 3, std::to_string(codigo));
  return r;
}

// ---- getters ----

void MotorLocal::definirPastaDeTrabalho(std::string pasta) { d_->opcoes.pastaDeTrabalho = std::move(pasta); }
const std::optional<std::string>& MotorLocal::pastaDeTrabalho() const { return d_->opcoes.pastaDeTrabalho; }
EstadoDoMotor MotorLocal::estado() const { return d_->estado; }
const std::string& MotorLocal::erro() const { return d_->erro; }
const std::shared_ptr<const PedidoDoMotor>& MotorLocal::pedido() const { return d_->pedido; }
std::optional<int> MotorLocal::porta() const { return d_->porta; }
const std::string& MotorLocal::chave() const { return d_->chave; }
std::optional<double> MotorLocal::tokensPorSegundo() const { return d_->tokensPorSegundo; }
const std::map<std::string, BufferDoMotor>& MotorLocal::buffers() const { return d_->buffers; }
const std::deque<std::string>& MotorLocal::linhasRecentes() const { return d_->linhasRecentes; }
std::uint64_t MotorLocal::geracao() const { return d_->geracao; }
int MotorLocal::falhasSeguidas() const { return d_->falhasSeguidas; }
std::string MotorLocal::baseUrl() const { return "http://127.0.0.1:" + std::to_string(d_->porta.value_or(0)) + "/v1"; }

std::optional<std::int64_t> MotorLocal::memoriaGpuAlocada() const {
  if (d_->estado != EstadoDoMotor::ligado || d_->buffers.empty()) return std::nullopt;
  std::int64_t s = 0;
  for (const auto& [_, b] : d_->buffers)
    if (b.gpu) s += b.bytes;
  return s;
}
std::optional<std::int64_t> MotorLocal::memoriaRamAlocada() const {
  if (d_->estado != EstadoDoMotor::ligado || d_->buffers.empty()) return std::nullopt;
  std::int64_t s = 0;
  for (const auto& [_, b] : d_->buffers)
    if (!b.gpu) s += b.bytes;
  return s;
}
std::optional<std::string> MotorLocal::arquivoDeLog() const {
  if (!d_->opcoes.pastaDeTrabalho) return std::nullopt;
  return d_->arquivo("motor.log").string();
}
std::optional<std::string> MotorLocal::pastaCuda() const {
  if (!d_->opcoes.pastaDeTrabalho) return std::nullopt;
  return d_->arquivo("motor-cuda").string();
}
std::string MotorLocal::pastaEmbutida() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "llama";
  return (exe.parent_path() / "llama").string();
}

void MotorLocal::suspenderRegistroAteReiniciar() {
  d_->registroSuspenso = true;
  d_->linhasRecentes.clear();
}

base::Tarefa<std::optional<std::string>> MotorLocal::localizarExecutavel(bool preferirCuda) const {
  std::string candidato;
  if (d_->opcoes.executavelForcado) {
    candidato = *d_->opcoes.executavelForcado;
  } else if (const char* v = g_getenv("ZEREZI_LLAMA_SERVER")) {
    candidato = v;
  }
  if (!candidato.empty())
    co_return motor_d::existeArquivo(candidato) ? std::optional<std::string>(candidato) : std::nullopt;
  if (preferirCuda && d_->opcoes.pastaDeTrabalho) {
    std::string cuda = (d_->arquivo("motor-cuda") / "llama-server").string();
    if (motor_d::existeArquivo(cuda)) co_return cuda;
  }
  std::string embutido = (fs::path(pastaEmbutida()) / "llama-server").string();
  if (motor_d::existeArquivo(embutido)) co_return embutido;
  // This build ships no engine of its own, so one installed on the PATH serves.
  if (gchar* achado = g_find_program_in_path("llama-server")) {
    std::string r = achado;
    g_free(achado);
    co_return r;
  }
  co_return std::nullopt;
}

// ---- process ----

base::Tarefa<void> MotorLocal::desligar(bool silencioso) {
  auto* d = d_.get();
  const std::uint64_t minha = ++d->geracao;
  d->falhasSeguidas = 0;
  if (auto p = std::exchange(d->processo, nullptr)) {
    if (!p->terminou) {
      g_subprocess_send_signal(p->sub.get(), SIGTERM);
      auto espera = motor_d::esperarSaida(p, d->opcoes.esperaDoTerm);
      co_await std::move(espera);
      if (!p->terminou) {
        g_subprocess_force_exit(p->sub.get());
        auto espera2 = motor_d::esperarSaida(p, d->opcoes.esperaDoKill);
        co_await std::move(espera2);
      }
    }
    // A start or stop made meanwhile owns the state and the files now.
    if (d->geracao != minha) co_return;
  }
  d->apagarArquivosDoPid();
  d->fecharRegistro();
  d->porta.reset();
  d->chave.clear();
  d->estado = EstadoDoMotor::desligado;
  if (!silencioso) {
    d->pedido.reset();
    d->erro.clear();
    d->tokensPorSegundo.reset();
  }
  notifyListeners();
}

base::Tarefa<void> MotorLocal::matarOrfao() {
  auto* d = d_.get();
  if (!d->opcoes.pastaDeTrabalho) co_return;
  fs::path arqPid = d->arquivo("motor.pid");
  fs::path arqId = d->arquivo("motor.identidade.json");
  std::optional<long long> pid;
  bool temArquivoDePid = false;
  if (auto texto = motor_d::lerArquivo(arqPid)) {
    temArquivoDePid = true;
    std::string s = base::aparar(*texto);
    char* fim = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &fim, 10);
    if (!s.empty() && fim == s.c_str() + s.size() && errno == 0) pid = v;
  }
  std::optional<std::string> esperada;
  if (auto texto = motor_d::lerArquivo(arqId)) {
    try {
      auto j = nlohmann::json::parse(*texto);
      if (j.is_object()) {
        if (!temArquivoDePid && j.contains("pid") && j["pid"].is_number_integer()) pid = j["pid"].get<long long>();
        if (pid && j.contains("pid") && j["pid"].is_number_integer() && j["pid"].get<long long>() == *pid &&
            j.contains("inicio") && j["inicio"].is_string())
          esperada = j["inicio"].get<std::string>();
      }
    } catch (const std::exception&) {
      esperada.reset();
    }
  }
  motor_d::apagarSemFalhar(arqPid);
  motor_d::apagarSemFalhar(arqId);
  if (!pid || *pid <= 0 || *pid > 0x7fffffff || *pid == d->pidProprio || !esperada) co_return;
  auto atual = identidadeDoMotor(static_cast<int>(*pid));
  if (atual && *atual == *esperada) ::kill(static_cast<pid_t>(*pid), SIGKILL);
}

base::Tarefa<void> MotorLocal::ligar(PedidoDoMotor pedido, bool preferirCuda, Reavaliar reavaliar) {
  auto* d = d_.get();
  const std::uint64_t antes = d->geracao;
  auto parada = desligar(true);
  co_await std::move(parada);
  // Another start came while the old process was stopping: it wins.
  if (d->geracao != antes + 1) co_return;
  const std::uint64_t minha = ++d->geracao;
  d->registroSuspenso = false;
  d->pedido = std::make_shared<const PedidoDoMotor>(std::move(pedido));
  d->estado = EstadoDoMotor::ligando;
  d->erro.clear();
  d->tokensPorSegundo.reset();
  d->linhasRecentes.clear();
  d->buffers.clear();
  notifyListeners();

  std::string textoDaFalha;
  try {
    if (reavaliar) {
      auto novo = reavaliar();
      PedidoDoMotor p = co_await std::move(novo);
      if (d->geracao != minha) co_return;
      d->pedido = std::make_shared<const PedidoDoMotor>(std::move(p));
    }
    auto busca = localizarExecutavel(preferirCuda);
    auto executavel = co_await std::move(busca);
    if (d->geracao != minha) co_return;
    if (!executavel) throw motor_d::FalhaDoMotor(t(motor_d::kSemExecutavel));
    if (!motor_d::existeArquivo(d->pedido->caminhoDoModelo)) throw motor_d::FalhaDoMotor(t(motor_d::kSemModelo));
    auto orfao = matarOrfao();
    co_await std::move(orfao);
    if (d->geracao != minha) co_return;

    for (int tentativa = 0;; ++tentativa) {
      auto porta = motor_d::portaLivre(tentativa == 0 ? d->opcoes.portaPreferida : 0);
      if (!porta) throw motor_d::FalhaDoMotor(t(motor_d::kSemPorta));
      if (d->opcoes.depoisDeEscolherAPorta) d->opcoes.depoisDeEscolherAPorta(*porta);
      auto resultado = iniciarProcesso(*executavel, *porta, minha);
      co_await std::move(resultado);
      if (d->geracao != minha) co_return;
      if (d->estado == EstadoDoMotor::ligado) co_return;
      // The port was lost to another process: try again elsewhere.
      if (tentativa + 1 >= motor_d::kTentativasDePorta) throw motor_d::FalhaDoMotor(t(motor_d::kSemPorta));
      d->linhasRecentes.clear();
      d->buffers.clear();
    }
  } catch (const motor_d::FalhaDoMotor& e) {
    textoDaFalha = e.what();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    textoDaFalha = e.what();
  }
  if (d->geracao != minha) co_return;
  // Keep the recent lines: they explain the failure in the log view.
  auto parada2 = desligar(true);
  co_await std::move(parada2);
  if (d->geracao != minha + 1) co_return;
  d->estado = EstadoDoMotor::erro;
  d->erro = textoDaFalha;
  notifyListeners();
  throw motor_d::FalhaDoMotor(textoDaFalha);
}

void MotorLocal::ouvirLinha(const std::shared_ptr<Processo>& p, std::string linha) {
  auto* d = d_.get();
  if (motor_d::linhaDePortaTomada(linha)) p->portaTomada = true;
  if (d->geracao != p->geracao) return;
  if ((!d->pedido || d->pedido->registrar) && !d->registroSuspenso) {
    d->escreverNoRegistro(linha);
    d->linhasRecentes.push_back(linha);
    while (d->linhasRecentes.size() > motor_d::kLinhasGuardadas) d->linhasRecentes.pop_front();
  }
  if (auto b = bufferDaLinha(linha)) d->buffers[b->chave] = b->registro;
  if (auto v = velocidadeDaLinha(linha); v && *v > 0) {
    d->tokensPorSegundo = *v;
    notifyListeners();
  }
}

base::Tarefa<void> MotorLocal::vigiarSaida(std::shared_ptr<Processo> p) {
  auto* d = d_.get();
  GSubprocess* sub = p->sub.get();
  auto chamada = base::gio(
      [sub](GCancellable* c, GAsyncReadyCallback cb, gpointer u) { g_subprocess_wait_async(sub, c, cb, u); });
  base::ResultadoGio r = co_await chamada;
  g_subprocess_wait_finish(sub, r, nullptr);
  if (g_subprocess_get_if_exited(sub))
    p->codigo = g_subprocess_get_exit_status(sub);
  else if (g_subprocess_get_if_signaled(sub))
    p->codigo = 128 + g_subprocess_get_term_sig(sub);
  p->terminou = true;
  // The last lines explain the exit: read them before telling anyone.
  auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (p->fluxosAbertos > 0 && std::chrono::steady_clock::now() < limite)
    co_await base::esperar(std::chrono::milliseconds(10));
  p->saiu = true;
  if (d->geracao != p->geracao) co_return;
  d->escreverNoRegistro("=== saiu com " + std::to_string(p->codigo));
  if (d->processo == p) d->processo.reset();
  // A lost port is tried again by the start, not reported.
  if (p->portaTomada && d->estado == EstadoDoMotor::ligando) co_return;
  if (d->estado != EstadoDoMotor::desligado) {
    d->estado = EstadoDoMotor::erro;
    d->erro = explicarSaida(p->codigo);
    notifyListeners();
  }
}

// One attempt at a port: leaves the engine `ligado`, or returns in
// `ligando` when the port was lost, or throws.
base::Tarefa<void> MotorLocal::iniciarProcesso(std::string executavel, int porta, std::uint64_t minha) {
  auto* d = d_.get();
  std::string chave = motor_d::chaveAleatoria();
  auto argumentos = argumentosDoServidor(*d->pedido, porta);
  std::string pastaDoExe = fs::path(executavel).parent_path().string();
  if (pastaDoExe.empty()) pastaDoExe = ".";

  if (d->opcoes.pastaDeTrabalho) {
    std::error_code ec;
    fs::create_directories(*d->opcoes.pastaDeTrabalho, ec);
  }
  d->fecharRegistro();
  if (d->pedido->registrar && d->opcoes.pastaDeTrabalho) {
    fs::path log = d->arquivo("motor.log");
    std::error_code ec;
    if (fs::exists(log, ec) && fs::file_size(log, ec) > motor_d::kLimiteDoRegistro && !ec)
      motor_d::apagarSemFalhar(log);
    d->registro = std::fopen(log.c_str(), "ab");
    if (d->registro) {
      std::string inicio = "\n=== " + motor_d::horaLocalIso() + " " + fs::path(executavel).filename().string();
      for (const auto& a : argumentos) inicio += " " + a;
      d->escreverNoRegistro(inicio);
    }
  }

  auto doPai = motor_d::ambienteDoProcesso();
  std::string ldAntigo = doPai.contains("LD_LIBRARY_PATH") ? doPai["LD_LIBRARY_PATH"] : "";
  std::map<std::string, std::string> extra = {
      {"LLAMA_API_KEY", chave},
      {"LD_LIBRARY_PATH", ldAntigo.empty() ? pastaDoExe : pastaDoExe + ":" + ldAntigo}};
  auto ambiente = ambienteDoServidor(doPai, extra);

  std::vector<std::string> envTextos;
  for (const auto& [k, v] : ambiente) envTextos.push_back(k + "=" + v);
  std::vector<const char*> envp;
  for (const auto& e : envTextos) envp.push_back(e.c_str());
  envp.push_back(nullptr);
  std::vector<const char*> argv = {executavel.c_str()};
  for (const auto& a : argumentos) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  auto saidas = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE);
  base::ObjetoG<GSubprocessLauncher> lancador(g_subprocess_launcher_new(saidas));
  g_subprocess_launcher_set_environ(lancador.get(), const_cast<gchar**>(envp.data()));
  g_subprocess_launcher_set_cwd(lancador.get(), pastaDoExe.c_str());
  GError* erro = nullptr;
  GSubprocess* sub = g_subprocess_launcher_spawnv(lancador.get(), argv.data(), &erro);
  if (!sub) {
    std::string texto = erro ? erro->message : "spawn failed";
    if (erro) g_error_free(erro);
    throw std::runtime_error(texto);
  }
  auto p = std::make_shared<Processo>();
  p->sub = base::ObjetoG<GSubprocess>(sub);
  p->geracao = minha;
  if (const char* id = g_subprocess_get_identifier(sub)) p->pid = std::atoi(id);
  d->processo = p;
  d->porta = porta;
  d->chave = chave;

  auto aoLer = [this, p](std::string linha) { ouvirLinha(p, std::move(linha)); };
  auto aoFechar = [p] { --p->fluxosAbertos; };
  d->tarefas.disparar(motor_d::ouvirFluxo(g_subprocess_get_stdout_pipe(sub), aoLer, aoFechar), "motor: stdout");
  d->tarefas.disparar(motor_d::ouvirFluxo(g_subprocess_get_stderr_pipe(sub), aoLer, aoFechar), "motor: stderr");
  d->tarefas.disparar(vigiarSaida(p), "motor: saída");

  auto identidade = identidadeDoMotor(p->pid);
  if (d->geracao != minha) {
    g_subprocess_send_signal(sub, SIGTERM);
    co_return;
  }
  auto falhaDeSaida = [&]() -> std::string { return d->erro.empty() ? explicarSaida(p->codigo) : d->erro; };
  if (p->saiu && !p->portaTomada) throw motor_d::FalhaDoMotor(falhaDeSaida());

  if (d->opcoes.pastaDeTrabalho) {
    if (identidade) {
      nlohmann::json j = {{"pid", p->pid}, {"inicio", *identidade}};
      motor_d::escreverDuravel(d->arquivo("motor.identidade.json"), j.dump());
    }
    motor_d::escreverDuravel(d->arquivo("motor.pid"), std::to_string(p->pid));
  }

  auto prazo = std::chrono::steady_clock::now() + d->opcoes.prazoDeCarga;
  while (d->geracao == minha) {
    if (p->saiu) {
      if (p->portaTomada) co_return;
      throw motor_d::FalhaDoMotor(falhaDeSaida());
    }
    auto dono = motor_d::donoDaPorta(p->pid, porta);
    if (dono == motor_d::DonoDaPorta::estranho) {
      // Someone else holds the port: never hand it the key.
      d->processo.reset();
      p->portaTomada = true;
      g_subprocess_force_exit(sub);
      auto espera = motor_d::esperarSaida(p, d->opcoes.esperaDoKill);
      co_await std::move(espera);
      co_return;
    }
    if (dono == motor_d::DonoDaPorta::filho) {
      auto consulta = motor_d::consultarSaude(porta, chave, d->opcoes.prazoDaConsulta);
      auto status = co_await std::move(consulta);
      if (d->geracao != minha) co_return;
      if (status == 200) {
        d->estado = EstadoDoMotor::ligado;
        vigiar(minha);
        notifyListeners();
        co_return;
      }
    }
    if (std::chrono::steady_clock::now() > prazo) throw motor_d::FalhaDoMotor(t(motor_d::kDemorou));
    co_await base::esperar(d->opcoes.passoDaCarga);
  }
}

void MotorLocal::vigiar(std::uint64_t minha) {
  d_->falhasSeguidas = 0;
  d_->tarefas.disparar(lacoDoVigia(minha), "motor: vigia");
}

base::Tarefa<void> MotorLocal::lacoDoVigia(std::uint64_t minha) {
  auto* d = d_.get();
  for (;;) {
    co_await base::esperar(d->opcoes.intervaloDoVigia);
    if (d->geracao != minha || d->estado != EstadoDoMotor::ligado || !d->porta) co_return;
    auto consulta = motor_d::consultarSaude(*d->porta, d->chave, d->opcoes.prazoDaConsulta);
    auto status = co_await std::move(consulta);
    if (d->geracao != minha || d->estado != EstadoDoMotor::ligado) co_return;
    if (status == 200) {
      d->falhasSeguidas = 0;
      continue;
    }
    if (++d->falhasSeguidas < d->opcoes.falhasParaDesistir) continue;
    d->escreverNoRegistro("=== parou de responder ao /health");
    ++d->geracao;
    if (auto p = std::exchange(d->processo, nullptr); p && !p->terminou) g_subprocess_force_exit(p->sub.get());
    d->porta.reset();
    d->chave.clear();
    d->estado = EstadoDoMotor::erro;
    d->erro = t(motor_d::kParou);
    notifyListeners();
    d->apagarArquivosDoPid();
    co_return;
  }
}

} // namespace zerezi
