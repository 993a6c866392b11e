// The provider editor's work without its screen: the profile it starts from,
// the fields it collects, saving with the key, the test and the search for
// the preset's local server.
#include "ui/provedores/editor_de_provedor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/familias/provedores.hpp"
#include "app/presets/presets.hpp"
#include "base/ouvivel.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using fakes::RoteiroDaResposta;
using Lista = std::vector<std::string>;

namespace {

struct Editor : teste::EstadoTeste {
  void TearDown() override {
    teste::girar(30ms);
    teste::EstadoTeste::TearDown();
  }
  const Preset& preset(const char* id) { return *presets::presetById(id); }
  std::optional<std::string> guardada(const std::string& id) {
    auto it = cofre->segredos.find("apikey_" + id);
    if (it == cofre->segredos.end()) return std::nullopt;
    return it->second;
  }
  // A provider of the fake's address, stored with `chave`.
  ProviderProfile guardarPerfil(const std::string& id, const std::string& chave) {
    ProviderProfile p = preset("custom").toProfile(id);
    p.name = "Meu";
    p.baseUrl = provedor.endereco() + "/v1";
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->saveProviders(provedoresEMotores(*estado).providers));
    if (!chave.empty()) cofre->segredos["apikey_" + id] = chave;
    return p;
  }
  void responderModelos(const std::string& corpo) {
    provedor.responder("GET", "/v1/models", RoteiroDaResposta::inteira(200, corpo));
  }
  fakes::ProvedorDeIa provedor;
};

TEST_F(Editor, StartsFromTheLastPresetAPresetOrACopyOfTheProfile) {
  EditorDeProvedor vazio(*estado, nullptr, nullptr);
  EXPECT_EQ(vazio.p.presetId, std::optional<std::string>(presets::todos().back().id));
  EXPECT_FALSE(vazio.p.id().empty());
  EXPECT_NE(EditorDeProvedor(*estado, nullptr, nullptr).p.id(), vazio.p.id());
  EXPECT_FALSE(vazio.existente());

  EditorDeProvedor ollama(*estado, &preset("ollama"), nullptr);
  EXPECT_EQ(ollama.campos.url, "http://127.0.0.1:11434/v1");
  EXPECT_TRUE(ollama.ehServidorLocal());
  EXPECT_EQ(ollama.recomendado(), 8000);

  ProviderProfile perfil = guardarPerfil("p1", "");
  perfil.voltasFerramenta = 12;
  perfil.systemPrompt = "Seja breve.";
  EditorDeProvedor edicao(*estado, nullptr, &perfil);
  EXPECT_TRUE(edicao.existente());
  EXPECT_EQ(edicao.campos.voltas, "12");
  EXPECT_EQ(edicao.campos.minutos, "");
  EXPECT_EQ(edicao.campos.instrucao, "Seja breve.");
  edicao.p.models.push_back("só na cópia");
  EXPECT_TRUE(perfil.models.empty());
}

TEST_F(Editor, CollectingTrimsTheTextsAndKeepsOnlyPositiveWholeLimits) {
  const struct {
    const char* nome;
    const char* voltas;
    std::string esperadoNome;
    std::optional<std::int64_t> esperadoVoltas;
  } casos[] = {
      {"", "12", "Provedor", 12},      {"   ", " 7 ", "Provedor", 7},   {" Casa ", "0", "Casa", std::nullopt},
      {"X", "-3", "X", std::nullopt},  {"X", "abc", "X", std::nullopt}, {"X", "", "X", std::nullopt},
      {"X", "4.5", "X", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.nome) + "/" + c.voltas);
    EditorDeProvedor ed(*estado, &preset("openai"), nullptr);
    ed.campos.nome = c.nome;
    ed.campos.voltas = c.voltas;
    ed.campos.minutos = c.voltas;
    ed.campos.url = "  https://api.x/v1 ";
    ed.campos.chave = "sk-nao-entra-no-perfil";
    const ProviderProfile& p = ed.coletar();
    EXPECT_EQ(p.name, c.esperadoNome);
    EXPECT_EQ(p.voltasFerramenta, c.esperadoVoltas);
    EXPECT_EQ(p.minutosCicloFerramentas, c.esperadoVoltas);
    EXPECT_EQ(p.baseUrl, "https://api.x/v1");
    EXPECT_EQ(p.toJson().dump().find("sk-nao-entra-no-perfil"), std::string::npos);
  }
}

TEST_F(Editor, SavingStoresTheProfileTheKeyApartAndMakesItActive) {
  EditorDeProvedor ed(*estado, &preset("custom"), nullptr);
  ed.campos.nome = "Meu servidor";
  ed.campos.url = provedor.endereco() + "/v1";
  ed.campos.chave = "  sk-segredo  ";
  const auto salvo = base::rodar(ed.salvar());
  ASSERT_TRUE(salvo);
  EXPECT_EQ(salvo->id(), ed.p.id());
  EXPECT_EQ(guardada(ed.p.id()), "sk-segredo");
  EXPECT_EQ(store->activeProviderId(), ed.p.id());
  const auto lidos = store->loadProviders();
  ASSERT_EQ(lidos.size(), 1u);
  EXPECT_EQ(lidos[0].name, "Meu servidor");
  EXPECT_FALSE(ed.mensagem);
}

TEST_F(Editor, AnAddressOfOnlySpacesIsRefusedAndNothingIsStored) {
  for (const char* url : {"", "   "}) {
    EditorDeProvedor ed(*estado, &preset("custom"), nullptr);
    ed.campos.url = url;
    ed.campos.chave = "sk";
    EXPECT_FALSE(base::rodar(ed.salvar()));
    EXPECT_EQ(ed.mensagem, "Informe a URL base (ex.: https://api.zerezi.ai/v1).");
    EXPECT_FALSE(ed.mensagemOk);
  }
  EXPECT_TRUE(provedoresEMotores(*estado).providers.empty());
  EXPECT_TRUE(cofre->segredos.empty());
}

TEST_F(Editor, AKeyringThatDoesNotAnswerIsSaidAndTheEditorStays) {
  cofre->indisponivel = true;
  EditorDeProvedor ed(*estado, &preset("custom"), nullptr);
  ed.campos.url = provedor.endereco() + "/v1";
  ed.campos.chave = "sk";
  EXPECT_FALSE(base::rodar(ed.salvar()));
  EXPECT_EQ(ed.mensagem, "O cofre de senhas do sistema não respondeu — a chave não foi guardada.");
  EXPECT_EQ(store->activeProviderId(), std::nullopt) << "the save ends before activation";
  EXPECT_EQ(store->loadProviders().size(), 1u) << "the list itself was already stored";
}

TEST_F(Editor, ClearingTheKeyDeletesTheStoredOneButTheBuiltInProviderKeepsItsOwn) {
  ProviderProfile perfil = guardarPerfil("p1", "sk-velha");
  EditorDeProvedor ed(*estado, nullptr, &perfil);
  EXPECT_EQ(base::rodar(ed.chaveGuardada()), "sk-velha");
  ed.campos.chave = "";
  ASSERT_TRUE(base::rodar(ed.salvar()));
  EXPECT_EQ(guardada("p1"), std::nullopt);

  ProviderProfile casa = guardarPerfil("casa", "k-do-app");
  casa.builtin = true;
  casa.presetId = "zerezi";
  provedoresEMotores(*estado).providers.back() = casa;
  EditorDeProvedor daCasa(*estado, nullptr, &casa);
  ASSERT_TRUE(daCasa.daCasa());
  ASSERT_TRUE(base::rodar(daCasa.salvar())) << daCasa.mensagem.value_or("");
  EXPECT_EQ(guardada("casa"), "k-do-app");
}

// A keyring that cannot be read is said, and the blank field it leaves is
// no wish to delete the key it still holds.
TEST_F(Editor, AStoredKeyTheKeyringCannotReadIsSaidAndKeptOnSave) {
  ProviderProfile perfil = guardarPerfil("p1", "sk-guardada");
  EditorDeProvedor ed(*estado, nullptr, &perfil);
  cofre->indisponivel = true;
  EXPECT_EQ(base::rodar(ed.chaveGuardada()), "");
  cofre->indisponivel = false;
  EXPECT_FALSE(ed.chaveLida());
  EXPECT_EQ(ed.mensagem, "O cofre de senhas do sistema não respondeu — a chave guardada não foi lida.");
  EXPECT_FALSE(ed.mensagemOk);
  ed.campos.chave = "";
  ASSERT_TRUE(base::rodar(ed.salvar()));
  EXPECT_EQ(guardada("p1"), "sk-guardada");
}

TEST_F(Editor, SavingBeforeTheStoredKeyArrivedKeepsIt) {
  ProviderProfile perfil = guardarPerfil("p1", "sk-guardada");
  EditorDeProvedor ed(*estado, nullptr, &perfil);
  ed.campos.chave = "";
  ASSERT_TRUE(base::rodar(ed.salvar()));
  EXPECT_EQ(guardada("p1"), "sk-guardada");
  // A key typed meanwhile is what the person wants.
  EditorDeProvedor outro(*estado, nullptr, &perfil);
  outro.campos.chave = "sk-nova";
  ASSERT_TRUE(base::rodar(outro.salvar()));
  EXPECT_EQ(guardada("p1"), "sk-nova");
}

TEST_F(Editor, TheTestFetchesTheModelsWithTheStoredKeyAndStoresOnlyAnExistingProfile) {
  responderModelos(R"({"data": [{"id": "m1"}, {"id": "Zerezi"}]})");
  ProviderProfile perfil = guardarPerfil("p1", "sk-guardada");
  EditorDeProvedor ed(*estado, nullptr, &perfil);
  base::rodar(ed.testar());
  EXPECT_TRUE(ed.mensagemOk) << ed.mensagem.value_or("");
  const std::string mensagem = ed.mensagem.value_or("");
  EXPECT_EQ(mensagem.substr(0, mensagem.find('\n')), "2 modelo(s) disponíveis.");
  EXPECT_EQ(ed.campos.modelo, "Zerezi") << "preferred over the first when the field is empty";
  EXPECT_FALSE(ed.ocupado);
  bool comChave = false;
  for (const auto& p : provedor.pedidos())
    if (p.caminho == "/v1/models")
      comChave = p.cabecalho("Authorization") == std::optional<std::string>("Bearer sk-guardada");
  EXPECT_TRUE(comChave);
  ASSERT_EQ(store->loadProviders().size(), 1u);
  EXPECT_THAT(store->loadProviders()[0].models, testing::UnorderedElementsAre("m1", "Zerezi"));
  EXPECT_EQ(guardada("p1"), "sk-guardada");

  responderModelos(R"({"data": [{"id": "a"}, {"id": "b"}]})");
  EditorDeProvedor novo(*estado, &preset("custom"), nullptr);
  novo.campos.url = provedor.endereco() + "/v1";
  novo.campos.modelo = "fora-da-lista";
  novo.campos.chave = "sk-digitada";
  base::rodar(novo.testar());
  EXPECT_TRUE(novo.mensagemOk) << novo.mensagem.value_or("");
  EXPECT_EQ(novo.campos.modelo, "fora-da-lista") << "a typed model stays for a key-based provider";
  EXPECT_EQ(novo.p.models, (Lista{"a", "b"}));
  EXPECT_EQ(store->loadProviders().size(), 1u) << "a new provider is not stored by a test";
  EXPECT_EQ(guardada(novo.p.id()), std::nullopt);
}

TEST_F(Editor, AFailedTestShowsTheProviderMessage) {
  provedor.responder("GET", "/v1/models",
                     RoteiroDaResposta::inteira(401, R"({"error": {"message": "Chave recusada pelo provedor"}})"));
  EditorDeProvedor ed(*estado, &preset("custom"), nullptr);
  ed.campos.url = provedor.endereco() + "/v1";
  ed.campos.chave = "sk";
  base::rodar(ed.testar());
  EXPECT_FALSE(ed.mensagemOk);
  EXPECT_NE(ed.mensagem.value_or("").find("Chave recusada pelo provedor"), std::string::npos)
      << ed.mensagem.value_or("");
  EXPECT_FALSE(ed.ocupado);
}

TEST_F(Editor, TheLocalSearchFillsTheAddressAndModelsOfThePresetServer) {
  const auto alvo = [this](const std::string& caminho) {
    return std::vector<AlvoLocal>{
        {"LM Studio", "lmstudio", provedor.endereco() + "/v1", provedor.endereco() + caminho}};
  };
  provedor.responder("GET", "/v1/models",
                     RoteiroDaResposta::inteira(200, R"({"data": [{"id": "qwen"}, {"id": "phi"}]})"));
  provedor.responder("GET", "/vazio", RoteiroDaResposta::inteira(200, "{}"));

  EditorDeProvedor ed(*estado, &preset("lmstudio"), nullptr);
  base::rodar(ed.detectarServidorLocal(alvo("/v1/models")));
  EXPECT_EQ(ed.mensagem, "LM Studio encontrado · 2 modelo(s).");
  EXPECT_TRUE(ed.mensagemOk);
  EXPECT_EQ(ed.campos.url, provedor.endereco() + "/v1");
  EXPECT_EQ(ed.p.baseUrl, provedor.endereco() + "/v1");
  EXPECT_EQ(ed.campos.modelo, "qwen");
  EXPECT_EQ(ed.p.models, (Lista{"qwen", "phi"}));
  EXPECT_FALSE(ed.ocupado);

  EditorDeProvedor semModelos(*estado, &preset("lmstudio"), nullptr);
  base::rodar(semModelos.detectarServidorLocal(alvo("/vazio")));
  EXPECT_EQ(semModelos.mensagem, "LM Studio encontrado.");
  EXPECT_EQ(semModelos.campos.modelo, "");

  EditorDeProvedor nada(*estado, &preset("lmstudio"), nullptr);
  base::rodar(nada.detectarServidorLocal(alvo("/nao-existe")));
  EXPECT_FALSE(nada.mensagemOk);
  EXPECT_EQ(nada.mensagem,
            "Não encontrei esse servidor no computador. Abra o programa, inicie o servidor local e tente "
            "novamente.");
  EXPECT_EQ(nada.campos.url, "http://127.0.0.1:1234/v1");
}

TEST_F(Editor, RemovingTakesTheProfileAndItsKey) {
  ProviderProfile perfil = guardarPerfil("p1", "sk");
  EditorDeProvedor ed(*estado, nullptr, &perfil);
  base::rodar(ed.remover());
  EXPECT_TRUE(provedoresEMotores(*estado).providers.empty());
  EXPECT_TRUE(store->loadProviders().empty());
  EXPECT_EQ(guardada("p1"), std::nullopt);
}

} // namespace
