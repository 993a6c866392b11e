#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/previa/previa_de_link.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

TEST(PreviaDeLink, LeituraDaResposta) {
  auto p = PreviaDeLink::doJson(nlohmann::json{{"title", "  Título "}, {"site_name", 42}, {"image", "https://x/i.png"},
                                               {"icon", "data:image/png;base64,aGVsbG8="}},
                                "https://www.Exemplo.com/a");
  EXPECT_EQ(p.host, "exemplo.com");
  EXPECT_EQ(p.titulo, "Título");
  EXPECT_EQ(p.site, "42");
  EXPECT_FALSE(p.imagem); // plain web addresses are never loaded
  ASSERT_TRUE(p.icone);
  EXPECT_EQ(std::string(p.icone->begin(), p.icone->end()), "hello");
  EXPECT_TRUE(p.rica());

  auto s = PreviaDeLink::doJson(nlohmann::json{{"site_name", "Site"}, {"host", "h.example"}}, "https://x.example/");
  EXPECT_EQ(s.host, "h.example");
  EXPECT_FALSE(s.rica());
  EXPECT_FALSE(PreviaDeLink::doJson(nlohmann::json::array(), "https://x.example/").rica());
}

TEST(PreviaDeLink, UrisDeDados) {
  EXPECT_EQ(bytesDeUriDeDados("data:image/svg+xml,%3Csvg%3E"), (std::vector<unsigned char>{'<', 's', 'v', 'g', '>'}));
  for (const char* ruim : {"data:image/png;base64,@@@", "data:image/png;base64", "data:text/plain,oi",
                           "data:image/png,%zz", "data:image/png;base64,", "https://x/a.png"})
    EXPECT_FALSE(bytesDeUriDeDados(ruim)) << ruim;
}

TEST(PreviaDeLink, EnderecosQueNuncaVaoAoServico) {
  for (const char* ok : {"https://exemplo.com/a?b=1", "http://93.184.216.34/", "https://[2606:4700::1111]/",
                         "https://localhost.example.com/"})
    EXPECT_TRUE(enderecoPodeIrAoServicoDePrevia(ok)) << ok;
  for (const char* nunca :
       {"http://localhost:8080/", "http://LOCALHOST./", "http://app.localhost/", "http://impressora.local/",
        "http://127.0.0.1/", "http://127.1.2.3/", "http://10.0.0.5/", "http://172.16.0.1/", "http://172.31.9.9/",
        "http://192.168.1.1/", "http://169.254.169.254/latest", "http://0.0.0.0/", "http://100.64.0.1/",
        "http://[::1]/", "http://[fe80::1]/", "http://[fd00::1]/", "http://[::ffff:127.0.0.1]/",
        "http://[::ffff:192.168.0.1]/", "http://2130706433/", "http://0x7f000001/", "http://0177.0.0.1/",
        "http://127.1/", "https://bank.example@evil.example/", "https://u:p@exemplo.com/", "ftp://exemplo.com/",
        "file:///etc/passwd", "javascript:alert(1)", "exemplo.com"})
    EXPECT_FALSE(enderecoPodeIrAoServicoDePrevia(nunca)) << nunca;
}

namespace {

// A fetch that finishes when the test lets it, counting the calls per address.
struct BuscaControlada {
  std::map<std::string, int> chamadas;
  bool liberar = false;
  bool falhar = false;

  PreviasDeLink::Busca busca() {
    return [this](std::string url) -> base::Tarefa<PreviasDeLink::Resultado> {
      ++chamadas[url];
      while (!liberar) co_await base::esperar(1ms);
      if (falhar) co_return std::nullopt;
      PreviaDeLink p;
      p.url = url;
      p.titulo = "t";
      co_return p;
    };
  }
};

} // namespace

TEST(PreviasDeLink, BuscasSimultaneasPartilhamUmaChamadaEFalhaPedeDeNovo) {
  BuscaControlada f;
  PreviasDeLink cache(f.busca());
  int respostas = 0;
  const std::string url = "https://exemplo.com/a";
  for (int i = 0; i < 2; ++i) cache.buscar(url, [&](const PreviasDeLink::Resultado& r) { respostas += r ? 1 : 100; });
  EXPECT_EQ(f.chamadas[url], 1);
  f.falhar = true;
  f.liberar = true;
  ASSERT_TRUE(teste::esperarAte([&] { return respostas >= 200; }));
  EXPECT_FALSE(cache.contem(url)); // a failure is forgotten

  f.falhar = false;
  bool rica = false;
  cache.buscar(url, [&](const PreviasDeLink::Resultado& r) { rica = r && r->rica(); });
  ASSERT_TRUE(teste::esperarAte([&] { return rica; }));
  EXPECT_EQ(f.chamadas[url], 2);
  ASSERT_TRUE(cache.pronta(url));
  cache.buscar(url, [&](const PreviasDeLink::Resultado&) {});
  EXPECT_EQ(f.chamadas[url], 2); // a success stays
}

TEST(PreviasDeLink, LimiteDe200EEnderecosRecusadosNaoBuscam) {
  BuscaControlada f;
  f.liberar = true;
  PreviasDeLink cache(f.busca());
  int prontas = 0;
  auto url = [](int i) { return "https://exemplo.com/" + std::to_string(i); };
  for (int i = 0; i < 201; ++i) cache.buscar(url(i), [&](const PreviasDeLink::Resultado&) { ++prontas; });
  ASSERT_TRUE(teste::esperarAte([&] { return prontas == 201; }));
  EXPECT_EQ(cache.tamanho(), PreviasDeLink::kMaximo);
  EXPECT_FALSE(cache.contem(url(0)));
  EXPECT_TRUE(cache.contem(url(1)));
  cache.buscar(url(0), [](const PreviasDeLink::Resultado&) {});
  ASSERT_TRUE(teste::esperarAte([&] { return cache.pronta(url(0)) != nullptr; }));
  EXPECT_EQ(f.chamadas[url(0)], 2);
  EXPECT_FALSE(cache.contem(url(1)));

  bool nenhuma = false;
  cache.buscar("http://192.168.0.1/roteador", [&](const PreviasDeLink::Resultado& r) { nenhuma = !r; });
  EXPECT_TRUE(nenhuma);
  EXPECT_EQ(f.chamadas.count("http://192.168.0.1/roteador"), 0u);
}

TEST(PreviasDeLink, EntradaDescartadaDuranteABuscaAindaAvisa) {
  BuscaControlada f;
  PreviasDeLink cache(f.busca());
  bool avisada = false;
  cache.buscar("https://exemplo.com/primeira", [&](const PreviasDeLink::Resultado& r) { avisada = r.has_value(); });
  f.liberar = true;
  for (int i = 0; i < 200; ++i) cache.buscar("https://exemplo.com/o" + std::to_string(i), {});
  EXPECT_FALSE(cache.contem("https://exemplo.com/primeira"));
  ASSERT_TRUE(teste::esperarAte([&] { return avisada; }));
  EXPECT_FALSE(cache.contem("https://exemplo.com/primeira"));
}
