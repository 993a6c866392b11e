#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "tests/app/cartoes_da_tarefa/apoio.hpp"

using namespace zerezi;
using namespace zerezi::cartoes;
using namespace std::chrono_literals;
using teste::acao;
using teste::execucao;
namespace fs = std::filesystem;

namespace {

struct Entrega : ::testing::Test {
  void SetUp() override {
    ConferidasDaEntrega::instance().limpar();
    gchar* p = g_dir_make_tmp("entrega-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    raiz = p;
    g_free(p);
    projeto.nome = "site";
    projeto.caminho = (raiz / "projeto").string();
    fs::create_directories(raiz / "projeto" / "site");
    fs::create_directories(raiz / "fora");
  }
  void TearDown() override {
    fs::remove_all(raiz);
    ConferidasDaEntrega::instance().limpar();
  }
  // A file under the project, written `idade` ago.
  std::string escrever(const std::string& relativo, std::chrono::seconds idade = 0s) {
    const fs::path p = raiz / "projeto" / relativo;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "<html></html>";
    fs::last_write_time(p, fs::file_time_type::clock::now() - idade);
    return p.string();
  }
  std::optional<EntregaDaTarefa> resolver(const std::vector<AcaoDaIa>& acoes, Relogio::time_point agora = t0) {
    return EntregaDaTarefa::resolver(acoes, &tarefa, &projeto, &teste::ehEdicao, agora);
  }

  fs::path raiz;
  Projeto projeto;
  ExecucaoDaTarefa tarefa = execucao(std::string(R"({"etapa":"concluida","comprovante":)") + teste::kProvaValida + "}");
  static inline const Relogio::time_point t0 = Relogio::now();
};

AcaoDaIa edicao(const std::string& caminho) { return acao("editar_arquivo", true, caminho, "+1 -0"); }

} // namespace

TEST_F(Entrega, OnlyAConcludedTaskWithAValidProofAndAProjectDelivers) {
  EXPECT_TRUE(resolver({}));
  EXPECT_FALSE(EntregaDaTarefa::resolver({}, &tarefa, nullptr, &teste::ehEdicao, t0));
  EXPECT_FALSE(EntregaDaTarefa::resolver({}, nullptr, &projeto, &teste::ehEdicao, t0));
  // Stored as concluded, but the proof does not hold: no row.
  const auto invalida = execucao(R"({"etapa":"concluida","comprovante":{"estado":"concluida","falhas":["x"]}})");
  EXPECT_FALSE(EntregaDaTarefa::resolver({}, &invalida, &projeto, &teste::ehEdicao, t0));
  const auto semProva = execucao(R"({"etapa":"concluida"})");
  EXPECT_FALSE(EntregaDaTarefa::resolver({}, &semProva, &projeto, &teste::ehEdicao, t0));

  // A project elsewhere: neither folder nor preview.
  projeto.onde = OndeMora::ssh;
  escrever("index.html");
  const auto remota = resolver({edicao("index.html")});
  ASSERT_TRUE(remota);
  EXPECT_FALSE(remota->pastaLocal);
  EXPECT_FALSE(remota->previa);
  projeto.onde = OndeMora::local;
  projeto.dono = "outro-aparelho-" + Projetos::esteAparelho();
  EXPECT_FALSE(resolver({edicao("index.html")})->pastaLocal);
}

TEST_F(Entrega, ThePreviewIsTheIndexElseTheNewestPageInsideTheProject) {
  const std::string sobre = escrever("sobre.html", 0s);
  const std::string contato = escrever("contato.html", 100s);
  escrever("site/index.html", 200s);
  std::ofstream(raiz / "fora" / "index.html") << "x";

  auto e = resolver({edicao(sobre), edicao(contato), edicao("notas.txt")});
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->pastaLocal);
  EXPECT_EQ(e->previa, sobre) << "the newer of two pages";

  // An index wins over a newer page; quotes and blanks around it are dropped.
  e = resolver({edicao(sobre), edicao("  'site/index.html' ")});
  EXPECT_EQ(e->previa, (raiz / "projeto" / "site" / "index.html").string());

  // A file the proof kept counts as a candidate too.
  auto j = tarefa.toJson();
  j["comprovante"]["arquivos_persistidos"] = {"site/index.html"};
  tarefa = execucao(j.dump());
  EXPECT_EQ(resolver({})->previa, (raiz / "projeto" / "site" / "index.html").string());

  // A page outside the project folder is never chosen.
  tarefa = execucao(std::string(R"({"etapa":"concluida","comprovante":)") + teste::kProvaValida + "}");
  e = resolver({edicao("../fora/index.html")});
  EXPECT_FALSE(e->previa);
  EXPECT_TRUE(e->pastaLocal);
}

TEST_F(Entrega, AResultIsKeptThirtySecondsUnlessTheCandidatesChange) {
  const std::string pagina = escrever("index.html");
  const std::vector<AcaoDaIa> acoes{edicao(pagina)};
  EXPECT_EQ(resolver(acoes)->previa, pagina);
  fs::remove(pagina);
  EXPECT_EQ(resolver(acoes, t0 + 29s)->previa, pagina) << "still cached";
  EXPECT_FALSE(resolver(acoes, t0 + 31s)->previa) << "checked again once 30 s old";

  // A new candidate is a new key, seen at once.
  escrever("index.html");
  const std::string outra = escrever("outra.html");
  EXPECT_EQ(resolver({edicao(pagina), edicao(outra)}, t0 + 32s)->previa, pagina);

  // A removed folder still offers itself until the entry expires.
  fs::remove_all(raiz / "projeto");
  EXPECT_TRUE(resolver(acoes, t0 + 40s)->pastaLocal);
  EXPECT_FALSE(resolver(acoes, t0 + 62s)->pastaLocal);
  EXPECT_EQ(abrirPasta(projeto.caminho, [](const std::vector<std::string>&) { return true; }),
            AberturaDaPasta::naoEncontrada);
}

TEST(ConferidasDaEntrega, HoldsSixtyFourKeysAndForgetsTheOldestFirst) {
  auto& c = ConferidasDaEntrega::instance();
  c.limpar();
  const auto agora = Relogio::now();
  for (int i = 0; i < 64; ++i) c.guardar("k" + std::to_string(i), {agora, true, std::nullopt});
  EXPECT_EQ(c.tamanho(), 64u);
  // Checking an existing key again makes no room.
  c.guardar("k5", {agora, false, std::nullopt});
  EXPECT_EQ(c.tamanho(), 64u);
  EXPECT_TRUE(c.contem("k0"));
  c.guardar("k64", {agora, true, std::nullopt});
  EXPECT_EQ(c.tamanho(), 64u);
  EXPECT_FALSE(c.contem("k0"));
  EXPECT_TRUE(c.contem("k1"));
  EXPECT_TRUE(c.contem("k64"));
  EXPECT_FALSE(c.recente("k5", agora)->pastaLocal);
  c.limpar();
}

TEST(AbrirPasta, StartsTheFileManagerWithTheFolderAsItsOnlyArgument) {
  gchar* p = g_dir_make_tmp("pasta com 'aspas' e $(x)-XXXXXX", nullptr);
  ASSERT_NE(p, nullptr);
  const std::string pasta = p;
  g_free(p);
  std::vector<std::string> recebidos;
  EXPECT_EQ(abrirPasta(pasta,
                       [&](const std::vector<std::string>& a) {
                         recebidos = a;
                         return true;
                       }),
            AberturaDaPasta::aberta);
  EXPECT_EQ(recebidos, (std::vector<std::string>{"xdg-open", pasta})) << "no shell, the path whole";
  EXPECT_EQ(abrirPasta(pasta, [](const std::vector<std::string>&) { return false; }), AberturaDaPasta::falhou);
  fs::remove_all(pasta);
  EXPECT_EQ(abrirPasta(pasta, [](const std::vector<std::string>&) { return true; }), AberturaDaPasta::naoEncontrada);
  EXPECT_FALSE(lancarDesanexado({"/nao/existe/programa-que-nao-ha"}));
  // A relative folder named like an option reaches the program as a path.
  EXPECT_EQ(argumentosParaAbrirPasta("-x").at(1), (fs::current_path() / "-x").string());
}
