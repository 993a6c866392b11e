// The home-network channel over real loopback sockets: a raw peer on one
// side gives full control of the bytes and of when they are read.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ia_local/ponte_transporte/coletor_de_linhas.hpp"

namespace canal_tcp_teste {

using teste_da_ponte::Coletor;

using zerezi::CanalDaPonte;
using zerezi::CanalTcp;

// A listening socket on loopback the test accepts from by hand.
struct Escuta {
  int fd = -1;
  int porta = 0;
  explicit Escuta(int fila = 8) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, fila);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    porta = ntohs(a.sin_port);
  }
  ~Escuta() { ::close(fd); }
  int aceitar() const { return ::accept(fd, nullptr, nullptr); }
};

void escreverTudo(int fd, const std::string& bytes) {
  std::size_t feito = 0;
  while (feito < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + feito, bytes.size() - feito, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      feito += static_cast<std::size_t>(n);
    } else {
      teste::girar(std::chrono::milliseconds(2)); // the channel reads on the loop
    }
  }
}

// Reads what has arrived so far without blocking; false once the peer ended.
bool lerDisponivel(int fd, std::string& destino) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      destino.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
}

struct Par {
  Escuta escuta;
  std::shared_ptr<CanalTcp> canal;
  int peer = -1;
  Par() {
    canal = base::rodar(CanalTcp::conectar("127.0.0.1", escuta.porta));
    peer = escuta.aceitar();
  }
  ~Par() {
    if (peer >= 0) ::close(peer);
  }
};

struct CasoDeLeitura {
  const char* nome;
  std::vector<std::string> pedacos; // written one after another
  std::vector<std::string> linhas;
};

TEST(CanalTcp, CortaOsBytesEmLinhas) {
  const std::string longa(2 * 1024 * 1024, 'x');
  const std::vector<CasoDeLeitura> casos = {
      {"vazias caem", {"a\n\nb\n"}, {"a", "b"}},
      {"o CR fica na linha", {"x\r\n\r\n"}, {"x\r", "\r"}},
      {"uma linha em muitas escritas", {"ol", "a, mu", "nd", "o\nfi", "m\n"}, {"ola, mundo", "fim"}},
      {"UTF-8 malformado trocado", {"a\xff" "b\n", "\xc3(\n"}, {"a\xef\xbf\xbd" "b", "\xef\xbf\xbd("}},
      {"um caractere cortado entre leituras", {"ol\xc3", "\xa1 \xe2\x82", "\xac\n"}, {"ol\xc3\xa1 \xe2\x82\xac"}},
      {"uma linha de 2 MiB", {longa.substr(0, 1000), longa.substr(1000) + "\n"}, {longa}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Par par;
    auto coletor = Coletor::de(par.canal);
    for (const auto& p : caso.pedacos) {
      escreverTudo(par.peer, p);
      teste::girar(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(teste::esperarAte([&] { return coletor->linhas.size() >= caso.linhas.size(); },
                                  std::chrono::seconds(20)));
    teste::girar(std::chrono::milliseconds(20));
    EXPECT_EQ(coletor->linhas, caso.linhas);
    EXPECT_FALSE(par.canal->fechado());
  }
}

TEST(CanalTcp, UmaLinhaSemFimPassandoDoLimiteFechaOCanal) {
  constexpr std::size_t kLimite = 6u * 1024u * 1024u;
  std::string e;
  for (std::size_t i = 0; i < 3'500'000; ++i) e += "\xc3\xa9"; // 7 MB, but fewer characters than the limit
  struct Caso {
    const char* nome;
    std::string corpo;
    bool fecha;
  };
  const std::vector<Caso> casos = {
      {"no limite", std::string(kLimite, 'a'), false},
      {"um além do limite", std::string(kLimite + 1, 'a'), true},
      {"contado em caracteres", e, false},
      {"o que veio antes da linha não conta", "curta\n" + std::string(kLimite, 'b'), false},
      {"um NUL também é um caractere", std::string(kLimite + 1, '\0'), true},
      {"além do limite mesmo terminada", std::string(kLimite + 1, 'a') + "\n", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Par par;
    auto coletor = Coletor::de(par.canal);
    escreverTudo(par.peer, caso.corpo);
    if (caso.fecha) {
      ASSERT_TRUE(teste::esperarAte([&] { return coletor->terminou; }, std::chrono::seconds(20)));
      EXPECT_TRUE(par.canal->fechado());
      EXPECT_TRUE(coletor->linhas.empty());
    } else {
      // Let the channel take in the whole unfinished line before it ends.
      teste::girar(std::chrono::milliseconds(150));
      escreverTudo(par.peer, "\n");
      const std::size_t esperadas = caso.corpo.starts_with("curta") ? 2 : 1;
      ASSERT_TRUE(teste::esperarAte([&] { return coletor->linhas.size() == esperadas || coletor->terminou; },
                                    std::chrono::seconds(20)));
      EXPECT_FALSE(par.canal->fechado());
      ASSERT_EQ(coletor->linhas.size(), esperadas);
      EXPECT_EQ(coletor->linhas.back().size(), caso.corpo.size() - (esperadas == 2 ? 6 : 0));
    }
  }
}

TEST(CanalTcp, EnviaEmOrdemMesmoAUmParQueDemoraALer) {
  Par par;
  // Far more than the socket buffers hold while the peer reads nothing.
  std::vector<std::string> enviadas;
  for (int i = 0; i < 400; ++i) enviadas.push_back(std::to_string(i) + ":" + std::string(20000 + i, 'a' + i % 26));
  for (const auto& l : enviadas) par.canal->enviar(l);
  // The loop stays free while the writes wait for the peer.
  bool girou = false;
  g_idle_add([](gpointer d) -> gboolean {
    *static_cast<bool*>(d) = true;
    return G_SOURCE_REMOVE;
  }, &girou);
  ASSERT_TRUE(teste::esperarAte([&] { return girou; }));
  EXPECT_FALSE(par.canal->fechado());

  std::string recebido;
  std::string esperado;
  for (const auto& l : enviadas) esperado += l + "\n";
  ASSERT_TRUE(teste::esperarAte([&] {
    lerDisponivel(par.peer, recebido);
    return recebido.size() >= esperado.size();
  }, std::chrono::seconds(20)));
  EXPECT_TRUE(recebido == esperado);
}

TEST(CanalTcp, FecharUmLadoTerminaOOutro) {
  // The peer ends: what it sent before still arrives, then nothing.
  {
    Par par;
    auto coletor = Coletor::de(par.canal);
    escreverTudo(par.peer, "antes\nsem fim");
    ::close(par.peer);
    par.peer = -1;
    ASSERT_TRUE(teste::esperarAte([&] { return coletor->terminou; }));
    EXPECT_EQ(coletor->linhas, std::vector<std::string>{"antes"});
    EXPECT_TRUE(par.canal->fechado());
  }
  // Closing here, twice: the peer sees the end, sending does nothing.
  {
    Par par;
    auto coletor = Coletor::de(par.canal);
    EXPECT_EQ(par.canal->enderecoRemoto(), "127.0.0.1");
    par.canal->enviar("ultima");
    std::string recebido;
    ASSERT_TRUE(teste::esperarAte([&] {
      lerDisponivel(par.peer, recebido);
      return recebido == "ultima\n";
    }));
    base::rodar(par.canal->fechar());
    base::rodar(par.canal->fechar());
    par.canal->enviar("depois");
    ASSERT_TRUE(teste::esperarAte([&] { return coletor->terminou; }));
    ASSERT_TRUE(teste::esperarAte([&] { return !lerDisponivel(par.peer, recebido); }));
    EXPECT_EQ(recebido, "ultima\n");
    EXPECT_TRUE(par.canal->fechado());
  }
}

TEST(CanalTcp, DoisCanaisConversamPeloListener) {
  // The computer's side is made from an accepted connection.
  GSocketListener* ouvinte = g_socket_listener_new();
  const guint16 porta = g_socket_listener_add_any_inet_port(ouvinte, nullptr, nullptr);
  ASSERT_NE(porta, 0);
  std::shared_ptr<CanalTcp> pc;
  g_socket_listener_accept_async(ouvinte, nullptr, [](GObject* o, GAsyncResult* r, gpointer d) {
    GSocketConnection* c = g_socket_listener_accept_finish(G_SOCKET_LISTENER(o), r, nullptr, nullptr);
    if (!c) return;
    *static_cast<std::shared_ptr<CanalTcp>*>(d) = std::make_shared<CanalTcp>(c);
    g_object_unref(c);
  }, &pc);
  auto celular = base::rodar(CanalTcp::conectar("127.0.0.1", porta));
  ASSERT_TRUE(teste::esperarAte([&] { return pc != nullptr; }));
  auto noPc = Coletor::de(pc);
  auto noCelular = Coletor::de(celular);
  for (int i = 0; i < 100; ++i) {
    celular->enviar("c" + std::to_string(i));
    pc->enviar("p" + std::to_string(i));
  }
  ASSERT_TRUE(teste::esperarAte([&] { return noPc->linhas.size() == 100 && noCelular->linhas.size() == 100; }));
  EXPECT_EQ(noPc->linhas.front(), "c0");
  EXPECT_EQ(noPc->linhas.back(), "c99");
  EXPECT_EQ(noCelular->linhas[42], "p42");
  EXPECT_EQ(pc->via(), "casa");
  EXPECT_EQ(pc->enderecoRemoto(), "127.0.0.1");
  base::rodar(celular->fechar());
  ASSERT_TRUE(teste::esperarAte([&] { return noPc->terminou && pc->fechado(); }));
  g_socket_listener_close(ouvinte);
  g_object_unref(ouvinte);
}

TEST(CanalTcp, ConectarFalhaSemEsperarParaSempre) {
  // A full accept queue drops the handshake, as a silent host does.
  Escuta muda(0);
  std::vector<int> enchendo;
  for (int i = 0; i < 4; ++i) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(muda.porta));
    ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    enchendo.push_back(s);
  }
  teste::girar(std::chrono::milliseconds(50));
  auto motivo = [](int porta) {
    try {
      base::rodar(CanalTcp::conectar("127.0.0.1", porta));
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("connected");
  };
  EXPECT_EQ(motivo(muda.porta), "connection timed out");

  // Nobody listening: refused, at once.
  int fechada = 0;
  {
    Escuta e;
    fechada = e.porta;
  }
  const std::string recusada = motivo(fechada);
  EXPECT_NE(recusada, "connected");
  EXPECT_NE(recusada, "connection timed out");
  for (int s : enchendo) ::close(s);
}

} // namespace canal_tcp_teste
