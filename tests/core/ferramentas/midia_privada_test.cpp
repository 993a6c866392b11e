// Private media of the account: the address on the account's own HTTPS
// service, and a download that gives none for every kind of failure,
// against a loopback HTTPS server with a certificate made for the test.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "base/tarefa.hpp"
#include "core/documentos/midia_privada.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {
namespace {

const std::string kHex = "0123456789abcdef0123456789abcdef";
const std::string kCapa = "/v1/zu/video/" + kHex + "/capa";
const std::string kArquivo = "/v1/zu/library/files/" + kHex;

TEST(EnderecoDaMidiaPrivadaTest, OnlyPrivateRoutesOnTheServicesOwnHttpsAddress) {
  struct Caso {
    std::string rota, base;
    std::optional<std::string> esperado;
  };
  const std::string capa = kCapa;
  const Caso casos[] = {
      {capa, "https://zu.exemplo.com", "https://zu.exemplo.com" + capa},
      {capa, " https://zu.exemplo.com/v1/ ", "https://zu.exemplo.com" + capa},
      {capa, "https://zu.exemplo.com/v1", "https://zu.exemplo.com" + capa},
      {capa, "https://zu.exemplo.com/api/", "https://zu.exemplo.com/api" + capa},
      {kArquivo, "https://zu.exemplo.com:8443/x/v1", "https://zu.exemplo.com:8443/x" + kArquivo},
      // Routes that are not private.
      {"/v1/zu/video/" + std::string(32, 'A') + "/capa", "https://zu.exemplo.com", std::nullopt},
      {capa + "/", "https://zu.exemplo.com", std::nullopt},
      {capa + "?x=1", "https://zu.exemplo.com", std::nullopt},
      {"/v1/zu/video/" + kHex + "/outro", "https://zu.exemplo.com", std::nullopt},
      // Base addresses that are not the service's own HTTPS.
      {capa, "http://zu.exemplo.com", std::nullopt},
      {capa, "https://u:p@zu.exemplo.com", std::nullopt},
      {capa, "https://zu.exemplo.com/?q=1", std::nullopt},
      {capa, "https://zu.exemplo.com/#f", std::nullopt},
      {capa, "https://zu.exemplo.com\\v1", std::nullopt},
      {capa, "https://zu.exemplo.com/a b", std::nullopt},
      {capa, "https://zu.exemplo.com/a%2Fb", std::nullopt},
      {capa, "https://zu.exemplo.com/a%25b", std::nullopt},
      {capa, "https://zu.exemplo.com/a/../v1", std::nullopt},
      {capa, "https://zu.exemplo.com/%zz", std::nullopt},
      {capa, "https://", std::nullopt},
      {capa, "zu.exemplo.com", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(enderecoDaMidiaPrivada(c.rota, c.base), c.esperado) << c.base << " " << c.rota;
}

// A loopback HTTPS server answering each path as the test says.
class MidiaPrivadaTest : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("midia-privada-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
    const std::string cert = pasta_ + "/c.pem", chave = pasta_ + "/k.pem";
    const std::string gerar = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + chave + " -out " + cert +
                              " -days 1 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    if (std::system(gerar.c_str()) != 0) GTEST_SKIP() << "openssl is missing";
    GError* erro = nullptr;
    GTlsCertificate* certificado = g_tls_certificate_new_from_files(cert.c_str(), chave.c_str(), &erro);
    ASSERT_TRUE(certificado) << (erro ? erro->message : "");
    servidor_ = soup_server_new("tls-certificate", certificado, nullptr);
    g_object_unref(certificado);
    soup_server_add_handler(servidor_, nullptr, &MidiaPrivadaTest::responder, this, nullptr);
    ASSERT_TRUE(soup_server_listen_local(servidor_, 0,
                                         static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_IPV4_ONLY |
                                                                              SOUP_SERVER_LISTEN_HTTPS),
                                         &erro))
        << (erro ? erro->message : "");
    GSList* uris = soup_server_get_uris(servidor_);
    base_ = "https://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data))) + "/v1";
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

    SoupSession* sessao = soup_session_new();
    GTlsDatabase* confianca = g_tls_file_database_new(cert.c_str(), &erro);
    ASSERT_TRUE(confianca) << (erro ? erro->message : "");
    soup_session_set_tls_database(sessao, confianca);
    g_object_unref(confianca);
    sessao_ = sessao;
    cliente_ = std::make_unique<transporte::ClienteHttp>(sessao_);

    identidade_ = IdentidadeDaMidiaPrivada{.conta = "conta-1", .perfil = "casa", .base = base_, .ziVidu = true};
  }
  void TearDown() override {
    cliente_.reset();
    if (sessao_) g_object_unref(sessao_);
    if (servidor_) {
      for (auto* m : pausadas_) soup_server_message_unpause(m);
      soup_server_disconnect(servidor_);
      g_object_unref(servidor_);
    }
    std::error_code ec;
    std::filesystem::remove_all(pasta_, ec);
  }

  static void responder(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer dado) {
    auto* self = static_cast<MidiaPrivadaTest*>(dado);
    self->pedidos.push_back(caminho);
    const char* auth = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Authorization");
    const char* cliente = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "X-Zerezi-Client");
    self->autorizacoes.push_back(std::string(auth ? auth : "") + "|" + (cliente ? cliente : ""));
    if (self->aoPedir) self->aoPedir();
    if (self->redirecionar) {
      soup_server_message_set_redirect(msg, 302, "https://127.0.0.1:1/outro");
      return;
    }
    if (self->pausar) {
      soup_server_message_pause(msg);
      self->pausadas_.push_back(msg);
      return;
    }
    soup_server_message_set_status(msg, self->status, nullptr);
    soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY, self->corpo.data(),
                                     self->corpo.size());
  }

  std::optional<std::string> baixar(const std::string& rota, std::chrono::milliseconds prazo = std::chrono::seconds(20)) {
    FontesDaMidiaPrivada f;
    f.identidade = [this]() -> std::optional<IdentidadeDaMidiaPrivada> {
      if (aoLerIdentidade) aoLerIdentidade();
      return identidade_;
    };
    f.chave = [this](std::string) -> base::Tarefa<std::string> { co_return chave_; };
    f.prazo = prazo;
    return base::rodar(baixarMidiaPrivada(rota, std::move(f), cliente_.get()));
  }

  std::string pasta_, base_;
  SoupServer* servidor_ = nullptr;
  SoupSession* sessao_ = nullptr;
  std::unique_ptr<transporte::ClienteHttp> cliente_;
  std::vector<SoupServerMessage*> pausadas_;
  std::optional<IdentidadeDaMidiaPrivada> identidade_;
  std::string chave_ = "chave-secreta";
  std::function<void()> aoPedir, aoLerIdentidade;
  std::vector<std::string> pedidos, autorizacoes;
  std::string corpo = "bytes";
  int status = 200;
  bool redirecionar = false;
  bool pausar = false;
};

TEST_F(MidiaPrivadaTest, ACoverUpToItsLimitArrivesWithTheKeyAndOneByteMoreGivesNone) {
  corpo.assign(4194304, 'c');
  EXPECT_EQ(baixar(kCapa), corpo);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0], kCapa); // a single "/v1"
  EXPECT_EQ(autorizacoes[0], "Bearer chave-secreta|varnoque-zu");
  corpo.push_back('c');
  EXPECT_EQ(baixar(kCapa), std::nullopt);
  // Other media may be larger.
  EXPECT_EQ(baixar(kArquivo), corpo);
}

TEST_F(MidiaPrivadaTest, EveryFailureGivesNone) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    bool pede; // whether a request reaches the server
  };
  const Caso casos[] = {
      {"a redirect is not followed", [&] { redirecionar = true; }, true},
      {"a status other than 200", [&] { status = 203; }, true},
      {"an empty body", [&] { corpo.clear(); }, true},
      {"no account", [&] { identidade_.reset(); }, false},
      {"a guest profile", [&] { identidade_->convidado = true; }, false},
      {"no key", [&] { chave_.clear(); }, false},
      {"an http base", [&] { identidade_->base = "http" + base_.substr(5); }, false},
      {"signed out while the server answers", [&] { aoPedir = [&] { identidade_.reset(); }; }, true},
      {"another account meanwhile", [&] { aoPedir = [&] { identidade_->conta = "conta-2"; }; }, true},
      {"the key changed meanwhile", [&] { aoPedir = [&] { chave_ = "outra"; }; }, true},
      {"the profile's address changed", [&] { aoPedir = [&] { identidade_->base += "/"; }; }, true},
  };
  for (const auto& c : casos) {
    identidade_ = IdentidadeDaMidiaPrivada{.conta = "conta-1", .perfil = "casa", .base = base_, .ziVidu = true};
    chave_ = "chave-secreta";
    corpo = "bytes";
    status = 200;
    redirecionar = false;
    aoPedir = {};
    pedidos.clear();
    c.preparar();
    EXPECT_EQ(baixar(kArquivo), std::nullopt) << c.nome;
    EXPECT_EQ(pedidos.size(), c.pede ? 1u : 0u) << c.nome;
  }
}

TEST_F(MidiaPrivadaTest, ADownloadPastItsTimeLimitGivesNone) {
  pausar = true;
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(baixar(kArquivo, std::chrono::milliseconds(300)), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
}

} // namespace
} // namespace zerezi
