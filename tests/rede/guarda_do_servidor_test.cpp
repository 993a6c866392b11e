// The servers' guard on a real server and raw sockets: refusals judged on the
// head leave the body unread, bodies past the limit are cut, slow, idle and
// surplus connections are closed.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include "rede/guarda_do_servidor.hpp"
#include "tests/comum/cliente_cru.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kLimite = 1 << 20;
constexpr int kMaxConexoes = 3;

// A server with a key, its own origin and a 1 MiB limit; it answers with the
// size of the body it read.
struct ServidorGuardado {
  SoupServer* servidor = soup_server_new(nullptr, nullptr);
  int porta = 0;
  int atendidos = 0;

  ServidorGuardado() {
    guarda::instalar(servidor, {.limiteDoCorpo = kLimite,
                                .maxConexoes = kMaxConexoes,
                                .prazoDosCabecalhos = 300ms,
                                .prazoOcioso = 500ms,
                                .conferir = [this](SoupServerMessage* msg) -> std::optional<guarda::Resposta> {
                                  auto* h = soup_server_message_get_request_headers(msg);
                                  const char* o = soup_message_headers_get_one(h, "Origin");
                                  if (!guarda::parLocal(msg) || !guarda::hostLocal(msg, porta) ||
                                      (o && !guarda::origemLocal(o, porta)))
                                    return guarda::Resposta{403, "text/plain", "longe"};
                                  if (!guarda::chaveConfere(msg, "segredo"))
                                    return guarda::Resposta{401, "text/plain", "chave"};
                                  return std::nullopt;
                                },
                                .responder = [](guarda::Motivo) {
                                  return guarda::Resposta{0, "text/plain", "guarda"};
                                }});
    soup_server_add_handler(servidor, nullptr, &ServidorGuardado::atender, this, nullptr);
    soup_server_listen_local(servidor, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    porta = guarda::portaOuvida(servidor);
  }
  ~ServidorGuardado() {
    soup_server_disconnect(servidor);
    g_object_unref(servidor);
  }

  static void atender(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer d) {
    ++static_cast<ServidorGuardado*>(d)->atendidos;
    const std::string tamanho = std::to_string(soup_server_message_get_request_body(msg)->length);
    soup_server_message_set_status(msg, 200, nullptr);
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_COPY, tamanho.data(), tamanho.size());
  }

  std::string cabeca(const std::string& resto) const {
    return "Host: 127.0.0.1:" + std::to_string(porta) + "\r\n" + resto;
  }
};

TEST(GuardaDoServidor, CabecaJulgadaAntesDoCorpo) {
  ServidorGuardado s;
  const std::string chave = "Authorization: Bearer segredo\r\n";
  const std::string host = "Host: 127.0.0.1:" + std::to_string(s.porta) + "\r\n";
  struct Caso {
    const char* nome;
    std::string pedido;
    int status;
  };
  const std::vector<Caso> casos = {
      {"a chave certa", "GET / HTTP/1.1\r\n" + host + chave + "\r\n", 200},
      {"sem chave", "GET / HTTP/1.1\r\n" + host + "\r\n", 401},
      {"chave errada", "GET / HTTP/1.1\r\n" + host + "Authorization: Bearer segredO\r\n\r\n", 401},
      {"espaço depois da chave", "GET / HTTP/1.1\r\n" + host + "Authorization: Bearer segredo \r\n\r\n", 401},
      {"tab depois da chave", "GET / HTTP/1.1\r\n" + host + "Authorization: Bearer segredo\t\r\n\r\n", 401},
      {"espaço antes do esquema", "GET / HTTP/1.1\r\n" + host + "Authorization:  Bearer segredo\r\n\r\n", 401},
      {"Host repetido", "GET / HTTP/1.1\r\n" + host + "Host: 127.0.0.1:1\r\n" + chave + "\r\n", 400},
      {"Host repetido, o último certo", "GET / HTTP/1.1\r\nHost: mal.exemplo\r\n" + host + chave + "\r\n", 400},
      {"Authorization repetida", "GET / HTTP/1.1\r\n" + host + chave + "Authorization: Bearer x\r\n\r\n", 400},
      {"Host de fora", "GET / HTTP/1.1\r\nHost: mal.exemplo:" + std::to_string(s.porta) + "\r\n" + chave + "\r\n",
       403},
      {"Host em outra porta", "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\n" + chave + "\r\n", 403},
      {"Origin de outra página", "GET / HTTP/1.1\r\n" + host + chave + "Origin: https://mal.exemplo\r\n\r\n", 403},
      {"Origin nula", "GET / HTTP/1.1\r\n" + host + chave + "Origin: null\r\n\r\n", 403},
      {"Origin do próprio servidor",
       "GET / HTTP/1.1\r\n" + host + chave + "Origin: http://127.0.0.1:" + std::to_string(s.porta) + "\r\n\r\n", 200},
      {"corpo declarado acima do limite",
       "POST / HTTP/1.1\r\n" + host + chave + "Content-Length: " + std::to_string(kLimite + 1) + "\r\n\r\n", 413},
  };
  std::vector<int> obtidos(casos.size());
  teste::comLaco([&] {
    for (std::size_t i = 0; i < casos.size(); ++i) {
      teste::ClienteCru c(s.porta);
      c.enviar(casos[i].pedido);
      obtidos[i] = teste::statusDe(c.resposta());
    }
  });
  int aceitos = 0;
  for (std::size_t i = 0; i < casos.size(); ++i) {
    EXPECT_EQ(obtidos[i], casos[i].status) << casos[i].nome;
    if (casos[i].status == 200) ++aceitos;
  }
  EXPECT_EQ(s.atendidos, aceitos) << "a refused request reached the handler";
}

TEST(GuardaDoServidor, ChaveComEspacoNaConexaoMantida) {
  // The second request's head is seen as it came as well.
  ServidorGuardado s;
  const std::string pedido = "GET / HTTP/1.1\r\n" + s.cabeca("Authorization: Bearer segredo");
  int primeiro = 0, segundo = 0;
  teste::comLaco([&] {
    teste::ClienteCru c(s.porta);
    c.enviar(pedido + "\r\n\r\n");
    primeiro = teste::statusDe(c.resposta());
    c.enviar(pedido + " \r\n\r\n");
    segundo = teste::statusDe(c.resposta());
  });
  EXPECT_EQ(primeiro, 200);
  EXPECT_EQ(segundo, 401);
}

TEST(GuardaDoServidor, CorpoRecusadoNaoEntraNaMemoria) {
  ServidorGuardado s;
  constexpr std::size_t kGrande = std::size_t(512) << 20;
  struct Caso {
    const char* nome;
    std::string cabeca;
    int status;
  };
  const std::vector<Caso> casos = {
      {"sem chave", "POST / HTTP/1.1\r\n" + s.cabeca("Content-Length: " + std::to_string(kGrande) + "\r\n\r\n"), 401},
      {"acima do limite",
       "POST / HTTP/1.1\r\n" +
           s.cabeca("Authorization: Bearer segredo\r\nContent-Length: " + std::to_string(kGrande) + "\r\n\r\n"),
       413},
  };
  for (const auto& caso : casos) {
    teste::EnvioGrande r;
    teste::comLaco([&] { r = teste::enviarCorpoGrande(s.porta, caso.cabeca, kGrande); });
    EXPECT_TRUE(r.respondeuAntesDoCorpo) << caso.nome;
    EXPECT_EQ(r.status, caso.status) << caso.nome;
    EXPECT_LT(r.enviados, kGrande) << caso.nome << ": the server read the whole body";
    EXPECT_LT(r.crescimentoKb, 64 * 1024) << caso.nome;
  }
  EXPECT_EQ(s.atendidos, 0);
}

TEST(GuardaDoServidor, CorpoEmPedacosCortadoNoLimite) {
  ServidorGuardado s;
  const std::string cabeca =
      "POST / HTTP/1.1\r\n" + s.cabeca("Authorization: Bearer segredo\r\nTransfer-Encoding: chunked\r\n\r\n");
  const std::string pedaco(64 * 1024, 'y');
  const std::string quadro = "10000\r\n" + pedaco + "\r\n";
  std::optional<std::string> pequeno, grande;
  bool fechou = false;
  teste::comLaco([&] {
    {
      teste::ClienteCru c(s.porta);
      c.enviar(cabeca + quadro + quadro + "0\r\n\r\n");
      pequeno = c.resposta();
    }
    teste::ClienteCru c(s.porta);
    c.enviar(cabeca);
    // Past 1 MiB the answer comes; sending on stops at the closed connection.
    for (int i = 0; i < 64 && c.enviar(quadro); ++i) {}
    grande = c.resposta();
    fechou = c.fechouEm(2s);
  });
  EXPECT_EQ(teste::statusDe(pequeno), 200);
  EXPECT_TRUE(pequeno && pequeno->ends_with(std::to_string(2 * pedaco.size())));
  EXPECT_EQ(teste::statusDe(grande), 413);
  EXPECT_TRUE(fechou);
  EXPECT_EQ(s.atendidos, 1);
}

TEST(GuardaDoServidor, RecusaComCorpoPequenoTemResposta) {
  // A client that sent its short body whole still reads its refusal.
  ServidorGuardado s;
  std::optional<std::string> r;
  teste::comLaco([&] {
    teste::ClienteCru c(s.porta);
    c.enviar("POST / HTTP/1.1\r\n" + s.cabeca("Content-Length: 5\r\n\r\nabcde"));
    r = c.resposta();
  });
  EXPECT_EQ(teste::statusDe(r), 401);
  EXPECT_TRUE(r && r->ends_with("chave"));
}

TEST(GuardaDoServidor, ConexoesLentasOuOciosasFecham) {
  ServidorGuardado s;
  const std::string completo = "GET / HTTP/1.1\r\n" + s.cabeca("Authorization: Bearer segredo\r\n\r\n");
  struct Caso {
    const char* nome;
    std::string enviado;
    bool esperaResposta;
  };
  const std::vector<Caso> casos = {
      {"meia linha de pedido", "GET / HT", false},
      {"cabeça sem fim", "GET / HTTP/1.1\r\n" + s.cabeca("X-A: 1\r\n"), false},
      {"mantida sem outro pedido", completo, true},
      {"corpo que não vem", "POST / HTTP/1.1\r\n" + s.cabeca("Authorization: Bearer segredo\r\nContent-Length: 10\r\n\r\nab"),
       false},
  };
  for (const auto& caso : casos) {
    bool cedo = true, fechou = false;
    int status = 0;
    teste::comLaco([&] {
      teste::ClienteCru c(s.porta);
      c.enviar(caso.enviado);
      if (caso.esperaResposta) status = teste::statusDe(c.resposta());
      // Not before its limit (300 or 500 ms), but well within a few seconds.
      cedo = c.fechouEm(150ms);
      fechou = cedo || c.fechouEm(5s);
    });
    EXPECT_FALSE(cedo) << caso.nome;
    EXPECT_TRUE(fechou) << caso.nome;
    EXPECT_EQ(status, caso.esperaResposta ? 200 : 0) << caso.nome;
  }
}

TEST(GuardaDoServidor, PrazoDaCabecaMantidaContaDoPrimeiroByte) {
  // Kept alive, the next request may wait up to the idle limit to begin,
  // but its head must then end within the head limit.
  ServidorGuardado s;
  const std::string completo = "GET / HTTP/1.1\r\n" + s.cabeca("Authorization: Bearer segredo\r\n\r\n");
  int primeiro = 0;
  bool fechou = false;
  std::chrono::milliseconds aos{};
  teste::comLaco([&] {
    teste::ClienteCru c(s.porta);
    c.enviar(completo);
    primeiro = teste::statusDe(c.resposta());
    std::this_thread::sleep_for(100ms);
    c.enviar("GET / HT");
    const auto inicio = std::chrono::steady_clock::now();
    fechou = c.fechouEm(5s);
    aos = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  });
  EXPECT_EQ(primeiro, 200);
  EXPECT_TRUE(fechou);
  EXPECT_GE(aos, 200ms);
}

TEST(GuardaDoServidor, LimiteDeConexoes) {
  ServidorGuardado s;
  const std::string completo = "GET / HTTP/1.1\r\n" + s.cabeca("Authorization: Bearer segredo\r\n\r\n");
  int excedente = 0, depois = 0;
  bool excedenteFechou = false;
  teste::comLaco([&] {
    std::vector<std::unique_ptr<teste::ClienteCru>> ocupando;
    for (int i = 0; i < kMaxConexoes; ++i) {
      ocupando.push_back(std::make_unique<teste::ClienteCru>(s.porta));
      ocupando.back()->enviar("GET");
    }
    std::this_thread::sleep_for(100ms);
    {
      teste::ClienteCru c(s.porta);
      c.enviar(completo);
      excedente = teste::statusDe(c.resposta());
      excedenteFechou = c.fechouEm(2s);
    }
    ocupando.clear();
    std::this_thread::sleep_for(100ms);
    // Connections that came and went no longer count.
    for (int i = 0; i < 3 * kMaxConexoes; ++i) {
      teste::ClienteCru c(s.porta);
      c.enviar(completo);
      if (teste::statusDe(c.resposta()) == 200) ++depois;
    }
  });
  EXPECT_EQ(excedente, 503);
  EXPECT_TRUE(excedenteFechou);
  EXPECT_EQ(depois, 3 * kMaxConexoes);
}

} // namespace
} // namespace zerezi
