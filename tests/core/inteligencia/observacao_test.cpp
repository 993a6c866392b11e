// What the workbench shows of the conversation's latest task, and the run
// and test commands of project files, checked through a real shell.
#include <glib.h>
#include <gtest/gtest.h>

#include "core/inteligencia/observacao_ide.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace zerezi {
namespace {

Message observacaoMensagem(const std::string& id, const std::string& conversa, const std::string& papel,
                           std::optional<std::vector<std::string>> mudancas) {
  Message m(id, conversa, papel, {}, 0, 0);
  if (mudancas) {
    ExecucaoDaTarefa e;
    e.mudancasNaArea = *mudancas;
    m.execucao = e;
  }
  return m;
}

TEST(Observacao, AsMudancasVemDaUltimaTarefaDaConversaSoComCaminhosSeguros) {
  using T = TipoMudancaObservada;
  const std::vector<Message> mensagens{
      observacaoMensagem("1", "c", "assistant", std::vector<std::string>{"A\tvelho.txt"}),
      observacaoMensagem("2", "c", "assistant",
                         std::vector<std::string>{"A\tlib/a.txt", " m \tlib\\b.txt", "D\tREADME.md", "R\tmovido.txt",
                                                  "M\t/etc/passwd", "M\t../x", "M\tC:/x", "M\ta//b", "M\tdir/",
                                                  "M\tum\tdois", "D\tlib/a.txt", "X\tdup.txt", "M\tdup.txt",
                                                  "M\t./ponto.txt"}),
      observacaoMensagem("3", "c", "user", std::vector<std::string>{"A\tdo-usuario.txt"}),
      observacaoMensagem("4", "outra", "assistant", std::vector<std::string>{"A\tde-outra.txt"}),
      observacaoMensagem("5", "c", "assistant", std::nullopt),
  };
  const std::vector<MudancaObservada> esperadas{
      {"lib/a.txt", T::adicionada}, {"lib/b.txt", T::modificada}, {"README.md", T::removida},
      {"./ponto.txt", T::modificada}};
  EXPECT_EQ(mudancasObservadasDaConversa(mensagens, "c"), esperadas);
  EXPECT_EQ(execucaoObservadaDaConversa(mensagens, "c"), &*mensagens[1].execucao);
  EXPECT_TRUE(mudancasObservadasDaConversa(mensagens, "nenhuma").empty());
  EXPECT_TRUE(mudancasObservadasDaConversa({observacaoMensagem("9", "c", "assistant", std::nullopt)}, "c").empty());
}

TEST(Observacao, ComandosPorTipoDeArquivo) {
  struct Caso {
    const char* caminho;
    bool teste;
    std::optional<std::string> comando;
  };
  const Caso casos[] = {
      {"tests/test_api.py", true, "python -m pytest 'tests/test_api.py'"},
      {"tests/test_api.py", false, "python 'tests/test_api.py'"},
      {"src/app.py", true, std::nullopt},
      {"web/x.spec.JS", true, "node --test 'web/x.spec.JS'"},
      {"lib\\main.dart", false, "dart run 'lib/main.dart'"},
      {"pkg/a_test.go", true, "go test 'pkg/a_test.go'"},
      {"tools/build.ps1", true, std::nullopt},
      {"tools/build.ps1", false, "pwsh -NoProfile -File 'tools/build.ps1'"},
      {"Makefile", false, std::nullopt},
      {"notes.txt", false, std::nullopt},
      {"/abs/x.py", false, std::nullopt},
      {"../fora.sh", false, std::nullopt},
      {".bashrc", false, std::nullopt},
      {"  Main.java ", false, "java 'Main.java'"},
  };
  for (const auto& c : casos) EXPECT_EQ(comandoContextualDoArquivo(c.caminho, c.teste), c.comando) << c.caminho;
  EXPECT_EQ(observacao::extensao(".bashrc"), "bashrc");
  EXPECT_EQ(observacao::extensao("a\\b.TAR.GZ"), "gz");
}

// A path with a blank, quotes and shell syntax reaches the program as one
// word: a real shell runs the command with "bash" swapped for printf.
TEST(Observacao, OCaminhoChegaAoShellComoUmaPalavra) {
  for (const char* nome : {"scripts/run it.sh", "scripts/it's.sh", "s/$(touch x);`id`.sh"}) {
    const auto c = comandoContextualDoArquivo(nome, false);
    ASSERT_TRUE(c) << nome;
    ASSERT_TRUE(c->starts_with("bash "));
    const std::string linha = "printf '%s|' " + c->substr(5);
    const char* argv[] = {"/bin/sh", "-c", linha.c_str(), nullptr};
    gchar* saida = nullptr;
    gint estado = -1;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &saida,
                             nullptr, &estado, nullptr));
    EXPECT_EQ(std::string(saida), std::string(nome) + "|");
    g_free(saida);
  }
}

TEST(Observacao, OcorrenciasSemSobreposicao) {
  EXPECT_EQ(ocorrenciasNoTexto("ABAB ab", "ab"), (std::vector<std::size_t>{0, 2, 5}));
  EXPECT_EQ(ocorrenciasNoTexto("aaaa", " AA "), (std::vector<std::size_t>{0, 2}));
  EXPECT_TRUE(ocorrenciasNoTexto("abc", "  ").empty());
  EXPECT_TRUE(ocorrenciasNoTexto("ab", "abc").empty());
}

} // namespace
} // namespace zerezi
