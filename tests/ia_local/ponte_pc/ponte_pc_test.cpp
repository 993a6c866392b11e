#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ia_local/ponte_pc/ponte_de_teste.hpp"

using namespace teste_ponte_pc;
using namespace std::chrono_literals;
using zerezi::OpcoesDaPonte;
using zerezi::PonteDoPc;

namespace {

OpcoesDaPonte portasLivres() {
  OpcoesDaPonte o;
  o.portaTcp = portaLivre();
  o.portaDescoberta = portaLivre();
  return o;
}

TEST(PonteDoPcArquivo, PrimeiraPartidaCriaIdentidadePrivada) {
  Pasta pasta;
  MotorVisto mv;
  auto p = novaPonte(mv, {});
  base::rodar(p->carregar(pasta.caminho.string()));
  EXPECT_EQ(p->pc().size(), 16u);
  EXPECT_EQ(p->publica().size(), 32u);
  const auto arquivo = pasta.caminho / "ponte.json";
  ASSERT_TRUE(fs::exists(arquivo));
  EXPECT_EQ(fs::status(arquivo).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const auto j = JsonDaPonte::parse(lerArquivo(arquivo));
  std::vector<std::string> chaves;
  for (const auto& [k, v] : j.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"usarNoCelular", "controleRemoto", "pc", "k", "aparelhos", "equipes"}));
  EXPECT_EQ(j["pc"], p->pc());
  EXPECT_EQ(j["usarNoCelular"], false);
  EXPECT_TRUE(j["aparelhos"].empty());

  // A second start keeps the same identity.
  auto outra = novaPonte(mv, {});
  base::rodar(outra->carregar(pasta.caminho.string()));
  EXPECT_EQ(outra->pc(), p->pc());
  EXPECT_EQ(outra->publica(), p->publica());
}

TEST(PonteDoPcArquivo, ChaveRuimRenovaEAparelhosTudoOuNada) {
  Pasta pasta;
  const auto arquivo = pasta.caminho / "ponte.json";
  // A short key, and one broken device among good ones.
  const std::string curta = zerezi::primitivas::b64(std::string(16, 'k'));
  const std::string pub = zerezi::primitivas::b64(std::string(32, 'p'));
  std::ofstream(arquivo) << JsonDaPonte{{"usarNoCelular", true},
                                        {"controleRemoto", "sim"},
                                        {"pc", "pc-antigo-123456"},
                                        {"k", curta},
                                        {"aparelhos", {{{"id", "a"}, {"pub", pub}}, {{"id", 7}}}},
                                        {"equipes", {"t2", "t1"}}}
                                .dump();
  MotorVisto mv;
  auto p = novaPonte(mv, {});
  base::rodar(p->carregar(pasta.caminho.string()));
  EXPECT_TRUE(p->usarNoCelular());
  EXPECT_FALSE(p->controleRemoto());
  EXPECT_NE(p->pc(), "pc-antigo-123456");
  EXPECT_EQ(p->pc().size(), 16u);
  EXPECT_TRUE(p->aparelhos().empty());
  const auto j = JsonDaPonte::parse(lerArquivo(arquivo));
  EXPECT_EQ(j["pc"], p->pc());
  std::string k;
  ASSERT_TRUE(zerezi::primitivas::deB64(j["k"].get<std::string>(), k));
  EXPECT_EQ(k.size(), 32u);
}

TEST(PonteDoPcArquivo, TemporarioNasceSoDoDono) {
  Pasta pasta;
  MotorVisto mv;
  auto p = novaPonte(mv, {});
  // ponte.json as a non-empty folder makes the rename fail and leaves the
  // temporary file behind as it was written.
  fs::create_directories(pasta.caminho / "ponte.json" / "x");
  ::umask(0);
  base::rodar(p->carregar(pasta.caminho.string()));
  ::umask(022);
  const auto tmp = pasta.caminho / "ponte.json.tmp";
  ASSERT_TRUE(fs::exists(tmp));
  struct stat st{};
  ASSERT_EQ(::stat(tmp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(fs::is_directory(pasta.caminho / "ponte.json"));
}

// ---- switches ----

struct Conta {
  fakes::ServicoDeConta servico;
  Conta() {
    servico.atenderPonte();
    const std::string base = servico.endereco();
    zerezi::definirFonteDaCredencial([base]() -> base::Tarefa<std::optional<zerezi::CredencialDaConta>> {
      co_return zerezi::CredencialDaConta{base, "chave-da-conta"};
    });
  }
  ~Conta() { zerezi::definirFonteDaCredencial({}); }
};

TEST(PonteDoPcChaves, TabelaDoQueEscuta) {
  Conta conta;
  Pasta pasta;
  MotorVisto mv;
  auto p = novaPonte(mv, portasLivres());
  base::rodar(p->carregar(pasta.caminho.string()));
  struct Caso {
    bool usar, controle, ia;
    bool ativa, rede, nuvem;
  } casos[] = {
      {false, false, false, false, false, false}, {false, true, true, false, false, false},
      {true, false, false, false, false, false},  {true, true, false, true, false, true},
      {true, true, true, true, true, true},       {true, false, true, true, true, true},
      {false, false, true, false, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << "usar=" << c.usar << " controle=" << c.controle << " ia=" << c.ia);
    base::rodar(p->definirControleRemoto(c.controle, c.ia));
    base::rodar(p->definirUsarNoCelular(c.usar, c.ia));
    EXPECT_EQ(p->ativa(), c.ativa);
    EXPECT_EQ(p->portaEmUso().has_value(), c.rede);
    EXPECT_EQ(p->escuta() != nullptr, c.nuvem);
    if (c.ativa) {
      EXPECT_TRUE(p->comConta());
    }
  }
  // The switches reached the store.
  const auto j = JsonDaPonte::parse(lerArquivo(pasta.caminho / "ponte.json"));
  EXPECT_EQ(j["usarNoCelular"], false);
  base::rodar(p->encerrar());
  EXPECT_FALSE(p->ativa());
}

TEST(PonteDoPcChaves, MesmaCredencialMantemAEscuta) {
  Conta conta;
  Pasta pasta;
  MotorVisto mv;
  auto p = novaPonte(mv, portasLivres());
  base::rodar(p->carregar(pasta.caminho.string()));
  base::rodar(p->definirUsarNoCelular(true, true));
  const auto* antes = p->escuta();
  ASSERT_NE(antes, nullptr);
  p->sincronizar(true);
  p->sincronizar(true);
  base::rodar(p->aplicado());
  EXPECT_EQ(p->escuta(), antes);
  base::rodar(p->encerrar());
  EXPECT_EQ(p->escuta(), nullptr);
  EXPECT_FALSE(p->portaEmUso());
}

TEST(PonteDoPcRede, PortaOcupadaDaOutra) {
  Pasta pasta;
  MotorVisto mv;
  auto o = portasLivres();
  GSocketService* outro = g_socket_service_new();
  GInetAddress* qualquer = g_inet_address_new_any(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* a = g_inet_socket_address_new(qualquer, static_cast<guint16>(o.portaTcp));
  ASSERT_TRUE(g_socket_listener_add_address(G_SOCKET_LISTENER(outro), a, G_SOCKET_TYPE_STREAM,
                                            G_SOCKET_PROTOCOL_TCP, nullptr, nullptr, nullptr));
  auto p = novaPonte(mv, o);
  base::rodar(p->carregar(pasta.caminho.string()));
  base::rodar(p->definirUsarNoCelular(true, true));
  ASSERT_TRUE(p->portaEmUso());
  EXPECT_NE(*p->portaEmUso(), o.portaTcp);
  EXPECT_GT(*p->portaEmUso(), 0);
  base::rodar(p->encerrar());
  g_socket_service_stop(outro);
  g_socket_listener_close(G_SOCKET_LISTENER(outro));
  g_object_unref(outro);
  g_object_unref(a);
  g_object_unref(qualquer);
}

TEST(PonteDoPcRede, RespostaDaDescoberta) {
  const std::string marca = zerezi::PonteProtocolo::marcaDoPc("pc-1");
  struct Caso {
    std::string datagrama, origem;
    std::optional<int> porta;
    std::optional<std::string> resposta;
  } casos[] = {
      {"VKP?" + marca, "192.168.1.5", 47815, "VKP!" + marca + ":47815"},
      {"VKP?" + marca, "10.0.0.2", 50000, "VKP!" + marca + ":50000"},
      {"VKP?" + marca, "8.8.8.8", 47815, std::nullopt},
      {"VKP?" + marca + " ", "192.168.1.5", 47815, std::nullopt},
      {"VKP?outra", "192.168.1.5", 47815, std::nullopt},
      {"VKP?" + marca, "192.168.1.5", std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.datagrama + " from " + c.origem);
    EXPECT_EQ(PonteDoPc::respostaDaDescoberta("pc-1", c.datagrama, c.origem, c.porta), c.resposta);
  }
}

TEST(PonteDoPcRede, DescobertaResponde) {
  Pasta pasta;
  MotorVisto mv;
  auto o = portasLivres();
  auto p = novaPonte(mv, o);
  base::rodar(p->carregar(pasta.caminho.string()));
  base::rodar(p->definirUsarNoCelular(true, true));
  ASSERT_TRUE(p->portaEmUso());
  GSocket* u = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
  g_socket_set_blocking(u, FALSE);
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* destino = g_inet_socket_address_new(lo, static_cast<guint16>(o.portaDescoberta));
  const auto sondar = [&](const std::string& texto) -> std::string {
    g_socket_send_to(u, destino, texto.data(), texto.size(), nullptr, nullptr);
    std::string r;
    teste::esperarAte(
        [&] {
          char buf[256];
          const gssize n = g_socket_receive(u, buf, sizeof buf, nullptr, nullptr);
          if (n > 0) r.assign(buf, static_cast<std::size_t>(n));
          return !r.empty();
        },
        1500ms);
    return r;
  };
  const std::string marca = zerezi::PonteProtocolo::marcaDoPc(p->pc());
  EXPECT_EQ(sondar("VKP?errada"), "");
  EXPECT_EQ(sondar("VKP?" + marca), "VKP!" + marca + ":" + std::to_string(*p->portaEmUso()));
  g_object_unref(destino);
  g_object_unref(lo);
  g_socket_close(u, nullptr);
  g_object_unref(u);
  base::rodar(p->encerrar());
}

} // namespace
