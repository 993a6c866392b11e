// Model logos against a real nginx on loopback: the trust of the local AI,
// the size limit, the disk cache and one fetch per path and run.
#include <gtest/gtest.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/logos_da_ia_local.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"
#include "tests/ia_local/certificados_de_teste.hpp"

using namespace zerezi;
namespace fs = std::filesystem;

namespace {

std::string webp(std::size_t tamanho, char enchimento = 'w') {
  std::string b = "RIFF";
  b += std::string(4, '\0');
  b += "WEBP";
  b.resize(tamanho, enchimento);
  return b;
}

std::optional<std::string> carregar(const std::string& caminho) {
  return base::rodar(LogosDaIaLocal::instance().carregar(caminho));
}

base::Tarefa<void> guardar(std::string caminho, std::optional<std::string>* destino, bool* pronto) {
  auto carga = LogosDaIaLocal::instance().carregar(std::move(caminho));
  *destino = co_await std::move(carga);
  *pronto = true;
}

class Logos : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (teste::ServidorNginxDeTeste::indisponivel()) return;
    // Requests are counted in the access log, relative to the server's folder.
    nginx_ = new teste::ServidorNginxDeTeste("    access_log logs/acessos.log;\n");
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
    ia_local::refazerContextoTlsIaLocal("", "");
  }
  void SetUp() override {
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) GTEST_SKIP() << *motivo;
    gchar* p = g_dir_make_tmp("logos-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
    ia_local::refazerContextoTlsIaLocal("", teste::lerArquivo(nginx_->pasta() + "/cert.pem"));
    auto& l = LogosDaIaLocal::instance();
    l.esquecer();
    l.base = nginx_->endereco("/ia-local/");
    l.pasta = pasta_ + "/logos";
    l.podeBaixar = true;
    l.prazoDeConexaoS = 5;
    l.prazoDeRespostaS = 5;
  }
  void TearDown() override {
    std::error_code e;
    if (!pasta_.empty()) fs::remove_all(pasta_, e);
    LogosDaIaLocal::instance().esquecer();
  }

  // How many requests nginx served for `caminho` ("/ia-local/logos/a.webp");
  // nginx logs a request when it ends, so a count expected above zero is
  // given a moment to show.
  static int pedidos(const std::string& caminho) {
    int n = 0;
    teste::esperarAte([&] { return (n = contar(caminho)) > 0; }, std::chrono::milliseconds(1500));
    return n;
  }
  static int contar(const std::string& caminho) {
    const std::string log = teste::lerArquivo(nginx_->pasta() + "/logs/acessos.log");
    int n = 0;
    for (std::size_t i = log.find("GET " + caminho + " "); i != std::string::npos;
         i = log.find("GET " + caminho + " ", i + 1))
      ++n;
    return n;
  }

  static teste::ServidorNginxDeTeste* nginx_;
  std::string pasta_;
};
teste::ServidorNginxDeTeste* Logos::nginx_ = nullptr;

TEST_F(Logos, BaixaGuardaNoDiscoESoUmaVezPorExecucao) {
  const std::string bytes = webp(5000);
  nginx_->servir("/ia-local/logos/qwen.webp", bytes);
  auto& l = LogosDaIaLocal::instance();

  // Two views asking at the same moment share one fetch.
  std::optional<std::string> a, b;
  bool prontoA = false, prontoB = false;
  base::disparar(guardar("logos/qwen.webp", &a, &prontoA), "logo a");
  base::disparar(guardar("logos/qwen.webp", &b, &prontoB), "logo b");
  ASSERT_TRUE(teste::esperarAte([&] { return prontoA && prontoB; }));
  EXPECT_EQ(a, bytes);
  EXPECT_EQ(b, bytes);
  EXPECT_EQ(pedidos("/ia-local/logos/qwen.webp"), 1);
  ASSERT_NE(l.emMemoria("logos/qwen.webp"), nullptr);
  EXPECT_EQ(*l.emMemoria("logos/qwen.webp"), bytes);
  EXPECT_EQ(teste::lerArquivo(pasta_ + "/logos/qwen.webp"), bytes);
  EXPECT_FALSE(fs::exists(pasta_ + "/logos/qwen.webp.tmp"));

  EXPECT_EQ(carregar("logos/qwen.webp"), bytes);
  EXPECT_EQ(pedidos("/ia-local/logos/qwen.webp"), 1);

  // The next run reads the disk cache, even where it may not fetch.
  l.esquecer();
  l.podeBaixar = false;
  l.base = "https://127.0.0.1:1/ia-local/";
  EXPECT_EQ(carregar("logos/qwen.webp"), bytes);
  EXPECT_EQ(pedidos("/ia-local/logos/qwen.webp"), 1);
}

TEST_F(Logos, CacheQueNaoEImagemEBaixadoDeNovoESubstituido) {
  const std::string bytes = webp(900);
  nginx_->servir("/ia-local/logos/llama.webp", bytes);
  fs::create_directories(pasta_ + "/logos");
  teste::escreverArquivo(pasta_ + "/logos/llama.webp", "<html>erro do proxy</html>");
  EXPECT_EQ(carregar("logos/llama.webp"), bytes);
  EXPECT_EQ(pedidos("/ia-local/logos/llama.webp"), 1);
  EXPECT_EQ(teste::lerArquivo(pasta_ + "/logos/llama.webp"), bytes);
}

TEST_F(Logos, SemPermissaoDeBaixarSoOCacheConta) {
  nginx_->servir("/ia-local/logos/gemma.webp", webp(900));
  auto& l = LogosDaIaLocal::instance();
  l.podeBaixar = false;
  EXPECT_EQ(carregar("logos/gemma.webp"), std::nullopt);
  EXPECT_TRUE(l.tentouSemSucesso("logos/gemma.webp"));
  EXPECT_EQ(pedidos("/ia-local/logos/gemma.webp"), 0);
}

TEST_F(Logos, FalhasFicamLembradasSemNovoPedido) {
  nginx_->servir("/ia-local/logos/limite.webp", webp(262144));
  nginx_->servir("/ia-local/logos/grande.webp", webp(262145));
  nginx_->servir("/ia-local/logos/texto.webp", std::string(3000, 't'));
  struct Caso {
    const char* caminho;
    bool vem;
  };
  const Caso casos[] = {
      {"logos/limite.webp", true},
      {"logos/grande.webp", false},
      {"logos/sumiu.webp", false}, // 404
      {"logos/texto.webp", false}, // not an image
  };
  auto& l = LogosDaIaLocal::instance();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    const auto r = carregar(c.caminho);
    EXPECT_EQ(r.has_value(), c.vem);
    if (r) {
      EXPECT_EQ(r->size(), 262144u);
    }
    EXPECT_EQ(l.tentouSemSucesso(c.caminho), !c.vem);
    EXPECT_EQ(carregar(c.caminho).has_value(), c.vem);
    EXPECT_EQ(pedidos(std::string("/ia-local/") + c.caminho), 1);
    EXPECT_EQ(fs::exists(pasta_ + "/" + c.caminho), c.vem);
  }
}

TEST_F(Logos, CaminhoInseguroNuncaEPedidoNemLembrado) {
  nginx_->servir("/ia-local/logos/Maiuscula.webp", webp(100));
  nginx_->servir("/ia-local/outros/a.webp", webp(100));
  nginx_->servir("/ia-local/a.webp", webp(100));
  auto& l = LogosDaIaLocal::instance();
  for (const char* caminho : {"logos/Maiuscula.webp", "outros/a.webp", "logos/../a.webp", "../ia-local/a.webp",
                              "/ia-local/logos/a.webp", "logos/a.png", ""}) {
    SCOPED_TRACE(caminho);
    for (int vez = 0; vez < 2; ++vez) EXPECT_EQ(carregar(caminho), std::nullopt);
    EXPECT_FALSE(l.tentouSemSucesso(caminho));
  }
  teste::girar(std::chrono::milliseconds(200));
  for (const char* servido : {"/ia-local/logos/Maiuscula.webp", "/ia-local/outros/a.webp", "/ia-local/a.webp",
                              "/a.webp", "/ia-local/logos/a.webp", "/ia-local/ia-local/logos/a.webp"})
    EXPECT_EQ(contar(servido), 0) << servido;
}

// Served by a root of the test's own only once it is among the added roots;
// never from a self-signed or an expired certificate.
TEST_F(Logos, SoDeServidoresDeConfianca) {
  const std::string bytes = webp(700);
  nginx_->servir("/ia-local/logos/phi.webp", bytes);
  auto& l = LogosDaIaLocal::instance();
  l.pasta.reset();

  ia_local::refazerContextoTlsIaLocal("", "");
  EXPECT_EQ(carregar("logos/phi.webp"), std::nullopt) << "self-signed";
  EXPECT_EQ(pedidos("/ia-local/logos/phi.webp"), 0);

  teste::Certificados certs;
  teste::ServidorTls valido(certs.c("folha_cadeia.pem"), certs.c("folha.key"), bytes);
  teste::ServidorTls vencido(certs.c("vencida.pem"), certs.c("vencida.key"), bytes);
  ia_local::refazerContextoTlsIaLocal("", certs.pem("raiz"));
  struct Caso {
    const teste::ServidorTls& servidor;
    bool vem;
  };
  for (const Caso& c : {Caso{valido, true}, Caso{vencido, false}}) {
    l.esquecer();
    l.base = c.servidor.endereco() + "ia-local/";
    EXPECT_EQ(carregar("logos/phi.webp").has_value(), c.vem) << l.base;
  }
}

// A server that takes the request and never answers must not hold the
// path's load (and every view waiting on it) for longer than the limits.
TEST_F(Logos, ServidorMudoDesisteNoPrazo) {
  SoupServer* mudo = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(
      mudo, nullptr,
      [](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer) { soup_server_message_pause(m); },
      nullptr, nullptr);
  ASSERT_TRUE(soup_server_listen_local(mudo, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr));
  GSList* uris = soup_server_get_uris(mudo);
  const int porta = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  auto& l = LogosDaIaLocal::instance();
  l.base = "http://127.0.0.1:" + std::to_string(porta) + "/ia-local/";
  l.prazoDeConexaoS = 1;
  l.prazoDeRespostaS = 1;
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(carregar("logos/mudo.webp"), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(4));
  EXPECT_TRUE(l.tentouSemSucesso("logos/mudo.webp"));
  soup_server_disconnect(mudo);
  g_object_unref(mudo);
}

} // namespace
