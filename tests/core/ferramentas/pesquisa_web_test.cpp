// The web search client: each kind of server against a loopback fake that
// answers as that kind does, the search addresses, the limits of a search,
// and the list of servers kept in the settings and the secret store.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "data/preferencias/store.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/fakes/servidor_de_pesquisa.hpp"

namespace {

using nlohmann::json;
using zerezi::FalhaPesquisa;
using zerezi::PesquisaWeb;
using zerezi::ResultadoPesquisa;
using zerezi::ServidorPesquisa;
using zerezi::TipoServidorPesquisa;
using Falso = fakes::ServidorDePesquisa;

std::vector<Falso::Achado> achados(int n) {
  std::vector<Falso::Achado> r;
  for (int i = 0; i < n; ++i)
    r.push_back({"Título " + std::to_string(i), "https://exemplo.com/" + std::to_string(i), "trecho " + std::to_string(i)});
  return r;
}

// The failure text of a search, or "" when it succeeded.
template <typename F> std::string falhaDe(F&& f) {
  try {
    f();
  } catch (const FalhaPesquisa& e) {
    return e.what();
  }
  return "";
}

class PesquisaWebTest : public ::testing::Test {
protected:
  std::unique_ptr<zerezi::Store> abrirStore() {
    auto s = std::make_unique<zerezi::Store>(std::make_unique<teste::CofreNaMemoria>(cofre));
    base::rodar(s->init(pasta.caminho() + "/configuracoes.json"));
    return s;
  }
  std::vector<ResultadoPesquisa> buscar(const ServidorPesquisa& s, const std::string& consulta, const std::string& chave,
                                        int limite = 6) {
    return base::rodar(zerezi::pesquisa_web::pesquisarNo(s, consulta, chave, limite));
  }

  teste::PastaTemporaria pasta;
  std::shared_ptr<teste::CofreNaMemoria::Estado> cofre = std::make_shared<teste::CofreNaMemoria::Estado>();
  std::unique_ptr<zerezi::Store> store = abrirStore();
  PesquisaWeb web;
};

TEST_F(PesquisaWebTest, CadaTipoDeServidorResponde) {
  struct Caso {
    TipoServidorPesquisa tipo;
    Falso::Tipo falso;
    const char* chave;
    int limite;
    std::string metodo;
    std::string caminho;
    std::size_t esperados;
  };
  const Caso casos[] = {
      {TipoServidorPesquisa::searxng, Falso::Tipo::searxng, "", 4, "GET", "/search", 4},
      {TipoServidorPesquisa::searxng, Falso::Tipo::searxng, "chave-do-proxy", 12, "GET", "/search", 10},
      {TipoServidorPesquisa::openWebUi, Falso::Tipo::openWebUi, "sk-owui", 3, "POST",
       "/api/v1/retrieval/process/web/search", 3},
      {TipoServidorPesquisa::brave, Falso::Tipo::brave, "BSA-chave", 2, "GET", "/res/v1/web/search", 2},
      {TipoServidorPesquisa::tavily, Falso::Tipo::tavily, "tvly-chave", 5, "POST", "/search", 5},
  };
  for (const auto& c : casos) {
    const std::string rotulo = zerezi::rotuloDoTipo(c.tipo);
    Falso falso(c.falso, c.chave);
    falso.achados = achados(12);
    const ServidorPesquisa s{"id", "Meu " + rotulo, c.tipo, falso.endereco(), true};
    std::vector<ResultadoPesquisa> r;
    ASSERT_EQ(falhaDe([&] { r = buscar(s, " gatos & cães ", std::string(" ") + c.chave + " ", c.limite); }), "")
        << rotulo;
    ASSERT_EQ(r.size(), c.esperados) << rotulo;
    EXPECT_EQ(r[0], (ResultadoPesquisa{"Título 0", "https://exemplo.com/0", "trecho 0", "Meu " + rotulo})) << rotulo;

    ASSERT_EQ(falso.pedidos.size(), 1u) << rotulo;
    const Falso::Pedido& p = falso.pedidos[0];
    EXPECT_EQ(p.metodo, c.metodo) << rotulo;
    EXPECT_EQ(p.caminho, c.caminho) << rotulo;
    EXPECT_EQ(p.cabecalhos.at("accept"), "application/json") << rotulo;
    EXPECT_TRUE(p.cabecalhos.at("user-agent").starts_with("ChatZereziIA/")) << rotulo;
    EXPECT_EQ(p.cabecalhos.count("authorization") > 0, c.tipo != TipoServidorPesquisa::brave && *c.chave) << rotulo;
    switch (c.tipo) {
    case TipoServidorPesquisa::searxng:
      EXPECT_EQ(p.parametros, (std::map<std::string, std::string>{{"q", "gatos & cães"}, {"format", "json"}}));
      break;
    case TipoServidorPesquisa::openWebUi:
      EXPECT_EQ(json::parse(p.corpo), json({{"queries", {"gatos & cães"}}}));
      break;
    case TipoServidorPesquisa::brave:
      // Always ten asked, the list cut afterwards.
      EXPECT_EQ(p.parametros, (std::map<std::string, std::string>{{"q", "gatos & cães"}, {"count", "10"}}));
      EXPECT_EQ(p.cabecalhos.at("x-subscription-token"), "BSA-chave");
      break;
    case TipoServidorPesquisa::tavily:
      EXPECT_EQ(p.corpo, R"({"query":"gatos & cães","search_depth":"basic","max_results":5,"include_answer":false,)"
                         R"("include_raw_content":false,"include_images":false})");
      break;
    }
  }
}

TEST_F(PesquisaWebTest, ChaveErradaOuAusenteChegaComOTextoDoServidor) {
  using T = TipoServidorPesquisa;
  struct Caso {
    T tipo;
    const char* chave;
    std::string texto;
    bool pediu;
  };
  const Caso casos[] = {
      {T::brave, "", "Brave Search precisa de uma chave de API.", false},
      {T::tavily, "   ", "Tavily precisa de uma chave de API.", false},
      {T::brave, "errada",
       R"(O servidor respondeu 422: {"error":{"code":"SUBSCRIPTION_TOKEN_INVALID","detail":"The provided subscription token is invalid.","status":422},"type":"ErrorResponse"})",
       true},
      {T::tavily, "errada", R"(O servidor respondeu 401: {"detail":{"error":"Unauthorized: missing or invalid API key."}})",
       true},
      {T::openWebUi, "", R"(O servidor respondeu 401: {"detail":"Not authenticated"})", true},
      {T::searxng, "errada", "O servidor respondeu 401: Unauthorized", true}, // behind a proxy that asks a key
  };
  for (const auto& c : casos) {
    Falso falso(static_cast<Falso::Tipo>(c.tipo), "certa");
    falso.achados = achados(2);
    const ServidorPesquisa s{"id", zerezi::rotuloDoTipo(c.tipo), c.tipo, falso.endereco(), true};
    EXPECT_EQ(falhaDe([&] { buscar(s, "x", c.chave); }), c.texto);
    EXPECT_EQ(!falso.pedidos.empty(), c.pediu) << c.texto;
  }

  Falso semJson(Falso::Tipo::searxng);
  ServidorPesquisa s{"id", "S", TipoServidorPesquisa::searxng, semJson.raiz() + "/search?format=html", true};
  // The address's own parameters stay, but format is always json.
  EXPECT_EQ(falhaDe([&] { buscar(s, "x", ""); }), "S não devolveu resultados válidos.");
  EXPECT_EQ(semJson.pedidos.at(0).parametros.at("format"), "json");
}

TEST_F(PesquisaWebTest, EnderecosDeBuscaDeCadaTipo) {
  using T = TipoServidorPesquisa;
  struct Caso {
    T tipo;
    std::string endpoint;
    std::string esperado; // or the failure's text
  };
  const Caso casos[] = {
      {T::searxng, "https://busca.local/", "https://busca.local/search?q=a%20b&format=json"},
      {T::searxng, " https://busca.local ", "https://busca.local/search?q=a%20b&format=json"},
      {T::searxng, "https://busca.local/sx/search", "https://busca.local/sx/search?q=a%20b&format=json"},
      {T::searxng, "https://busca.local/sx/?lang=pt&q=velha", "https://busca.local/sx/search?lang=pt&q=a%20b&format=json"},
      {T::searxng, "", "https://searxng.example.com/search?q=a%20b&format=json"},
      {T::openWebUi, "http://ia:3000/", "http://ia:3000/api/v1/retrieval/process/web/search"},
      {T::openWebUi, "http://ia:3000/api/v1/retrieval/process/web/search?x=1",
       "http://ia:3000/api/v1/retrieval/process/web/search?x=1"},
      {T::brave, "", "https://api.search.brave.com/res/v1/web/search?q=a%20b&count=10"},
      {T::brave, "https://b.io/s?count=3&safesearch=off", "https://b.io/s?safesearch=off&q=a%20b&count=10"},
      {T::tavily, "", "https://api.tavily.com/search"},
      {T::tavily, "https://t.io/search?x=1#f", "https://t.io/search?x=1#f"},
      {T::searxng, "ftp://busca.local/", "O servidor precisa usar http ou https."},
      {T::searxng, "busca.local", "O endereço do servidor é inválido."},
      {T::brave, "https:///s", "O endereço do servidor é inválido."},
  };
  for (const auto& c : casos) {
    std::string r;
    const std::string falha = falhaDe([&] {
      r = zerezi::pesquisa_web::enderecoDeBusca(ServidorPesquisa{"id", "n", c.tipo, c.endpoint, true}, "a b");
    });
    EXPECT_EQ(falha.empty() ? r : falha, c.esperado) << c.endpoint;
  }
}

TEST_F(PesquisaWebTest, LimitesDaConsultaDoCorpoEDosTextos) {
  Falso falso(Falso::Tipo::searxng);
  const ServidorPesquisa s{"id", "S", TipoServidorPesquisa::searxng, falso.endereco(), true};
  falso.achados = {{std::string(241, 't'), "https://a.com/x#um", "&amp;quot;citado&amp;quot; <i>e</i>\n\n  mais"},
                   {"repetido", "https://a.com/x#dois", ""},
                   {"", "https://b.com/", ""},
                   {"sem host", "https:///x", ""},
                   {"outro esquema", "javascript:alert(1)", ""}};
  const auto r = buscar(s, std::string(500, 'q'), "");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].titulo, std::string(239, 't') + "…");
  EXPECT_EQ(r[0].trecho, "\"citado\" e mais") << "the escapes are undone in order";
  EXPECT_EQ(r[0].url, "https://a.com/x#um");
  EXPECT_EQ(r[1].titulo, "b.com");

  EXPECT_EQ(falhaDe([&] { buscar(s, std::string(501, 'q'), ""); }), "A pesquisa passa do limite de 500 caracteres.");
  EXPECT_EQ(falhaDe([&] { buscar(s, std::string(250, 'q') + std::string(251, 'e'), ""); }),
            "A pesquisa passa do limite de 500 caracteres.");
  EXPECT_EQ(falso.pedidos.size(), 1u) << "a query past the limit is never sent";
}

// A raw server for the statuses and sizes that no search service sends on purpose.
class ServidorCru {
public:
  ServidorCru() : s_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(
        s_, nullptr,
        [](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer d) {
          auto* self = static_cast<ServidorCru*>(d);
          soup_server_message_set_status(msg, static_cast<guint>(self->status), nullptr);
          soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location", "http://a.com/");
          soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, self->corpo.data(),
                                           self->corpo.size());
        },
        this, nullptr);
    soup_server_listen_local(s_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(s_);
    porta = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~ServidorCru() {
    soup_server_disconnect(s_);
    g_object_unref(s_);
  }
  int status = 200;
  std::string corpo;
  int porta = 0;

private:
  SoupServer* s_;
};

TEST_F(PesquisaWebTest, RedirecionamentoETamanhoDaResposta) {
  ServidorCru cru;
  const std::string raiz = "http://127.0.0.1:" + std::to_string(cru.porta) + "/";
  struct Caso {
    TipoServidorPesquisa tipo;
    int status;
    std::string corpo;
    std::string texto;
  };
  const std::string redirecao = "O servidor redirecionou a requisição; informe o endpoint final.";
  const Caso casos[] = {
      {TipoServidorPesquisa::searxng, 302, "", redirecao},
      {TipoServidorPesquisa::searxng, 308, "", redirecao},
      {TipoServidorPesquisa::openWebUi, 303, "", redirecao},
      // A POST answered 302 is no redirect of its own kind: its status is told.
      {TipoServidorPesquisa::openWebUi, 302, "movido", "O servidor respondeu 302: movido"},
      {TipoServidorPesquisa::tavily, 307, "", "O servidor respondeu 307."},
      {TipoServidorPesquisa::searxng, 500, std::string(2097153, ' '), "A resposta do servidor passa de 2 MB."},
      {TipoServidorPesquisa::searxng, 200, std::string(2097153, ' '), "A resposta do servidor passa de 2 MB."},
      {TipoServidorPesquisa::searxng, 200, R"({"results": [)" + std::string(2097152 - 15, ' ') + "]}",
       "S não devolveu resultados válidos."},
      {TipoServidorPesquisa::searxng, 500, std::string(300, 'e'), "O servidor respondeu 500: " + std::string(179, 'e') + "…"},
      // An error body that echoes the request keeps the key out of the text.
      {TipoServidorPesquisa::searxng, 401, "Bearer chave-secreta recusada; chave-secreta", "O servidor respondeu 401: Bearer *** recusada; ***"},
  };
  for (const auto& c : casos) {
    cru.status = c.status;
    cru.corpo = c.corpo;
    const ServidorPesquisa s{"id", "S", c.tipo, c.tipo == TipoServidorPesquisa::tavily ? raiz + "search" : raiz, true};
    EXPECT_EQ(falhaDe([&] { buscar(s, "x", "chave-secreta"); }), c.texto) << c.status << " " << c.corpo.size();
  }
}

TEST_F(PesquisaWebTest, ListaGuardadaAtivoESelecao) {
  base::rodar(store->saveSearchServers({json{{"id", " a "}, {"nome", "A"}, {"tipo", "brave"}},
                                        json{{"id", "b"}, {"nome", "B"}, {"tipo", "outro"}, {"ativo", false}},
                                        json{{"id", ""}, {"nome", "sem id"}}, json("não é objeto"),
                                        json{{"id", "c"}, {"nome", "C"}, {"ativo", "false"}}}));
  struct Caso {
    std::optional<std::string> guardado;
    std::string ativo;
  };
  const Caso casos[] = {{std::nullopt, "zerezi_auto"}, {"", "zerezi_auto"}, {"a", "a"},
                        {"b", "zerezi_auto"}, {"apagado", "zerezi_auto"}, {"c", "c"}};
  for (const auto& c : casos) {
    if (c.guardado) base::rodar(store->setActiveSearchServer(*c.guardado));
    PesquisaWeb w;
    base::rodar(w.carregar(*store));
    EXPECT_EQ(w.idAtivo(), c.ativo) << c.guardado.value_or("none");
    EXPECT_EQ(w.usaServidorPersonalizado(), c.ativo != "zerezi_auto");
  }
  EXPECT_EQ(store->activeSearchServerId(), "c") << "a load does not write the id back";

  base::rodar(web.carregar(*store));
  const auto lista = web.servidores();
  ASSERT_EQ(lista.size(), 3u);
  EXPECT_EQ(lista[0], (ServidorPesquisa{"a", "A", TipoServidorPesquisa::brave, "", true}));
  EXPECT_EQ(lista[1], (ServidorPesquisa{"b", "B", TipoServidorPesquisa::searxng, "", false}));
  EXPECT_TRUE(lista[2].ativo) << "only the boolean false turns a server off";

  int avisos = 0;
  web.adicionarOuvinte([&] { ++avisos; });
  base::rodar(store->saveSearchServers({}));
  base::rodar(web.carregar(*store));
  EXPECT_EQ(web.servidores().size(), 3u) << "loads once per process";

  base::rodar(web.selecionar("b")); // not ativo
  EXPECT_EQ(web.idAtivo(), "zerezi_auto");
  EXPECT_EQ(store->activeSearchServerId(), "zerezi_auto");
  EXPECT_EQ(avisos, 1);
  base::rodar(web.selecionar("ninguém"));
  EXPECT_EQ(avisos, 1) << "nothing changed";
  base::rodar(web.selecionar("a"));
  EXPECT_EQ(web.servidorAtivo()->nome, "A");
  EXPECT_EQ(store->activeSearchServerId(), "a");
  EXPECT_EQ(avisos, 2);
}

TEST_F(PesquisaWebTest, SalvarGuardaAChaveSoNoCofreERemoverApagaTudo) {
  base::rodar(web.carregar(*store));
  int avisos = 0;
  web.adicionarOuvinte([&] { ++avisos; });

  const ServidorPesquisa brave{"s1", "Brave", TipoServidorPesquisa::brave, "", true};
  base::rodar(web.salvar(brave, "  BSA-segredo  "));
  EXPECT_EQ(avisos, 1);
  EXPECT_TRUE(base::rodar(web.possuiChave("s1")));
  EXPECT_EQ(cofre->segredos.at("search_key_s1"), "BSA-segredo");
  base::rodar(store->persistido());
  EXPECT_EQ(teste::lerArquivo(pasta.caminho() + "/configuracoes.json").find("BSA-segredo"), std::string::npos);

  // A blank or absent key leaves the stored one; the entry is replaced in place.
  base::rodar(web.salvar(ServidorPesquisa{"s2", "SX", TipoServidorPesquisa::searxng, "http://sx/", true}, std::nullopt));
  base::rodar(web.salvar(ServidorPesquisa{"s1", "Brave 2", TipoServidorPesquisa::brave, "", true}, "   "));
  EXPECT_EQ(cofre->segredos.at("search_key_s1"), "BSA-segredo");
  ASSERT_EQ(web.servidores().size(), 2u);
  EXPECT_EQ(web.servidores()[0].nome, "Brave 2");
  EXPECT_FALSE(base::rodar(web.possuiChave("s2")));
  {
    PesquisaWeb outra;
    base::rodar(outra.carregar(*store));
    EXPECT_EQ(outra.servidores(), web.servidores()) << "what a restart reads";
  }

  for (const auto& [s, texto] : std::vector<std::pair<ServidorPesquisa, std::string>>{
           {{"s3", "  ", TipoServidorPesquisa::searxng, "", true}, "Informe um nome para o servidor."},
           {{" ", "N", TipoServidorPesquisa::searxng, "", true}, "Informe um nome para o servidor."},
           {{"s3", "N", TipoServidorPesquisa::searxng, "sx.local", true}, "O endereço do servidor é inválido."}}) {
    EXPECT_EQ(falhaDe([&] { base::rodar(web.salvar(s, "k")); }), texto);
  }
  EXPECT_EQ(web.servidores().size(), 2u) << "a refused server is not kept";

  // A keyring that cannot write stops the save before the settings are written.
  cofre->indisponivel = true;
  const int antes = avisos;
  EXPECT_THROW(base::rodar(web.salvar(ServidorPesquisa{"s4", "T", TipoServidorPesquisa::tavily, "", true}, "k")),
               zerezi::CofreIndisponivel);
  EXPECT_EQ(avisos, antes);
  EXPECT_EQ(store->loadSearchServers().size(), 2u);
  cofre->indisponivel = false;

  base::rodar(web.selecionar("s1"));
  avisos = 0;
  base::rodar(web.remover("s1"));
  EXPECT_EQ(web.idAtivo(), "zerezi_auto");
  EXPECT_EQ(store->activeSearchServerId(), "zerezi_auto");
  EXPECT_EQ(cofre->segredos.count("search_key_s1"), 0u);
  EXPECT_EQ(web.servidores().size(), 2u) << "s4 stayed in memory after its key failed";
  EXPECT_EQ(store->loadSearchServers().size(), 2u);
  EXPECT_EQ(avisos, 2) << "once for the selection, once for the removal";
}

TEST_F(PesquisaWebTest, TestarUsaAConsultaFixaEAChaveGuardada) {
  base::rodar(web.carregar(*store));
  Falso tavily(Falso::Tipo::tavily, "tvly-guardada");
  tavily.achados = achados(5);
  const ServidorPesquisa s{"t1", "Tavily", TipoServidorPesquisa::tavily, tavily.endereco(), true};
  EXPECT_EQ(falhaDe([&] { base::rodar(web.testar(s, std::nullopt)); }), "Tavily precisa de uma chave de API.");
  base::rodar(web.salvar(s, "tvly-guardada"));
  const auto r = base::rodar(web.testar(s, "  "));
  EXPECT_EQ(r.size(), 3u);
  ASSERT_EQ(tavily.pedidos.size(), 1u);
  const json corpo = json::parse(tavily.pedidos[0].corpo);
  EXPECT_EQ(corpo["query"], "Zerezi pesquisa teste");
  EXPECT_EQ(corpo["max_results"], 3);
  EXPECT_EQ(falhaDe([&] { base::rodar(web.testar(s, "outra")); }),
            R"(O servidor respondeu 401: {"detail":{"error":"Unauthorized: missing or invalid API key."}})")
      << "a typed key wins over the stored one";
  EXPECT_EQ(falhaDe([&] { base::rodar(web.testar(ServidorPesquisa{"t2", "", s.tipo, "", true}, "k")); }),
            "Informe um nome para o servidor.");

  EXPECT_EQ(falhaDe([&] { base::rodar(web.pesquisar("x", 3)); }),
            "Nenhum servidor personalizado está ativo. Use a pesquisa nativa do provedor.");
  base::rodar(web.selecionar("t1"));
  EXPECT_EQ(base::rodar(web.pesquisar("gatos", 2)).size(), 2u);
  EXPECT_EQ(json::parse(tavily.pedidos.back().corpo)["query"], "gatos");
}

} // namespace
