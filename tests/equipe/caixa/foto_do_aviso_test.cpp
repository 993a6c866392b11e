// The photo of a desktop notice: only a picture address of the team service,
// over https, fetched with the key and no redirect, small and an image.
#include <gtest/gtest.h>

#include <libsoup/soup.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "rede/transporte_http.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste_foto_do_aviso {

using namespace std::chrono_literals;
using fakes::RespostaDoServico;
using zerezi::foto_do_aviso::fotoDaEquipeParaAviso;

constexpr std::size_t kLimite = 131072;

class FotoDoAviso : public ::testing::Test {
protected:
  void SetUp() override { sobre(servico); }
  void TearDown() override {
    zerezi::transporte::clienteHttp() = [] { return soup_session_new(); };
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }
  // Signed in on `s`, its certificate trusted.
  void sobre(fakes::ServicoDeConta& s) {
    const std::string base = s.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([base] { return zerezi::ContaEmUso{base, "u1", "conta-zerezi"}; });
    zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-u1"; });
    zerezi::EquipeApi::esquecer();
    if (s.endereco().starts_with("https"))
      zerezi::transporte::clienteHttp() = [&s] { return s.sessaoQueConfia(); };
  }
  static RespostaDoServico imagem(std::string bytes, std::vector<std::pair<std::string, std::string>> mais = {}) {
    mais.emplace_back("Content-Type", "image/png");
    return {200, std::move(bytes), std::move(mais)};
  }
  std::size_t pedidosDeFoto(const fakes::ServicoDeConta& s) const {
    std::size_t n = 0;
    for (const auto& p : s.pedidos()) n += p.caminho.starts_with("/zu/equipe/");
    return n;
  }

  fakes::ServicoDeConta servico{fakes::ServicoDeConta::ComTls{}};
};

TEST_F(FotoDoAviso, OnlyAPictureAddressOfTheServiceIsFetched) {
  servico.responder("GET", "/zu/equipe/foto/ana.png", imagem("PNG-ana"));
  servico.responder("GET", "/zu/equipe/pessoa/u2/foto", imagem("PNG-outra"));
  servico.responder("GET", "/zu/equipe/foto/a/b.png", imagem("PNG-outra"));
  const std::string hostEPorta = servico.endereco().substr(std::string("https://").size());
  const std::pair<std::string, bool> casos[] = {
      {"/zu/equipe/foto/ana.png", true},
      {"/zu/equipe/foto/ana.png?v=3", true},
      {"/zu/equipe/foto/ana.png?v=3&w=1", false},
      {"/zu/equipe/foto/ana.png?x", false},
      {"/zu/equipe/foto/ana..png", false},
      {"/zu/equipe/foto/..", false},
      {"/zu/equipe/foto/a%2Fb.png", false},
      {"/zu/equipe/foto/ana.png#topo", false},
      {"/zu/equipe/foto/a/b.png", false},
      {"/zu/equipe/pessoa/u2/foto", false},
      {servico.endereco() + "/zu/equipe/foto/ana.png", false},
      {"//" + hostEPorta + "/zu/equipe/foto/ana.png", false},
      {"//ana@" + hostEPorta + "/zu/equipe/foto/ana.png", false},
      {"zu/equipe/foto/ana.png", false},
      {"", false},
  };
  std::size_t aceitos = 0;
  for (const auto& [endereco, vem] : casos) {
    const auto foto = base::rodar(fotoDaEquipeParaAviso(endereco));
    EXPECT_EQ(foto, vem ? std::optional<std::string>("PNG-ana") : std::nullopt) << endereco;
    aceitos += vem;
  }
  // A refused address never reaches the service.
  EXPECT_EQ(pedidosDeFoto(servico), aceitos);
  for (const auto& p : servico.pedidos()) EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-u1");
}

TEST_F(FotoDoAviso, AnAnswerCountsOnlyWhenItIsASmallImage) {
  const std::string cheia(kLimite, 'x');
  const std::string demais(kLimite + 1, 'x');
  const std::pair<std::string, std::string> emPedacos{"Transfer-Encoding", "chunked"};
  struct Caso {
    const char* oque;
    RespostaDoServico resposta;
    bool vem;
  };
  const std::vector<Caso> casos = {
      {"at the limit", imagem(cheia), true},
      {"one byte over, no declared length", imagem(demais, {emPedacos}), false},
      {"one byte over", imagem(demais), false},
      {"not an image", {200, "<html></html>", {{"Content-Type", "text/html"}}}, false},
      {"another status", {203, "PNG", {{"Content-Type", "image/png"}}}, false},
      {"a redirect", {302, "", {{"Location", "/zu/equipe/foto/ana.png"}}}, false},
      {"missing", {404, "{}"}, false},
  };
  servico.responder("GET", "/zu/equipe/foto/ana.png", imagem("PNG-ana"));
  for (const auto& c : casos) {
    servico.responder("GET", "/zu/equipe/foto/x.png", c.resposta);
    servico.esquecerPedidos();
    const auto inicio = std::chrono::steady_clock::now();
    const auto foto = base::rodar(fotoDaEquipeParaAviso("/zu/equipe/foto/x.png"));
    EXPECT_EQ(foto.has_value(), c.vem) << c.oque;
    // Told by the answer itself, not by the time limit (a chunked body
    // here never ends: only its size can stop it early).
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s) << c.oque;
    if (c.vem && foto) {
      EXPECT_EQ(foto->size(), c.resposta.corpo.size()) << c.oque;
    }
    // A redirect is never followed.
    EXPECT_EQ(pedidosDeFoto(servico), 1u) << c.oque;
  }
}

TEST_F(FotoDoAviso, ASlowAnswerIsGivenUp) {
  servico.responder("GET", "/zu/equipe/foto/lenta.png", RespostaDoServico{200, "PNG", {{"Content-Type", "image/png"}}, 8s});
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_FALSE(base::rodar(fotoDaEquipeParaAviso("/zu/equipe/foto/lenta.png")));
  const auto levou = std::chrono::steady_clock::now() - inicio;
  EXPECT_GE(levou, 4500ms);
  EXPECT_LT(levou, 7s);
}

TEST_F(FotoDoAviso, NoPhotoOverPlainHttpOrWithoutAKey) {
  fakes::ServicoDeConta simples;
  simples.responder("GET", "/zu/equipe/foto/ana.png", imagem("PNG-ana"));
  sobre(simples);
  EXPECT_FALSE(base::rodar(fotoDaEquipeParaAviso("/zu/equipe/foto/ana.png")));
  EXPECT_EQ(pedidosDeFoto(simples), 0u);

  sobre(servico);
  servico.responder("GET", "/zu/equipe/foto/ana.png", imagem("PNG-ana"));
  zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return ""; });
  zerezi::EquipeApi::esquecer();
  EXPECT_FALSE(base::rodar(fotoDaEquipeParaAviso("/zu/equipe/foto/ana.png")));
  EXPECT_EQ(pedidosDeFoto(servico), 0u);
}

} // namespace teste_foto_do_aviso
