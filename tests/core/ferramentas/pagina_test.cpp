// Reading public pages: the fence's address tests, the HTML-to-text rules,
// and whole reads against a loopback server that a fake resolver names as
// if it were public (admitted only by the test programs' fake fence opening).
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "core/ferramentas/navegacao/pagina_ferramentas.hpp"
#include "core/ferramentas/navegacao/pagina_leitura.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "rede/transporte_http.hpp"
#include "tests/fakes/cerca_aberta.hpp"
#include "tests/fakes/resolvedor_falso.hpp"

namespace {

using zerezi::CercaDePagina;
namespace ferramentas = zerezi::ferramentas;

struct Pagina {
  int status = 200;
  std::string corpo;
  std::string location;
};

class ServidorDePaginas {
public:
  ServidorDePaginas() : servidor_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(servidor_, nullptr, &ServidorDePaginas::atender, this, nullptr);
    GError* erro = nullptr;
    soup_server_listen_local(servidor_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro);
    if (erro) throw std::runtime_error(erro->message);
    GSList* uris = soup_server_get_uris(servidor_);
    porta = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~ServidorDePaginas() {
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }

  std::map<std::string, Pagina> paginas;
  std::vector<std::string> agentes;
  int porta = 0;

private:
  static void atender(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer d) {
    auto* self = static_cast<ServidorDePaginas*>(d);
    const char* ua = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "User-Agent");
    self->agentes.push_back(ua ? ua : "");
    auto it = self->paginas.find(caminho);
    if (it == self->paginas.end()) {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    soup_server_message_set_status(msg, static_cast<guint>(it->second.status), nullptr);
    if (!it->second.location.empty())
      soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location",
                                   it->second.location.c_str());
    soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_COPY, it->second.corpo.data(),
                                     it->second.corpo.size());
  }
  SoupServer* servidor_;
};

class LeituraDePagina : public ::testing::Test {
protected:
  void SetUp() override {
    nomes.nome("site.teste", {"127.0.0.1"});
    nomes.nome("outro.teste", {"127.0.0.1"});
    nomes.nome("misto.teste", {"8.8.8.8", "10.0.0.1"});
    nomes.nome("mapeado.teste", {"::ffff:127.0.0.1"});
    aberta = std::make_unique<fakes::CercaAberta>("127.0.0.1:" + std::to_string(servidor.porta));
  }
  void TearDown() override {
    aberta.reset();
    for (const auto& n : {"ler_pagina", "agir_no_navegador"}) zerezi::CatalogoDeFerramentas::instance().remover(n);
    zerezi::Ferramentas::instance().vizinhos = {};
  }

  std::string em(const std::string& host, const std::string& caminho) const {
    return "http://" + host + ":" + std::to_string(servidor.porta) + caminho;
  }
  static std::optional<std::string> ler(const std::string& url) { return base::rodar(ferramentas::_lerPagina(url)); }
  static std::string recusaDaConexao(const std::string& url) {
    try {
      base::rodar(CercaDePagina::conectar(url));
    } catch (const zerezi::RecusaDaCerca& e) {
      return e.what();
    }
    return "admitido";
  }

  fakes::ResolvedorFalso nomes;
  ServidorDePaginas servidor;
  std::unique_ptr<fakes::CercaAberta> aberta;
};

TEST(CercaDePagina, DizQuaisEnderecosSaoPublicos) {
  struct Caso {
    const char* ip;
    bool publico;
  };
  const Caso casos[] = {
      {"127.0.0.1", false},   {"10.1.2.3", false},        {"172.16.0.1", false},   {"172.31.255.255", false},
      {"192.168.1.1", false}, {"192.0.2.1", false},       {"192.0.99.1", false},   {"100.64.0.1", false},
      {"169.254.1.1", false}, {"198.18.0.1", false},      {"198.51.100.7", false}, {"203.0.113.9", false},
      {"0.1.2.3", false},     {"224.0.0.1", false},       {"255.255.255.255", false},
      {"172.32.0.1", true},   {"100.128.0.1", true},      {"198.51.101.1", true},  {"8.8.8.8", true},
      {"::1", false},         {"::", false},              {"fe80::1", false},      {"fc00::1", false},
      {"fd12::1", false},     {"ff02::1", false},         {"2001:db8::1", false},  {"2606:4700::1", true},
      {"::ffff:10.0.0.1", false}, {"::ffff:127.0.0.1", false}, {"::ffff:8.8.8.8", true},
  };
  for (const auto& c : casos) {
    GInetAddress* a = g_inet_address_new_from_string(c.ip);
    ASSERT_NE(a, nullptr) << c.ip;
    const std::span<const std::uint8_t> bytes(g_inet_address_to_bytes(a), g_inet_address_get_native_size(a));
    EXPECT_EQ(CercaDePagina::enderecoPublico(bytes), c.publico) << c.ip;
    g_object_unref(a);
  }
  const std::uint8_t curto[3] = {8, 8, 8};
  EXPECT_FALSE(CercaDePagina::enderecoPublico(curto));
}

TEST(CercaDePagina, RecusaEnderecosAntesDeQualquerConexao) {
  const std::string interna = "Não abro endereços da rede interna.";
  const std::string ip = "Não abro endereços de IP direto, só nomes de site.";
  const std::map<std::string, std::optional<std::string>> casos = {
      {"https://exemplo.com/a", std::nullopt},
      {"  http://Exemplo.com  ", std::nullopt},
      {"exemplo.com", std::string("Endereço inválido. Use algo como https://www.exemplo.com.br/pagina")},
      {"ftp://exemplo.com/", std::string("Só abro endereços https (ou http). Este é \"ftp\".")},
      {"http://LOCALHOST:8080/", interna},
      {"http://impressora.local/", interna},
      {"http://painel.internal/", interna},
      {"http://app.localhost/", interna},
      {"http://8.8.8.8/", ip},
      {"http://[2606:4700::1]/", ip},
      {"http://10.x/", interna},
      {"http://172.20.exemplo/", interna},
  };
  for (const auto& [endereco, esperado] : casos) EXPECT_EQ(CercaDePagina::recusa(endereco), esperado) << endereco;
}

TEST(TextoDaPagina, TiraCodigoEMarcacaoEGuardaOTexto) {
  const std::map<std::string, std::string> casos = {
      {"<p>a</p><SCRIPT type=x>var b = '<p>';</script>c", "a\n c"},
      {"<style>p{}</style><!-- nota <b> -->x", "x"},
      {"<h1>Título</h1><ul><li>um</li><li>dois</li></ul>", "Título\n um\n dois"},
      {"<a href=\"/x\">link</a> e&nbsp;mais", "link e mais"},
      {"&amp;lt;b&amp;gt; &quot;q&quot; &#39;s&#39;", "<b> \"q\" 's'"},
      {"a   \t b\n \n\n  c", "a b\n\n c"},
      {"<script>nunca fecha", "nunca fecha"},
      {"3 < 4 e <> fica", "3 fica"},
      {"a <> b < c", "a <> b < c"},
      {"", ""},
  };
  for (const auto& [html, texto] : casos) EXPECT_EQ(ferramentas::_texto(html), texto) << html;

  const std::string longo = ferramentas::_texto(std::string(70000, 'a'));
  const std::string nota = "\n\n[...página cortada aqui: ela é maior que o que cabe numa resposta]";
  EXPECT_EQ(longo, std::string(60000, 'a') + nota);
  // The cut counts characters, not bytes.
  std::string cedilhas;
  for (int i = 0; i < 70000; ++i) cedilhas += "ç";
  EXPECT_EQ(ferramentas::_texto(cedilhas), cedilhas.substr(0, 120000) + nota);
}

TEST_F(LeituraDePagina, LePaginasRespostasVaziasEErros) {
  servidor.paginas["/ok"] = {200, "<html><body><h1>Olá</h1><p>ação &amp; reação</p></body></html>", ""};
  servidor.paginas["/vazia"] = {200, "", ""};
  servidor.paginas["/erro"] = {500, "<p>falhou</p>", ""};
  EXPECT_EQ(ler(em("site.teste", "/ok")), "Olá\n ação & reação");
  EXPECT_EQ(ler(em("site.teste", "/vazia")), "");
  EXPECT_EQ(ler(em("site.teste", "/nao-existe")), std::nullopt);
  EXPECT_EQ(ler(em("site.teste", "/erro")), std::nullopt);
  EXPECT_EQ(ler(em("ninguem.teste", "/ok")), std::nullopt);
  ASSERT_FALSE(servidor.agentes.empty());
  EXPECT_TRUE(servidor.agentes.front().starts_with("ChatZereziIA/")) << servidor.agentes.front();
  EXPECT_TRUE(servidor.agentes.front().ends_with(" (+zerezi.ai)")) << servidor.agentes.front();
}

TEST_F(LeituraDePagina, SegueUmaRedirecaoSoParaEnderecoPublico) {
  servidor.paginas["/destino"] = {200, "<p>chegou</p>", ""};
  servidor.paginas["/uma"] = {302, "", em("outro.teste", "/destino")};
  servidor.paginas["/relativa"] = {301, "", "/destino"};
  servidor.paginas["/duas"] = {302, "", em("outro.teste", "/uma")};
  servidor.paginas["/sem-location"] = {302, "", ""};
  servidor.paginas["/para-loopback"] = {302, "", "http://127.0.0.1:" + std::to_string(servidor.porta) + "/destino"};
  servidor.paginas["/para-localhost"] = {307, "", "http://localhost/"};
  // A public-looking name that resolves to loopback, on a port the seam does not admit.
  nomes.nome("interno.teste", {"127.0.0.1"});
  servidor.paginas["/para-nome-interno"] = {302, "", "http://interno.teste:1/destino"};

  const std::string recusada = "Essa página redireciona para um endereço que eu não abro.";
  EXPECT_EQ(ler(em("site.teste", "/uma")), "chegou");
  EXPECT_EQ(ler(em("site.teste", "/relativa")), "chegou");
  EXPECT_EQ(ler(em("site.teste", "/duas")), std::nullopt);
  EXPECT_EQ(ler(em("site.teste", "/sem-location")), std::nullopt);
  EXPECT_EQ(ler(em("site.teste", "/para-loopback")), recusada);
  EXPECT_EQ(ler(em("site.teste", "/para-localhost")), recusada);
  EXPECT_EQ(ler(em("site.teste", "/para-nome-interno")), std::nullopt);
}

TEST_F(LeituraDePagina, ACercaConfereCadaEnderecoResolvido) {
  servidor.paginas["/ok"] = {200, "<p>oi</p>", ""};
  EXPECT_EQ(recusaDaConexao(em("misto.teste", "/")), "page_private_address");
  EXPECT_EQ(recusaDaConexao(em("mapeado.teste", "/")), "page_private_address");
  EXPECT_EQ(recusaDaConexao("http://usuario@site.teste/"), "page_address_refused");
  EXPECT_EQ(recusaDaConexao("http://usuario:senha@site.teste/"), "page_address_refused");
  EXPECT_EQ(recusaDaConexao("http://192.168.0.1/"), "page_address_refused");
  EXPECT_EQ(recusaDaConexao(em("site.teste", "/")), "admitido");

  // The connection goes to the address checked: a name that answers
  // differently the second time is never looked up again.
  nomes.nome("troca.teste", {"127.0.0.1"});
  nomes.depoisDaPrimeira("troca.teste", {"127.0.0.2"});
  EXPECT_EQ(ler(em("troca.teste", "/ok")), "oi");
  EXPECT_EQ(nomes.consultas("troca.teste"), 1);

  // Without the seam the same loopback name is refused: nothing lets it through by default.
  aberta->fechar();
  EXPECT_EQ(recusaDaConexao(em("site.teste", "/")), "page_private_address");
  const auto atendidos = servidor.agentes.size();
  EXPECT_EQ(ler(em("site.teste", "/ok")), std::nullopt);
  EXPECT_EQ(servidor.agentes.size(), atendidos);
}

TEST_F(LeituraDePagina, CorpoCortadoEmDoisMiBEDecodificadoComoUtf8) {
  servidor.paginas["/grande"] = {200, std::string(3 * 1024 * 1024, 'a'), ""};
  servidor.paginas["/latin1"] = {200, std::string("caf\xe9 ação"), ""};
  auto corpo = [&](const std::string& caminho) {
    return base::rodar([](std::string url) -> base::Tarefa<std::string> {
      zerezi::transporte::ClienteHttp cliente;
      zerezi::transporte::PedidoHttp pedido("GET", url);
      auto resposta = co_await zerezi::transporte::sendOrThrow(cliente, pedido);
      auto lido = ferramentas::_corpo(resposta);
      std::string c = co_await std::move(lido);
      co_return c;
    }("http://127.0.0.1:" + std::to_string(servidor.porta) + caminho));
  };
  const std::string grande = corpo("/grande");
  EXPECT_LE(grande.size(), 2097152u);
  EXPECT_GT(grande.size(), 2097152u - 65536u);
  EXPECT_EQ(corpo("/latin1"), "caf\xef\xbf\xbd ação");
}

TEST_F(LeituraDePagina, ExecutorOfereceERodaLerPagina) {
  servidor.paginas["/ok"] = {200, "<title>T</title><p>conteúdo</p>", ""};
  std::vector<std::string> pedidos;
  bool negar = false;
  zerezi::Ferramentas::instance().vizinhos.autorizar = [&](zerezi::Capacidade c,
                                                           std::string pedido) -> base::Tarefa<void> {
    EXPECT_EQ(c, zerezi::Capacidade::navegador);
    pedidos.push_back(pedido);
    if (negar) throw zerezi::SemPermissao(c, pedido);
    co_return;
  };
  zerezi::registrarFerramentasDePagina();
  EXPECT_TRUE(zerezi::ferramentaTemCorpo("ler_pagina"));

  auto executar = [](std::string url) {
    return base::rodar(zerezi::Ferramentas::instance().executar(
        "ler_pagina", zerezi::ValorJson(nlohmann::ordered_json{{"url", url}}), {}));
  };
  const std::string url = em("site.teste", "/ok");
  auto lida = executar("  " + url + " ");
  EXPECT_TRUE(lida.ok);
  EXPECT_EQ(lida.rotulo, "Leu site.teste");
  EXPECT_EQ(lida.texto, "T conteúdo");
  EXPECT_EQ(lida.detalhe, url);
  EXPECT_EQ(pedidos, std::vector<std::string>{"ler a página " + url});

  auto perdida = executar(em("site.teste", "/sumiu"));
  EXPECT_FALSE(perdida.ok);
  EXPECT_EQ(perdida.texto, "Não consegui abrir esse endereço.");

  auto recusada = executar("http://localhost:3000/");
  EXPECT_FALSE(recusada.ok);
  EXPECT_EQ(recusada.rotulo, "Endereço recusado");
  EXPECT_EQ(recusada.texto, "Não abro endereços da rede interna.");
  EXPECT_EQ(pedidos.size(), 2u); // refused before the permission is asked

  negar = true;
  auto negada = executar(url);
  EXPECT_FALSE(negada.ok);
  EXPECT_TRUE(negada.rotulo.starts_with("Recusado")) << negada.rotulo;
  EXPECT_EQ(servidor.agentes.size(), 2u); // the refused call fetched nothing
}

} // namespace

namespace {

TEST_F(LeituraDePagina, AgirNoNavegadorPreparaOEnderecoAntesDeAbrir) {
  std::vector<nlohmann::json> enviados;
  zerezi::Ferramentas::instance().vizinhos.autorizar = [](zerezi::Capacidade, std::string) -> base::Tarefa<void> {
    co_return;
  };
  zerezi::registrarFerramentasDePagina();
  auto agir = [](nlohmann::ordered_json args) {
    return base::rodar(zerezi::Ferramentas::instance().executar("agir_no_navegador", zerezi::ValorJson(args), {}));
  };
  auto& f = zerezi::Ferramentas::instance();
  const auto guardado = f.agirNoNavegador;
  f.agirNoNavegador = nullptr;
  auto semExtensao = agir({{"acao", "open_url"}, {"url", "https://exemplo.com"}});
  EXPECT_FALSE(semExtensao.ok);
  EXPECT_EQ(semExtensao.rotulo, "Navegador não conectado");

  f.agirNoNavegador = [&](std::string acao, nlohmann::json args) -> base::Tarefa<std::string> {
    args["acao_recebida"] = acao;
    enviados.push_back(args);
    co_return "Ação concluída.";
  };
  // Port 1 on loopback: nothing listens there.
  auto parado = agir({{"acao", "open_url"}, {"url", "localhost:1"}});
  EXPECT_FALSE(parado.ok);
  EXPECT_EQ(parado.rotulo, "Servidor local parado");
  EXPECT_EQ(parado.detalhe, "localhost:1");
  EXPECT_TRUE(enviados.empty());

  const std::string local = "localhost:" + std::to_string(servidor.porta);
  auto aberto = agir({{"acao", "open_url"}, {"url", local}});
  EXPECT_TRUE(aberto.ok);
  EXPECT_EQ(aberto.rotulo, "Agiu no navegador");
  ASSERT_EQ(enviados.size(), 1u);
  EXPECT_EQ(enviados[0]["url"], "http://" + local);

  auto vazio = agir({{"acao", "open_url"}, {"url", "  "}});
  EXPECT_EQ(vazio.rotulo, "Endereço vazio");
  EXPECT_EQ(vazio.detalhe, "open_url");
  auto clique = agir({{"acao", "click"}, {"selector", "#ok"}});
  EXPECT_TRUE(clique.ok);
  EXPECT_EQ(clique.detalhe, "click");
  EXPECT_EQ(enviados.size(), 2u);
  f.agirNoNavegador = guardado;
}

} // namespace
