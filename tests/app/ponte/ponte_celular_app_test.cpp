#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ponte/ponte_celular_app.hpp"
#include "data/registros/provider_profile.hpp"
#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_proxy.hpp"

namespace {

using zerezi::JsonDaPonte;
using zerezi::PonteCelularApp;
using zerezi::ProviderProfile;

class CofreDoTeste : public zerezi::CofreDoSistema {
public:
  explicit CofreDoTeste(std::map<std::string, std::string>* g) : g_(g) {}
  base::Tarefa<std::optional<std::string>> ler(std::string nome) override {
    auto it = g_->find(nome + "@" + parteDaConta());
    if (it == g_->end()) co_return std::nullopt;
    co_return it->second;
  }
  base::Tarefa<void> gravar(std::string nome, std::string valor) override {
    (*g_)[nome + "@" + parteDaConta()] = std::move(valor);
    co_return;
  }
  base::Tarefa<void> apagar(std::string nome) override {
    g_->erase(nome + "@" + parteDaConta());
    co_return;
  }

private:
  std::map<std::string, std::string>* g_;
};

TEST(PonteCelularApp, ExplicarErro) {
  const std::string semPc = "Não achei o PC. Confira se ele está ligado, com a IA local e \"Usar no celular\" ligados, "
                            "e se os dois estão na mesma rede — ou entre na mesma conta Zerezi nos dois.";
  const std::vector<std::pair<std::exception_ptr, std::string>> casos = {
      {std::make_exception_ptr(zerezi::ConviteInvalido("vencido")), "Este QR venceu. Gere outro no computador."},
      {std::make_exception_ptr(zerezi::ConviteInvalido("formato")), "Este QR não é da IA local do Zerezi."},
      {std::make_exception_ptr(zerezi::ConviteInvalido("outro")), "Este QR não é da IA local do Zerezi."},
      {std::make_exception_ptr(zerezi::PonteRecusada("convite")),
       "O PC recusou: este QR já foi usado ou venceu. Gere outro no computador."},
      {std::make_exception_ptr(zerezi::PonteRecusada("outro_pc")), "O PC recusou o pareamento."},
      {std::make_exception_ptr(zerezi::PonteSemRede("pc_offline")), semPc},
      {std::make_exception_ptr(zerezi::PonteCifraErro()), "Não consegui parear agora. Tente de novo."},
      {std::make_exception_ptr(zerezi::PontePrazoEsgotado()), "Não consegui parear agora. Tente de novo."},
  };
  for (const auto& [erro, texto] : casos) EXPECT_EQ(PonteCelularApp::explicarErro(erro), texto);
}

// The application's provider list and session keys, in the test.
struct Estado {
  std::vector<ProviderProfile> provedores;
  std::map<std::string, std::string> chaves;
  std::map<std::string, std::string> cofre;
  int gravacoes = 0;

  zerezi::GanchosDaPonteCelular ganchos() {
    zerezi::GanchosDaPonteCelular g;
    g.provedores = [this] { return provedores; };
    g.salvarProvedor = [this](ProviderProfile p) -> base::Tarefa<void> {
      ++gravacoes;
      std::erase_if(provedores, [&](const ProviderProfile& x) { return x.id() == p.id(); });
      provedores.push_back(std::move(p));
      co_return;
    };
    g.removerProvedor = [this](std::string id) -> base::Tarefa<void> {
      std::erase_if(provedores, [&](const ProviderProfile& x) { return x.id() == id; });
      co_return;
    };
    g.chavesDaSessao = [this]() -> std::map<std::string, std::string>& { return chaves; };
    return g;
  }
};

TEST(PonteCelularApp, CadaPcPareadoViraUmProvedorDoBolso) {
  Estado e;
  zerezi::PcPareado pc;
  pc.pc = "pc-sala";
  pc.nome = "Sala";
  pc.pub = std::string(32, 'k');
  pc.ap = "aaaaaaaaaaaaaaaa";
  e.cofre["ponte-pc-lista@sem-conta"] = JsonDaPonte::array({pc.toJson()}).dump();
  ProviderProfile velho("ponte-pc-esquecido");
  velho.name = "IA do meu PC (Velho)";
  ProviderProfile outro("openai");
  e.provedores = {velho, outro};
  e.chaves["ponte-pc-esquecido"] = "ponte-velha";

  PonteCelularApp app(e.ganchos(),
                      std::make_unique<zerezi::PonteDoCelular>(std::make_unique<CofreDoTeste>(&e.cofre)));
  base::rodar(app.iniciar());

  ASSERT_TRUE(app.bolso().porta());
  ASSERT_EQ(e.provedores.size(), 2u);
  EXPECT_EQ(e.provedores[0].id(), "openai");
  const auto& p = e.provedores[1];
  EXPECT_EQ(p.id(), "ponte-pc-pc-sala");
  EXPECT_EQ(p.name, "IA do meu PC (Sala)");
  EXPECT_EQ(p.kind, zerezi::ProviderKind::openai);
  EXPECT_EQ(p.baseUrl, "http://127.0.0.1:" + std::to_string(*app.bolso().porta()) + "/pc-sala/v1");
  EXPECT_EQ(p.model, "pc");
  EXPECT_EQ(p.models, std::vector<std::string>{"pc"});
  EXPECT_FALSE(p.supportsVision);
  EXPECT_EQ(p.presetId, std::optional<std::string>("zerezi-local"));
  EXPECT_EQ(p.access, zerezi::ProviderAccess::api);
  EXPECT_FALSE(p.builtin || p.guestAccess || p.ziVidu || p.supportsWeb || p.fallbackCoding);
  // The pocket key lives only among the session keys, never in the secret store.
  EXPECT_EQ(e.chaves.at("ponte-pc-pc-sala"), app.bolso().chave());
  EXPECT_FALSE(e.chaves.count("ponte-pc-esquecido"));
  for (const auto& [nome, valor] : e.cofre) EXPECT_EQ(valor.find(app.bolso().chave()), std::string::npos) << nome;
  EXPECT_TRUE(app.relogioArmado());

  // Nothing changed: no new write.
  const int antes = e.gravacoes;
  base::rodar(app.sincronizarProvedores());
  EXPECT_EQ(e.gravacoes, antes);

  app.cicloDeVida(false);
  EXPECT_FALSE(app.relogioArmado());
  app.cicloDeVida(true);
  EXPECT_TRUE(app.relogioArmado());

  // Forgetting the last computer removes its provider and stops the server.
  base::rodar(app.ponte().esquecer("pc-sala"));
  base::rodar(app.sincronizarProvedores());
  ASSERT_EQ(e.provedores.size(), 1u);
  EXPECT_EQ(e.provedores[0].id(), "openai");
  EXPECT_FALSE(e.chaves.count("ponte-pc-pc-sala"));
  EXPECT_FALSE(app.bolso().porta());
  EXPECT_FALSE(app.relogioArmado());
  base::rodar(app.encerrar());
}

} // namespace
