// The store's downloads against a real nginx over HTTPS on loopback: what is
// accepted, what is refused and with which text.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/loja_plugins/loja_plugins.hpp"
#include "rede/llm_exception.hpp"
#include "tests/comum/portas.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"
#include "tests/core/loja_plugins/manifestos.hpp"

using namespace zerezi;
using nlohmann::json;
using teste::entradaDaLoja;
using teste::manifestoDaLoja;

namespace {

class BaixarDaLoja : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) {
      motivo_ = *motivo;
      return;
    }
    porta_ = teste::portaTcpLivre();
    // Two redirects: off HTTPS, and to a good index on the same server;
    // neither may be followed.
    nginx_ = new teste::ServidorNginxDeTeste(
        "    location = /para-http { return 302 http://127.0.0.1:" + std::to_string(porta_) + "/x.json; }\n"
        "    location = /para-https { return 301 /bom.json; }\n");
    nginx_->servir("/bom.json", json::array({entradaDaLoja("a")}).dump());
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
    LojaPlugins::instance().definirParaTestes(std::nullopt, nullptr);
  }
  void SetUp() override {
    if (!nginx_) GTEST_SKIP() << "nginx indisponível: " << motivo_;
    GTlsDatabase* db = nginx_->confianca();
    LojaPlugins::instance().definirParaTestes(std::nullopt, db);
    g_object_unref(db);
  }

  static std::vector<std::string> ids(const std::string& caminho) {
    std::vector<std::string> r;
    for (const auto& i : base::rodar(LojaPlugins::instance().catalogo(nginx_->endereco(caminho))))
      r.push_back(i.manifesto.id);
    return r;
  }
  // The text of the failure of fetching `endereco` as an index.
  static std::string falhaDoCatalogo(const std::string& endereco) {
    try {
      base::rodar(LojaPlugins::instance().catalogo(endereco));
    } catch (const ErroDaLoja& e) {
      return std::string("loja: ") + e.what();
    } catch (const std::exception& e) {
      return std::string("outra: ") + e.what();
    }
    return "nenhuma";
  }
  static std::string falhaDoManifesto(const std::string& endereco) {
    try {
      base::rodar(LojaPlugins::instance().manifestoDeUrl(endereco));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "nenhuma";
  }

  static inline teste::ServidorNginxDeTeste* nginx_ = nullptr;
  static inline std::string motivo_;
  static inline int porta_ = 0;
};

TEST_F(BaixarDaLoja, BareAndWrappedIndexesReadTheSame) {
  nginx_->servir("/lista.json", json::array({entradaDaLoja("a"), entradaDaLoja("b")}).dump());
  nginx_->servir("/objeto.json", json{{"plugins", json::array({entradaDaLoja("a"), entradaDaLoja("b")})}}.dump());
  EXPECT_EQ(ids("/lista.json"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ids("/objeto.json"), (std::vector<std::string>{"a", "b"}));

  // The default address is the one the page uses.
  GTlsDatabase* db = nginx_->confianca();
  LojaPlugins::instance().definirParaTestes(nginx_->endereco("/lista.json"), db);
  g_object_unref(db);
  EXPECT_EQ(base::rodar(LojaPlugins::instance().catalogo()).size(), 2u);
}

TEST_F(BaixarDaLoja, TheSizeLimitIsExact) {
  const std::string indice = json::array({entradaDaLoja("a")}).dump();
  std::string cheio = indice;
  cheio.resize(LojaPlugins::kTamanhoMaximo, ' ');
  nginx_->servir("/cheio.json", cheio);
  nginx_->servir("/passou.json", cheio + " ");
  EXPECT_EQ(ids("/cheio.json"), std::vector<std::string>{"a"});
  EXPECT_EQ(falhaDoCatalogo(nginx_->endereco("/passou.json")), "loja: O arquivo passou do tamanho aceito.");
}

TEST_F(BaixarDaLoja, OnlyA200FromTheAddressAskedIsTaken) {
  EXPECT_EQ(falhaDoCatalogo(nginx_->endereco("/nao-existe.json")), "loja: O catálogo respondeu 404.");
  EXPECT_EQ(falhaDoCatalogo(nginx_->endereco("/para-http")), "loja: O catálogo respondeu 302.");
  EXPECT_EQ(falhaDoCatalogo(nginx_->endereco("/para-https")), "loja: O catálogo respondeu 301.");
  EXPECT_EQ(falhaDoCatalogo("http://127.0.0.1:" + std::to_string(nginx_->porta()) + "/bom.json"),
            "loja: A loja só aceita endereços HTTPS.");
}

TEST_F(BaixarDaLoja, NetworkFailuresAreTold) {
  EXPECT_EQ(falhaDoCatalogo("https://127.0.0.1:" + std::to_string(porta_) + "/bom.json"),
            "loja: Não consegui alcançar a loja: Connection refused");
  // A certificate nobody here trusts is no socket failure: it passes as it is.
  LojaPlugins::instance().definirParaTestes(std::nullopt, nullptr);
  const std::string tls = falhaDoCatalogo(nginx_->endereco("/bom.json"));
  EXPECT_EQ(tls.rfind("outra: ", 0), 0u) << tls;
  EXPECT_EQ(tls.find("alcançar"), std::string::npos) << tls;
}

TEST_F(BaixarDaLoja, AManifestByLink) {
  json comByteRuim = manifestoDaLoja("utf8");
  nginx_->servir("/utf8.json", comByteRuim.dump().replace(comByteRuim.dump().find("Junta"), 5, "J\xff\xfeunta"));
  nginx_->servir("/sem-autor.json", manifestoDaLoja("sem-autor", "  ").dump());
  nginx_->servir("/lista-manifesto.json", json::array({manifestoDaLoja("x")}).dump());
  json ligado = manifestoDaLoja("ligado");
  ligado["habilitado"] = true;
  nginx_->servir("/ligado.json", ligado.dump());

  const auto m = base::rodar(LojaPlugins::instance().manifestoDeUrl("  " + nginx_->endereco("/ligado.json") + " "));
  EXPECT_EQ(m.id, "ligado");
  EXPECT_FALSE(m.habilitado);
  const auto u = base::rodar(LojaPlugins::instance().manifestoDeUrl(nginx_->endereco("/utf8.json")));
  EXPECT_EQ(u.descricao, "J\xEF\xBF\xBD\xEF\xBF\xBDunta o que já existe.");

  EXPECT_EQ(falhaDoManifesto(nginx_->endereco("/sem-autor.json")), "Manifesto sem autor não é instalável.");
  EXPECT_EQ(falhaDoManifesto(nginx_->endereco("/lista-manifesto.json")), "O manifesto precisa ser um objeto JSON.");
  EXPECT_EQ(falhaDoManifesto(nginx_->endereco("/nao-existe.json")), "O catálogo respondeu 404.");
  for (const char* ruim : {"http://127.0.0.1/plugin.json", "", "   ", "ftp://a/b", "plugin.json"})
    EXPECT_EQ(falhaDoManifesto(ruim), "Informe um endereço HTTPS de manifesto.") << ruim;
}

} // namespace
