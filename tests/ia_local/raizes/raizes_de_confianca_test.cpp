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

using namespace zerezi;
namespace fs = std::filesystem;

namespace {

std::string lerArquivo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void escrever(const std::string& caminho, const std::string& texto) {
  std::ofstream(caminho, std::ios::binary | std::ios::trunc) << texto;
}

// A folder of certificates made by openssl: two roots, an intermediate and
// leaves for 127.0.0.1 (through the intermediate, straight from the root,
// expired, for another host, from the other root).
class Certificados {
public:
  Certificados() {
    gchar* p = g_dir_make_tmp("raizes-teste-XXXXXX", nullptr);
    if (!p) throw std::runtime_error("sem pasta temporária");
    pasta_ = p;
    g_free(p);
    escrever(c("ext.cnf"),
             "[raiz]\nbasicConstraints=critical,CA:true\nkeyUsage=critical,keyCertSign,cRLSign\n"
             "subjectKeyIdentifier=hash\n"
             "[inter]\nbasicConstraints=critical,CA:true,pathlen:0\nkeyUsage=critical,keyCertSign,cRLSign\n"
             "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n"
             "[local]\nbasicConstraints=CA:false\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
             "authorityKeyIdentifier=keyid\n"
             "[outro]\nbasicConstraints=CA:false\nsubjectAltName=DNS:outro.exemplo\nextendedKeyUsage=serverAuth\n"
             "authorityKeyIdentifier=keyid\n");
    // `openssl ca` is the only way openssl 3.0 sets dates in the past.
    escrever(c("ca.cnf"), "[ca]\ndefault_ca=teste\n[teste]\ndatabase=" + c("index.txt") + "\nnew_certs_dir=" + pasta_ +
                              "\nserial=" + c("serial") + "\ndefault_md=sha256\nunique_subject=no\npolicy=livre\n[livre]\ncommonName=supplied\n");
    escrever(c("index.txt"), "");
    escrever(c("serial"), "1000\n");
    raiz("raiz", "Raiz de teste");
    raiz("plataforma", "Raiz da plataforma de teste");
    assinar("inter", "Intermediaria de teste", "raiz", "inter");
    assinar("folha", "127.0.0.1", "inter", "local");
    assinar("direta", "127.0.0.1", "raiz", "local");
    assinar("outro", "outro.exemplo", "raiz", "outro");
    assinar("vencida", "127.0.0.1", "raiz", "local", "-startdate 20200101000000Z -enddate 20200102000000Z");
    assinar("da_plataforma", "127.0.0.1", "plataforma", "local");
    escrever(c("folha_cadeia.pem"), lerArquivo(c("folha.pem")) + lerArquivo(c("inter.pem")));
  }
  ~Certificados() {
    std::error_code e;
    fs::remove_all(pasta_, e);
  }
  std::string c(const std::string& nome) const { return pasta_ + "/" + nome; }
  std::string pem(const std::string& nome) const { return lerArquivo(c(nome + ".pem")); }

private:
  void rodar(const std::string& comando) const {
    if (std::system((comando + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("openssl: " + comando);
  }
  void raiz(const std::string& nome, const std::string& cn) const {
    rodar("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=" + cn + "' -keyout '" + c(nome + ".key") +
          "' -out '" + c(nome + ".pem") + "' -extensions raiz -config '" + c("ext.cnf") + "'");
  }
  void assinar(const std::string& nome, const std::string& cn, const std::string& emissor, const std::string& perfil,
               const std::string& datas = "-days 2") const {
    rodar("openssl req -new -newkey rsa:2048 -nodes -subj '/CN=" + cn + "' -keyout '" + c(nome + ".key") + "' -out '" +
          c(nome + ".csr") + "'");
    rodar("openssl ca -batch -notext -config '" + c("ca.cnf") + "' -cert '" + c(emissor + ".pem") + "' -keyfile '" +
          c(emissor + ".key") + "' -in '" + c(nome + ".csr") + "' -out '" + c(nome + ".pem") + "' -extfile '" +
          c("ext.cnf") + "' -extensions " + perfil + " " + datas);
  }
  std::string pasta_;
};

// An HTTPS server on loopback presenting `cadeia` (leaf first); answers "ok".
class ServidorTls {
public:
  ServidorTls(const std::string& cadeia, const std::string& chave) {
    GError* erro = nullptr;
    GTlsCertificate* cert = g_tls_certificate_new_from_files(cadeia.c_str(), chave.c_str(), &erro);
    if (!cert) throw std::runtime_error(erro->message);
    servidor_ = soup_server_new("tls-certificate", cert, nullptr);
    g_object_unref(cert);
    soup_server_add_handler(
        servidor_, nullptr,
        [](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer) {
          soup_server_message_set_status(m, 200, nullptr);
          soup_server_message_set_response(m, "text/plain", SOUP_MEMORY_STATIC, "ok", 2);
        },
        nullptr, nullptr);
    if (!soup_server_listen_local(servidor_, 0,
                                  static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_HTTPS |
                                                                       SOUP_SERVER_LISTEN_IPV4_ONLY),
                                  &erro))
      throw std::runtime_error(erro->message);
    GSList* uris = soup_server_get_uris(servidor_);
    porta_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~ServidorTls() {
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }
  std::string endereco() const { return "https://127.0.0.1:" + std::to_string(porta_) + "/"; }

private:
  SoupServer* servidor_ = nullptr;
  int porta_ = 0;
};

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
    escrever(certs_->c("sistema.pem"), certs_->pem("plataforma"));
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
  escrever(certs_->c("extras.pem"), std::string(ia_local::raizesExtras()));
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
