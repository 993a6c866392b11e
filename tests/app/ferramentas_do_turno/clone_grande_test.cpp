// A coding turn that edits one line of a fresh clone, at a small size and at
// a public project's: some 4,400 tracked files in nested folders and a few
// hundred commits of history (about 200 MB in .git), by the app's own chat
// engine and by an installed coding-agent tool that edits the files itself.
// The turn must end done with its edit in the vault, and the undo must give
// the file back.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/estado/app_state.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/app/turnos/rodadas_do_modelo.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace {

namespace fs = std::filesystem;
using teste::finalOpenAi;
using teste::rodadaOpenAi;

struct TamanhoDoClone {
  const char* nome;
  int arquivos;
  int commits;
  std::size_t bytesPorCommit; // incompressible history added by each commit
};

// The history is made by git fast-import in one stream (a commit per step
// rewrites a binary file and three text files), then cloned as a person
// clones it: a pack of the whole history and a checked-out work tree.
void gerarClone(const TamanhoDoClone& t, const std::string& origem, const std::string& destino) {
  fs::create_directories(origem);
  teste::saidaDoGit(origem, "init -q -b principal");
  FILE* git = ::popen(("git -C '" + origem + "' fast-import --quiet").c_str(), "w");
  ASSERT_NE(git, nullptr);
  auto dados = [&](const std::string& bytes) {
    std::fprintf(git, "data %zu\n", bytes.size());
    std::fwrite(bytes.data(), 1, bytes.size(), git);
    std::fputc('\n', git);
  };
  auto caminho = [](int i) {
    return "src/m" + std::to_string(i % 20) + "/s" + std::to_string(i / 20 % 11) + "/p" + std::to_string(i % 7) +
           "/f" + std::to_string(i) + ".py";
  };
  auto texto = [](int i, int versao) {
    std::string r;
    for (int k = 0; k < 40; ++k)
      r += "linha_" + std::to_string(i) + "_" + std::to_string(k) + " = " + std::to_string(versao) + "\n";
    return r;
  };
  std::uint64_t semente = 0x9E3779B97F4A7C15ull;
  auto aleatorios = [&](std::size_t n) {
    std::string r(n, '\0');
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      semente ^= semente << 13;
      semente ^= semente >> 7;
      semente ^= semente << 17;
      std::memcpy(r.data() + i, &semente, 8);
    }
    return r;
  };
  for (int c = 0; c <= t.commits; ++c) {
    std::fprintf(git, "commit refs/heads/principal\ncommitter Pessoa <pessoa@exemplo.com> %d +0000\n",
                 1700000000 + c);
    dados("passo " + std::to_string(c));
    if (c == 0) {
      std::fputs("M 100644 inline README.md\n", git);
      dados("# Projeto\n\nOlá\n");
      for (int i = 0; i < t.arquivos; ++i) {
        std::fprintf(git, "M 100644 inline %s\n", caminho(i).c_str());
        dados(texto(i, 0));
      }
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const int i = (c * 7 + k * 131) % t.arquivos;
      std::fprintf(git, "M 100644 inline %s\n", caminho(i).c_str());
      dados(texto(i, c));
    }
    if (c == t.commits) {
      std::fputs("D dados/pacote.bin\n", git);
    } else if (t.bytesPorCommit) {
      std::fputs("M 100644 inline dados/pacote.bin\n", git);
      dados(aleatorios(t.bytesPorCommit));
    }
  }
  ASSERT_EQ(::pclose(git), 0);
  ASSERT_EQ(std::system(("git clone -q --no-local '" + origem + "' '" + destino + "'").c_str()), 0);
  fs::remove_all(origem);
  teste::saidaDoGit(destino, "config user.email pessoa@exemplo.com");
  teste::saidaDoGit(destino, "config user.name Pessoa");
}

std::uintmax_t bytesEm(const std::string& pasta) {
  std::uintmax_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    if (e.is_regular_file()) n += e.file_size();
  return n;
}

class CloneGrande : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    zerezi::Projetos::instance().usar(*store);
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    for (const char* n : {"ler_arquivo", "editar_arquivo"}) registradas.push_back(n);
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };
    // A stand-in for the installed tool, the only one on PATH: it prints the
    // tool's `exec --json` lines and edits the file in its working folder.
    const std::string bin = raiz_ + "/bin";
    fs::create_directories(bin);
    teste::escreverArquivo(bin + "/codex", R"(#!/bin/sh
cat > /dev/null
echo '{"type":"thread.started","thread_id":"t1"}'
echo '{"type":"item.started","item":{"id":"i1","type":"command_execution","command":"sed -i README.md","exit_code":null}}'
sed -i 's/Olá/Olá, mundo/' README.md
echo '{"type":"item.completed","item":{"id":"i1","type":"command_execution","command":"sed -i README.md","aggregated_output":"","exit_code":0}}'
echo '{"type":"item.completed","item":{"id":"i2","type":"agent_message","text":"Pronto."}}'
echo '{"type":"turn.completed","usage":{"input_tokens":1}}'
)");
    fs::permissions(bin + "/codex", fs::perms::owner_all);
    const char* caminho = g_getenv("PATH");
    pathAntes_ = caminho ? caminho : "";
    g_setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), TRUE);
    zerezi::runtime_oficial::instalarTurnoDoRuntimeOficial();
    zerezi::ProviderProfile oficial("oficial-codex");
    oficial.name = "Codex";
    oficial.access = zerezi::ProviderAccess::contaOficial;
    oficial.runtimeId = "codex";
    oficial.model = "gpt-5";
    provedoresEMotores(*estado).providers.push_back(oficial);
  }
  void TearDown() override {
    zerezi::RuntimeOficialTransport::instalarTurno({});
    g_setenv("PATH", pathAntes_.c_str(), TRUE);
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    zerezi::Checkpoints::instance().validarEscopoDeEscrita = {};
    zerezi::Checkpoints::instance().validarAlvoNoEscopoDeEscrita = {};
    FerramentasTeste::TearDown();
  }
  std::string pathAntes_;
};

TEST_F(CloneGrande, AOneLineEditOfAFreshCloneEndsDoneAndUndoesAtEverySize) {
  const TamanhoDoClone tamanhos[] = {
      {"pequeno", 12, 3, 0},
      {"grande", 4400, 300, 680000},
  };
  // The app's chat engine over the fake endpoint (no provider), and the
  // installed tool.
  const struct {
    const char* nome;
    const char* provedor;
    teste::ChamadaDoModelo chamada;
  } motores[] = {
      {"file tool", "",
       {"c1", "editar_arquivo", {{"caminho", "README.md"}, {"trecho_antigo", "Olá"}, {"trecho_novo", "Olá, mundo"}}}},
      {"installed tool", "oficial-codex", {}},
  };
  int n = 0;
  for (const auto& t : tamanhos) {
    SCOPED_TRACE(t.nome);
    const std::string repo = raiz_ + "/" + t.nome;
    gerarClone(t, raiz_ + "/origem-" + t.nome, repo);
    if (HasFatalFailure()) return;
    const std::string rastreados = teste::saidaDoGit(repo, "ls-files");
    EXPECT_EQ(std::count(rastreados.begin(), rastreados.end(), '\n'), t.arquivos + 1);
    if (t.bytesPorCommit) {
      EXPECT_GT(bytesEm(repo + "/.git"), 190u * 1000 * 1000) << "the fixture is at size";
    }

    zerezi::Projeto projeto;
    projeto.nome = t.nome;
    projeto.caminho = repo;
    base::rodar(zerezi::Projetos::instance().abrir(projeto));
    for (const auto& motor : motores) {
      SCOPED_TRACE(motor.nome);
      auto c = gravarConversa(std::string("Clone ") + t.nome + " " + motor.nome, 2000 + ++n);
      c.projeto = t.nome;
      c.codigo = true;
      if (*motor.provedor) {
        c.providerId = motor.provedor;
        c.model = "gpt-5";
      } else {
        roteiro({rodadaOpenAi({motor.chamada}), finalOpenAi()});
      }
      base::rodar(db->upsertConversation(c));

      base::rodar(estado->sendEm(c.id(), "Troque Olá por Olá, mundo no README.md."));
      ASSERT_TRUE(teste::esperarAte(
          [&] { return linhas(c.id()).size() == 2 && !motorDeTurnos(*estado)._sessaoDe(c.id()).gerando; },
          std::chrono::seconds(120)));
      EXPECT_EQ(teste::lerArquivo(repo + "/README.md"), "# Projeto\n\nOlá, mundo\n");
      const auto ms = linhas(c.id());
      const zerezi::Message& r = ms.back();
      EXPECT_EQ(r.status, "completed") << r.error.value_or("");
      ASSERT_TRUE(r.execucao);
      EXPECT_EQ(r.execucao->etapaEfetiva(), "concluida");
      ASSERT_TRUE(r.execucao->checkpoint) << "no local checkpoint on the card";
      auto checkpoint = zerezi::CheckpointDoTurno::fromJson(r.execucao->checkpoint->json());
      ASSERT_TRUE(checkpoint);
      ASSERT_EQ(checkpoint->arquivos.size(), 1u);
      EXPECT_EQ(checkpoint->arquivos[0].caminho, repo + "/README.md");
      EXPECT_TRUE(checkpoint->podeDesfazer()) << "the card offers the undo";

      const auto desfeito = base::rodar(zerezi::Checkpoints::instance().restaurar(*checkpoint, &projeto));
      EXPECT_TRUE(desfeito.concluiu());
      EXPECT_EQ(teste::lerArquivo(repo + "/README.md"), "# Projeto\n\nOlá\n");
      // The project memory's own folder may stay; every tracked file is as cloned.
      EXPECT_EQ(teste::saidaDoGit(repo, "status --porcelain --untracked-files=no"), "");
    }
  }
}

} // namespace
