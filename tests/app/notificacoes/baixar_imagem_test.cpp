// A sender's public photo from a real HTTPS server on loopback port 443,
// reached through the fake resolver: only a 200 image of at most 128 KiB is
// kept, and kept once.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/desktop/imagem_publica_aviso.hpp"
#include "base/tarefa.hpp"
#include "tests/fakes/cerca_aberta.hpp"
#include "tests/fakes/resolvedor_falso.hpp"

namespace {

using zerezi::ImagensPublicasDosAvisos;

constexpr const char* kHost = "fotos.teste";
constexpr const char* kIp = "127.0.0.77";

GTlsDatabase* g_confianca = nullptr;

} // namespace

extern "C" __attribute__((visibility("default"))) GTlsDatabase* zerezi_imagens_confiam_em_teste() { return g_confianca; }

namespace {

struct Rota {
  int status = 200;
  std::string tipo = "image/png";
  std::string corpo;
  bool semTamanho = false; // chunked, no content length
  std::string location;
};

// An HTTPS server for kHost on kIp:443, its certificate its own CA.
class ServidorDeFotos {
public:
  ServidorDeFotos() {
    gchar* p = g_dir_make_tmp("fotos-tls-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
    const std::string cert = pasta_ + "/c.pem", chave = pasta_ + "/k.pem";
    const std::string gerar = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + chave + "' -out '" + cert +
                              "' -days 1 -subj /CN=" + kHost + " -addext subjectAltName=DNS:" + kHost +
                              " >/dev/null 2>&1";
    if (std::system(gerar.c_str()) != 0) throw std::runtime_error("openssl made no certificate");
    GTlsCertificate* c = g_tls_certificate_new_from_files(cert.c_str(), chave.c_str(), nullptr);
    g_confianca = g_tls_file_database_new(cert.c_str(), nullptr);
    servidor_ = soup_server_new("tls-certificate", c, nullptr);
    g_object_unref(c);
    soup_server_add_handler(servidor_, nullptr, &ServidorDeFotos::aoPedir, this, nullptr);
    GSocketAddress* endereco = g_inet_socket_address_new_from_string(kIp, 443);
    GError* erro = nullptr;
    if (!soup_server_listen(servidor_, endereco, SOUP_SERVER_LISTEN_HTTPS, &erro)) {
      const std::string m = erro->message;
      g_clear_error(&erro);
      g_object_unref(endereco);
      throw std::runtime_error(m);
    }
    g_object_unref(endereco);
  }
  ~ServidorDeFotos() {
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
    g_clear_object(&g_confianca);
    std::error_code ec;
    std::filesystem::remove_all(pasta_, ec);
  }
  std::map<std::string, Rota> rotas;
  int pedidos = 0;

private:
  static void aoPedir(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer d) {
    auto* self = static_cast<ServidorDeFotos*>(d);
    ++self->pedidos;
    auto it = self->rotas.find(caminho);
    if (it == self->rotas.end()) {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    const Rota& r = it->second;
    soup_server_message_set_status(msg, r.status, nullptr);
    SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
    if (!r.location.empty()) soup_message_headers_replace(h, "Location", r.location.c_str());
    if (r.semTamanho) soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
    soup_message_headers_replace(h, "Content-Type", r.tipo.c_str());
    SoupMessageBody* corpo = soup_server_message_get_response_body(msg);
    soup_message_body_append(corpo, SOUP_MEMORY_COPY, r.corpo.data(), r.corpo.size());
    if (r.semTamanho) soup_message_body_complete(corpo);
  }
  std::string pasta_;
  SoupServer* servidor_ = nullptr;
};

TEST(BaixarImagemDoAviso, OnlyASmallImageAnsweredWholeIsKept) {
  fakes::ResolvedorFalso resolvedor;
  resolvedor.nome(kHost, {kIp});
  fakes::CercaAberta cerca(std::string(kIp) + ":443");
  ServidorDeFotos s;
  const std::string exato(ImagensPublicasDosAvisos::kMaximoDeBytes, 'x');
  s.rotas["/exato.png"] = {.corpo = exato};
  s.rotas["/exato-sem-tamanho.png"] = {.corpo = exato, .semTamanho = true};
  s.rotas["/grande.png"] = {.corpo = exato + "y"};
  s.rotas["/grande-sem-tamanho.png"] = {.corpo = exato + "y", .semTamanho = true};
  s.rotas["/pagina.png"] = {.tipo = "text/html", .corpo = "<html>"};
  s.rotas["/movida.png"] = {.status = 301, .corpo = "", .location = "https://fotos.teste/exato.png"};
  s.rotas["/falhou.png"] = {.status = 500, .corpo = "x"};
  s.rotas["/vazia.png"] = {.corpo = ""};
  const std::pair<const char*, bool> casos[] = {
      {"/exato.png", true},        {"/exato-sem-tamanho.png", true}, {"/grande.png", false},
      {"/grande-sem-tamanho.png", false}, {"/pagina.png", false},     {"/movida.png", false},
      {"/falhou.png", false},      {"/vazia.png", false},            {"/nao-existe.png", false}};
  for (const auto& [caminho, aceita] : casos) {
    const auto bytes = base::rodar(ImagensPublicasDosAvisos::baixar(std::string("https://") + kHost + caminho));
    EXPECT_EQ(bytes.has_value(), aceita) << caminho;
    if (bytes && aceita) {
      EXPECT_EQ(*bytes, exato) << caminho;
    }
  }

  // Kept once: the same address again asks nothing, until the cache is emptied.
  const int antes = s.pedidos;
  EXPECT_TRUE(base::rodar(ImagensPublicasDosAvisos::baixar(std::string("https://") + kHost + "/exato.png")));
  EXPECT_EQ(s.pedidos, antes);
  ImagensPublicasDosAvisos::limpar();
  EXPECT_TRUE(base::rodar(ImagensPublicasDosAvisos::baixar(std::string("https://") + kHost + "/exato.png")));
  EXPECT_EQ(s.pedidos, antes + 1);
}

} // namespace
