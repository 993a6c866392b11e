// The provider test's Code certification: it runs on the default model,
// its verdict closes the band and its record is stored with an existing
// profile; without a model it is skipped.
#include "ui/provedores/editor_de_provedor.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/presets/presets.hpp"
#include "app/provedores/homologacao_code.hpp"
#include "base/ouvivel.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using fakes::RoteiroDaResposta;

namespace {

struct TesteDoProvedor : teste::EstadoTeste {
  void TearDown() override {
    teste::girar(30ms);
    teste::EstadoTeste::TearDown();
  }
  ProviderProfile guardarPerfil() {
    ProviderProfile p = presets::presetById("custom")->toProfile("p1");
    p.name = "Meu";
    p.baseUrl = provedor.endereco() + "/v1";
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->saveProviders(provedoresEMotores(*estado).providers));
    cofre->segredos["apikey_p1"] = "sk";
    return p;
  }
  void encurtar(EditorDeProvedor& ed) {
    ed.limites.ocioso = 2s;
    ed.limites.atividade = 2s;
    ed.limites.desistencia = 1s;
    ed.limites.deadline = 500ms;
  }
  fakes::ProvedorDeIa provedor;
};

TEST_F(TesteDoProvedor, AModelThatCannotCallToolsIsRecordedAsNotApprovedAndStored) {
  // The chat route refuses: the tool probe fails and the others are skipped.
  provedor.responder("GET", "/v1/models", RoteiroDaResposta::inteira(200, R"({"data": [{"id": "m1"}]})"));
  provedor.responder("POST", "/v1/chat/completions",
                     RoteiroDaResposta::inteira(400, R"({"error": {"message": "tools not supported"}})"));
  ProviderProfile perfil = guardarPerfil();
  EditorDeProvedor ed(*estado, nullptr, &perfil);
  encurtar(ed);
  base::rodar(ed.testar());
  ASSERT_TRUE(ed.mensagemOk) << ed.mensagem.value_or("");
  const std::string mensagem = ed.mensagem.value_or("");
  EXPECT_EQ(mensagem.substr(0, mensagem.find('\n')), "1 modelo(s) disponíveis.");
  EXPECT_NE(mensagem.find("\nCode: não aprovado — "), std::string::npos) << mensagem;
  EXPECT_FALSE(ed.ocupado);

  const auto guardados = store->loadProviders();
  ASSERT_EQ(guardados.size(), 1u);
  EXPECT_EQ(guardados[0].model, "m1");
  const auto& info = guardados[0].modelInfo.json();
  ASSERT_TRUE(info.contains("m1")) << info.dump();
  EXPECT_EQ(info["m1"]["certificacao_code"]["estado"], "reprovado");
  // The matrix of the stored record shows the failed tool probe.
  auto m = matrizCode(guardados[0], "", "");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->aprovadas, 0);
  EXPECT_FALSE(m->celulas[0].aprovado);
}

TEST_F(TesteDoProvedor, WithoutAModelTheCertificationIsSkipped) {
  provedor.responder("GET", "/v1/models", RoteiroDaResposta::inteira(200, R"({"data": []})"));
  EditorDeProvedor ed(*estado, presets::presetById("custom"), nullptr);
  ed.campos.url = provedor.endereco() + "/v1";
  ed.campos.chave = "sk";
  ed.campos.modelo = "";
  base::rodar(ed.testar());
  ASSERT_TRUE(ed.mensagemOk) << ed.mensagem.value_or("");
  EXPECT_EQ(ed.mensagem.value_or("").find("Code:"), std::string::npos) << *ed.mensagem;
  for (const auto& p : provedor.pedidos()) EXPECT_NE(p.caminho, "/v1/chat/completions");
}

} // namespace

namespace {

TEST_F(TesteDoProvedor, AnOfficialAccountWhoseToolIsMissingFailsWithItsStatusAndStoresNothing) {
  const std::string antes = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nenhuma-pasta", 1);
  EditorDeProvedor ed(*estado, presets::presetById("conta-claude"), nullptr);
  base::rodar(ed.testar());
  setenv("PATH", antes.c_str(), 1);
  EXPECT_FALSE(ed.mensagemOk);
  EXPECT_EQ(ed.mensagem, std::optional<std::string>("Cliente oficial claude não encontrado neste computador."));
  ASSERT_TRUE(ed.estadoConta);
  EXPECT_FALSE(ed.estadoConta->instalado);
  EXPECT_TRUE(store->loadProviders().empty());
  EXPECT_FALSE(ed.ocupado);
}

} // namespace
