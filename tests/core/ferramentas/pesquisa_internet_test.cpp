// Web search through the executor: the person's own search server (a
// loopback libsoup server stands in for it), the account's search, and every
// failure reaching the model with its text.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/navegacao/captura_local.hpp"
#include "core/ferramentas/navegacao/pesquisa_internet.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "data/preferencias/store.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace {

using nlohmann::json;
using zerezi::Acao;
using zerezi::Ferramentas;
using zerezi::PesquisaWeb;

struct PedidoRecebido {
  std::string metodo;
  std::string caminho;
  std::string consulta;
  std::string corpo;
  std::string accept;
};

class ServidorDePesquisa {
public:
  ServidorDePesquisa() : servidor_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(servidor_, nullptr, &ServidorDePesquisa::atender, this, nullptr);
    GError* erro = nullptr;
    soup_server_listen_local(servidor_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro);
    if (erro) throw std::runtime_error(erro->message);
    GSList* uris = soup_server_get_uris(servidor_);
    porta = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~ServidorDePesquisa() {
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }

  int status = 200;
  std::string resposta;
  std::string location;
  std::vector<PedidoRecebido> pedidos;
  int porta = 0;

private:
  static void atender(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer d) {
    auto* self = static_cast<ServidorDePesquisa*>(d);
    PedidoRecebido p;
    p.metodo = soup_server_message_get_method(msg);
    p.caminho = caminho;
    const char* q = g_uri_get_query(soup_server_message_get_uri(msg));
    p.consulta = q ? q : "";
    SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
    if (corpo->data) p.corpo.assign(corpo->data, static_cast<std::size_t>(corpo->length));
    const char* accept = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Accept");
    p.accept = accept ? accept : "";
    self->pedidos.push_back(std::move(p));
    soup_server_message_set_status(msg, static_cast<guint>(self->status), nullptr);
    if (!self->location.empty())
      soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location",
                                   self->location.c_str());
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, self->resposta.data(),
                                     self->resposta.size());
  }
  SoupServer* servidor_;
};

json resultadosDeTeste(int n) {
  json lista = json::array();
  for (int i = 0; i < n; ++i)
    lista.push_back({{"url", "https://exemplo.com/" + std::to_string(i)}, {"title", "Título " + std::to_string(i)}});
  return lista;
}

class PesquisaNaInternet : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::registrarPesquisaNaInternet();
    Ferramentas::instance().vizinhos.autorizar = [this](zerezi::Capacidade c,
                                                        std::string pedido) -> base::Tarefa<void> {
      EXPECT_EQ(c, zerezi::Capacidade::navegador);
      permissoes.push_back(pedido);
      if (negar) throw zerezi::SemPermissao(c, pedido);
      co_return;
    };
    usar("searxng", "http://127.0.0.1:" + std::to_string(servidor.porta) + "/");
  }
  void TearDown() override {
    zerezi::CatalogoDeFerramentas::instance().remover("pesquisar_internet");
    Ferramentas::instance().vizinhos = {};
    Ferramentas::instance().pesquisarNaConta = nullptr;
    PesquisaWeb::instance().esquecer();
  }

  // The one server, stored and chosen as the settings page leaves it.
  void usar(const std::string& tipo, const std::string& endpoint) {
    auto& web = PesquisaWeb::instance();
    web.esquecer();
    base::rodar(store->saveSearchServers(
        {json{{"id", "s1"}, {"nome", "Meu servidor"}, {"tipo", tipo}, {"endpoint", endpoint}}}));
    base::rodar(store->setActiveSearchServer("s1"));
    base::rodar(web.carregar(*store));
  }

  static Acao pesquisar(json args) {
    return base::rodar(Ferramentas::instance().executar(
        "pesquisar_internet", zerezi::ValorJson(nlohmann::ordered_json::parse(args.dump())), {}));
  }

  teste::PastaTemporaria pasta;
  std::unique_ptr<zerezi::Store> store = [this] {
    auto s = std::make_unique<zerezi::Store>(
        std::make_unique<teste::CofreNaMemoria>(std::make_shared<teste::CofreNaMemoria::Estado>()));
    base::rodar(s->init(pasta.caminho() + "/configuracoes.json"));
    return s;
  }();
  ServidorDePesquisa servidor;
  std::vector<std::string> permissoes;
  bool negar = false;
};

TEST_F(PesquisaNaInternet, ServidorEscolhidoDevolveResultadosLimpos) {
  EXPECT_TRUE(zerezi::ferramentaTemCorpo("pesquisar_internet"));
  json lista = json::array(
      {{{"url", "https://exemplo.com/a#topo"}, {"title", "<b>Gatos</b> &amp; cães"}, {"content", "  muito\n  bom "}},
       {{"url", "https://exemplo.com/a#outro"}, {"title", "repetido só no fragmento"}},
       {{"url", "ftp://exemplo.com/x"}, {"title", "esquema recusado"}},
       {{"link", "http://outro.com/b"}, {"snippet", "&quot;trecho&#39;s&quot;"}}});
  servidor.resposta = json{{"results", lista}}.dump();
  const Acao a = pesquisar({{"consulta", "  gatos e cães "}, {"limite", 3}});
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.rotulo, "Pesquisou gatos e cães");
  EXPECT_EQ(a.detalhe, "Meu servidor");
  EXPECT_EQ(permissoes, std::vector<std::string>{"pesquisar na internet por \"gatos e cães\""});
  ASSERT_EQ(servidor.pedidos.size(), 1u);
  EXPECT_EQ(servidor.pedidos[0].metodo, "GET");
  EXPECT_EQ(servidor.pedidos[0].caminho, "/search");
  EXPECT_EQ(servidor.pedidos[0].consulta, "q=gatos%20e%20c%C3%A3es&format=json");
  EXPECT_EQ(servidor.pedidos[0].accept, "application/json");

  const json r = json::parse(a.texto);
  EXPECT_EQ(r["consulta"], "gatos e cães");
  EXPECT_EQ(r["servidor"], "Meu servidor");
  EXPECT_EQ(r["instrucao"], "Use somente fontes relevantes desta lista e cite as URLs utilizadas.");
  const json esperado = json::array(
      {{{"titulo", "Gatos & cães"}, {"url", "https://exemplo.com/a#topo"}, {"trecho", "muito bom"}, {"fonte", "Meu servidor"}},
       {{"titulo", "outro.com"}, {"url", "http://outro.com/b"}, {"trecho", "\"trecho's\""}, {"fonte", "Meu servidor"}}});
  EXPECT_EQ(r["resultados"], esperado);
  EXPECT_NE(a.texto.find(R"({"titulo":"Gatos & cães","url")"), std::string::npos) << "keys in their order";

  negar = true;
  const Acao negada = pesquisar({{"consulta", "gatos"}});
  EXPECT_FALSE(negada.ok);
  EXPECT_TRUE(negada.rotulo.starts_with("Recusado")) << negada.rotulo;
  EXPECT_EQ(servidor.pedidos.size(), 1u); // refused before anything is asked of the server
}

TEST_F(PesquisaNaInternet, LimiteFicaEntreUmEDez) {
  servidor.resposta = json{{"results", resultadosDeTeste(12)}}.dump();
  struct Caso {
    json limite;
    std::size_t esperados;
  };
  const Caso casos[] = {{50, 10}, {"abc", 6}, {json(), 6}, {0, 1}, {"4", 4}, {7.9, 7}};
  for (const auto& c : casos) {
    json args{{"consulta", "x"}};
    if (!c.limite.is_null()) args["limite"] = c.limite;
    const Acao a = pesquisar(args);
    ASSERT_TRUE(a.ok) << c.limite << ": " << a.texto;
    EXPECT_EQ(json::parse(a.texto)["resultados"].size(), c.esperados) << c.limite;
  }
}

TEST_F(PesquisaNaInternet, OpenWebUiRecebeAConsultaNoCorpo) {
  usar("openWebUi", "http://127.0.0.1:" + std::to_string(servidor.porta) + "/base/");
  servidor.resposta = json{{"items", resultadosDeTeste(2)}}.dump();
  const Acao a = pesquisar({{"consulta", "x y"}});
  ASSERT_TRUE(a.ok) << a.texto;
  ASSERT_EQ(servidor.pedidos.size(), 1u);
  EXPECT_EQ(servidor.pedidos[0].metodo, "POST");
  EXPECT_EQ(servidor.pedidos[0].caminho, "/base/api/v1/retrieval/process/web/search");
  EXPECT_EQ(json::parse(servidor.pedidos[0].corpo), json({{"queries", {"x y"}}}));
  EXPECT_EQ(json::parse(a.texto)["resultados"].size(), 2u);
}

TEST_F(PesquisaNaInternet, FalhasDoServidorChegamAoModeloComSeuTexto) {
  const std::string local = "http://127.0.0.1:" + std::to_string(servidor.porta) + "/";
  struct Caso {
    const char* nome;
    std::string tipo;
    std::string endpoint;
    int status;
    std::string resposta;
    std::string location;
    std::string texto;
  };
  const Caso casos[] = {
      {"status", "searxng", local, 500, "  erro\n   interno ", "", "O servidor respondeu 500: erro interno"},
      {"status sem corpo", "searxng", local, 404, "", "", "O servidor respondeu 404."},
      {"redireção", "searxng", local, 302, "", "http://127.0.0.1:1/", 
       "O servidor redirecionou a requisição; informe o endpoint final."},
      {"não JSON", "searxng", local, 200, "<html>", "", "O servidor não devolveu JSON válido."},
      {"sem resultados", "searxng", local, 200, R"({"results": [{"url": "mailto:a@b"}]})", "",
       "Meu servidor não devolveu resultados válidos."},
      {"grande demais", "searxng", local, 200, std::string(2100000, ' '), "", "A resposta do servidor passa de 2 MB."},
      {"esquema", "searxng", "ftp://127.0.0.1/", 200, "", "", "O servidor precisa usar http ou https."},
      {"endereço", "searxng", "sem endereço", 200, "", "", "O endereço do servidor é inválido."},
      {"chave", "brave", local, 200, "", "", "Meu servidor precisa de uma chave de API."},
      {"recusado", "searxng", "http://127.0.0.1:1/", 200, "", "", "Não foi possível consultar 127.0.0.1: "},
  };
  for (const auto& c : casos) {
    usar(c.tipo, c.endpoint);
    servidor.status = c.status;
    servidor.resposta = c.resposta;
    servidor.location = c.location;
    const Acao a = pesquisar({{"consulta", "x"}});
    EXPECT_FALSE(a.ok) << c.nome;
    EXPECT_TRUE(a.texto.starts_with("Erro em pesquisar_internet: " + c.texto)) << c.nome << ": " << a.texto;
  }
  usar("searxng", local);
  EXPECT_TRUE(pesquisar({{"consulta", "   "}}).texto.ends_with("A pesquisa está vazia.")) << "blank query";
}

TEST_F(PesquisaNaInternet, SemServidorPesquisaPelaConta) {
  base::rodar(PesquisaWeb::instance().selecionar(zerezi::kPesquisaDaCasa));
  const Acao semConta = pesquisar({{"consulta", "x"}});
  EXPECT_FALSE(semConta.ok);
  EXPECT_EQ(semConta.texto, "Erro em pesquisar_internet: Entre na conta Zerezi ou configure um servidor de pesquisa.");

  std::vector<std::pair<std::string, int>> pedidos;
  Ferramentas::instance().pesquisarNaConta = [&](std::string consulta, int limite) -> base::Tarefa<json> {
    pedidos.emplace_back(consulta, limite);
    co_return json::array({{{"titulo", "T"}, {"url", "https://a.com"}, {"trecho", ""}, {"fonte", "a.com"}}});
  };
  const Acao a = pesquisar({{"consulta", " x "}, {"limite", 99}});
  ASSERT_TRUE(a.ok) << a.texto;
  EXPECT_EQ(a.detalhe, "Zerezi");
  EXPECT_EQ(json::parse(a.texto)["servidor"], "Zerezi");
  EXPECT_EQ(json::parse(a.texto)["resultados"][0]["url"], "https://a.com");
  EXPECT_EQ(pedidos, (std::vector<std::pair<std::string, int>>{{"x", 10}}));
  EXPECT_TRUE(servidor.pedidos.empty());
}

TEST(FerramentasDaWeb, OCatalogoDeCodigoOfereceAsDuasConformeACapacidade) {
  zerezi::registrarPesquisaNaInternet();
  zerezi::registrarCapturaLocal();
  auto oferecidas = [](zerezi::Capacidade negada) {
    zerezi::ZonaDoCatalogo::capacidadePermitida = [negada](zerezi::Capacidade c) { return c != negada; };
    std::vector<std::string> r;
    for (const auto& f : zerezi::especsDoCatalogo(true))
      if (zerezi::ferramentaTemCorpo(f.nome) && (f.nome == "pesquisar_internet" || f.nome == "capturar_pagina_local"))
        r.push_back(f.nome);
    zerezi::ZonaDoCatalogo::capacidadePermitida = {};
    return r;
  };
  using Nomes = std::vector<std::string>;
  EXPECT_EQ(oferecidas(zerezi::Capacidade::arquivos), (Nomes{"pesquisar_internet", "capturar_pagina_local"}));
  EXPECT_EQ(oferecidas(zerezi::Capacidade::navegador), Nomes{"capturar_pagina_local"});
  EXPECT_EQ(oferecidas(zerezi::Capacidade::aplicativos), Nomes{"pesquisar_internet"});
  for (const char* n : {"pesquisar_internet", "capturar_pagina_local"}) zerezi::CatalogoDeFerramentas::instance().remover(n);
}

} // namespace
