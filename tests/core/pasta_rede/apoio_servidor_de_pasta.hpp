#pragma once
// A shared folder in a temporary directory, the server sharing it and a plain
// libsoup client that speaks to it over loopback.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/store_no_core.hpp"

namespace teste {

namespace fs = std::filesystem;

struct RespostaHttp {
  int status = 0;
  std::string corpo;
  std::map<std::string, std::string> cabecalhos; // lower-case names
  nlohmann::json json() const { return nlohmann::json::parse(corpo); }
};

// A UDP port no one holds now, so parallel test programs do not meet.
inline int portaUdpLivre() {
  GSocket* s = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* a = g_inet_socket_address_new(lo, 0);
  g_socket_bind(s, a, FALSE, nullptr);
  GSocketAddress* local = g_socket_get_local_address(s, nullptr);
  const int porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
  g_object_unref(local);
  g_object_unref(a);
  g_object_unref(lo);
  g_socket_close(s, nullptr);
  g_object_unref(s);
  return porta;
}

// A project of this device standing for `pasta` as another device shares
// it: the folder served on loopback and paired, the pairing's own client
// closed.
inline zerezi::Projeto projetoDaPastaCompartilhada(const std::string& pasta) {
  auto& servidor = zerezi::ServidorDePasta::instance();
  servidor.portaDeProcura = portaUdpLivre();
  const auto codigo = servidor.ligar(pasta);
  auto par = base::rodar(zerezi::ClienteDePasta::parear(codigo, "127.0.0.1", servidor.porta()));
  zerezi::Projeto rede;
  rede.nome = "compartilhada";
  rede.caminho = par.raiz;
  rede.onde = zerezi::OndeMora::rede;
  rede.host = "127.0.0.1";
  rede.porta = servidor.porta();
  rede.dono = par.aparelho;
  rede.ficha = par.cliente->chave();
  par.cliente->fechar();
  return rede;
}

class ServidorDePastaTeste : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (zerezi::Store::instance().pronto()) return;
    char* pasta = g_dir_make_tmp("pasta-rede-store-XXXXXX", nullptr);
    base::rodar(zerezi::Store::instance().init(std::string(pasta) + "/configuracoes.json"));
    g_free(pasta);
  }

  void SetUp() override {
    char* t = g_dir_make_tmp("pasta-rede-XXXXXX", nullptr);
    base_ = fs::path(t);
    g_free(t);
    compartilhada = (base_ / "compartilhada").string();
    fora = (base_ / "fora").string();
    fs::create_directories(compartilhada);
    fs::create_directories(fora);
    escreverArquivo(fora + "/segredo.txt", "de fora");
    servidor().portaDeProcura = portaUdpLivre();
    sessao_ = soup_session_new();
  }

  void TearDown() override {
    servidor().desligar();
    servidor().validadeDoCodigoMs = 5 * 60 * 1000;
    servidor().tentativasPorAparelho = 5;
    servidor().amostrasDaTarefa = nullptr;
    servidor().missaoDaConversa = nullptr;
    servidor().depoisDeLerReferencia = nullptr;
    g_object_unref(sessao_);
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  static zerezi::ServidorDePasta& servidor() { return zerezi::ServidorDePasta::instance(); }

  std::string ligar() { return servidor().ligar(compartilhada); }

  std::string url(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(servidor().porta()) + caminho;
  }

  static std::string q(const std::string& valor) {
    gchar* v = g_uri_escape_string(valor.c_str(), nullptr, FALSE);
    std::string r = v;
    g_free(v);
    return r;
  }

  base::Tarefa<RespostaHttp> pedirAsync(std::string metodo, std::string caminho, std::optional<std::string> corpo,
                                       std::optional<std::string> ficha) {
    SoupMessage* m = soup_message_new(metodo.c_str(), url(caminho).c_str());
    if (ficha)
      soup_message_headers_replace(soup_message_get_request_headers(m), "Authorization", ("Bearer " + *ficha).c_str());
    if (corpo) {
      GBytes* b = g_bytes_new(corpo->data(), corpo->size());
      soup_message_set_request_body_from_bytes(m, "application/octet-stream", b);
      g_bytes_unref(b);
    }
    auto r = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      soup_session_send_and_read_async(sessao_, m, G_PRIORITY_DEFAULT, c, cb, d);
    });
    GError* erro = nullptr;
    GBytes* bytes = soup_session_send_and_read_finish(sessao_, r, &erro);
    RespostaHttp resposta;
    if (erro) {
      ADD_FAILURE() << erro->message;
      g_error_free(erro);
    }
    resposta.status = static_cast<int>(soup_message_get_status(m));
    if (bytes) {
      gsize n = 0;
      auto* d = static_cast<const char*>(g_bytes_get_data(bytes, &n));
      resposta.corpo.assign(d ? d : "", n);
      g_bytes_unref(bytes);
    }
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, soup_message_get_response_headers(m));
    const char *nome = nullptr, *valor = nullptr;
    while (soup_message_headers_iter_next(&it, &nome, &valor)) {
      std::string n = nome;
      for (auto& ch : n) ch = static_cast<char>(g_ascii_tolower(ch));
      resposta.cabecalhos[n] = valor;
    }
    g_object_unref(m);
    co_return resposta;
  }

  RespostaHttp pedir(const std::string& metodo, const std::string& caminho,
                     std::optional<std::string> ficha = std::nullopt, std::optional<std::string> corpo = std::nullopt) {
    return base::rodar(pedirAsync(metodo, caminho, std::move(corpo), std::move(ficha)));
  }

  RespostaHttp parear(const std::string& codigo) {
    return pedir("POST", "/parear", std::nullopt, nlohmann::json{{"codigo", codigo}}.dump());
  }

  // Shares the folder and pairs; answers the access key.
  std::string pareado() {
    const std::string codigo = ligar();
    auto r = parear(codigo);
    EXPECT_EQ(r.status, 200);
    return r.json().value("chave", "");
  }

  std::string em(const std::string& relativo) const { return compartilhada + "/" + relativo; }
  // A file of the share, its folders made first.
  void escrever(const std::string& relativo, const std::string& bytes) const {
    fs::create_directories(fs::path(em(relativo)).parent_path());
    escreverArquivo(em(relativo), bytes);
  }

  fs::path base_;
  std::string compartilhada;
  std::string fora;
  SoupSession* sessao_ = nullptr;
  // The suite's store is the core services' for each test.
  ::teste::StoreNoCore uso_{zerezi::Store::instance()};
};

} // namespace teste
