// The LAN folder client against a scripted loopback server: pairing, every
// operation's request and answer, statuses, limits and the reference reads;
// discovery against a UDP responder on loopback.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/fakes/respondedor_de_procura.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Consulta = std::map<std::string, std::string>;

constexpr const char* kChave = "AAAABBBBCCCCDDDDEEEEFFFFGGGGHHHH";

Consulta consultaDe(const fakes::PedidoAoServico& p) {
  Consulta r;
  if (p.consulta.empty()) return r;
  GHashTable* t = soup_form_decode(p.consulta.c_str());
  GHashTableIter it;
  gpointer k, v;
  g_hash_table_iter_init(&it, t);
  while (g_hash_table_iter_next(&it, &k, &v)) r[static_cast<char*>(k)] = static_cast<char*>(v);
  g_hash_table_unref(t);
  return r;
}

std::string sha256(const std::string& s) {
  gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, s.c_str(), -1);
  std::string r(h);
  g_free(h);
  return r;
}

int portaSemNinguem() {
  base::ObjetoG<GSocket> s(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr));
  base::ObjetoG<GInetAddress> lo(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  base::ObjetoG<GSocketAddress> a(g_inet_socket_address_new(lo.get(), 0));
  g_socket_bind(s.get(), a.get(), FALSE, nullptr);
  base::ObjetoG<GSocketAddress> local(g_socket_get_local_address(s.get(), nullptr));
  const int porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local.get()));
  g_socket_close(s.get(), nullptr);
  return porta;
}

// What a failed task raised, by kind: "ErroDePasta: <message>", "limite",
// "prazo: <code>", or the text of anything else.
template <typename T>
std::string falhaDe(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const ErroDePasta& e) {
    return "ErroDePasta: " + e.mensagem();
  } catch (const LimiteDeLeituraDaPasta&) {
    return "limite";
  } catch (const PrazoDaPastaEsgotado& e) {
    return std::string("prazo: ") + e.what();
  } catch (const std::invalid_argument& e) {
    return std::string("argumento: ") + e.what();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "ok";
}

struct ClienteDePastaTest : ::testing::Test {
  fakes::ServicoDeConta servidor;
  int porta = 0;
  std::unique_ptr<ClienteDePasta> cliente;

  void SetUp() override {
    porta = std::stoi(servidor.endereco().substr(servidor.endereco().rfind(':') + 1));
    cliente = std::make_unique<ClienteDePasta>("127.0.0.1", porta, kChave);
  }
  const fakes::PedidoAoServico& ultimo() const { return servidor.pedidos().back(); }
};

TEST_F(ClienteDePastaTest, PairingSendsTheTrimmedCodeAndTheNewClientCarriesTheKey) {
  servidor.responder("POST", "/parear",
                     fakes::RespostaDoServico{200, R"({"chave":"k-nova","aparelho":"note-da-ana","raiz":"/home/ana/fotos","pasta":"fotos"})"});
  auto par = base::rodar(ClienteDePasta::parear("  123456 \n", "127.0.0.1", porta));
  ASSERT_EQ(servidor.pedidos().size(), 1u);
  EXPECT_EQ(json::parse(ultimo().corpo), (json{{"codigo", "123456"}}));
  EXPECT_FALSE(ultimo().cabecalho("authorization")) << "pairing carries no key";
  EXPECT_EQ(par.aparelho, "note-da-ana");
  EXPECT_EQ(par.raiz, "/home/ana/fotos");
  EXPECT_EQ(par.pasta, "fotos");
  ASSERT_TRUE(par.cliente);
  EXPECT_EQ(par.cliente->chave(), "k-nova");

  servidor.responder("GET", "/ola", fakes::RespostaDoServico{200, R"({"aparelho":"note-da-ana","resourcesV1":true})"});
  const json ola = base::rodar(par.cliente->ola());
  EXPECT_EQ(ola["resourcesV1"], true);
  EXPECT_EQ(ultimo().cabecalho("authorization"), std::optional<std::string>("Bearer k-nova"));
}

TEST_F(ClienteDePastaTest, PairingFailuresReadAsThePersonShouldSeeThem) {
  struct Caso {
    unsigned status;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {403, "ErroDePasta: Código errado. Confira o que está na tela do outro aparelho."},
      {503, "ErroDePasta: O outro aparelho parou de compartilhar."},
      {500, "ErroDePasta: O outro aparelho respondeu 500."},
      {401, "ErroDePasta: O outro aparelho respondeu 401."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.status);
    servidor.responder("POST", "/parear", fakes::RespostaDoServico{c.status, ""});
    EXPECT_EQ(falhaDe(ClienteDePasta::parear("111111", "127.0.0.1", porta)), c.esperado);
  }
  EXPECT_EQ(falhaDe(ClienteDePasta::parear("111111", "127.0.0.1", portaSemNinguem())),
            "ErroDePasta: Não alcancei esse aparelho. Os dois estão no mesmo wi-fi?");
  servidor.responder("POST", "/parear", fakes::RespostaDoServico{200, "isso não é json"});
  EXPECT_NE(falhaDe(ClienteDePasta::parear("111111", "127.0.0.1", porta)).rfind("ErroDePasta", 0), 0u)
      << "an answer that does not parse passes through unchanged";
}

TEST_F(ClienteDePastaTest, EachOperationSendsItsRequestWithTheKey) {
  servidor.responderOutros([](const fakes::PedidoAoServico&) { return fakes::RespostaDoServico{200, R"({"ok":true})"}; });
  const std::string estranho = "/home/ana/a b/ç&=+%.txt";
  struct Caso {
    const char* nome;
    std::function<void()> chamar;
    std::string metodo;
    std::string caminho;
    Consulta consulta;
    std::string corpo;
  };
  const std::vector<Caso> casos = {
      {"existe", [&] { base::rodar(cliente->existe(estranho)); }, "GET", "/existe", {{"c", estranho}}, ""},
      {"gravarBytes", [&] { base::rodar(cliente->gravarBytes("a.bin", {0, 1, 2, 255})); }, "POST", "/gravar",
       {{"c", "a.bin"}}, std::string("\0\1\2\xff", 4)},
      {"mover", [&] { base::rodar(cliente->mover("/r/a", "/r/b c")); }, "POST", "/mover", {{"de", "/r/a"}, {"para", "/r/b c"}}, ""},
      {"criarPasta", [&] { base::rodar(cliente->criarPasta("/r/n")); }, "POST", "/criar-pasta", {{"c", "/r/n"}}, ""},
      {"criarArquivo", [&] { base::rodar(cliente->criarArquivo("/r/n.txt")); }, "POST", "/criar-arquivo", {{"c", "/r/n.txt"}}, ""},
      {"remover", [&] { base::rodar(cliente->remover("/r/x")); }, "DELETE", "/remover", {{"c", "/r/x"}}, ""},
      {"metricas", [&] { base::rodar(cliente->metricas("")); }, "GET", "/metricas", {{"c", ""}}, ""},
      {"ola", [&] { base::rodar(cliente->ola()); }, "GET", "/ola", {}, ""},
      {"buscar", [&] { servidor.responder("GET", "/buscar", fakes::RespostaDoServico{200, R"({"itens":[]})"});
                       base::rodar(cliente->buscar("/r", "a.*b")); },
       "GET", "/buscar", {{"c", "/r"}, {"re", "a.*b"}, {"teto", "400"}}, ""},
      {"lerBytes", [&] { base::rodar(cliente->lerBytes("/r/x")); }, "GET", "/ler", {{"c", "/r/x"}}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    servidor.esquecerPedidos();
    c.chamar();
    ASSERT_EQ(servidor.pedidos().size(), 1u);
    EXPECT_EQ(ultimo().metodo, c.metodo);
    EXPECT_EQ(ultimo().caminho, c.caminho);
    EXPECT_EQ(consultaDe(ultimo()), c.consulta);
    EXPECT_EQ(ultimo().corpo, c.corpo);
    EXPECT_EQ(ultimo().cabecalho("authorization"), std::optional<std::string>(std::string("Bearer ") + kChave));
  }
}

TEST_F(ClienteDePastaTest, AnswersBecomeItemsFlagsAndMaps) {
  servidor.responder("GET", "/listar", fakes::RespostaDoServico{200, R"({"itens":[
      {"nome":"src","caminho":"/r/src","pasta":true,"tamanho":0},
      {"nome":"a.txt","caminho":"/r/a.txt","pasta":"true","tamanho":12.9},
      {"nome":7,"caminho":"/r/7"}]})"});
  const auto itens = base::rodar(cliente->listar("/r"));
  ASSERT_EQ(itens.size(), 3u);
  EXPECT_TRUE(itens[0].pasta);
  EXPECT_EQ(itens[1].nome, "a.txt");
  EXPECT_FALSE(itens[1].pasta) << "only a true value is a folder";
  EXPECT_EQ(itens[1].tamanho, 12);
  EXPECT_EQ(itens[2].nome, "7");
  EXPECT_EQ(itens[2].tamanho, 0);

  servidor.responder("GET", "/buscar", fakes::RespostaDoServico{200, R"({"itens":[{"nome":"b","caminho":"/r/b","pasta":true,"tamanho":9}]})"});
  const auto achados = base::rodar(cliente->buscar("/r", "b"));
  ASSERT_EQ(achados.size(), 1u);
  EXPECT_FALSE(achados[0].pasta);
  EXPECT_EQ(achados[0].tamanho, 0);

  for (const auto& [corpo, esperado] : std::vector<std::pair<std::string, bool>>{
           {R"({"existe":true})", true}, {R"({"existe":"true"})", false}, {R"({})", false}}) {
    servidor.responder("GET", "/existe", fakes::RespostaDoServico{200, corpo});
    EXPECT_EQ(base::rodar(cliente->existe("/r/a")), esperado) << corpo;
  }

  // The metrics map the other device collected reads back as the same record.
  servidor.responder("GET", "/metricas",
                     fakes::RespostaDoServico{200, R"({"arquivos":3,"bytes":40.7,"ultima_edicao_ms":1700000000000,)"
                                                   R"("sistema":" Linux 6.1 ","mudancas":null,"linhas":9,"parcial":true})"});
  const auto m = base::rodar(cliente->metricas("/r"));
  EXPECT_EQ(m.arquivos, 3);
  EXPECT_EQ(m.bytes, 40);
  EXPECT_EQ(m.ultimaEdicaoMs, 1700000000000);
  EXPECT_EQ(m.sistema, "Linux 6.1");
  EXPECT_FALSE(m.mudancas);
  EXPECT_TRUE(m.parcial);
  EXPECT_EQ(m.toMap(), (json{{"arquivos", 3}, {"bytes", 40}, {"ultima_edicao_ms", 1700000000000}, {"sistema", "Linux 6.1"}, {"parcial", true}}));
  servidor.responder("GET", "/metricas", fakes::RespostaDoServico{200, R"({"arquivos":"3"})"});
  EXPECT_NE(falhaDe(cliente->metricas("/r")), "ok") << "a count that is not a number";

  servidor.responder("GET", "/ler", fakes::RespostaDoServico{200, std::string("\0\xff\x01", 3)});
  EXPECT_EQ(base::rodar(cliente->lerBytes("/r/a")), (std::vector<std::uint8_t>{0, 255, 1}));

  // Answers that are not the object expected fail the call.
  servidor.responder("GET", "/listar", fakes::RespostaDoServico{200, R"({"itens":{}})"});
  EXPECT_NE(falhaDe(cliente->listar("/r")), "ok");
  servidor.responder("GET", "/ola", fakes::RespostaDoServico{200, "[]"});
  EXPECT_NE(falhaDe(cliente->ola()), "ok");
}

TEST_F(ClienteDePastaTest, StatusesBecomeThePersonsMessages) {
  struct Caso {
    unsigned status;
    std::string esperado;
  };
  const std::vector<Caso> casos = {
      {401, "ErroDePasta: O outro aparelho não reconheceu esta ligação. Ele pode ter parado de compartilhar — peça o código de novo."},
      {403, "ErroDePasta: Esse caminho está fora da pasta compartilhada."},
      {404, "ErroDePasta: Não achei esse arquivo no outro aparelho."},
      {409, "ErroDePasta: O outro aparelho respondeu 409."},
      {500, "ErroDePasta: O outro aparelho respondeu 500."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.status);
    servidor.responderOutros([&c](const fakes::PedidoAoServico&) { return fakes::RespostaDoServico{c.status, ""}; });
    EXPECT_EQ(falhaDe(cliente->existe("/r/a")), c.esperado);
    EXPECT_EQ(falhaDe(cliente->criarPasta("/r/a")), c.esperado);
    EXPECT_EQ(falhaDe(cliente->lerBytes("/r/a", {.maxBytes = 10})), c.esperado);
  }
}

TEST_F(ClienteDePastaTest, AMissingFileIsNothingOnlyWhereAskedFor) {
  servidor.responder("GET", "/ler", fakes::RespostaDoServico{404, ""});
  EXPECT_EQ(base::rodar(cliente->lerBytesSeExistir("/r/nao")), std::nullopt);
  EXPECT_EQ(falhaDe(cliente->lerBytes("/r/nao")), "ErroDePasta: Não achei esse arquivo no outro aparelho.");
  servidor.responder("GET", "/ler", fakes::RespostaDoServico{403, ""});
  EXPECT_EQ(falhaDe(cliente->lerBytesSeExistir("/r/fora")), "ErroDePasta: Esse caminho está fora da pasta compartilhada.");
  servidor.responder("GET", "/ler", fakes::RespostaDoServico{200, "abc"});
  EXPECT_EQ(base::rodar(cliente->lerBytesSeExistir("/r/a", 3)), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
}

// Streams `bytes` in a body of unknown length once the client's request is
// open, then ends the body.
void empurrarQuandoPedir(fakes::ServicoDeConta& s, std::string bytes) {
  struct Dados {
    fakes::ServicoDeConta* s;
    std::string b;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 5,
      [](gpointer d) -> gboolean {
        auto* x = static_cast<Dados*>(d);
        if (x->s->fluxosAbertos() == 0) return G_SOURCE_CONTINUE;
        x->s->empurrarNoFluxo(x->b);
        x->s->fecharFluxoDeEventos();
        return G_SOURCE_REMOVE;
      },
      new Dados{&s, std::move(bytes)}, [](gpointer d) { delete static_cast<Dados*>(d); });
}

TEST_F(ClienteDePastaTest, ABoundedReadStopsOneByteOverItsLimit) {
  const std::string oito = "12345678";
  // With a declared length the head alone decides.
  servidor.responder("GET", "/ler", fakes::RespostaDoServico{200, oito});
  EXPECT_EQ(falhaDe(cliente->lerBytes("/r/a", {.maxBytes = 7})), "limite");
  EXPECT_EQ(base::rodar(cliente->lerBytes("/r/a", {.maxBytes = 8})).size(), 8u);
  EXPECT_EQ(consultaDe(ultimo()), (Consulta{{"c", "/r/a"}})) << "a plain bounded read sends no reference fields";
  // Without one, the bytes as they come.
  servidor.abrirFluxoDeEventos("/ler");
  empurrarQuandoPedir(servidor, oito);
  EXPECT_EQ(falhaDe(cliente->lerBytes("/r/a", {.maxBytes = 7})), "limite");
  empurrarQuandoPedir(servidor, oito);
  EXPECT_EQ(base::rodar(cliente->lerBytes("/r/a", {.maxBytes = 8})).size(), 8u);

  servidor.esquecerPedidos();
  EXPECT_EQ(falhaDe(cliente->lerBytes("/r/a", {.maxBytes = -1})), "argumento: maxBytes");
  EXPECT_TRUE(servidor.pedidos().empty());
}

TEST_F(ClienteDePastaTest, ABoundedReadGivesUpWhenItsTimeRunsOut) {
  servidor.responder("GET", "/ler", fakes::RespostaDoServico{200, "abc", {{"Content-Type", "application/octet-stream"}}, 3000ms});
  EXPECT_EQ(falhaDe(cliente->lerBytes("/r/a", {.maxBytes = 10, .prazoLeitura = 150ms})), "prazo: pasta_response_timeout");
  EXPECT_EQ(falhaDe(cliente->lerBytes("/r/a", {.maxBytes = 10, .prazoLeitura = 0ms})), "prazo: reference_timeout");
}

TEST_F(ClienteDePastaTest, ReferenceReadsNeedAPeerThatCheckedTheRoot) {
  const std::string raiz = "/home/ana/projeto";
  const std::vector<std::pair<std::string, std::string>> conferido = {
      {"X-Zerezi-Reference-Checked", "1"},
      {"X-Zerezi-Reference-Root", sha256(raiz)}};
  servidor.responder("GET", "/ler", fakes::RespostaDoServico{200, "conteudo", conferido});
  const auto bytes = base::rodar(cliente->lerBytes(raiz + "/a.txt", {.maxBytes = 409600, .raizDaReferencia = raiz}));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "conteudo");
  EXPECT_EQ(consultaDe(ultimo()),
            (Consulta{{"c", raiz + "/a.txt"}, {"reference_max", "409600"}, {"reference_root", raiz}}));

  EXPECT_EQ(falhaDe(cliente->lerBytes("a", {.maxBytes = 7, .raizDaReferencia = raiz})), "reference_too_large");

  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> cabecalhos;
  };
  const std::vector<Caso> semConferir = {
      {"no headers"},
      {"another root", {{"X-Zerezi-Reference-Checked", "1"}, {"X-Zerezi-Reference-Root", sha256(raiz + "/")}}},
      {"not checked", {{"X-Zerezi-Reference-Checked", "0"}, {"X-Zerezi-Reference-Root", sha256(raiz)}}},
  };
  for (const auto& c : semConferir) {
    SCOPED_TRACE(c.nome);
    servidor.responder("GET", "/ler", fakes::RespostaDoServico{200, "x", c.cabecalhos});
    EXPECT_EQ(falhaDe(cliente->lerBytes("a", {.maxBytes = 10, .raizDaReferencia = raiz})), "reference_peer_requires_update");
    servidor.responder("GET", "/listar", fakes::RespostaDoServico{200, R"({"itens":[]})", c.cabecalhos});
    EXPECT_EQ(falhaDe(cliente->listarParaReferencia(raiz, raiz, 5s)), "reference_peer_requires_update");
  }

  servidor.esquecerPedidos();
  for (const auto& opcoes : std::vector<OpcoesDeLeituraDaPasta>{{.maxBytes = 0, .raizDaReferencia = raiz},
                                                                {.maxBytes = 409601, .raizDaReferencia = raiz},
                                                                {.raizDaReferencia = raiz},
                                                                {.maxBytes = 10, .raizDaReferencia = ""}})
    EXPECT_EQ(falhaDe(cliente->lerBytes("a", opcoes)), "reference_limit_invalid");
  EXPECT_TRUE(servidor.pedidos().empty()) << "an invalid limit is refused before any request";
}

TEST_F(ClienteDePastaTest, AReferenceListingHoldsAtMostFourHundredEntries) {
  const std::string raiz = "/home/ana/projeto";
  const std::vector<std::pair<std::string, std::string>> conferido = {
      {"X-Zerezi-Reference-Checked", "1"}, {"X-Zerezi-Reference-Root", sha256(raiz)}};
  auto lista = [](int n) {
    json itens = json::array();
    for (int i = 0; i < n; ++i) itens.push_back({{"nome", "f" + std::to_string(i)}, {"caminho", "/p/f" + std::to_string(i)}, {"tamanho", i}});
    return json{{"itens", itens}}.dump();
  };
  servidor.responder("GET", "/listar", fakes::RespostaDoServico{200, lista(400), conferido});
  const auto itens = base::rodar(cliente->listarParaReferencia(raiz + "/src", raiz, 5s));
  ASSERT_EQ(itens.size(), 400u);
  EXPECT_EQ(itens[399].tamanho, 399);
  EXPECT_EQ(consultaDe(ultimo()), (Consulta{{"c", raiz + "/src"}, {"reference_max_items", "400"}, {"reference_root", raiz}}));

  servidor.responder("GET", "/listar", fakes::RespostaDoServico{200, lista(401), conferido});
  EXPECT_EQ(falhaDe(cliente->listarParaReferencia(raiz, raiz, 5s)), "reference_too_large");
  servidor.responder("GET", "/listar", fakes::RespostaDoServico{200, std::string(409601, ' '), conferido});
  EXPECT_EQ(falhaDe(cliente->listarParaReferencia(raiz, raiz, 5s)), "reference_too_large");
  servidor.responder("GET", "/listar", fakes::RespostaDoServico{200, "{\"itens\":[{\"nome\":\"\xff\"}]}", conferido});
  EXPECT_NE(falhaDe(cliente->listarParaReferencia(raiz, raiz, 5s)), "ok") << "broken bytes are not read leniently";
}

TEST_F(ClienteDePastaTest, TheTaskSnapshotIsBoundedAndMustBeAnObject) {
  servidor.responder("GET", "/tarefas-recursos", fakes::RespostaDoServico{200, R"({"metricsEnabled":false,"tasks":[]})"});
  EXPECT_EQ(base::rodar(cliente->recursosDasTarefas()), (json{{"metricsEnabled", false}, {"tasks", json::array()}}));
  EXPECT_EQ(ultimo().metodo, "GET");

  std::string grande = R"({"metricsEnabled":true,"tasks":[],"x":")";
  grande += std::string(262145 - grande.size() - 2, 'a') + "\"}";
  ASSERT_EQ(grande.size(), 262145u);
  servidor.responder("GET", "/tarefas-recursos", fakes::RespostaDoServico{200, grande});
  EXPECT_EQ(falhaDe(cliente->recursosDasTarefas()), "resource_snapshot_too_large");
  servidor.responder("GET", "/tarefas-recursos", fakes::RespostaDoServico{200, "[1]"});
  EXPECT_EQ(falhaDe(cliente->recursosDasTarefas()), "resource_snapshot_invalid");
  servidor.responder("GET", "/tarefas-recursos", fakes::RespostaDoServico{401, ""});
  EXPECT_EQ(falhaDe(cliente->recursosDasTarefas()).rfind("ErroDePasta: O outro aparelho não reconheceu", 0), 0u);
}

TEST(PastasEmRede, OneClientPerLanProjectUntilItIsClosed) {
  auto& pastas = PastasEmRede::instance();
  Projeto p;
  p.nome = "fotos-da-ana";
  p.onde = OndeMora::rede;
  p.host = "192.168.0.7";
  p.porta = 40123;
  p.ficha = "k1";
  EXPECT_EQ(pastas.de(nullptr), nullptr);
  Projeto local = p;
  local.onde = OndeMora::local;
  EXPECT_EQ(pastas.de(&local), nullptr);
  Projeto semFicha = p;
  semFicha.ficha.clear();
  EXPECT_EQ(pastas.de(&semFicha), nullptr);

  const auto c = pastas.de(&p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->host(), "192.168.0.7");
  EXPECT_EQ(c->porta(), 40123);
  EXPECT_EQ(c->chave(), "k1");
  p.ficha = "k2";
  EXPECT_EQ(pastas.de(&p)->chave(), "k1") << "cached under the name until closed";
  pastas.fechar(p.nome);
  EXPECT_EQ(pastas.de(&p)->chave(), "k2");
  pastas.fechar(p.nome);
  pastas.fechar("nunca-aberto");
}

// A read that waits on a slow device while the folder is closed under it: the
// read fails with the closed folder's error, whether its caller held a share
// of the client or only looked at it, and the folder opened again works.
TEST_F(ClienteDePastaTest, ClosingTheFolderUnderAWaitingReadFailsItAndFreesNothingInUse) {
  constexpr const char* kFechada =
      "ErroDePasta: A pasta em rede foi fechada neste aparelho. Abra-a de novo para continuar.";
  Projeto p;
  p.nome = "pasta-lenta";
  p.onde = OndeMora::rede;
  p.host = "127.0.0.1";
  p.porta = porta;
  p.ficha = kChave;
  auto& pastas = PastasEmRede::instance();
  for (const bool soOlhando : {false, true}) {
    servidor.responder("GET", "/ler", fakes::RespostaDoServico{200, "tarde demais", {}, 400ms});
    const auto ler = [&]() -> base::Tarefa<std::string> {
      std::shared_ptr<ClienteDePasta> dono = pastas.de(&p);
      ClienteDePasta* cliente = dono.get();
      if (soOlhando) dono.reset(); // as the file tools' connections hold it
      auto leitura = cliente->lerBytes("/x");
      const auto b = co_await std::move(leitura);
      co_return std::string(b.begin(), b.end());
    };
    const auto fecharLogo = [&]() -> base::Tarefa<void> {
      co_await base::esperar(50ms);
      pastas.fechar(p.nome);
    };
    base::EscopoDeTarefas escopo;
    escopo.disparar(fecharLogo(), "fechar a pasta");
    EXPECT_EQ(falhaDe(ler()), kFechada) << (soOlhando ? "only looking" : "holding it");
  }
  // Closed, a client refuses at once; the folder opened again is a new one.
  const auto velho = pastas.de(&p);
  pastas.fechar(p.nome);
  EXPECT_EQ(falhaDe(velho->ola()), kFechada);
  servidor.responder("GET", "/ola", fakes::RespostaDoServico{200, R"({"aparelho":"note"})"});
  EXPECT_EQ(base::rodar(pastas.de(&p)->ola())["aparelho"], "note");
  pastas.fechar(p.nome);
}

TEST(ProcuraDePastas, RepliesBecomeDevicesOncePerAddressAndPort) {
  fakes::RespondedorDeProcura respondedor;
  respondedor.respostas = {
      R"({"aparelho":"bia","pasta":"fotos","porta":5001})",
      R"({"aparelho":"bia repetida","pasta":"outra","porta":5001})",
      R"({"aparelho":"sem porta"})",
      R"({"aparelho":"porta zero","porta":0})",
      R"({"aparelho":"porta em texto","porta":"5003"})",
      "\xff\xfe{}",
      "[1,2]",
      R"({"pasta":"docs","porta":5002.7})",
      R"({"aparelho":"Ana","porta":5004})",
  };
  respondedor.respostasDoOutro = {R"({"aparelho":"caio","pasta":"fotos","porta":5001})"};
  const int antes = ClienteDePasta::portaDeProcura();
  ClienteDePasta::portaDeProcura() = respondedor.porta();
  const auto achados = base::rodar(ClienteDePasta::procurar());
  ClienteDePasta::portaDeProcura() = antes;

  ASSERT_FALSE(respondedor.recebidos.empty());
  EXPECT_EQ(respondedor.recebidos.front(), "ZEREZI-PASTA-PROCURA/1");
  std::vector<std::string> vistos;
  for (const auto& a : achados) vistos.push_back(a.aparelho + "|" + a.pasta + "|" + a.endereco + "|" + std::to_string(a.porta));
  EXPECT_EQ(vistos, (std::vector<std::string>{"?|docs|127.0.0.1|5002", "Ana||127.0.0.1|5004", "bia|fotos|127.0.0.1|5001",
                                               "caio|fotos|127.0.0.2|5001"}));

  const auto destinos = ClienteDePasta::enderecosDeTransmissao();
  ASSERT_GE(destinos.size(), 2u);
  EXPECT_EQ(destinos[0], "255.255.255.255");
  EXPECT_EQ(destinos[1], "127.0.0.1");
  for (std::size_t i = 2; i < destinos.size(); ++i) {
    EXPECT_TRUE(destinos[i].ends_with(".255")) << destinos[i];
    EXPECT_NE(destinos[i].rfind("127.", 0), 0u) << "loopback interfaces are left out";
  }
}

} // namespace
} // namespace zerezi
