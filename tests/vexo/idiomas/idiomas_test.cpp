// The signed language tables against the fake report service over HTTPS:
// what is accepted, what is refused without a trace, and the cache checked
// again at every load.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/relatos_apontados.hpp"
#include "tests/fakes/relatos_no_servico.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "vexo/nucleo/idiomas.hpp"

namespace {

using nlohmann::json;
using zerezi::VexoIdiomas;
using Defeito = fakes::RelatosNoServico::Defeito;

std::string embutido(std::string_view chave, std::string_view idioma) {
  return "embutido:" + std::string(idioma) + ":" + std::string(chave);
}

class VexoIdiomasTest : public ::testing::Test {
protected:
  void SetUp() override {
    apontados.emplace(tls);
    g_setenv("ZEREZI_CHAVE_IDIOMAS", relatos.chavePublica().c_str(), TRUE);
    gchar* p = g_dir_make_tmp("idiomas-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    armazem = std::make_unique<zerezi::ArmazemDePreferencias>(pasta + "/configuracoes.json");
    relatos.publicarIdioma("es", {{"vexo.saudacao", "¡Hola! Soy Vexo."}, {"vexo.enviar", "Enviar"}});
    relatos.publicarIdioma("pt", {{"vexo.saudacao", "Olá do servidor"}});
  }
  void TearDown() override {
    base::rodar(armazem->persistido());
    armazem.reset();
    apontados.reset();
    g_unsetenv("ZEREZI_CHAVE_IDIOMAS");
    g_remove((pasta + "/configuracoes.json").c_str());
    g_rmdir(pasta.c_str());
  }

  std::unique_ptr<VexoIdiomas> novo() { return std::make_unique<VexoIdiomas>(embutido, armazem.get()); }
  std::size_t pedidosDeArquivo() const {
    std::size_t n = 0;
    for (const auto& p : tls.pedidos())
      if (p.caminho != VexoIdiomas::kCaminhoDaLista) ++n;
    return n;
  }
  bool nadaNoCache() const {
    return !armazem->contem(VexoIdiomas::kChaveLista) && !armazem->contem(VexoIdiomas::kChaveAssinatura) &&
           !armazem->contem("vexo:i18n:es");
  }

  fakes::ServicoDeConta tls{fakes::ServicoDeConta::ComTls{}};
  fakes::RelatosNoServico relatos{tls};
  std::optional<fakes::RelatosApontadosPara> apontados;
  std::string pasta;
  std::unique_ptr<zerezi::ArmazemDePreferencias> armazem;
};

TEST_F(VexoIdiomasTest, ASignedCompleteTableReplacesTheBuiltInTextsAndIsCached) {
  auto idiomas = novo();
  EXPECT_EQ(idiomas->texto("saudacao", "es"), "embutido:es:saudacao");
  base::rodar(idiomas->atualizar("es"));
  EXPECT_EQ(idiomas->texto("saudacao", "es"), "¡Hola! Soy Vexo.");
  EXPECT_EQ(idiomas->texto("erro", "es"), "embutido:es:erro") << "a key the table lacks";
  EXPECT_EQ(idiomas->texto("saudacao", "pt"), "embutido:pt:saudacao") << "only the language asked for";
  EXPECT_TRUE(armazem->texto("vexo:i18n:es"));
  ASSERT_TRUE(armazem->texto(VexoIdiomas::kChaveLista));
  EXPECT_EQ(*armazem->texto(VexoIdiomas::kChaveLista), relatos.documentoDaLista());
  ASSERT_TRUE(armazem->texto(VexoIdiomas::kChaveAssinatura));
  EXPECT_EQ(*armazem->texto(VexoIdiomas::kChaveAssinatura), relatos.assinar(relatos.documentoDaLista()))
      << "the signature without the header's other parameters";

  // The next start: the cache alone, no request.
  tls.esquecerPedidos();
  auto depois = novo();
  base::rodar(depois->carregarCache("es"));
  EXPECT_EQ(depois->texto("enviar", "es"), "Enviar");
  EXPECT_TRUE(tls.pedidos().empty());
}

TEST_F(VexoIdiomasTest, AbsoluteAddressesOnTheOriginAreAcceptedToo) {
  relatos.urlsAbsolutas = true;
  auto idiomas = novo();
  base::rodar(idiomas->atualizar("pt"));
  EXPECT_EQ(idiomas->texto("saudacao", "pt"), "Olá do servidor");
}

TEST_F(VexoIdiomasTest, AnyFlawLeavesTheBuiltInTextsAndNothingCached) {
  struct Caso {
    const char* nome;
    Defeito defeito;
    std::size_t arquivosPedidos;
  };
  const Caso casos[] = {
      {"one byte changed after signing", Defeito::umByteTrocado, 0},
      {"no signature header", Defeito::semAssinatura, 0},
      {"file on another host", Defeito::outroHost, 0},
      {"file outside the product's folder", Defeito::foraDaPasta, 0},
      {"hash that is not the file's", Defeito::hashErrado, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    tls.esquecerPedidos();
    relatos.defeito = c.defeito;
    auto idiomas = novo();
    base::rodar(idiomas->atualizar("es"));
    EXPECT_EQ(idiomas->texto("saudacao", "es"), "embutido:es:saudacao");
    EXPECT_EQ(pedidosDeArquivo(), c.arquivosPedidos);
    EXPECT_TRUE(nadaNoCache());
  }
}

TEST_F(VexoIdiomasTest, IncompleteEntriesAndFilesOfAnotherLanguageAreRefused) {
  relatos.publicarIdioma("ja", {{"vexo.saudacao", "こんにちは"}}, "parcial");
  // The Spanish file says it is Portuguese; its hash in the list follows it.
  relatos.arquivoDoIdioma("es", json{{"produto", "vexo-relatos"}, {"idioma", "pt"}, {"chaves", {{"vexo.x", "y"}}}}.dump());
  auto idiomas = novo();
  base::rodar(idiomas->atualizar("ja"));
  EXPECT_EQ(idiomas->texto("saudacao", "ja"), "embutido:ja:saudacao");
  EXPECT_EQ(pedidosDeArquivo(), 0u);
  base::rodar(idiomas->atualizar("es"));
  EXPECT_EQ(idiomas->texto("x", "es"), "embutido:es:x");
  EXPECT_TRUE(nadaNoCache());
  relatos.arquivoDoIdioma("es", json{{"produto", "outro"}, {"idioma", "es"}, {"chaves", {{"vexo.x", "y"}}}}.dump());
  base::rodar(idiomas->atualizar("es"));
  EXPECT_EQ(idiomas->texto("x", "es"), "embutido:es:x");
}

TEST_F(VexoIdiomasTest, ACachedCopyIsCheckedAgainAtLoad) {
  base::rodar(novo()->atualizar("es"));
  ASSERT_TRUE(armazem->texto("vexo:i18n:es"));
  const std::string arquivo = *armazem->texto("vexo:i18n:es");

  // The cached file no longer matches the cached list.
  base::rodar(armazem->gravar("vexo:i18n:es", json{{"produto", "vexo-relatos"}, {"idioma", "es"},
                                                    {"chaves", {{"vexo.saudacao", "trocado"}}}}
                                                  .dump()));
  auto trocado = novo();
  base::rodar(trocado->carregarCache("es"));
  EXPECT_EQ(trocado->texto("saudacao", "es"), "embutido:es:saudacao");

  // The file is back but the cached list's signature is not the maker's.
  base::rodar(armazem->gravar("vexo:i18n:es", arquivo));
  const std::string lista = *armazem->texto(VexoIdiomas::kChaveLista);
  base::rodar(armazem->gravar(VexoIdiomas::kChaveLista, lista + " "));
  auto semAssinatura = novo();
  base::rodar(semAssinatura->carregarCache("es"));
  EXPECT_EQ(semAssinatura->texto("saudacao", "es"), "embutido:es:saudacao");

  base::rodar(armazem->gravar(VexoIdiomas::kChaveLista, lista));
  auto certo = novo();
  base::rodar(certo->carregarCache("es"));
  EXPECT_EQ(certo->texto("saudacao", "es"), "¡Hola! Soy Vexo.");
}

TEST_F(VexoIdiomasTest, SignatureCheckRefusesMalformedInput) {
  auto idiomas = novo();
  const std::string doc = relatos.documentoDaLista();
  const std::string sig = relatos.assinar(doc);
  EXPECT_TRUE(idiomas->_assinada(doc, sig));
  EXPECT_FALSE(idiomas->_assinada(doc + "\n", sig));
  EXPECT_FALSE(idiomas->_assinada(doc, sig.substr(4)));
  EXPECT_FALSE(idiomas->_assinada(doc, "não é base64"));
  EXPECT_FALSE(idiomas->_assinada(doc, ""));
  VexoIdiomas outraChave(embutido, armazem.get(), std::string(43, 'A') + "=");
  EXPECT_FALSE(outraChave._assinada(doc, sig));
  VexoIdiomas semChave(embutido, armazem.get(), "");
  EXPECT_FALSE(semChave._assinada(doc, sig));
}

TEST_F(VexoIdiomasTest, FileAddressesStayOnTheOriginUnderTheProductFolder) {
  auto idiomas = novo();
  const std::string origem = tls.endereco();
  const std::string porta = origem.substr(origem.rfind(':') + 1);
  struct Caso {
    std::string url;
    std::string esperado; // empty: refused
  };
  const Caso casos[] = {
      {"vexo-relatos/es.json", origem + "/i18n/v1/vexo-relatos/es.json"},
      {"/i18n/v1/vexo-relatos/es.json", origem + "/i18n/v1/vexo-relatos/es.json"},
      {origem + "/i18n/v1/vexo-relatos/es.json", origem + "/i18n/v1/vexo-relatos/es.json"},
      {"https://localhost:" + porta + "/i18n/v1/vexo-relatos/es.json", ""},
      {"https://127.0.0.1:1/i18n/v1/vexo-relatos/es.json", ""},
      {"http://127.0.0.1:" + porta + "/i18n/v1/vexo-relatos/es.json", ""},
      {"//outro.exemplo/i18n/v1/vexo-relatos/es.json", ""},
      {"outra/es.json", ""},
      {"vexo-relatos/../outra/es.json", ""},
      {"vexo-relatos-falso/es.json", ""},
      {"/i18n/v1/vexo-relatos", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(idiomas->_enderecoDoArquivo(c.url), c.esperado) << c.url;
}

TEST_F(VexoIdiomasTest, OneRefreshAtATime) {
  tls.reterRespostas("GET", VexoIdiomas::kCaminhoDaLista);
  auto idiomas = novo();
  int prontos = 0;
  base::EscopoDeTarefas escopo;
  auto contar = [](VexoIdiomas* i, int* n) -> base::Tarefa<void> {
    co_await i->atualizar("es");
    ++*n;
  };
  escopo.disparar(contar(idiomas.get(), &prontos), "primeira");
  escopo.disparar(contar(idiomas.get(), &prontos), "segunda");
  ASSERT_TRUE(teste::esperarAte([&] { return tls.respostasRetidas() == 1; }));
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(tls.respostasRetidas(), 1) << "the second call waits for the first";
  tls.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return prontos == 2; }));
  EXPECT_EQ(idiomas->texto("saudacao", "es"), "¡Hola! Soy Vexo.");
  // Once it ended a new call refreshes again.
  tls.esquecerPedidos();
  base::rodar(idiomas->atualizar("es"));
  EXPECT_FALSE(tls.pedidos().empty());
}

} // namespace
