// Proposals for the managed block of AGENTS.md: the new guide they build,
// the markers they refuse, a diff that GNU patch turns into the new text
// byte for byte, and what applying one writes — or, when the guide moved
// meanwhile, does not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/projetos/cliente_sftp.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/memoria_projeto/apoio_memoria_projeto.hpp"

namespace zerezi::teste_memoria {

namespace fs = std::filesystem;

namespace {

std::string propostasBloco(const std::string& corpo, std::int64_t quando = kAgora) {
  return std::string(kInicioDaMemoria) + "\n<!-- zerezi:atualizado:" + instanteLocalDaMemoria(quando) + " -->\n" +
         corpo + "\n" + kFimDaMemoria;
}

std::string propostasModelo() { return MemoriaProjeto::_modelo(dataLocalDaMemoria(kAgora)); }

// What GNU patch makes of the old guide (none: no file) with the diff.
std::string propostasPeloPatch(const std::optional<std::string>& antigo, const std::string& diff) {
  char* p = g_dir_make_tmp("patch-memoria-XXXXXX", nullptr);
  const std::string pasta = p;
  g_free(p);
  if (antigo) ::teste::escreverArquivo(pasta + "/AGENTS.md", *antigo);
  ::teste::escreverArquivo(pasta + "/mudanca.diff", diff);
  const std::string comando = "patch --silent --force --no-backup-if-mismatch -p1 -d '" + pasta + "' -i '" + pasta +
                              "/mudanca.diff' > '" + pasta + "/saida.txt' 2>&1";
  const int status = std::system(comando.c_str());
  std::string r = status == 0 ? ::teste::lerArquivo(pasta + "/AGENTS.md")
                              : "patch falhou: " + ::teste::lerArquivo(pasta + "/saida.txt");
  fs::remove_all(pasta);
  return r;
}

} // namespace

TEST(MemoriaDiff, TextosIguaisNaoTemDiff) {
  EXPECT_EQ(PropostaMemoriaProjeto::_diff("a\r\nb", "a\r\nb"), "");
  EXPECT_EQ(PropostaMemoriaProjeto::_diff(std::nullopt, ""), "");
  EXPECT_EQ(PropostaMemoriaProjeto::_diff("a\n", "a\nb"),
            "--- a/AGENTS.md\n+++ b/AGENTS.md\n@@ -1,1 +1,2 @@\n a\n+b\n\\ No newline at end of file\n");
}

TEST_P(MemoriaNoProjeto, PropostaSemGuiaComecaOGuia) {
  auto m = memoria();
  const auto proposta = base::rodar(m->proporAtualizacao("  Decidimos usar SQLite.\n\n"));
  EXPECT_EQ(proposta.texto(),
            "# Memória do projeto\n\n" + propostasBloco(propostasModelo() + "\n\nDecidimos usar SQLite.") + "\n");
  EXPECT_EQ(proposta.hashAnterior(), MemoriaProjeto::hashDoTexto(std::nullopt));
  EXPECT_EQ(proposta.projeto(), projeto_.identidadeNoCatalogo());
  EXPECT_EQ(proposta.conta(), kConta);
  EXPECT_TRUE(proposta.diff().starts_with("--- /dev/null\n+++ b/AGENTS.md\n@@ -0,0 +1,")) << proposta.diff();
  // Proposing writes nothing.
  EXPECT_FALSE(conteudo("AGENTS.md"));
  EXPECT_FALSE(fs::exists(caminho(".zerezi")));
}

TEST_P(MemoriaNoProjeto, GuiaSemMarcadoresGanhaOBlocoNoFim) {
  struct Caso {
    std::string guia;
    std::string antesDoBloco;
  };
  const Caso casos[] = {
      {"# Meu guia\n", "# Meu guia\n\n"},
      {"# Meu guia\r\nsem quebra final", "# Meu guia\r\nsem quebra final\n\n"},
      {"", "\n\n"},
  };
  auto m = memoria();
  for (const auto& c : casos) {
    escrever("AGENTS.md", c.guia);
    const auto proposta = base::rodar(m->proporAtualizacao("nota"));
    EXPECT_EQ(proposta.texto(), c.antesDoBloco + propostasBloco(propostasModelo() + "\n\nnota") + "\n") << c.guia;
    EXPECT_EQ(proposta.hashAnterior(), MemoriaProjeto::hashDoTexto(c.guia));
  }
}

TEST_P(MemoriaNoProjeto, NovaPropostaMantemOCorpoETrocaOCarimbo) {
  escrever("AGENTS.md", "# Guia\n\ntexto meu\n");
  auto m = memoria();
  base::rodar(aplicar(*m, base::rodar(m->proporAtualizacao("primeira"))));
  const std::int64_t depois = kAgora + 2500000;
  definirRelogioDaMemoria([depois] { return depois; });
  const auto segunda = base::rodar(m->proporAtualizacao("segunda\n"));
  EXPECT_EQ(segunda.texto(),
            "# Guia\n\ntexto meu\n\n" + propostasBloco(propostasModelo() + "\n\nprimeira\n\nsegunda", depois) + "\n");

  // An empty addition changes the timestamp alone and trims the body; the
  // person's text on both sides stays.
  escrever("AGENTS.md", std::string("antes\n") + kInicioDaMemoria +
                            "\n<!-- zerezi:atualizado:velho -->\r\n\n  corpo\n<!-- zerezi:atualizado:outro -->\n\n" +
                            kFimDaMemoria + "\ndepois\n");
  const auto vazia = base::rodar(m->proporAtualizacao("  \n"));
  EXPECT_EQ(vazia.texto(), "antes\n" + propostasBloco("corpo", depois) + "\ndepois\n");
}

TEST_P(MemoriaNoProjeto, MarcadoresErradosSaoRecusados) {
  const std::string inicio = kInicioDaMemoria, fim = kFimDaMemoria;
  const std::string delimitadores = "Delimitadores da memória estão incompletos ou duplicados.";
  struct Caso {
    std::string guia;
    std::string adicao;
    std::string erro;
  };
  const Caso casos[] = {
      {"# G\n" + fim + "\n", "x", delimitadores},
      {"# G\n" + inicio + "\n", "x", delimitadores},
      {"# G\n" + fim + "\ncorpo\n" + inicio + "\n", "x", delimitadores},
      {inicio + "\na\n" + fim + "\n" + inicio + "\nb\n" + fim + "\n", "x", delimitadores},
      {inicio + "\n" + inicio + "\na\n" + fim + "\n", "x", delimitadores},
      {inicio + "\na\n" + fim + fim + "\n", "x", delimitadores},
      {"# G\n", "antes " + inicio + " depois", "Não inclua os delimitadores na proposta."},
      {"# G\n", fim, "Não inclua os delimitadores na proposta."},
      {std::string(MemoriaProjeto::kLimite - 100, 'g'), "x", "Documento de memória excede o limite."},
  };
  auto m = memoria();
  for (const auto& c : casos) {
    escrever("AGENTS.md", c.guia);
    EXPECT_EQ(desfecho(m->proporAtualizacao(c.adicao)), c.erro) << c.guia.substr(0, 80);
  }
  EXPECT_FALSE(m->invalidada());
}

TEST_P(MemoriaNoProjeto, DiffDaPropostaAplicadoPeloPatch) {
  const std::string inicio = kInicioDaMemoria, fim = kFimDaMemoria;
  std::string longo;
  for (int i = 0; i < 30; ++i) longo += "linha " + std::to_string(i) + " do guia\n";
  struct Caso {
    std::optional<std::string> guia;
    std::string adicao;
  };
  const Caso casos[] = {
      {std::nullopt, "primeira nota"},
      {"", "em arquivo vazio"},
      {"# Guia\r\nlinha\r\n", "com CR\r\nno meio"},
      {"# Guia\nsem quebra final", "nota"},
      {"# Guia\r\nsem quebra final\r", "nota"},
      {"\xEF\xBB\xBF# Guia com marca\n", "nota"},
      {longo + inicio + "\r\n<!-- zerezi:atualizado:velho -->\r\ncorpo\r\n" + fim + "\r\n" + longo, "mais"},
      {longo + inicio + "\ncorpo\n" + fim + "\n" + longo + "fim sem quebra", ""},
      // A guide that already holds the diff's own stand-in for a carriage return.
      {std::string("# Guia\n") + '\0' + "zerezi_cr_linha" + '\0' + "\r\n", "nota"},
  };
  auto m = memoria();
  for (const auto& c : casos) {
    std::error_code e;
    fs::remove(caminho("AGENTS.md"), e);
    if (c.guia) escrever("AGENTS.md", *c.guia);
    const auto proposta = base::rodar(m->proporAtualizacao(c.adicao));
    const std::string rotulo = c.guia ? c.guia->substr(0, 40) : "(sem guia)";
    ASSERT_FALSE(proposta.diff().empty()) << rotulo;
    EXPECT_EQ(propostasPeloPatch(c.guia, proposta.diff()), proposta.texto()) << rotulo << "\n" << proposta.diff();
  }
}

TEST_P(MemoriaNoProjeto, AplicarGuardaOAntigoECriaSoOsPonteirosQueFaltam) {
  const std::string antigo = "# Guia\n\nmeu texto\n";
  escrever("AGENTS.md", antigo);
  escrever("CLAUDE.md", "minhas instruções\n");
  auto m = memoria();
  const auto proposta = base::rodar(m->proporAtualizacao("nota"));
  ASSERT_EQ(desfecho(aplicar(*m, proposta)), "ok");
  EXPECT_EQ(conteudo("AGENTS.md"), proposta.texto());
  EXPECT_EQ(conteudo("CLAUDE.md"), "minhas instruções\n");
  EXPECT_EQ(conteudo("GEMINI.md"), "@AGENTS.md\n");
  const std::string backup = ".zerezi/backups/memoria-" + sha256sum(std::string("AGENTS.md") + '\0' + antigo) + ".md";
  EXPECT_EQ(conteudo(backup), antigo);
  EXPECT_EQ(std::distance(fs::directory_iterator(caminho(".zerezi/backups")), fs::directory_iterator()), 1);
  const auto estado = base::rodar(m->carregar());
  EXPECT_EQ(estado.agentes, proposta.texto());
  ASSERT_TRUE(estado.atualizadoEm);
  EXPECT_EQ(*estado.atualizadoEm, kAgora / 1000);

  // A project without a guide: nothing to back up, both pointers made.
  for (const char* nome : {"AGENTS.md", "CLAUDE.md", "GEMINI.md"}) fs::remove(caminho(nome));
  fs::remove_all(caminho(".zerezi"));
  const auto primeira = base::rodar(m->proporAtualizacao(""));
  ASSERT_EQ(desfecho(aplicar(*m, primeira)), "ok");
  EXPECT_EQ(conteudo("AGENTS.md"), primeira.texto());
  EXPECT_EQ(conteudo("CLAUDE.md"), "@AGENTS.md\n");
  EXPECT_EQ(conteudo("GEMINI.md"), "@AGENTS.md\n");
  EXPECT_FALSE(fs::exists(caminho(".zerezi")));
}

TEST_P(MemoriaNoProjeto, GuiaMudadoOuPonteiroComLinkNaoEscreveNada) {
  escrever("AGENTS.md", "# Guia\n");
  auto m = memoria();
  const auto proposta = base::rodar(m->proporAtualizacao("nota"));
  escrever("AGENTS.md", "# Guia\neditado à mão\n");
  EXPECT_EQ(desfecho(aplicar(*m, proposta)), "A memória mudou. Revise uma nova proposta.");
  EXPECT_EQ(conteudo("AGENTS.md"), "# Guia\neditado à mão\n");

  // A pointer file that is a link stops the application before the backup.
  const auto nova = base::rodar(m->proporAtualizacao("nota"));
  ::teste::escreverArquivo(base_ + "/alheio.md", "de fora\n");
  fs::create_symlink(base_ + "/alheio.md", caminho("GEMINI.md"));
  EXPECT_EQ(desfecho(aplicar(*m, nova)), "Memória não pode atravessar links simbólicos.");
  EXPECT_EQ(conteudo("AGENTS.md"), "# Guia\neditado à mão\n");
  EXPECT_EQ(::teste::lerArquivo(base_ + "/alheio.md"), "de fora\n");
  EXPECT_FALSE(fs::exists(caminho(".zerezi")));
  EXPECT_FALSE(conteudo("CLAUDE.md"));
}

TEST_P(MemoriaNoProjeto, DuasAplicacoesNaMesmaBase) {
  escrever("AGENTS.md", "# Guia\n");
  auto uma = memoria();
  auto outra = memoria();
  const auto primeira = base::rodar(uma->proporAtualizacao("da primeira"));
  const auto segunda = base::rodar(outra->proporAtualizacao("da segunda"));
  auto a = acompanhar(aplicar(*uma, primeira));
  auto b = acompanhar(aplicar(*outra, segunda));
  ASSERT_TRUE(teste::esperarAte([&] { return a->pronto && b->pronto; }, std::chrono::seconds(20)));
  EXPECT_EQ(a->desfecho, "ok");
  EXPECT_EQ(b->desfecho, "A memória mudou. Revise uma nova proposta.");
  EXPECT_EQ(conteudo("AGENTS.md"), primeira.texto());
}

TEST_P(MemoriaNoProjeto, PropostaDeOutroProjetoOuConta) {
  escrever("AGENTS.md", "# Guia\n");
  auto m = memoria();
  const auto daOutraConta = base::rodar(memoria("outra@exemplo.com")->proporAtualizacao("nota"));
  const PropostaMemoriaProjeto doOutroProjeto(std::string("# Guia\n"), kConta, "# Outro\n", "outro-projeto");
  for (const auto* proposta : {&daOutraConta, &doOutroProjeto})
    EXPECT_EQ(desfecho(aplicar(*m, *proposta)), "A proposta pertence a outro projeto ou conta.");
  EXPECT_EQ(conteudo("AGENTS.md"), "# Guia\n");
}

} // namespace zerezi::teste_memoria
