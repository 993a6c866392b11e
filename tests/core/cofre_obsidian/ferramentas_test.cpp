// The vault's tools as a model calls them: every write waits for the person's
// approval, and a refusal writes nothing.
#include "tests/core/cofre_obsidian/cofre_fixture.hpp"

namespace {

using nlohmann::ordered_json;
using teste_cofre::ComCofre;
using zerezi::Capacidade;
using zerezi::CofreObsidian;
using zerezi::DataDoCofre;
using zerezi::Permissao;
namespace fs = std::filesystem;

std::string hoje() {
  const DataDoCofre d = zerezi::dataDeHoje();
  return zerezi::formatarDataObsidian(d, "YYYY-MM-DD");
}

TEST_F(ComCofre, EachWriteIsRefusedWithoutApprovalAndLeavesTheVaultAsItWas) {
  nota("Existente.md", "antes\n");
  const auto antes = retrato();
  struct Caso {
    const char* ferramenta;
    ordered_json args;
    const char* pedido; // how the approval begins
  } casos[] = {
      {"obsidian_criar", {{"caminho", "Nova"}, {"conteudo", "texto"}}, "Criar a nota \"Nova.md\" no Obsidian:\n"},
      {"obsidian_anexar",
       {{"caminho", "Existente"}, {"texto", "mais"}},
       "Acrescentar na nota \"Existente.md\" do Obsidian:\nmais"},
      {"obsidian_nota_do_dia", {{"texto", "lembrete"}}, "Criar a nota de hoje \""},
      {"obsidian_salvar_conversa", {{"titulo", "Plano"}, {"conteudo", "c"}}, "Salvar a conversa em \"Zerezi/"},
  };
  for (const auto& c : casos) {
    pedidos.clear();
    respostas = {false};
    const auto r = rodar(c.ferramenta, c.args);
    EXPECT_FALSE(r.ok) << c.ferramenta;
    EXPECT_EQ(r.rotulo, "Recusado no Obsidian") << c.ferramenta;
    EXPECT_EQ(r.saida, "A pessoa não aprovou a gravação no Obsidian. Nada foi gravado.");
    ASSERT_EQ(pedidos.size(), 1u) << c.ferramenta;
    EXPECT_TRUE(pedidos[0].starts_with(c.pedido)) << pedidos[0];
    EXPECT_EQ(retrato(), antes) << c.ferramenta;
  }
}

TEST_F(ComCofre, CreatingWritesFrontmatterAndRefusesATakenName) {
  respostas = {true};
  auto r = rodar("obsidian_criar",
                 {{"caminho", "Projetos/Ideia"}, {"conteudo", "  Texto  "}, {"tags", {"#a", " b ", 3, ""}}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, "Criou Projetos/Ideia.md");
  EXPECT_EQ(r.saida, "Gravado e conferido em \"Projetos/Ideia.md\".");
  EXPECT_EQ(conteudo("Projetos/Ideia.md"), "---\ntags:\n  - a\n  - b\n  - 3\n---\n\nTexto\n");

  pedidos.clear();
  r = rodar("obsidian_criar", {{"caminho", "Projetos/Ideia.md"}, {"conteudo", "outro"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, "Já existe: Projetos/Ideia.md");
  EXPECT_EQ(r.saida, "Já existe uma nota em \"Projetos/Ideia.md\". Nada foi gravado. Para completar essa nota use "
                     "obsidian_anexar, ou escolha outro nome.");
  EXPECT_TRUE(pedidos.empty());

  // A content with its own frontmatter keeps it and ignores the tags.
  respostas = {true};
  r = rodar("obsidian_criar", {{"caminho", "Outra"}, {"conteudo", "\n---\nx: 1\n---\ncorpo"}, {"tags", {"t"}}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(conteudo("Outra.md"), "---\nx: 1\n---\ncorpo\n");
}

TEST_F(ComCofre, AppendingNeedsTheNoteAndChecksByReadingBack) {
  respostas = {true};
  auto r = rodar("obsidian_anexar", {{"caminho", "Falta"}, {"texto", "x"}});
  EXPECT_EQ(r.rotulo, "Não existe: Falta.md");
  EXPECT_EQ(r.saida, "Não existe nota em \"Falta.md\". Nada foi gravado. Para criar use obsidian_criar.");
  EXPECT_TRUE(pedidos.empty());

  nota("Diario.md", "linha 1\n\n\n");
  r = rodar("obsidian_anexar", {{"caminho", "Diario"}, {"texto", "  linha 2 "}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, "Acrescentou em Diario.md");
  EXPECT_EQ(conteudo("Diario.md"), "linha 1\n\nlinha 2\n");

  // Written, but too large to read back: the call says it failed.
  nota("Grande.md", std::string(5 * 1024 * 1024 - 10, 'a'));
  respostas = {true};
  r = rodar("obsidian_anexar", {{"caminho", "Grande.md"}, {"texto", "mais um pouco de texto"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.saida, "Erro no Obsidian: Nota grande demais: \"Grande.md\".");
  EXPECT_GT(fs::file_size(em("Grande.md")), 5u * 1024 * 1024);
}

TEST_F(ComCofre, TheDailyNoteFollowsObsidiansSettings) {
  fs::create_directories(em(".obsidian"));
  std::ofstream(em(".obsidian/daily-notes.json")) << R"({"folder": " Diário ", "format": "[Dia] YYYY/MM/DD"})";
  const DataDoCofre d = zerezi::dataDeHoje();
  const std::string caminho = "Diário/Dia " + zerezi::formatarDataObsidian(d, "YYYY/MM/DD") + ".md";

  auto r = rodar("obsidian_nota_do_dia");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, "Leu a nota de hoje");
  EXPECT_EQ(r.saida, "A nota de hoje (\"" + caminho + "\") ainda não existe.");
  EXPECT_FALSE(fs::exists(em(caminho)));
  EXPECT_TRUE(pedidos.empty());

  respostas = {true, true};
  r = rodar("obsidian_nota_do_dia", {{"texto", " primeira "}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, "Anotou na nota de hoje");
  EXPECT_EQ(conteudo(caminho), "primeira\n");
  r = rodar("obsidian_nota_do_dia", {{"texto", "segunda"}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(conteudo(caminho), "primeira\n\nsegunda\n");
  EXPECT_TRUE(pedidos[1].starts_with("Acrescentar na nota de hoje \"" + caminho + "\":\nsegunda")) << pedidos[1];

  r = rodar("obsidian_nota_do_dia", {{"texto", ""}});
  EXPECT_EQ(r.saida, "primeira\n\nsegunda\n");

  // Unreadable settings fall back to the plain date at the top.
  std::ofstream(em(".obsidian/daily-notes.json")) << "[1]";
  r = rodar("obsidian_nota_do_dia");
  EXPECT_EQ(r.saida, "A nota de hoje (\"" + hoje() + ".md\") ainda não existe.");
}

TEST_F(ComCofre, SavingAConversationTwiceADayNumbersTheSecond) {
  respostas = {true, true};
  auto r = rodar("obsidian_salvar_conversa", {{"titulo", "Plano: v2?"}, {"conteudo", "decisões"}, {"tags", {"x"}}});
  const std::string primeiro = "Zerezi/" + hoje() + " Plano v2.md";
  EXPECT_TRUE(r.ok) << r.saida;
  EXPECT_EQ(r.rotulo, "Salvou " + primeiro);
  EXPECT_EQ(conteudo(primeiro),
            "---\nfonte: zerezi\ndata: " + hoje() + "\ntags:\n  - zerezi\n  - x\n---\n\n# Plano: v2?\n\ndecisões\n");
  r = rodar("obsidian_salvar_conversa", {{"titulo", "Plano: v2?"}, {"conteudo", "de novo"}, {"pasta", "Atas"}});
  EXPECT_TRUE(r.ok);
  respostas = {true};
  r = rodar("obsidian_salvar_conversa", {{"titulo", "Plano: v2?"}, {"conteudo", "terceira"}});
  EXPECT_EQ(r.rotulo, "Salvou Zerezi/" + hoje() + " Plano v2 (2).md");
  EXPECT_TRUE(fs::exists(em("Atas/" + hoje() + " Plano v2.md")));
}

TEST_F(ComCofre, ReadingCutsLongNotesAndAsksNothing) {
  nota("Longa.md", std::string(60005, 'z'));
  const auto r = rodar("obsidian_ler", {{"caminho", "Longa"}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, "Leu Longa.md");
  EXPECT_EQ(r.saida, std::string(60000, 'z') + "\n[… cortado: 5 caracteres]");
  EXPECT_TRUE(pedidos.empty());

  const auto falta = rodar("obsidian_ler", {{"caminho", "Falta"}});
  EXPECT_EQ(falta.rotulo, "Falhou");
  EXPECT_EQ(falta.saida, "Erro no Obsidian: Não existe nota em \"Falta.md\".");
}

TEST_F(ComCofre, TheGateAndTheConnectionAreCheckedAtEveryCall) {
  EXPECT_EQ(cofre().especs().size(), 7u);
  auto r = rodar("obsidian_inventada");
  EXPECT_EQ(r.rotulo, "obsidian_inventada");
  EXPECT_EQ(r.saida, "Ferramenta desconhecida: obsidian_inventada");

  base::rodar(zerezi::Permissoes::instance().definir(Capacidade::obsidian, Permissao::negar));
  EXPECT_TRUE(cofre().especs().empty());
  r = rodar("obsidian_listar");
  EXPECT_EQ(r.rotulo, "Obsidian bloqueado");
  EXPECT_EQ(r.saida, "O acesso ao Obsidian está bloqueado nas permissões.");

  base::rodar(zerezi::Permissoes::instance().definir(Capacidade::obsidian, Permissao::permitir));
  r = rodar("obsidian_criar", {{"caminho", "Sem perguntar"}, {"conteudo", "ok"}});
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(pedidos.empty());

  base::rodar(cofre().desconectar());
  EXPECT_TRUE(cofre().especs().empty());
  r = rodar("obsidian_listar");
  EXPECT_EQ(r.rotulo, "Obsidian não conectado");
}

TEST(FerramentasDoCofre, WhichToolsWrite) {
  for (const char* n : {"obsidian_buscar", "obsidian_ler", "obsidian_listar"}) EXPECT_FALSE(CofreObsidian::escreve(n));
  for (const char* n :
       {"obsidian_criar", "obsidian_anexar", "obsidian_nota_do_dia", "obsidian_salvar_conversa", "obsidian_outra"}) {
    EXPECT_TRUE(CofreObsidian::escreve(n)) << n;
  }
}

TEST(TextosDoCofre, DatesNamesAndFrontmatter) {
  const DataDoCofre quinta{2026, 3, 5, 4};
  const std::pair<const char*, const char*> datas[] = {
      {"YYYY-MM-DD", "2026-03-05"},
      {"D/M/YY", "5/3/26"},
      {"dddd, D [de] MMMM", "quinta, 5 de março"},
      {"ddd MMM", "qui mar"},
      {"[YYYY] d [aberto", "YYYY d [aberto"},
  };
  for (const auto& [formato, esperado] : datas) EXPECT_EQ(zerezi::formatarDataObsidian(quinta, formato), esperado);
  EXPECT_EQ(zerezi::formatarDataObsidian({2026, 2, 7, 6}, "ddd"), "sáb");

  EXPECT_EQ(zerezi::nomeDeArquivo("  a/b:c*?\"<>|#^[x]  "), "a b c x");
  EXPECT_EQ(zerezi::nomeDeArquivo("///"), "Conversa");
  EXPECT_EQ(zerezi::nomeDeArquivo(std::string(79, 'a') + " b"), std::string(79, 'a'));

  EXPECT_EQ(zerezi::juntar(" \n", " novo "), "novo\n");
  EXPECT_EQ(zerezi::comFrontmatter(" t ", {}), "t\n");
  EXPECT_EQ(zerezi::comFrontmatter("t", {}, {{"k", "v"}}), "---\nk: v\n---\n\nt\n");
}

} // namespace
