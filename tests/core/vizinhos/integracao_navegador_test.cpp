#include <gtest/gtest.h>
#include <glib.h>

#include <nlohmann/json.hpp>

#include "core/ferramentas/navegacao/integracao_navegador.hpp"
#include "data/preferencias/store.hpp"

using nlohmann::json;
using zerezi::IntegracaoNavegador;

namespace {

struct Pedido {
  std::string tipo;
  json dados;
  std::chrono::milliseconds prazo;
};

struct Roteiro {
  std::vector<Pedido> pedidos;
  json resposta = json::object();
  std::optional<std::string> falha;
  std::optional<int> fechadaCom;
};

class ExtensaoFalsa : public zerezi::ConexaoDaExtensao {
public:
  explicit ExtensaoFalsa(std::shared_ptr<Roteiro> r) : r_(std::move(r)) {}
  base::Tarefa<json> pedir(std::string tipo, json dados, std::chrono::milliseconds prazo) override {
    r_->pedidos.push_back({tipo, dados, prazo});
    if (r_->falha) throw std::runtime_error(*r_->falha);
    co_return r_->resposta;
  }
  void fechar(int codigo, const std::string&) override { r_->fechadaCom = codigo; }

private:
  std::shared_ptr<Roteiro> r_;
};

struct Navegador : ::testing::Test {
  IntegracaoNavegador integracao;
  std::shared_ptr<Roteiro> roteiro = std::make_shared<Roteiro>();
  void conectar() { integracao.conectarExtensao(std::make_unique<ExtensaoFalsa>(roteiro)); }
  std::string agir(const std::string& acao, json args) { return base::rodar(integracao.agir(acao, std::move(args))); }
};

std::string png(std::size_t bytes) {
  std::string dados(bytes, '\x89');
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(dados.data()), dados.size());
  std::string r = std::string("data:image/png;base64,") + b;
  g_free(b);
  return r;
}

} // namespace

TEST_F(Navegador, OnlyTheFourActionsPassAndOnlyTheirFourKeys) {
  conectar();
  for (const char* acao : {"open_url", "click", "type", "scroll"}) {
    roteiro->resposta = {{"ok", true}, {"result", std::string("feito: ") + acao}};
    EXPECT_EQ(agir(acao, {{"url", "https://x"}, {"selector", "#a"}, {"text", "oi"}, {"y", 300},
                          {"script", "alert(1)"}, {"tabId", 7}}),
              std::string("feito: ") + acao);
  }
  ASSERT_EQ(roteiro->pedidos.size(), 4u);
  EXPECT_EQ(roteiro->pedidos[0].tipo, "open_url");
  EXPECT_EQ(roteiro->pedidos[0].dados, (json{{"url", "https://x"}, {"selector", "#a"}, {"text", "oi"}, {"y", 300}}));

  for (const char* acao : {"eval", "OPEN_URL", "", "close_tab", "open_url "}) {
    EXPECT_THROW(agir(acao, json::object()), zerezi::ErroDeFormato) << acao;
  }
  EXPECT_EQ(roteiro->pedidos.size(), 4u);
}

TEST_F(Navegador, AnswersForEmptyResultsFailuresAndNoExtension) {
  EXPECT_EQ(agir("click", {{"selector", "#a"}}),
            "Não foi possível agir no navegador: nenhuma extensão do navegador está conectada.");
  conectar();
  roteiro->resposta = {{"ok", true}};
  EXPECT_EQ(agir("click", json::object()), "Ação concluída.");
  roteiro->resposta = {{"ok", false}, {"error", "seletor não encontrado"}};
  EXPECT_EQ(agir("click", json::object()), "Não foi possível agir no navegador: seletor não encontrado");
  for (json semSucesso : {json{{"message", "feito"}}, json{{"ok", "true"}, {"message", "feito"}}, json{{"ok", 1}}})
  {
    roteiro->resposta = semSucesso;
    EXPECT_EQ(agir("click", json::object()), "Não foi possível agir no navegador: a extensão recusou a ação.")
        << semSucesso.dump();
  }
  roteiro->falha = "tempo esgotado";
  EXPECT_EQ(agir("scroll", {{"y", 10}}), "Não foi possível agir no navegador: tempo esgotado");
  // Arguments that are not a map pass nothing on.
  roteiro->falha.reset();
  roteiro->resposta = json::object();
  agir("open_url", json::array({"https://x"}));
  EXPECT_EQ(roteiro->pedidos.back().dados, json::object());
}

TEST_F(Navegador, CaptureKeepsOnlyPngDataWithinItsSize) {
  EXPECT_EQ(base::rodar(integracao.capturarAbaAtiva()), std::nullopt);
  conectar();
  roteiro->resposta = {{"data_url", png(10)}};
  auto r = base::rodar(integracao.capturarAbaAtiva());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 10u);
  EXPECT_EQ(roteiro->pedidos.back().tipo, "capture_screenshot");
  EXPECT_EQ(roteiro->pedidos.back().prazo, std::chrono::seconds(12));

  EXPECT_FALSE(IntegracaoNavegador::pngDoEndereco(png(1)));
  EXPECT_TRUE(IntegracaoNavegador::pngDoEndereco(png(2)));
  EXPECT_TRUE(IntegracaoNavegador::pngDoEndereco(png(IntegracaoNavegador::kMaximoDaCaptura)));
  EXPECT_FALSE(IntegracaoNavegador::pngDoEndereco(png(IntegracaoNavegador::kMaximoDaCaptura + 1)));
  EXPECT_FALSE(IntegracaoNavegador::pngDoEndereco("data:image/jpeg;base64,AAAA"));
  EXPECT_FALSE(IntegracaoNavegador::pngDoEndereco("https://example.com/a.png"));
  EXPECT_FALSE(IntegracaoNavegador::pngDoEndereco(""));
}

TEST_F(Navegador, ReadingNeedsTextOrAVisualMap) {
  conectar();
  roteiro->resposta = {{"ok", true}, {"title", "Página"}, {"url", ""}, {"text", "corpo"}, {"rede", {{"n", 1}}},
                       {"visual", "não é mapa"}};
  auto r = base::rodar(integracao.lerAbaAtiva());
  ASSERT_TRUE(r);
  EXPECT_EQ(json::parse(*r), (json{{"title", "Página"}, {"text", "corpo"}, {"rede", {{"n", 1}}}}));
  roteiro->resposta = {{"ok", true}, {"text", ""}};
  EXPECT_EQ(base::rodar(integracao.lerAbaAtiva()), std::nullopt);
  roteiro->resposta = {{"ok", false}, {"text", "x"}};
  EXPECT_EQ(base::rodar(integracao.lerAbaAtiva()), std::nullopt);
  roteiro->resposta = {{"ok", true}, {"visual", {{"a", 1}}}};
  EXPECT_TRUE(base::rodar(integracao.lerAbaAtiva()));
}

TEST_F(Navegador, StopClosesTheExtensionWithGoingAway) {
  conectar();
  integracao.parar();
  EXPECT_EQ(roteiro->fechadaCom, 1001);
  EXPECT_FALSE(integracao.extensaoConectada());
  EXPECT_FALSE(integracao.rodando());
}
