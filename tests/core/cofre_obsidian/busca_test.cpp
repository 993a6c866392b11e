// Searching and listing the vault as the model reads them.
#include "tests/core/cofre_obsidian/cofre_fixture.hpp"

namespace {

using nlohmann::ordered_json;
using teste_cofre::ComCofre;
using zerezi::CofreObsidian;
namespace fs = std::filesystem;

std::string repetido(const std::string& palavra, int vezes) {
  std::string r;
  for (int i = 0; i < vezes; ++i) r += palavra + " ";
  return r;
}

TEST_F(ComCofre, SearchRanksFiltersAndQuotesWhatItFound) {
  nota("Reunião.md", "Café com açúcar e pão.");
  nota("Projetos/orcamento.md", "sem a palavra aqui");
  nota("Projetos/cheia.md", repetido("orcamento", 50));
  nota("Projetos/meio.md", "orcamento, mas nada de cafe");
  nota("Outra/so-cafe.md", "cafe puro");

  struct Caso {
    ordered_json args;
    bool ok;
    std::string saida;
  } casos[] = {
      {{{"consulta", " a b "}}, false, "Diga o que procurar."},
      {{{"consulta", "acucar"}},
       true,
       "1 nota(s) com \"acucar\" (de 5); as 1 mais relevantes:\n\n• Reunião.md\n  Café com açúcar e pão."},
      {{{"consulta", "reuniao AÇÚCAR"}},
       true,
       "1 nota(s) com \"reuniao AÇÚCAR\" (de 5); as 1 mais relevantes:\n\n• Reunião.md\n  Café com açúcar e pão."},
      // 50 occurrences count 20; the path's 5 and one occurrence lose to it.
      {{{"consulta", "orcamento"}, {"pasta", "Projetos"}},
       true,
       "3 nota(s) com \"orcamento\" (de 3); as 3 mais relevantes:\n\n• Projetos/cheia.md\n  " +
           repetido("orcamento", 11) +
           "…\n• Projetos/orcamento.md\n  sem a palavra aqui\n"
           "• Projetos/meio.md\n  orcamento, mas nada de cafe"},
      // Every word must be somewhere in the note.
      {{{"consulta", "orcamento pão"}}, true, "Nenhuma nota com \"orcamento pão\" (procurei em 5 notas)."},
      {{{"consulta", "cafe"}, {"pasta", "Outra"}, {"limite", 0}},
       true,
       "1 nota(s) com \"cafe\" (de 1); as 1 mais relevantes:\n\n• Outra/so-cafe.md\n  cafe puro"},
  };
  for (const auto& c : casos) {
    const auto r = rodar("obsidian_buscar", c.args);
    EXPECT_EQ(r.ok, c.ok) << c.args.dump();
    EXPECT_EQ(r.saida, c.saida) << c.args.dump();
  }
  const auto r = rodar("obsidian_buscar", {{"consulta", "cafe"}});
  EXPECT_EQ(r.rotulo, "Buscou \"cafe\" no Obsidian");

  const auto foraDoCofre = rodar("obsidian_buscar", {{"consulta", "cafe"}, {"pasta", "../x"}});
  EXPECT_EQ(foraDoCofre.rotulo, "Caminho recusado");
  const auto semNumero = rodar("obsidian_buscar", {{"consulta", "cafe"}, {"limite", "muitos"}});
  EXPECT_EQ(semNumero.rotulo, "Falhou");
}

TEST_F(ComCofre, TheLimitIsHeldBetweenOneAndThirty) {
  for (int i = 0; i < 35; ++i) nota("n" + std::to_string(100 + i) + ".md", "palavra");
  const std::pair<ordered_json, std::string> casos[] = {
      {{{"consulta", "palavra"}, {"limite", 0}}, "as 1 mais"},
      {{{"consulta", "palavra"}, {"limite", 100}}, "as 30 mais"},
      {{{"consulta", "palavra"}, {"limite", 2.9}}, "as 2 mais"},
      {{{"consulta", "palavra"}}, "as 10 mais"},
  };
  for (const auto& [args, mostrados] : casos) {
    const auto r = rodar("obsidian_buscar", args);
    EXPECT_TRUE(r.saida.starts_with("35 nota(s) com \"palavra\" (de 35); " + mostrados)) << r.saida;
  }
}

TEST_F(ComCofre, ASearchExaminesAtMostFourThousandNotes) {
  for (int i = 0; i < 4100; ++i) nota("n" + std::to_string(i) + ".md", "x");
  const auto r = rodar("obsidian_buscar", {{"consulta", "nada disso"}});
  EXPECT_EQ(r.saida, "Nenhuma nota com \"nada disso\" (procurei em 4000 notas).");
}

TEST_F(ComCofre, SnippetsStartNearTheFirstWord) {
  const std::string longe = std::string(100, 'a') + " alvo " + std::string(200, 'b');
  const std::string perto = std::string(70, 'c') + "alvo" + std::string(200, 'd');
  EXPECT_EQ(zerezi::trechoEm(longe, {"alvo"}), "…" + longe.substr(31, 180) + "…");
  EXPECT_EQ(zerezi::trechoEm(perto, {"alvo"}), perto.substr(0, 180) + "…");
  EXPECT_EQ(zerezi::trechoEm(std::string(200, 'e'), {"alvo"}), std::string(160, 'e') + "…");
  EXPECT_EQ(zerezi::trechoEm(" curto \n\n texto ", {"x"}), "curto texto");
  EXPECT_EQ(zerezi::trechoEm("Á" + std::string(100, ' ') + "Éé", {"ee"}), "Á Éé");
}

TEST(TagsDoCofre, InlineTagsAndFrontmatter) {
  struct Caso {
    const char* texto;
    const char* tag;
    bool tem;
  } casos[] = {
      {"texto #projeto/sub fim", "projeto", true},
      {"#Projeto no começo", "projeto", true},
      {"texto #projetos", "projeto", false},
      {"texto#projeto colado", "projeto", false},
      {"---\ntags: [ideia, projeto]\n---\ncorpo", "projeto", true},
      {"---\ntags: [projetos]\n---\ncorpo", "projeto", false},
      {"corpo\n---\ntags: projeto\n---", "projeto", false},
  };
  for (const auto& c : casos) EXPECT_EQ(CofreObsidian::_temTag(c.texto, c.tag), c.tem) << c.texto;
}

TEST_F(ComCofre, ATagGivenWithAHashFiltersLikeOneWithout) {
  nota("a.md", "nota #trabalho/cliente");
  nota("b.md", "nota #trabalhos");
  for (const char* tag : {"trabalho", "#Trabalho"}) {
    const auto r = rodar("obsidian_buscar", {{"consulta", "nota"}, {"tag", tag}});
    EXPECT_TRUE(r.saida.starts_with("1 nota(s)")) << r.saida;
    EXPECT_NE(r.saida.find("• a.md"), std::string::npos);
  }
}

TEST_F(ComCofre, TheTextCacheFollowsTheModificationTime) {
  nota("n.md", "primeira versao");
  const auto quando = fs::last_write_time(em("n.md"));
  EXPECT_TRUE(rodar("obsidian_buscar", {{"consulta", "primeira"}}).saida.starts_with("1 nota(s)"));
  // Same time, other text: the cached text still answers.
  nota("n.md", "segunda versao");
  fs::last_write_time(em("n.md"), quando);
  EXPECT_TRUE(rodar("obsidian_buscar", {{"consulta", "primeira"}}).saida.starts_with("1 nota(s)"));
  fs::last_write_time(em("n.md"), quando + std::chrono::seconds(5));
  EXPECT_TRUE(rodar("obsidian_buscar", {{"consulta", "segunda"}}).saida.starts_with("1 nota(s)"));

  // An unreadable note counts as empty and is read again next time.
  nota("ruim.md", "rara \xff");
  EXPECT_TRUE(rodar("obsidian_buscar", {{"consulta", "rara"}}).saida.starts_with("Nenhuma"));
  nota("ruim.md", "rara agora");
  const auto depois = rodar("obsidian_buscar", {{"consulta", "rara"}});
  EXPECT_TRUE(depois.saida.starts_with("1 nota(s)")) << depois.saida;
}

TEST_F(ComCofre, ListingShowsFoldersThenNotesAndCountsEveryNote) {
  nota("b.md");
  nota("a.md");
  nota("Z/um.md");
  nota("Z/dois/tres.md");
  nota("A/x.md");
  nota("Maiusculo.MD");
  nota("leia.txt");
  nota(".git/interno.md");
  nota(".trash/velha.md");
  nota(".obsidian/conf.md");
  nota("A/.git/fundo.md");
  fs::create_directories(em("Vazia"));

  const std::pair<const char*, std::string> casos[] = {
      {"", "Cofre: 6 nota(s) no total.\nA/\nZ/\na.md\nb.md"},
      {"Z/", "Z: 2 nota(s) no total.\ndois/\num.md"},
      {"A", "A: 2 nota(s) no total.\n.git/\nx.md"},
      {"Vazia", "Pasta vazia ou inexistente: \"Vazia\"."},
  };
  for (const auto& [pasta, saida] : casos) {
    const auto r = rodar("obsidian_listar", {{"pasta", pasta}});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.saida, saida) << pasta;
  }
  EXPECT_EQ(rodar("obsidian_listar").rotulo, "Listou o cofre");
  EXPECT_EQ(rodar("obsidian_listar", {{"pasta", "Z"}}).rotulo, "Listou Z");
  EXPECT_EQ(rodar("obsidian_listar", {{"pasta", ".obsidian"}}).rotulo, "Caminho recusado");
}

} // namespace
