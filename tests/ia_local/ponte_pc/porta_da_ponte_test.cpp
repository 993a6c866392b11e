// The bridge's door as peers on the home network meet it: raw sockets on
// loopback that send what they like and read when they like, beside paired
// devices speaking the protocol.
#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "ia_local/ponte/sessao_no_pc.hpp"
#include "tests/ia_local/ponte_pc/ponte_de_teste.hpp"

using namespace teste_ponte_pc;
using namespace std::chrono_literals;
using zerezi::OpcoesDaPonte;
using zerezi::PonteDoPc;

namespace {

// A peer on a raw socket, from a loopback address of the test's choosing.
struct Cru {
  int fd = -1;
  std::string recebido;

  explicit Cru(int porta, const char* origem = "127.0.0.1") {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, origem, &a.sin_addr);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << origem;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    // Without blocking: the bridge accepts on the loop, and a full backlog
    // only empties while the loop runs.
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return;
    EXPECT_EQ(errno, EINPROGRESS) << std::strerror(errno);
    pollfd p{fd, POLLOUT, 0};
    EXPECT_TRUE(teste::esperarAte([&] { return ::poll(&p, 1, 0) == 1; }));
    int erro = 0;
    socklen_t n = sizeof erro;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &n);
    EXPECT_EQ(erro, 0) << std::strerror(erro);
  }
  Cru(Cru&& o) noexcept : fd(std::exchange(o.fd, -1)), recebido(std::move(o.recebido)) {}
  ~Cru() {
    if (fd >= 0) ::close(fd);
  }

  // Whether the bridge has closed its end; what it sent is kept.
  bool fechado() {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        recebido.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) return true;
      return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
  }

  // Runs the loop while the socket is full; false once the bridge cut the
  // connection.
  bool escrever(std::string_view bytes) {
    const auto ate = std::chrono::steady_clock::now() + 20s;
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        if (std::chrono::steady_clock::now() > ate) return true;
        teste::girar(1ms);
      } else {
        return false;
      }
    }
    return true;
  }

  // The next line the bridge sent, or nothing once it closed.
  std::optional<JsonDaPonte> linha() {
    std::size_t nl = std::string::npos;
    bool fim = false;
    teste::esperarAte([&] {
      fim = fechado();
      nl = recebido.find('\n');
      return nl != std::string::npos || fim;
    });
    if (nl == std::string::npos) return std::nullopt;
    const std::string l = recebido.substr(0, nl);
    recebido.erase(0, nl + 1);
    return zerezi::PonteProtocolo::lerLinha(l);
  }
};

// A paired device's hello, written by hand.
std::string linhaDoOla(const Aparelho& a, const std::string& pc) {
  return zerezi::PonteProtocolo::escreverLinha(
             JsonDaPonte{{"t", "ola"},
                         {"pc", pc},
                         {"ap", a.ap},
                         {"nc", zerezi::primitivas::b64(zerezi::PonteCripto::aleatorio(16))}}) +
         "\n";
}

std::size_t abertos(std::vector<Cru>& crus) {
  return static_cast<std::size_t>(std::count_if(crus.begin(), crus.end(), [](Cru& c) { return !c.fechado(); }));
}

std::size_t rssKb() {
  std::ifstream in("/proc/self/status");
  std::string l;
  while (std::getline(in, l)) {
    if (!l.starts_with("VmRSS:")) continue;
    const auto i = l.find_first_of("0123456789");
    std::size_t kb = 0;
    if (i != std::string::npos) std::from_chars(l.data() + i, l.data() + l.size(), kb);
    return kb;
  }
  return 0;
}

// Bytes the allocator has handed out and not had back: unlike the RSS, not
// hidden when a case reuses what an earlier one freed.
std::size_t emUsoKb() {
  const struct mallinfo2 m = ::mallinfo2();
  return (m.uordblks + m.hblkhd) / 1024;
}

TEST(PortaDaPonte, LinhaLongaAntesDoOlaFechaSemGuardar) {
  Cenario c;
  struct Caso {
    const char* nome;
    std::string antes; // sent first, whole
    char byte;         // then this byte, over and over, with no line end
  } casos[] = {
      {"letters", "", 'a'},
      {"NULs", "", '\0'},
      {"bytes that are not UTF-8", "", '\xff'},
      {"after a refusal", "{\"t\":\"ola\",\"pc\":\"outro\",\"ap\":\"x\",\"nc\":\"x\"}\n", 'a'},
  };
  constexpr std::size_t kPedaco = 64 * 1024;
  constexpr std::size_t kTotal = 64 * 1024 * 1024;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The earlier case's session and its channel's reading are gone, and
    // with them all they held.
    ASSERT_TRUE(teste::esperarAte([&] { return c.ponte->sessoesAtivas() == 0; }));
    teste::esvaziar();
    Cru cru(c.porta());
    ASSERT_TRUE(cru.escrever(caso.antes));
    const std::string pedaco(kPedaco, caso.byte);
    // What an earlier case freed goes back first, or it would hide this
    // one's growth.
    ::malloc_trim(0);
    const std::size_t antes = rssKb();
    const std::size_t emUsoAntes = emUsoKb();
    std::size_t pico = antes;
    std::size_t picoEmUso = emUsoAntes;
    std::size_t enviado = 0;
    while (enviado < kTotal && cru.escrever(pedaco)) {
      enviado += kPedaco;
      pico = std::max(pico, rssKb());
      picoEmUso = std::max(picoEmUso, emUsoKb());
    }
    EXPECT_LT(enviado, kTotal);
    EXPECT_TRUE(teste::esperarAte([&] { return cru.fechado(); }));
    // Far below the protocol's six million characters a paired device may hold.
    EXPECT_LT(pico - antes, 4u * 1024u) << "KiB of RSS grown";
    EXPECT_LT(picoEmUso - emUsoAntes, 4u * 1024u) << "KiB more in use";
  }
}

TEST(PortaDaPonte, DepoisDoOlaALinhaTemOLimiteDoProtocolo) {
  Cenario c;
  Aparelho a = c.conectado();
  (void)a.aberta();
  // A chat body well past the stranger's bound reaches the session.
  JsonDaPonte corpo{{"messages", {{{"role", "user"}, {"content", std::string(1024 * 1024, 'x')}}}}};
  a.pedir({{"op", "chat"}, {"id", "grande"}, {"corpo", corpo}});
  const auto r = a.aberta();
  EXPECT_EQ(r["op"], "erro");
  EXPECT_EQ(r["id"], "grande");
  EXPECT_EQ(r["tipo"], "motor_desligado");
}

TEST(PortaDaPonte, SemOlaCompletoSaiNoPrazo) {
  OpcoesDaPonte o;
  o.prazoDoOla = 300ms;
  o.ocioso = 700ms;
  Cenario c(o);
  Aparelho pareado = c.parear("celular");
  struct Caso {
    const char* nome;
    bool comOla; // the hello was accepted first
    std::string inicio;
    bool gotejar; // one more byte every 50 ms, never a line end
    std::chrono::milliseconds prazo;
  } casos[] = {
      {"silent", false, "", false, o.prazoDoOla},
      {"half a hello", false, "{\"t\":\"ola\",\"pc\":\"", false, o.prazoDoOla},
      {"a hello a byte at a time", false, "{", true, o.prazoDoOla},
      {"paired, then silent", true, "", false, o.ocioso},
      {"paired, then a line that never ends", true, "{\"t\":\"q\",\"d\":\"", true, o.ocioso},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Cru cru(c.porta());
    if (caso.comOla) {
      ASSERT_TRUE(cru.escrever(linhaDoOla(pareado, c.ponte->pc())));
      const auto r = cru.linha();
      ASSERT_TRUE(r);
      ASSERT_EQ((*r)["t"], "ola");
    }
    const auto inicio = std::chrono::steady_clock::now();
    cru.escrever(caso.inicio);
    bool fechou = false;
    while (!fechou && std::chrono::steady_clock::now() - inicio < 5s) {
      if (caso.gotejar) cru.escrever("x");
      teste::girar(50ms);
      fechou = cru.fechado();
    }
    const auto passou = std::chrono::steady_clock::now() - inicio;
    EXPECT_TRUE(fechou);
    EXPECT_GE(passou, caso.prazo - 100ms);
    EXPECT_LT(passou, caso.prazo + 3s);
  }

  // Pings under the idle time keep a paired session open past it.
  pareado.conectar(c.porta());
  ASSERT_EQ(pareado.ola(c.ponte->pc(), c.ponte->publica())["t"], "ola");
  (void)pareado.aberta();
  const auto inicio = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - inicio < 3 * o.ocioso) {
    teste::girar(200ms);
    pareado.pedir({{"op", "ping"}});
    ASSERT_EQ(pareado.aberta()["op"], "pong");
  }
}

TEST(PortaDaPonte, EstranhosNaoTrancamOCelularPareado) {
  OpcoesDaPonte o;
  o.prazoDoOla = 60s; // no stranger leaves on its own while the test runs
  Cenario c(o);
  Aparelho celular = c.parear("celular");
  std::vector<Cru> estranhos;
  for (int i = 0; i < PonteDoPc::kMaxSessoes; ++i) estranhos.emplace_back(c.porta());
  // The newest keep the strangers' few places; the rest were let go.
  ASSERT_TRUE(teste::esperarAte([&] { return abertos(estranhos) == PonteDoPc::kMaxEstranhos; }));

  // The phone is served at once, and a stranger made room for it.
  celular.conectar(c.porta());
  ASSERT_EQ(celular.ola(c.ponte->pc(), c.ponte->publica()).value("t", ""), "ola");
  EXPECT_EQ(celular.aberta()["op"], "estado");
  EXPECT_TRUE(teste::esperarAte([&] { return abertos(estranhos) == PonteDoPc::kMaxEstranhos - 1; }));

  // Once past its hello, no crowd of strangers moves it.
  for (int i = 0; i < PonteDoPc::kMaxSessoes; ++i) estranhos.emplace_back(c.porta());
  teste::esperarAte([&] { return abertos(estranhos) == PonteDoPc::kMaxEstranhos; });
  EXPECT_EQ(abertos(estranhos), static_cast<std::size_t>(PonteDoPc::kMaxEstranhos));
  celular.pedir({{"op", "ping"}});
  EXPECT_EQ(celular.aberta()["op"], "pong");
}

TEST(PortaDaPonte, QuemAbreEmLacoEmpurraOsSeus) {
  OpcoesDaPonte o;
  o.prazoDoOla = 60s;
  Cenario c(o);
  Aparelho celular = c.parear("celular");
  // The phone has connected and not yet said hello when a flood begins
  // from another address.
  Cru aCaminho(c.porta(), "127.0.0.1");
  ASSERT_TRUE(teste::esperarAte([&] { return c.ponte->sessoesAtivas() == 1; }));
  std::vector<Cru> enxurrada;
  for (int i = 0; i < 3 * PonteDoPc::kMaxSessoes; ++i) enxurrada.emplace_back(c.porta(), "127.0.0.2");
  ASSERT_TRUE(teste::esperarAte([&] { return abertos(enxurrada) == PonteDoPc::kMaxEstranhos - 1; }));
  EXPECT_FALSE(aCaminho.fechado());
  ASSERT_TRUE(aCaminho.escrever(linhaDoOla(celular, c.ponte->pc())));
  const auto r = aCaminho.linha();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["t"], "ola");
}

TEST(PortaDaPonte, CheiaQuemSaiEUmEstranho) {
  OpcoesDaPonte o;
  o.prazoDoOla = 60s;
  o.antesDeFecharPareamento = 10ms;
  Cenario c(o);
  std::vector<Aparelho> aparelhos;
  for (int i = 0; i < PonteDoPc::kMaxSessoes; ++i) aparelhos.push_back(c.parear("aparelho-" + std::to_string(i)));
  const auto entrar = [&](Aparelho& a) {
    a.conectar(c.porta());
    EXPECT_EQ(a.ola(c.ponte->pc(), c.ponte->publica()).value("t", ""), "ola") << a.ap;
    EXPECT_EQ(a.aberta()["op"], "estado");
  };
  for (int i = 0; i + 1 < PonteDoPc::kMaxSessoes; ++i) entrar(aparelhos[i]);

  // One place left: a stranger takes it, and gives it up to the next one.
  Cru primeiro(c.porta());
  ASSERT_TRUE(teste::esperarAte([&] { return c.ponte->sessoesAtivas() == PonteDoPc::kMaxSessoes; }));
  Cru segundo(c.porta());
  EXPECT_TRUE(teste::esperarAte([&] { return primeiro.fechado(); }));
  // Then to the last paired device.
  entrar(aparelhos.back());
  EXPECT_TRUE(teste::esperarAte([&] { return segundo.fechado(); }));

  // Every place held by a paired device: the newcomer is turned away.
  Cru terceiro(c.porta());
  EXPECT_TRUE(teste::esperarAte([&] { return terceiro.fechado(); }));
  for (auto& a : aparelhos) {
    SCOPED_TRACE(a.ap);
    a.pedir({{"op", "ping"}});
    EXPECT_EQ(a.aberta()["op"], "pong");
  }
}

} // namespace
