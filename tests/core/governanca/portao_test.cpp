#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

using teste_governanca::ComPermissoes;
using Portao = ComPermissoes;

enum class Onde { fora, cercaDaDazudir, tarefaParalela };

struct Caso {
  Capacidade capacidade;
  Permissao setting;
  Onde onde;
  bool liberadoSempre; // a stored "always" for the request
  bool pessoaDiz;      // the person's answer, if asked
  bool esperado;
  bool pergunta;
  const char* anotado; // history entry, "" for none
};

base::Tarefa<bool> autorizarEm(Onde onde, Capacidade c, std::string detalhe) {
  auto corpo = [c, detalhe]() { return Permissoes::instance().autorizar(c, detalhe); };
  if (onde == Onde::cercaDaDazudir) return Permissoes::rodarNaCercaDaDazudir({"/tmp"}, corpo);
  if (onde == Onde::tarefaParalela) return Permissoes::rodarNaTarefaParalela(corpo);
  return corpo();
}

TEST_F(Portao, EachSettingZoneAndStoredAnswerGivesItsDecision) {
  using enum Permissao;
  const auto T = Capacidade::terminalLocal, R = Capacidade::redeExterna, A = Capacidade::arquivos;
  const Caso casos[] = {
      // capability, setting, where, always, answer -> allowed, asked, logged
      {T, negar, Onde::fora, false, true, false, false, "bloqueado"},
      {T, permitir, Onde::fora, false, false, true, false, ""},
      {T, perguntar, Onde::fora, false, true, true, true, ""},
      {T, perguntar, Onde::fora, false, false, false, true, "negado"},
      {T, perguntar, Onde::fora, true, false, true, false, ""},
      // The companion's fence asks for everything but files, even when allowed.
      {T, permitir, Onde::cercaDaDazudir, false, false, false, true, ""},
      {T, perguntar, Onde::cercaDaDazudir, true, true, true, true, ""},
      {T, negar, Onde::cercaDaDazudir, false, true, false, false, ""},
      {A, perguntar, Onde::cercaDaDazudir, true, false, false, true, "negado"}, // always-entries do not count there
      // A parallel task asks for the network only.
      {R, permitir, Onde::tarefaParalela, false, true, true, true, ""},
      {R, perguntar, Onde::tarefaParalela, true, false, false, true, ""},
      {T, perguntar, Onde::tarefaParalela, true, false, true, false, ""},
  };
  for (const auto& caso : casos) {
    SetUp();
    definir(caso.capacidade, caso.setting);
    if (caso.liberadoSempre) base::rodar(p().lembrarSempre(caso.capacidade, "git status"));
    respostas = {caso.pessoaDiz};
    const auto antes = p().historico().size();
    const bool r = base::rodar(autorizarEm(caso.onde, caso.capacidade, "git status"));
    const std::string rotulo = std::string(idDe(caso.capacidade)) + " " + nomeDe(caso.setting) + " onde=" +
                               std::to_string(int(caso.onde)) + " sempre=" + std::to_string(caso.liberadoSempre);
    EXPECT_EQ(r, caso.esperado) << rotulo;
    EXPECT_EQ(!pedidos.empty(), caso.pergunta) << rotulo;
    const auto h = p().historico();
    if (*caso.anotado) {
      ASSERT_EQ(h.size(), antes + 1) << rotulo;
      EXPECT_EQ(h.front().resultado, caso.anotado) << rotulo;
      EXPECT_EQ(h.front().detalhe, "git status") << rotulo;
    } else {
      EXPECT_EQ(h.size(), antes) << rotulo;
    }
    pedidos.clear();
  }
}

TEST_F(Portao, OnceAlwaysForThisProjectAndNever) {
  definir(Capacidade::terminalLocal, Permissao::perguntar);
  const auto exigirNo = [](std::string projeto, std::string comando) {
    return Permissoes::rodarNoProjeto(projeto, [comando] {
      return Permissoes::instance().exigir(Capacidade::terminalLocal, comando);
    });
  };
  const auto comandoNo = [](std::string projeto, std::string comando) {
    return Permissoes::rodarNoProjeto(projeto, [comando] {
      return Permissoes::instance().exigirComando(Capacidade::terminalLocal, comando);
    });
  };
  base::rodar(Permissoes::rodarNoProjeto(std::string("p1"), [] {
    return Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::perguntar);
  }));
  base::rodar(Permissoes::rodarNoProjeto(std::string("p2"), [] {
    return Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::perguntar);
  }));

  // Once: allowed now, asked again next time.
  respostas = {true, true};
  EXPECT_EQ(resultado(exigirNo("p1", "ls -la")), "ok");
  EXPECT_EQ(resultado(exigirNo("p1", "ls -la")), "ok");
  EXPECT_EQ(pedidos.size(), 2u);

  // Always for this project: the dialog records it; a command with the same
  // first two words passes without asking, a chained command is its own request.
  pedidos.clear();
  base::rodar(Permissoes::rodarNoProjeto(std::string("p1"), [] {
    return Permissoes::instance().lembrarSempre(Capacidade::terminalLocal,
                                                Permissoes::lembrancaDoComando("git status"));
  }));
  EXPECT_EQ(resultado(comandoNo("p1", "GIT  STATUS --short")), "ok");
  EXPECT_TRUE(pedidos.empty());
  respostas = {false};
  EXPECT_NE(resultado(comandoNo("p1", "git status | head")), "ok");
  EXPECT_EQ(pedidos.size(), 1u);
  respostas = {false};
  EXPECT_NE(resultado(comandoNo("p2", "git status")), "ok") << "another project asks again";
  EXPECT_EQ(pedidos.size(), 2u);

  // Never: refused, and the refusal reaches the model as its text.
  respostas = {false};
  EXPECT_EQ(resultado(exigirNo("p1", "rm -rf build")),
            "Sem permissão para \"rm -rf build\": a porta \"Terminal deste computador\" recusou.");
  const auto h = base::rodar(Permissoes::rodarNoProjeto(std::string("p1"), []() -> base::Tarefa<std::vector<Registro>> {
    co_return Permissoes::instance().historico();
  }));
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h.front().resultado, "negado");
  EXPECT_EQ(h.front().detalhe, "rm -rf build");

  // Taking the setting back from "allow" drops what was remembered.
  base::rodar(Permissoes::rodarNoProjeto(std::string("p1"), [] {
    return Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::negar);
  }));
  EXPECT_NE(resultado(exigirNo("p1", "git status")), "ok");
}

TEST_F(Portao, CommandSignaturesKeepTwoWordsAndKeepChainedCommandsWhole) {
  const std::pair<const char*, const char*> casos[] = {
      {"  Git   Push origin main ", "git push"},
      {"git status --short", "git status"},
      {"ls", "ls"},
      {"", ""},
  };
  for (const auto& [detalhe, esperado] : casos) EXPECT_EQ(Permissoes::assinatura(detalhe), esperado) << detalhe;
  for (const char* complexo : {"git status | head", "a && b", "a; b", "echo > f", "echo `id`", "echo $(id)", "a\nb",
                               "cat < f", "diff <(ls) x", "a\rb", "git\vstatus"})
    EXPECT_TRUE(Permissoes::assinatura(complexo).starts_with("comando;")) << complexo;
  EXPECT_EQ(Permissoes::assinatura(" a | b "), Permissoes::assinatura("a | b")) << "trimmed first";
  EXPECT_NE(Permissoes::assinatura("a | b"), Permissoes::assinatura("a | c"));
}

TEST_F(Portao, WithoutAPersonToAskEveryQuestionIsARefusal) {
  p().aoPerguntar = {};
  p().aoAprovarEdicao = {};
  EXPECT_FALSE(base::rodar(p().autorizar(Capacidade::arquivos, "/tmp/a")));
  EXPECT_EQ(p().historico().front().resultado, "negado");
  EXPECT_NE(resultado(p().aprovarEdicao("/tmp/a", "diff")), "ok");
}

TEST_F(Portao, NetworkOfATaskIsGrantedOncePerScopeAndHosts) {
  p().analisarComando = [](const std::string&) { return AnaliseDeComando{.risco = RiscoDeComando::rede, .destinos = {"pypi.org"}, .acessaRede = true}; };
  definir(Capacidade::terminalLocal, Permissao::permitir);
  respostas = {true};
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "pip install x", "tarefa-1")), "ok");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].texto, "[REDE DESTA TAREFA — pypi.org]\npip install x");
  EXPECT_EQ(p().historico().front().resultado, "liberado nesta tarefa");
  const auto entradas = p().historico().size();
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "pip install y", "tarefa-1")), "ok");
  EXPECT_EQ(pedidos.size(), 1u) << "same task, same hosts";
  EXPECT_EQ(p().historico().size(), entradas);
  respostas = {false};
  EXPECT_NE(resultado(p().exigirComando(Capacidade::terminalLocal, "pip install y")), "ok") << "no scope: asked";
  EXPECT_EQ(pedidos.size(), 2u);
}

TEST_F(Portao, SensitiveActionsAreConfirmedEachTimeAndAlwaysLogged) {
  p().analisarComando = [](const std::string&) { return AnaliseDeComando{.risco = RiscoDeComando::destrutivo, .motivo = "apaga"}; };
  definir(Capacidade::terminalLocal, Permissao::permitir);
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "rm -rf x")), "ok");
  EXPECT_TRUE(pedidos.empty());
  EXPECT_EQ(p().historico().front().resultado, "liberado sem perguntar");
  respostas = {true};
  EXPECT_EQ(resultado(Permissoes::rodarNaCercaDaDazudir(std::vector<std::string>{"/tmp"}, [] {
              return Permissoes::instance().exigirConfirmacao(Capacidade::terminalLocal, "rm -rf x", "apaga");
            })),
            "ok");
  ASSERT_EQ(pedidos.size(), 1u) << "the companion's fence asks even when allowed";
  EXPECT_EQ(pedidos[0].texto, "[CONFIRMAÇÃO OBRIGATÓRIA — apaga]\nrm -rf x");
}

// The classifier reads the text; a command whose text hides what runs is
// confirmed each time under the asking presets, an "always" notwithstanding.
TEST_F(Portao, ACommandWhoseTextHidesWhatRunsIsConfirmedEveryTime) {
  base::rodar(p().aplicar(Politica::solicitar));
  const std::string oculto = "echo cm0gLXJmIH4= | base64 -d | sh";
  base::rodar(p().lembrarSempre(Capacidade::terminalLocal, Permissoes::lembrancaDoComando(oculto)));
  base::rodar(p().lembrarSempre(Capacidade::terminalLocal, Permissoes::lembrancaDoComando("ls -la")));
  respostas = {true, false};
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, oculto)), "ok");
  EXPECT_NE(resultado(p().exigirComando(Capacidade::terminalLocal, oculto)), "ok");
  ASSERT_EQ(pedidos.size(), 2u) << "asked both times";
  EXPECT_EQ(pedidos[0].texto, "[CONFIRMAÇÃO OBRIGATÓRIA — efeito do comando não legível no texto]\n"
                              "Não dá para saber pelo texto o que este comando faz de verdade: o que o shell executa "
                              "chega pela entrada, não está no texto. A análise de risco não vale para ele.\n\n" +
                                  oculto);
  EXPECT_EQ(p().historico().front().resultado, "ação sensível negada");
  EXPECT_EQ(p().historico().front().detalhe, oculto) << "the history keeps the command alone";

  // A destructive one that also hides its program carries both.
  respostas = {true};
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "rm -rf $ALVO; $LIMPAR")), "ok");
  ASSERT_EQ(pedidos.size(), 3u);
  EXPECT_TRUE(pedidos[2].texto.starts_with("[CONFIRMAÇÃO OBRIGATÓRIA — remoção recursiva ou forçada]\nNão dá para saber"))
      << pedidos[2].texto;

  // A plain command keeps its stored answer; full access asks for nothing.
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, "ls -la")), "ok");
  EXPECT_EQ(pedidos.size(), 3u);
  base::rodar(p().aplicar(Politica::acessoCompleto));
  EXPECT_EQ(resultado(p().exigirComando(Capacidade::terminalLocal, oculto)), "ok");
  EXPECT_EQ(pedidos.size(), 3u);
  EXPECT_EQ(p().historico().front().resultado, "liberado sem perguntar");
}

TEST_F(Portao, AFileChangeIsApprovedOnceAndNeverAskedWhenFilesAreDenied) {
  definir(Capacidade::arquivos, Permissao::negar);
  EXPECT_NE(resultado(p().aprovarEdicao("/tmp/a", "diff")), "ok");
  EXPECT_TRUE(pedidos.empty());
  definir(Capacidade::arquivos, Permissao::perguntar);
  respostas = {true, false};
  EXPECT_EQ(resultado(p().aprovarEdicao("/tmp/a", "diff")), "ok");
  EXPECT_EQ(p().historico().front().resultado, "edição aprovada uma vez");
  EXPECT_EQ(resultado(p().aprovarEdicao("/tmp/a", "diff")),
            "Sem permissão para \"/tmp/a\": a porta \"Arquivos\" recusou.");
  EXPECT_EQ(p().historico().front().resultado, "edição recusada");
}

TEST_F(Portao, AnEditRunEndedWhileThePersonIsAskedEndsTheWaitUnlogged) {
  base::Cancelamento fim;
  p().aoPerguntar = [fim](Capacidade, std::string) -> base::Tarefa<bool> {
    fim.cancelar(); // the turn stopped while the dialog was open
    co_return false;
  };
  const auto antes = p().historico().size();
  EXPECT_THROW(base::rodar(ContextoDeEdicao::rodar(fim, [] {
                 return Permissoes::instance().exigir(Capacidade::arquivos, "/tmp/a");
               })),
               EdicaoEncerrada);
  EXPECT_EQ(p().historico().size(), antes);
}

} // namespace
} // namespace zerezi
