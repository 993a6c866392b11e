// Installing and updating the coding-agent tools: the commands, the
// confirmation before anything runs, and the safe lines of their output.
// npm and the tools are fake scripts on a private PATH.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "core/oficial/conta/instalacao_do_runtime.hpp"
#include "core/oficial/conta/versoes_do_runtime.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/oficial/apoio_do_oficial.hpp"

using namespace zerezi;

namespace {

// Answers `resposta` and keeps the command it was shown.
ConfirmarComando confirmacaoDoOficial(bool resposta, std::vector<std::string>& vistos) {
  return [resposta, &vistos](std::string comando) -> base::Tarefa<bool> {
    vistos.push_back(std::move(comando));
    co_return resposta;
  };
}

std::string versaoDoCodexFalso(const std::string& v) { return "echo 'codex-cli " + v + "'"; }

} // namespace

TEST(PlanosDoRuntime, InstallsAndUpdatesGoThroughTheToolsOwnChannel) {
  struct Caso {
    const char* id;
    const char* caminho;
    const char* comando; // "" when there is no update command
    const char* manual;
  };
  for (const Caso& c : {
           Caso{"codex", "/home/a/.npm-global/bin/codex", "npm install -g @openai/codex@latest",
                "npm install -g @openai/codex@latest"},
           Caso{"codex", "/usr/local/bin/codex", "", "https://developers.openai.com/codex/cli/"},
           Caso{"gemini", "/usr/bin/gemini", "npm install -g @google/gemini-cli@latest",
                "npm install -g @google/gemini-cli@latest"},
           Caso{"claude", "/home/a/.local/bin/claude", "/home/a/.local/bin/claude update", "claude update"},
           Caso{"claude", "/usr/lib/node_modules/@anthropic-ai/claude-code/cli.js",
                "npm install -g @anthropic-ai/claude-code@latest", "npm install -g @anthropic-ai/claude-code@latest"},
           Caso{"copilot", "/home/a/.local/bin/copilot", "/home/a/.local/bin/copilot update", "copilot update"},
           Caso{"qwen-zai", "/opt/npm/bin/qwen", "npm install -g @qwen-code/qwen-code@latest",
                "npm install -g @qwen-code/qwen-code@latest"},
           Caso{"muse", "/usr/bin/muse", "", "https://github.com/meta-models/muse-code-sdk"},
       }) {
    if (*c.comando) {
      EXPECT_EQ(comandoDoPlano(planoDeAtualizacao(c.id, c.caminho)), c.comando) << c.id << " " << c.caminho;
    } else {
      EXPECT_THROW(planoDeAtualizacao(c.id, c.caminho), std::runtime_error) << c.id << " " << c.caminho;
    }
    EXPECT_EQ(passoManualDeAtualizacao(c.id, c.caminho), c.manual) << c.id << " " << c.caminho;
  }
  // Installs use the npm package, never a script piped into a shell.
  EXPECT_EQ(comandoDoPlano(*planoDeInstalacao("claude")), "npm install -g @anthropic-ai/claude-code");
  EXPECT_EQ(comandoDoPlano(*planoDeInstalacao("qwen-deepseek")), "npm install -g @qwen-code/qwen-code");
  EXPECT_FALSE(planoDeInstalacao("muse"));
  EXPECT_EQ(comandoDoPlano({"/pasta com espaço/x", {"it's"}, ""}), "'/pasta com espaço/x' 'it'\\''s'");

  EXPECT_EQ(origemDoCliente("C:\\Users\\a\\AppData\\Roaming\\npm\\codex.cmd"), OrigemDoCliente::npm);
  EXPECT_EQ(origemDoCliente("/x/Microsoft/WinGet/Links/copilot"), OrigemDoCliente::winget);
  EXPECT_EQ(origemDoCliente("/home/a/.local/share/zerezi/data/runtime/codex/codex"),
            OrigemDoCliente::embutidoNoZerezi);
  EXPECT_EQ(origemDoCliente("/usr/local/bin/codex"), OrigemDoCliente::instaladorOficial);
}

TEST(PlanosDoRuntime, TheSafeLineOfInstallerOutput) {
  const std::string casa = std::getenv("HOME") ? std::getenv("HOME") : "";
  ASSERT_FALSE(casa.empty());
  EXPECT_EQ(linhaSeguraDaInstalacao("  a\r\n\r\nb\nc  \n"), "a b c");
  EXPECT_EQ(linhaSeguraDaInstalacao("gravado em " + casa + "/.local/bin e " + casa),
            "gravado em [pasta pessoal]/.local/bin e [pasta pessoal]");
  EXPECT_EQ(linhaSeguraDaInstalacao(std::string(240, 'x')), std::string(240, 'x'));
  EXPECT_EQ(linhaSeguraDaInstalacao(std::string(241, 'x')), std::string(240, 'x') + "…");
  EXPECT_EQ(linhaSeguraDaInstalacao("\n \r\n"), "");
}

TEST(PlanosDoRuntime, EveryHomePathInALineIsHiddenEvenBackToBack) {
  const std::string antes = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* perfil = std::getenv("USERPROFILE");
  const std::string perfilAntes = perfil ? perfil : "";
  unsetenv("USERPROFILE");
  struct Caso {
    const char* casa;
    const char* texto;
    const char* esperado;
  };
  for (const auto& c : {
           Caso{"/h/a", "/h/a/h/a", "[pasta pessoal][pasta pessoal]"},
           Caso{"/h/a", "/h/a/h/a/h/a/x", "[pasta pessoal][pasta pessoal][pasta pessoal]/x"},
           Caso{"/h/a", "em /h/a:/h/a e /h/a", "em [pasta pessoal]:[pasta pessoal] e [pasta pessoal]"},
           // A home path that overlaps itself is hidden once and the rest is shown as it was.
           Caso{"/aa/aa", "/aa/aa/aa", "[pasta pessoal]/aa"},
           Caso{"/home/zerezi-casa-de-nome-longo", "/home/zerezi-casa-de-nome-longo/home/zerezi-casa-de-nome-longo",
                "[pasta pessoal][pasta pessoal]"},
       }) {
    setenv("HOME", c.casa, 1);
    EXPECT_EQ(linhaSeguraDaInstalacao(c.texto), c.esperado) << c.casa << " " << c.texto;
  }
  setenv("HOME", antes.c_str(), 1);
  if (perfil) setenv("USERPROFILE", perfilAntes.c_str(), 1);
}

TEST(InstalacaoConfirmada, NothingRunsWithoutTheConfirmationOfTheExactCommand) {
  teste::PathFalso path;
  // npm installs the tool into bin/ and records its arguments.
  path.script("npm", path.anotar("npm") + "\nprintf '#!/bin/sh\\necho codex-cli 1.0.0\\n' > '" + path.bin() +
                         "/codex'\nchmod +x '" + path.bin() + "/codex'\necho added 1 package");
  std::vector<std::string> vistos;
  std::vector<ProgressoInstalacaoRuntime> relatos;
  const auto aoProgredir = [&](const ProgressoInstalacaoRuntime& p) { relatos.push_back(p); };

  auto recusada = base::rodar(RuntimeOficial::instalar("codex", confirmacaoDoOficial(false, vistos), aoProgredir));
  EXPECT_FALSE(recusada.ok);
  EXPECT_EQ(recusada.mensagem, "Instalação não confirmada; nada foi executado.");
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos[0], "npm install -g @openai/codex");
  EXPECT_TRUE(path.anotados("npm").empty()) << "npm ran without the person's yes";

  auto semPergunta = base::rodar(RuntimeOficial::instalar("codex", nullptr, aoProgredir));
  EXPECT_FALSE(semPergunta.ok);
  EXPECT_TRUE(path.anotados("npm").empty());

  relatos.clear();
  auto aceita = base::rodar(RuntimeOficial::instalar("codex", confirmacaoDoOficial(true, vistos), aoProgredir));
  EXPECT_TRUE(aceita.ok) << aceita.mensagem;
  EXPECT_EQ(aceita.mensagem, "Cliente oficial instalado com sucesso.");
  EXPECT_EQ(path.anotados("npm"), std::vector<std::string>{"install -g @openai/codex"});
  ASSERT_FALSE(relatos.empty());
  EXPECT_EQ(relatos.front().etapa, "Preparando instalação");
  EXPECT_EQ(relatos.back().etapa, "Instalação concluída");
  bool viuLinha = false;
  for (const auto& r : relatos) viuLinha = viuLinha || r.detalhe == "added 1 package";
  EXPECT_TRUE(viuLinha);

  // Present now: a success that asks nothing and runs nothing.
  vistos.clear();
  auto presente = base::rodar(RuntimeOficial::instalar("codex", confirmacaoDoOficial(true, vistos), aoProgredir));
  EXPECT_TRUE(presente.ok);
  EXPECT_TRUE(vistos.empty());
  EXPECT_EQ(path.anotados("npm").size(), 1u);

  // Muse has no npm package, and without npm there is nothing to confirm:
  // the person is sent to the maker's page.
  auto muse = base::rodar(RuntimeOficial::instalar("muse", confirmacaoDoOficial(true, vistos), aoProgredir));
  EXPECT_FALSE(muse.ok);
  EXPECT_NE(muse.mensagem.find("https://github.com/meta-models/muse-code-sdk"), std::string::npos) << muse.mensagem;
  std::remove((path.bin() + "/npm").c_str());
  auto semNpm = base::rodar(RuntimeOficial::instalar("gemini", confirmacaoDoOficial(true, vistos), aoProgredir));
  EXPECT_FALSE(semNpm.ok);
  EXPECT_NE(semNpm.mensagem.find("https://google-gemini.github.io/gemini-cli/"), std::string::npos) << semNpm.mensagem;
  EXPECT_TRUE(vistos.empty());
}

TEST(InstalacaoConfirmada, FailedInstallersReportTheirLastLinesOrTheirCode) {
  struct Caso {
    const char* nome;
    std::string npm;
    bool ok;
    std::string mensagem;
  };
  std::string noveLinhas;
  std::string oitoUltimas;
  for (int i = 1; i <= 9; ++i) {
    noveLinhas += "echo linha" + std::to_string(i) + "\n";
    if (i > 1) oitoUltimas += (i > 2 ? "\n" : "") + std::string("linha") + std::to_string(i);
  }
  const std::string casa = std::getenv("HOME");
  for (const Caso& c : {
           Caso{"mudo", "exit 3", false, "O instalador oficial encerrou com código 3."},
           Caso{"nove linhas", noveLinhas + "exit 1", false, oitoUltimas},
           Caso{"pasta pessoal", "echo \"sem acesso a " + casa + "/.npm\" >&2; exit 243", false,
                "sem acesso a [pasta pessoal]/.npm"},
           Caso{"zero sem cliente", "exit 0", false,
                "O instalador terminou, mas o cliente ainda não foi encontrado. Reinicie o Zerezi e tente novamente."},
       }) {
    teste::PathFalso path;
    path.script("npm", c.npm);
    std::vector<std::string> vistos;
    const auto r = base::rodar(RuntimeOficial::instalar("gemini", confirmacaoDoOficial(true, vistos), nullptr));
    EXPECT_EQ(r.ok, c.ok) << c.nome;
    EXPECT_EQ(r.mensagem, c.mensagem) << c.nome;
  }
  // An installer that fails but leaves the tool in place still counts.
  teste::PathFalso path;
  path.script("npm", "printf '#!/bin/sh\\necho 1.0.0\\n' > '" + path.bin() + "/gemini'; chmod +x '" + path.bin() +
                         "/gemini'; exit 1");
  std::vector<std::string> vistos;
  const auto r = base::rodar(RuntimeOficial::instalar("gemini", confirmacaoDoOficial(true, vistos), nullptr));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.mensagem, "Cliente oficial já estava instalado e está pronto para usar.");
}

TEST(InstalacaoConfirmada, ACancelStopsTheRunningInstallerOrKeepsItFromStarting) {
  teste::PathFalso path;
  path.script("npm", path.anotar("npm") + "\nexec sleep 60");
  std::vector<std::string> vistos;
  auto tarefa = RuntimeOficial::instalar("codex", confirmacaoDoOficial(true, vistos), nullptr);
  std::optional<ResultadoInstalacaoRuntime> fim;
  base::disparar(
      [](base::Tarefa<ResultadoInstalacaoRuntime> t, std::optional<ResultadoInstalacaoRuntime>& fim) -> base::Tarefa<void> {
        fim = co_await std::move(t);
      }(std::move(tarefa), fim),
      "instalar");
  ASSERT_TRUE(teste::esperarAte([&] { return !path.anotados("npm").empty(); }));
  RuntimeOficial::cancelarInstalacao();
  ASSERT_TRUE(teste::esperarAte([&] { return fim.has_value(); })) << "the installer was not stopped";
  EXPECT_FALSE(fim->ok);
  EXPECT_EQ(fim->mensagem, "Instalação cancelada.");

  // Cancelled while the person is still being asked: nothing starts.
  auto pergunta = RuntimeOficial::instalar("codex", [](std::string) -> base::Tarefa<bool> {
    RuntimeOficial::cancelarInstalacao();
    co_return true;
  }, nullptr);
  const auto r = base::rodar(std::move(pergunta));
  EXPECT_EQ(r.mensagem, "Instalação cancelada.");
  EXPECT_EQ(path.anotados("npm").size(), 1u);
}

TEST(AtualizacaoConfirmada, AnNpmToolIsUpdatedByNpmOnlyAfterTheYes) {
  teste::RegistroNpmFalso registro;
  enderecoDoRegistroNpm() = registro.endereco();
  registro.responder("/@openai%2Fcodex/latest", 200, R"({"version":"1.3.0"})");
  teste::PathFalso path;
  const std::string codex = path.script("codex", versaoDoCodexFalso("1.2.3"), "lib/node_modules/@openai/codex/bin");
  // npm rewrites the tool as the newer one.
  path.script("npm", path.anotar("npm") + "\nprintf \"#!/bin/sh\\necho 'codex-cli 1.3.0'\\n\" > '" + codex +
                         "'\necho changed 1 package");
  std::vector<std::string> vistos;
  std::vector<std::string> lidas;
  const auto aoLer = [&](const std::string& l) { lidas.push_back(l); };

  const auto recusada = base::rodar(atualizarRuntime("codex", confirmacaoDoOficial(false, vistos), aoLer));
  EXPECT_FALSE(recusada.ok);
  EXPECT_EQ(vistos, std::vector<std::string>{"npm install -g @openai/codex@latest"});
  EXPECT_TRUE(path.anotados("npm").empty());
  EXPECT_EQ(recusada.passoManual, "npm install -g @openai/codex@latest");

  const auto feita = base::rodar(atualizarRuntime("codex", confirmacaoDoOficial(true, vistos), aoLer));
  EXPECT_TRUE(feita.ok) << feita.mensagem;
  EXPECT_EQ(feita.mensagem, "Atualizado de 1.2.3 para 1.3.0.");
  EXPECT_EQ(feita.passoManual, "");
  EXPECT_EQ(path.anotados("npm"), std::vector<std::string>{"install -g @openai/codex@latest"});
  EXPECT_EQ(lidas, std::vector<std::string>{"changed 1 package"});

  // Run again: the version stays and equals the published one.
  const auto deNovo = base::rodar(atualizarRuntime("codex", confirmacaoDoOficial(true, vistos), aoLer));
  EXPECT_TRUE(deNovo.ok);
  EXPECT_EQ(deNovo.mensagem, "Já está na versão mais nova (1.3.0).");

  // A newer one published that npm does not bring: not ok, with the manual step.
  registro.responder("/@openai%2Fcodex/latest", 200, R"({"version":"1.4.0"})");
  path.script("npm", "exit 0");
  const auto parada = base::rodar(atualizarRuntime("codex", confirmacaoDoOficial(true, vistos), aoLer));
  EXPECT_FALSE(parada.ok);
  EXPECT_EQ(parada.mensagem, "O atualizador oficial terminou (código 0), mas a versão não mudou.");
  EXPECT_EQ(parada.passoManual, "npm install -g @openai/codex@latest");
}

TEST(AtualizacaoConfirmada, ToolsWithoutAnUpdateCommandRunNothing) {
  teste::PathFalso path;
  path.script("npm", path.anotar("npm"));
  path.script("codex", versaoDoCodexFalso("1.2.3"));
  path.script("muse", "echo 'muse 1.0.0'");
  std::vector<std::string> vistos;
  const auto codex = base::rodar(atualizarRuntime("codex", confirmacaoDoOficial(true, vistos), nullptr));
  EXPECT_FALSE(codex.ok);
  EXPECT_EQ(codex.mensagem, "Cliente sem atualização automática: codex");
  EXPECT_EQ(codex.versaoAntes, "1.2.3");
  EXPECT_EQ(codex.passoManual, "https://developers.openai.com/codex/cli/");
  const auto muse = base::rodar(atualizarRuntime("muse", confirmacaoDoOficial(true, vistos), nullptr));
  EXPECT_EQ(muse.mensagem, "Cliente sem atualização automática: muse");
  const auto ausente = base::rodar(atualizarRuntime("gemini", confirmacaoDoOficial(true, vistos), nullptr));
  EXPECT_EQ(ausente.mensagem, "Cliente oficial não encontrado neste computador.");
  EXPECT_TRUE(vistos.empty());
  EXPECT_TRUE(path.anotados("npm").empty());
}
