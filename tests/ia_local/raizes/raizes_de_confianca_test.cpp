// The local AI's download trust against real TLS servers on loopback: the
// platform's roots and the extra ones both count, and nothing else does.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"
#include "tests/ia_local/certificados_de_teste.hpp"

using namespace zerezi;
using teste::Certificados;
using teste::ServidorTls;
using teste::escreverArquivo;
using teste::lerArquivo;

namespace {

// The body on success, else the failure's text.
std::string buscar(const std::string& endereco) {
  auto cliente = ia_local::clienteHttpIaLocal();
  transporte::PedidoHttp pedido("GET", endereco);
  try {
    return base::rodar(transporte::pedirTexto(*cliente, pedido, std::chrono::seconds(20))).corpo;
  } catch (const LlmException& e) {
    return e.what();
  }
}

const std::string kRecusado = "Falha de TLS ao conectar. Certificado inválido não é aceito.";

class RaizesDeConfianca : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    gchar* openssl = g_find_program_in_path("openssl");
    if (!openssl) return;
    g_free(openssl);
    certs_ = new Certificados();
    // The test's own "platform": a store holding only its platform root.
    escreverArquivo(certs_->c("sistema.pem"), certs_->pem("plataforma"));
  }
  static void TearDownTestSuite() {
    delete certs_;
    certs_ = nullptr;
    ia_local::refazerContextoTlsIaLocal("", "");
  }
  void SetUp() override {
    if (!certs_) GTEST_SKIP() << "sem openssl";
  }
  void TearDown() override { ia_local::refazerContextoTlsIaLocal("", ""); }

  static Certificados* certs_;
};
Certificados* RaizesDeConfianca::certs_ = nullptr;

TEST_F(RaizesDeConfianca, OsNoveExtrasVemNaOrdemEInteiros) {
  escreverArquivo(certs_->c("extras.pem"), std::string(ia_local::raizesExtras()));
  GError* erro = nullptr;
  GList* lista = g_tls_certificate_list_new_from_file(certs_->c("extras.pem").c_str(), &erro);
  ASSERT_EQ(erro, nullptr) << erro->message;
  std::vector<std::string> nomes;
  for (GList* l = lista; l; l = l->next) {
    gchar* s = g_tls_certificate_get_subject_name(G_TLS_CERTIFICATE(l->data));
    gchar* e = g_tls_certificate_get_issuer_name(G_TLS_CERTIFICATE(l->data));
    EXPECT_STREQ(s, e) << "not a root: " << s;
    const std::string t = s;
    nomes.push_back(t.substr(t.find("CN=") + 3, t.find(',', t.find("CN=")) - t.find("CN=") - 3));
    g_free(s);
    g_free(e);
  }
  g_list_free_full(lista, g_object_unref);
  const std::vector<std::string> esperados = {"Amazon Root CA 1",
                                              "Amazon Root CA 2",
                                              "Amazon Root CA 3",
                                              "Amazon Root CA 4",
                                              "Starfield Services Root Certificate Authority - G2",
                                              "ISRG Root X1",
                                              "ISRG Root X2",
                                              "USERTrust ECC Certification Authority",
                                              "USERTrust RSA Certification Authority"};
  EXPECT_EQ(nomes, esperados);
}

TEST_F(RaizesDeConfianca, DoisClientesDistintosComUmSoContexto) {
  auto a = ia_local::clienteHttpIaLocal();
  auto b = ia_local::clienteHttpIaLocal();
  ASSERT_NE(a->sessao(), b->sessao());
  GTlsDatabase* contexto = ia_local::contextoTlsIaLocal();
  ASSERT_NE(contexto, nullptr);
  EXPECT_EQ(soup_session_get_tls_database(a->sessao()), contexto);
  EXPECT_EQ(soup_session_get_tls_database(b->sessao()), contexto);
  EXPECT_EQ(ia_local::contextoTlsIaLocal(), contexto);
  // Other clients keep the platform's roots.
  transporte::ClienteHttp comum;
  EXPECT_NE(soup_session_get_tls_database(comum.sessao()), contexto);
}

// Each server against a platform store that lacks the test root, with and
// without the test root among the extra ones.
TEST_F(RaizesDeConfianca, AceitaSoCadeiasValidasAteUmaRaizConhecida) {
  ServidorTls cadeia(certs_->c("folha_cadeia.pem"), certs_->c("folha.key"));
  ServidorTls daPlataforma(certs_->c("da_plataforma.pem"), certs_->c("da_plataforma.key"));
  ServidorTls direta(certs_->c("direta.pem"), certs_->c("direta.key"));
  ServidorTls vencida(certs_->c("vencida.pem"), certs_->c("vencida.key"));
  ServidorTls outroHost(certs_->c("outro.pem"), certs_->c("outro.key"));
  ServidorTls semIntermediaria(certs_->c("folha.pem"), certs_->c("folha.key"));
  ServidorTls autoAssinado(certs_->c("raiz.pem"), certs_->c("raiz.key"));
  struct Caso {
    const char* nome;
    const ServidorTls& servidor;
    bool comRaizDeTeste;
    bool aceito;
  };
  const Caso casos[] = {
      {"chain to an extra root", cadeia, true, true},
      {"chain to a root nobody added", cadeia, false, false},
      {"signed by the platform, extras added", daPlataforma, true, true},
      {"signed by the platform alone", daPlataforma, false, true},
      {"signed by an extra root itself", direta, true, true},
      {"expired, signed by the same root", vencida, true, false},
      {"certificate for another host", outroHost, true, false},
      {"intermediate not sent", semIntermediaria, true, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ia_local::refazerContextoTlsIaLocal(certs_->c("sistema.pem"), caso.comRaizDeTeste ? certs_->pem("raiz") : "");
    EXPECT_EQ(buscar(caso.servidor.endereco()), caso.aceito ? "ok" : kRecusado);
  }
  // A self-signed server is refused unless its own certificate was added.
  ia_local::refazerContextoTlsIaLocal(certs_->c("sistema.pem"), "");
  EXPECT_EQ(buscar(autoAssinado.endereco()), kRecusado);
}

TEST_F(RaizesDeConfianca, ExtrasIlegiveisDeixamSoAsRaizesDoSistema) {
  ServidorTls cadeia(certs_->c("folha_cadeia.pem"), certs_->c("folha.key"));
  ia_local::refazerContextoTlsIaLocal(certs_->c("sistema.pem"),
                                      certs_->pem("raiz") + "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  GTlsDatabase* padrao = g_tls_backend_get_default_database(g_tls_backend_get_default());
  EXPECT_EQ(ia_local::contextoTlsIaLocal(), padrao);
  g_object_unref(padrao);
  // The root that came with the bad text is not trusted either.
  EXPECT_EQ(buscar(cadeia.endereco()), kRecusado);
}

// With the real platform store and a real nginx: its self-signed certificate
// is refused, and trusted once added as a root through the same path.
TEST_F(RaizesDeConfianca, NginxAutoAssinadoSoComARaizAcrescentada) {
  if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) GTEST_SKIP() << *motivo;
  teste::ServidorNginxDeTeste nginx("    location = /ok { return 200 'ok'; }\n");
  ia_local::refazerContextoTlsIaLocal("", "");
  EXPECT_EQ(buscar(nginx.endereco("/ok")), kRecusado);
  ia_local::refazerContextoTlsIaLocal("", lerArquivo(nginx.pasta() + "/cert.pem"));
  EXPECT_EQ(buscar(nginx.endereco("/ok")), "ok");
}

} // namespace
