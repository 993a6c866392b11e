// Paths from a model stay inside the vault, and a new note never replaces
// one that appeared meanwhile.
#include <unistd.h>

#include "tests/core/cofre_obsidian/cofre_fixture.hpp"

namespace {

using teste_cofre::ComCofre;
using zerezi::ArmazemPasta;
using zerezi::CaminhoForaDoCofre;
using zerezi::caminhoSeguro;
using zerezi::ModoGravacao;
namespace fs = std::filesystem;

std::string seguroOuRecusa(const std::string& entrada, bool nota) {
  try {
    return caminhoSeguro(entrada, nota);
  } catch (const CaminhoForaDoCofre& e) {
    return std::string("recusado: ") + e.what();
  }
}

TEST(CaminhoSeguro, NormalisesOrRefusesWithTheInputQuoted) {
  const std::string relativo = "\" recusado: use um caminho relativo ao cofre, sem \"..\".";
  struct Caso {
    std::string entrada;
    bool nota;
    std::string esperado;
  } casos[] = {
      {"  ./Projetos\\Ideias//Nota/ ", true, "Projetos/Ideias/Nota.md"},
      {"././a//b", false, "a/b"},
      {"Diario/Hoje.MD", true, "Diario/Hoje.MD"},
      {"Fundo/.obsidian/x.md", false, "Fundo/.obsidian/x.md"},
      {"../fora.md", true, "recusado: Caminho \"../fora.md" + relativo},
      {"a/../../b", true, "recusado: Caminho \"a/../../b" + relativo},
      {"/etc/passwd", false, "recusado: Caminho \"/etc/passwd" + relativo},
      {"C:nota.md", false, "recusado: Caminho \"C:nota.md" + relativo},
      {"a/./b.md", false, "recusado: Caminho \"a/./b.md" + relativo},
      {"   ", true, "recusado: Caminho \"   " + relativo},
      {" .obsidian/app.json", false, "recusado: A pasta \".obsidian\" é do próprio Obsidian e fica fora do alcance."},
      {".trash/velha.md", true, "recusado: A pasta \".trash\" é do próprio Obsidian e fica fora do alcance."},
  };
  for (const auto& c : casos) EXPECT_EQ(seguroOuRecusa(c.entrada, c.nota), c.esperado) << c.entrada;
}

class LinkParaFora : public ComCofre {
protected:
  void SetUp() override {
    ComCofre::SetUp();
    std::ofstream(fs::path(fora.caminho()) / "segredo.md") << "não é do cofre\n";
    fs::create_directory_symlink(fora.caminho(), em("atalho"));
  }
  teste::PastaTemporaria fora;
};

TEST_F(LinkParaFora, ReadsAndWritesThroughTheLinkAreRefusedAndNothingLandsOutside) {
  const std::string recusa = "Caminho \"atalho/segredo.md\" aponta para fora do cofre.";
  const auto lido = rodar("obsidian_ler", {{"caminho", "atalho/segredo"}});
  EXPECT_FALSE(lido.ok);
  EXPECT_EQ(lido.rotulo, "Caminho recusado");
  EXPECT_EQ(lido.saida, recusa);

  // Folders below the link that do not exist yet are refused as well.
  respostas = {true};
  const auto criado = rodar("obsidian_criar", {{"caminho", "atalho/novo/fundo/n.md"}, {"conteudo", "x"}});
  EXPECT_FALSE(criado.ok);
  EXPECT_EQ(criado.saida, "Caminho \"atalho/novo/fundo/n.md\" aponta para fora do cofre.");
  EXPECT_TRUE(pedidos.empty());
  EXPECT_FALSE(fs::exists(fs::path(fora.caminho()) / "novo"));

  respostas = {true};
  const auto anexado = rodar("obsidian_anexar", {{"caminho", "atalho/segredo.md"}, {"texto", "mais"}});
  EXPECT_EQ(anexado.saida, recusa);
  EXPECT_TRUE(pedidos.empty());

  // The listing neither follows nor lists the link.
  const auto lista = rodar("obsidian_listar");
  EXPECT_EQ(lista.saida, "Pasta vazia ou inexistente: \"/\".");
}

TEST_F(LinkParaFora, TheFolderBackEndRefusesWhatLeavesByTextOrByLink) {
  ArmazemPasta a(notas.caminho());
  nota("dentro/ok.md");
  EXPECT_EQ(a._abs("dentro/ok.md"), (fs::path(notas.caminho()) / "dentro/ok.md").string());
  EXPECT_EQ(a._abs("dentro/ainda/nao/existe.md"), (fs::path(notas.caminho()) / "dentro/ainda/nao/existe.md").string());
  EXPECT_THROW(a._abs("../x.md"), CaminhoForaDoCofre);
  EXPECT_THROW(a._abs("atalho/segredo.md"), CaminhoForaDoCofre);
  // A link that stays inside the vault is fine.
  fs::create_directory_symlink(em("dentro"), em("perto"));
  EXPECT_NO_THROW(a._abs("perto/ok.md"));
  EXPECT_EQ(base::rodar(a.ler("perto/ok.md")), "# nota\n");
}

TEST_F(ComCofre, ANoteMadeBetweenTheCheckAndThePublishingSurvives) {
  ArmazemPasta a(notas.caminho());
  a.antesDePublicar = [this] { nota("Ideia.md", "da outra pessoa\n"); };
  try {
    base::rodar(a.gravar("Ideia.md", "do modelo\n", ModoGravacao::criar));
    ADD_FAILURE() << "the create should fail";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Já existe: \"Ideia.md\".");
  }
  EXPECT_EQ(conteudo("Ideia.md"), "da outra pessoa\n");
  EXPECT_FALSE(fs::exists(em("Ideia.md.zerezi-tmp")));

  // Replacing goes over it, and leaves no temporary file either.
  a.antesDePublicar = {};
  base::rodar(a.gravar("Ideia.md", "novo\n", ModoGravacao::substituir));
  EXPECT_EQ(conteudo("Ideia.md"), "novo\n");
  EXPECT_FALSE(fs::exists(em("Ideia.md.zerezi-tmp")));
}

TEST_F(ComCofre, ANoteMadeWhileThePersonDecidesIsNotOverwritten) {
  antesDeResponder = [this] { nota("Ideia.md", "da outra pessoa\n"); };
  respostas = {true};
  const auto r = rodar("obsidian_criar", {{"caminho", "Ideia"}, {"conteudo", "do modelo"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, "Falhou");
  EXPECT_EQ(r.saida, "Erro no Obsidian: Já existe: \"Ideia.md\".");
  EXPECT_EQ(conteudo("Ideia.md"), "da outra pessoa\n");
}

TEST_F(ComCofre, TheFolderBackEndReadsAndListsWithinItsLimits) {
  ArmazemPasta a(notas.caminho());
  EXPECT_THROW(base::rodar(a.ler("falta.md")), std::runtime_error);
  nota("grande.md", std::string(5 * 1024 * 1024 + 1, 'x'));
  try {
    base::rodar(a.ler("grande.md"));
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Nota grande demais: \"grande.md\".");
  }
  nota("ruim.md", "\xff\xfe");
  EXPECT_THROW(base::rodar(a.ler("ruim.md")), std::runtime_error);

  EXPECT_FALSE(base::rodar(a.existe(".obsidian")));
  fs::create_directory(em(".obsidian"));
  EXPECT_TRUE(base::rodar(a.existe(".obsidian")));

  ArmazemPasta sumida(notas.caminho() + "/sumiu");
  try {
    base::rodar(sumida.listar());
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "A pasta do cofre não existe mais: " + notas.caminho() + "/sumiu");
  }
}

TEST_F(ComCofre, AListingStopsAtTwentyThousandNotes) {
  for (int i = 0; i < 25000; ++i) {
    const fs::path p = em("p" + std::to_string(i % 50) + "/n" + std::to_string(i) + ".md");
    if (i < 50) fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
  ArmazemPasta a(notas.caminho());
  EXPECT_EQ(base::rodar(a.listar()).size(), 20000u);
}

TEST_F(ComCofre, AContentRootSelectsTheDocumentTreeBackEnd) {
  auto& canal = zerezi::ArmazemAndroid::canal();
  std::vector<std::string> chamadas;
  canal = [&](std::string metodo, nlohmann::json args) -> base::Tarefa<nlohmann::json> {
    chamadas.push_back(metodo + " " + args.dump());
    co_return nlohmann::json::array(
        {{{"caminho", "a.md"}, {"modificado", 12.9}}, {{"caminho", "b.txt"}}, 7, {{"caminho", "c.md"}}});
  };
  base::rodar(cofre().definir("Celular", "content://arvore/cofre"));
  auto armazem = cofre()._armazem();
  ASSERT_NE(dynamic_cast<zerezi::ArmazemAndroid*>(armazem.get()), nullptr);
  const auto itens = base::rodar(armazem->listar());
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[0].caminho, "a.md");
  EXPECT_EQ(itens[0].modificado, 12);
  EXPECT_EQ(itens[1].modificado, 0);
  EXPECT_EQ(chamadas, std::vector<std::string>{"listar {\"uri\":\"content://arvore/cofre\"}"});
  canal = {};
  // Without the platform's channel the vault cannot be reached, and says so.
  EXPECT_THROW(base::rodar(armazem->listar()), std::runtime_error);

  base::rodar(cofre().definir("Pasta", "/tmp/Content://x"));
  EXPECT_NE(dynamic_cast<zerezi::ArmazemPasta*>(cofre()._armazem().get()), nullptr);
}

} // namespace
