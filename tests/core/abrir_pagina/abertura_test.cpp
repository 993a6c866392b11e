#include "core/abrir_pagina/abertura_de_pagina.hpp"

#include <gtest/gtest.h>
#include <gio/gio.h>

#include "base/objeto_g.hpp"

namespace zerezi {
namespace {

const char* nome(TipoDeAbertura t) {
  switch (t) {
  case TipoDeAbertura::vazio: return "vazio";
  case TipoDeAbertura::web: return "web";
  case TipoDeAbertura::local: return "local";
  case TipoDeAbertura::invalido: return "invalido";
  }
  return "?";
}

TEST(AberturaDePagina, Classifies) {
  struct Caso {
    const char* alvo;
    const char* tipo;
    const char* detalhe; // the path for local, the host for web
  } casos[] = {
      {"", "vazio", ""},
      {"  about:blank ", "vazio", ""},
      {"ABOUT:BLANK#x", "vazio", ""},
      {"' index.html  '", "local", "index.html"},
      {"\"docs/a.md\"", "local", "docs/a.md"},
      {"'index.html", "local", "'index.html"},
      {"<https://example.com/x>", "web", "example.com"},
      {"https://example.com", "web", "example.com"},
      {"localhost:5173/app", "web", "localhost"},
      {"127.0.0.1", "web", "127.0.0.1"},
      {"127.1.2.3:8080", "web", "127.1.2.3"},
      {"[::1]:3000/", "web", "::1"},
      {"mailto:a@b.c", "invalido", ""},
      {"ftp://example.com/f", "invalido", ""},
      {"https://", "invalido", ""},
      {"C:\\site\\index.html", "local", "C:\\site\\index.html"},
      {"\\\\servidor\\pasta\\a.html", "local", "\\\\servidor\\pasta\\a.html"},
      {"/C:/site/index.html", "local", "C:/site/index.html"},
      {"/home/p/site/index.html", "local", "/home/p/site/index.html"},
      {"./a", "local", "./a"},
      {"../a", "local", "../a"},
      {"~/a.html", "local", "~/a.html"},
      {"pasta\\a", "local", "pasta\\a"},
      {"index.HTML", "local", "index.HTML"},
      {"foto.png", "local", "foto.png"},
      {"site/pagina.htm", "local", "site/pagina.htm"},
      {"example.com", "invalido", ""},
      {"LEIAME", "invalido", ""},
      {"programa.exe", "invalido", ""},
      {"file:///home/p/a.html", "local", "/home/p/a.html"},
      {"file:///home/p/a%20b.html", "local", "/home/p/a b.html"},
      {"file://", "vazio", ""},
      {"file://servidor/a.html", "invalido", ""},
  };
  for (const auto& c : casos) {
    const auto p = AberturaDePagina::classificar(c.alvo);
    EXPECT_STREQ(nome(p.tipo), c.tipo) << c.alvo;
    if (p.tipo == TipoDeAbertura::local) {
      EXPECT_EQ(p.caminho, c.detalhe) << c.alvo;
    }
    if (p.tipo == TipoDeAbertura::web) {
      EXPECT_EQ(p.uri->host, c.detalhe) << c.alvo;
    }
  }
}

TEST(AberturaDePagina, TellsLoopbackAddresses) {
  for (const char* a : {"http://localhost:3000", "http://app.localhost", "http://127.9.9.9", "http://[::1]:80/"})
    EXPECT_TRUE(AberturaDePagina::classificar(a).loopback()) << a;
  for (const char* a : {"https://example.com", "http://128.0.0.1", "http://localhost.example.com"})
    EXPECT_FALSE(AberturaDePagina::classificar(a).loopback()) << a;
}

TEST(AberturaDePagina, RefusalTexts) {
  EXPECT_EQ(AberturaDePagina::enderecoInvalido("x.org"),
            "Não abri o navegador: \"x.org\" não é um endereço http(s) nem um arquivo do projeto.");
  const auto web = AberturaDePagina::classificar("localhost:5173");
  EXPECT_EQ(AberturaDePagina::servidorParado(*web.uri).rfind("Nada está respondendo em localhost:5173. ", 0), 0u);
  EXPECT_EQ(AberturaDePagina::servidorParado(*AberturaDePagina::classificar("http://localhost").uri)
                .rfind("Nada está respondendo em localhost:80.", 0),
            0u);
  EXPECT_EQ(AberturaDePagina::erroDaExtensao("codigo_novo"), "codigo_novo");
  EXPECT_EQ(AberturaDePagina::erroDaExtensao("invalid_url"),
            "O navegador recusou o endereço: só http(s) pode ser aberto pela extensão.");
}

// A listener on a free loopback port, IPv4 or IPv6.
int escutar(GSocketFamily familia, base::ObjetoG<GSocket>& s) {
  s = base::ObjetoG<GSocket>(g_socket_new(familia, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr));
  if (!s) return -1;
  GInetAddress* lo = g_inet_address_new_loopback(familia);
  GSocketAddress* end = g_inet_socket_address_new(lo, 0);
  g_object_unref(lo);
  const bool ok = g_socket_bind(s.get(), end, TRUE, nullptr) && g_socket_listen(s.get(), nullptr);
  g_object_unref(end);
  if (!ok) return -1;
  GSocketAddress* local = g_socket_get_local_address(s.get(), nullptr);
  const int porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
  g_object_unref(local);
  return porta;
}

TEST(AberturaDePagina, AsksTheLocalServer) {
  base::ObjetoG<GSocket> v4;
  const int porta = escutar(G_SOCKET_FAMILY_IPV4, v4);
  ASSERT_GT(porta, 0);
  auto uri = *AberturaDePagina::classificar("localhost:" + std::to_string(porta)).uri;
  EXPECT_TRUE(base::rodar(AberturaDePagina::servidorLocalResponde(uri)));
  v4 = {};
  EXPECT_FALSE(base::rodar(AberturaDePagina::servidorLocalResponde(uri)));

  base::ObjetoG<GSocket> v6;
  const int porta6 = escutar(G_SOCKET_FAMILY_IPV6, v6);
  if (porta6 <= 0) GTEST_SKIP() << "no IPv6 loopback here";
  auto uri6 = *AberturaDePagina::classificar("[::1]:" + std::to_string(porta6)).uri;
  EXPECT_TRUE(base::rodar(AberturaDePagina::servidorLocalResponde(uri6)));
}

} // namespace
} // namespace zerezi
