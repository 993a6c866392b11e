// Paths from a model stay inside the vault, and a new note never replaces
// one that appeared meanwhile.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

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

// What a link leads to, read without following any other link.
std::map<std::string, std::string> arquivosEm(const fs::path& pasta) {
  std::map<std::string, std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(pasta)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream t;
    t << in.rdbuf();
    r[fs::relative(e.path(), pasta).generic_string()] = t.str();
  }
  return r;
}

TEST_F(LinkParaFora, AWriteMeetingALinkIsRefusedAndWritesNothingAnywhere) {
  nota("dentro/ok.md", "# de dentro\n");
  fs::create_directory_symlink(em("dentro"), em("perto"));
  fs::create_symlink(fs::path(fora.caminho()) / "segredo.md", em("fora.md"));
  fs::create_symlink(em("dentro/ok.md"), em("ligada.md"));
  struct Caso {
    const char* caminho;
    const char* porque;
  } casos[] = {
      {"atalho/segredo.md", "a folder leading out"},
      {"atalho/novo/n.md", "a folder leading out, with folders still to make"},
      {"perto/ok.md", "a folder leading elsewhere inside"},
      {"perto/novo.md", "a folder leading elsewhere inside, to a new note"},
      {"fora.md", "the note itself leading out"},
      {"ligada.md", "the note itself leading elsewhere inside"},
  };
  ArmazemPasta a(notas.caminho());
  const auto antesFora = arquivosEm(fora.caminho());
  const auto antesDentro = arquivosEm(em("dentro"));
  for (const auto& c : casos) {
    for (ModoGravacao modo : {ModoGravacao::criar, ModoGravacao::substituir}) {
      SCOPED_TRACE(std::string(c.porque) + (modo == ModoGravacao::criar ? ", create" : ", replace"));
      EXPECT_THROW(base::rodar(a.gravar(c.caminho, "do modelo\n", modo)), CaminhoForaDoCofre);
      EXPECT_EQ(arquivosEm(fora.caminho()), antesFora);
      EXPECT_EQ(arquivosEm(em("dentro")), antesDentro);
      EXPECT_TRUE(fs::is_symlink(em("fora.md")) && fs::is_symlink(em("ligada.md"))) << "the links stay links";
    }
  }
  EXPECT_FALSE(fs::exists(fs::path(fora.caminho()) / "novo"));
  EXPECT_FALSE(fs::exists(em("dentro/novo.md")));
}

TEST_F(LinkParaFora, AFolderSwappedForALinkAfterTheCheckTakesTheNoteWhereItWas) {
  for (ModoGravacao modo : {ModoGravacao::criar, ModoGravacao::substituir}) {
    SCOPED_TRACE(modo == ModoGravacao::criar ? "create" : "replace");
    fs::remove_all(em("sub"));
    fs::remove_all(em("sub-antes"));
    nota("sub/velha.md");
    if (modo == ModoGravacao::substituir) nota("sub/segredo.md", "anterior\n");
    ArmazemPasta a(notas.caminho());
    // Between the check and the publishing, the folder moves away and a link
    // out of the vault takes its name.
    a.antesDePublicar = [this] {
      fs::rename(em("sub"), em("sub-antes"));
      fs::create_directory_symlink(fora.caminho(), em("sub"));
    };
    base::rodar(a.gravar("sub/segredo.md", "do modelo\n", modo));
    EXPECT_EQ(arquivosEm(fora.caminho()), (std::map<std::string, std::string>{{"segredo.md", "não é do cofre\n"}}));
    EXPECT_EQ(conteudo("sub-antes/segredo.md"), "do modelo\n");
    fs::remove(em("sub"));
  }
}

TEST_F(LinkParaFora, ALinkSwappedInOverAndOverNeverLetsAWriteOut) {
  nota("sub/segredo.md", "primeira\n");
  fs::create_directory_symlink(fora.caminho(), em("troca"));
  const auto antesFora = arquivosEm(fora.caminho());
  std::atomic<bool> parar = false;
  std::atomic<int> trocas = 0;
  // The folder and the link trade names at once, so "sub" is always one of them.
  std::thread trocador([&] {
    const std::string sub = em("sub").string();
    const std::string troca = em("troca").string();
    while (!parar) {
      if (::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, troca.c_str(), RENAME_EXCHANGE) == 0) ++trocas;
    }
  });
  ArmazemPasta a(notas.caminho());
  int gravadas = 0;
  const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (int i = 0; std::chrono::steady_clock::now() < fim; ++i) {
    try {
      base::rodar(a.gravar("sub/segredo.md", "versão " + std::to_string(i) + "\n", ModoGravacao::substituir));
      ++gravadas;
    } catch (const std::exception&) {
      // Refused while the link stood there.
    }
    EXPECT_EQ(arquivosEm(fora.caminho()), antesFora) << "write " << i;
    if (HasFailure()) break;
  }
  parar = true;
  trocador.join();
  EXPECT_GT(trocas.load(), 0);
  EXPECT_EQ(arquivosEm(fora.caminho()), antesFora);
  // The folder, under whichever name it ended, holds a whole note.
  const fs::path pasta = fs::is_symlink(em("sub")) ? em("troca") : em("sub");
  std::ifstream in(pasta / "segredo.md");
  std::string linha;
  std::getline(in, linha);
  EXPECT_TRUE(linha.starts_with("versão ") || linha == "primeira") << linha;
  EXPECT_GT(gravadas, 0);
}

TEST_F(ComCofre, TheFolderBackEndWritesNestedNotesWholeAndLeavesNoTemporary) {
  ArmazemPasta a(notas.caminho());
  // A leftover temporary, and a link put at the temporary's name, are
  // replaced by a file of its own.
  teste::PastaTemporaria fora;
  std::ofstream(fs::path(fora.caminho()) / "alvo.md") << "de fora\n";
  nota("Projetos/Ideias/Velha.md.zerezi-tmp", "sobra\n");
  fs::create_directories(em("Projetos/Ideias"));
  fs::create_symlink(fs::path(fora.caminho()) / "alvo.md", em("Projetos/Ideias/Nova.md.zerezi-tmp"));
  nota("Projetos/Ideias/Velha.md", "antes\n");
  struct Caso {
    const char* caminho;
    ModoGravacao modo;
    const char* texto;
    const char* falha; // empty: it is written
  } casos[] = {
      {"Projetos/Ideias/Nova.md", ModoGravacao::criar, "nova\n", ""},
      {"Projetos/Ideias/Velha.md", ModoGravacao::substituir, "depois\n", ""},
      {"Projetos/Ideias/Velha.md", ModoGravacao::criar, "outra\n", "Já existe: \"Projetos/Ideias/Velha.md\"."},
      {"a/b/c/d/Funda.md", ModoGravacao::criar, "funda\n", ""},
      {"Raiz.md", ModoGravacao::substituir, "na raiz\n", ""},
  };
  std::map<std::string, std::string> esperado = {{"Projetos/Ideias/Velha.md", "antes\n"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    try {
      base::rodar(a.gravar(c.caminho, c.texto, c.modo));
      EXPECT_STREQ(c.falha, "");
      esperado[c.caminho] = c.texto;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.falha);
    }
  }
  EXPECT_EQ(retrato(), esperado) << "no temporary left, leftovers gone";
  EXPECT_EQ(arquivosEm(fora.caminho()), (std::map<std::string, std::string>{{"alvo.md", "de fora\n"}}));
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
