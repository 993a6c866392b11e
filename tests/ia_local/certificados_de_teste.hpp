#pragma once
// Certificates made by openssl for TLS tests of the local AI, and a loopback
// HTTPS server presenting one of them.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/comum/arquivos.hpp"

namespace teste {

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
    escreverArquivo(c("ext.cnf"),
             "[raiz]\nbasicConstraints=critical,CA:true\nkeyUsage=critical,keyCertSign,cRLSign\n"
             "subjectKeyIdentifier=hash\n"
             "[inter]\nbasicConstraints=critical,CA:true,pathlen:0\nkeyUsage=critical,keyCertSign,cRLSign\n"
             "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n"
             "[local]\nbasicConstraints=CA:false\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
             "authorityKeyIdentifier=keyid\n"
             "[outro]\nbasicConstraints=CA:false\nsubjectAltName=DNS:outro.exemplo\nextendedKeyUsage=serverAuth\n"
             "authorityKeyIdentifier=keyid\n");
    // `openssl ca` is the only way openssl 3.0 sets dates in the past.
    escreverArquivo(c("ca.cnf"), "[ca]\ndefault_ca=teste\n[teste]\ndatabase=" + c("index.txt") + "\nnew_certs_dir=" + pasta_ +
                              "\nserial=" + c("serial") + "\ndefault_md=sha256\nunique_subject=no\npolicy=livre\n[livre]\ncommonName=supplied\n");
    escreverArquivo(c("index.txt"), "");
    escreverArquivo(c("serial"), "1000\n");
    raiz("raiz", "Raiz de teste");
    raiz("plataforma", "Raiz da plataforma de teste");
    assinar("inter", "Intermediaria de teste", "raiz", "inter");
    assinar("folha", "127.0.0.1", "inter", "local");
    assinar("direta", "127.0.0.1", "raiz", "local");
    assinar("outro", "outro.exemplo", "raiz", "outro");
    assinar("vencida", "127.0.0.1", "raiz", "local", "-startdate 20200101000000Z -enddate 20200102000000Z");
    assinar("da_plataforma", "127.0.0.1", "plataforma", "local");
    escreverArquivo(c("folha_cadeia.pem"), lerArquivo(c("folha.pem")) + lerArquivo(c("inter.pem")));
  }
  ~Certificados() {
    std::error_code e;
    std::filesystem::remove_all(pasta_, e);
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

// An HTTPS server on loopback presenting `cadeia` (leaf first); answers
// `corpo` to every request.
class ServidorTls {
public:
  ServidorTls(const std::string& cadeia, const std::string& chave, std::string corpo = "ok")
      : corpo_(std::move(corpo)) {
    GError* erro = nullptr;
    GTlsCertificate* cert = g_tls_certificate_new_from_files(cadeia.c_str(), chave.c_str(), &erro);
    if (!cert) throw std::runtime_error(erro->message);
    servidor_ = soup_server_new("tls-certificate", cert, nullptr);
    g_object_unref(cert);
    soup_server_add_handler(
        servidor_, nullptr,
        [](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer dados) {
          const auto* corpo = static_cast<const std::string*>(dados);
          soup_server_message_set_status(m, 200, nullptr);
          soup_server_message_set_response(m, "application/octet-stream", SOUP_MEMORY_COPY, corpo->data(),
                                           corpo->size());
        },
        &corpo_, nullptr);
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
  std::string corpo_;
  SoupServer* servidor_ = nullptr;
  int porta_ = 0;
};

} // namespace teste
