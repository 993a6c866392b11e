// The task card's undo against a real vault on real files: a file the person
// changed after the turn brings up the question, and only the person's answer
// decides what it holds afterwards.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/ui/cartoes_da_tarefa/janela_de_teste.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa.hpp"
#include "ui/mensagem/cartoes/conflitos_do_desfazer.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string lerDoDisco(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
void gravarNoDisco(const std::string& p, const std::string& texto) { std::ofstream(p, std::ios::binary) << texto; }

struct DesfazerComConflitos : teste::JanelaDosCartoes {
  void SetUp() override {
    JanelaDosCartoes::SetUp();
    std::string modelo = (std::filesystem::temp_directory_path() / "desfazer-cartao-XXXXXX").string();
    pasta = mkdtemp(modelo.data());
    cofre = std::make_unique<Checkpoints>(pasta + "/cofre");
    turno.reset();
    chamadas = 0;
    a = pasta + "/a.txt";
    b = pasta + "/b.txt";
    gravarNoDisco(a, "a antes\n");
    gravarNoDisco(b, "b antes\n");
    for (const auto& [c, novo] : {std::pair{a, std::string("a da IA\n")}, std::pair{b, std::string("b da IA\n")}}) {
      const std::string velho = lerDoDisco(c);
      turno = base::rodar(cofre->guardarAntes(turno, Bytes(velho.begin(), velho.end()), c, true, "m1"));
      gravarNoDisco(c, novo);
      cofre->guardarDepois(*turno, c, Bytes(novo.begin(), novo.end()));
    }
    // The person edits one of them after the turn.
    gravarNoDisco(a, "a da pessoa\n");
    execucao = *ExecucaoDaTarefa::fromJson(
        nlohmann::ordered_json{{"etapa", "concluida"}, {"pedido", "mude"}, {"checkpoint", turno->toJson()}}.dump());
  }
  void TearDown() override {
    JanelaDosCartoes::TearDown();
    fs::remove_all(pasta);
  }

  GtkWidget* cartao() {
    EntradasDoCartaoDeTarefa e;
    e.execucao = &execucao;
    e.acoes = &acoes;
    e.identidade = "m1#tarefa";
    e.operacoes.aoDesfazer = [this] {
      return desfazerPerguntandoConflitos(caixa, [this](EscolhasDoDesfazer escolhas) {
        ++chamadas;
        OpcoesDeRestauracao o;
        o.escolhas = std::move(escolhas);
        return cofre->restaurar(*turno, nullptr, std::move(o));
      });
    };
    return por(CartaoDeTarefa(e));
  }

  // Undo from the card, confirmed; the conflict question is then on screen.
  GtkWidget* desfazerAtePergunta(GtkWidget* w) {
    clicar(w, "cartao-tarefa-cabecalho");
    clicar(w, "desfazer-turno");
    GtkWidget* d = dialogo();
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    GtkWidget* pergunta = nullptr;
    EXPECT_TRUE(teste::esperarAte(
        [&] {
          pergunta = teste::janelaChamada("conflitos-do-desfazer");
          return pergunta && gtk_widget_get_visible(pergunta);
        },
        2s));
    return pergunta;
  }

  std::string pasta, a, b;
  std::unique_ptr<Checkpoints> cofre;
  std::optional<CheckpointDoTurno> turno;
  ExecucaoDaTarefa execucao;
  std::vector<AcaoDaIa> acoes;
  int chamadas = 0;
};

TEST_F(DesfazerComConflitos, TheQuestionListsOnlyTheChangedFileAndStartsAtKeepingIt) {
  GtkWidget* pergunta = desfazerAtePergunta(cartao());
  ASSERT_NE(pergunta, nullptr);
  EXPECT_EQ(chamadas, 1);
  const auto nomes = teste::todos(pergunta, [](GtkWidget* w) { return std::string("arquivo-em-conflito") == gtk_widget_get_name(w); });
  ASSERT_EQ(nomes.size(), 1u);
  EXPECT_EQ(teste::textoDe(nomes[0]), a);
  GtkWidget* manter = teste::achar(pergunta, "manter:" + a);
  ASSERT_NE(manter, nullptr);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(manter)));
  EXPECT_EQ(teste::achar(pergunta, "manter:" + b), nullptr);
  EXPECT_EQ(lerDoDisco(a), "a da pessoa\n");
  EXPECT_EQ(lerDoDisco(b), "b da IA\n") << "nothing is restored while the question waits";
  gtk_dialog_response(GTK_DIALOG(pergunta), GTK_RESPONSE_CANCEL);
}

TEST_F(DesfazerComConflitos, ThePersonsAnswerDecidesAndTheCardSaysWhatHappened) {
  struct Caso {
    const char* nome;
    gint resposta;
    bool porDeVolta;
    std::string aDepois, bDepois, aviso;
    int chamadas;
  };
  const std::vector<Caso> casos = {
      {"cancelled", GTK_RESPONSE_CANCEL, false, "a da pessoa\n", "b da IA\n",
       t("Não desfiz: há arquivo alterado depois deste turno."), 1},
      {"closed", GTK_RESPONSE_DELETE_EVENT, true, "a da pessoa\n", "b da IA\n",
       t("Não desfiz: há arquivo alterado depois deste turno."), 1},
      {"keep mine", GTK_RESPONSE_ACCEPT, false, "a da pessoa\n", "b antes\n",
       std::string("1 ") + t("arquivo(s) restaurado(s)."), 2},
      {"put back", GTK_RESPONSE_ACCEPT, true, "a antes\n", "b antes\n", std::string("2 ") + t("arquivo(s) restaurado(s)."), 2},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TearDown();
    SetUp();
    GtkWidget* pergunta = desfazerAtePergunta(cartao());
    ASSERT_NE(pergunta, nullptr);
    if (caso.porDeVolta)
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(pergunta, "restaurar:" + a)), TRUE);
    gtk_dialog_response(GTK_DIALOG(pergunta), caso.resposta);
    ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }, 2s));
    EXPECT_EQ(avisos().front(), caso.aviso);
    EXPECT_EQ(chamadas, caso.chamadas);
    EXPECT_EQ(lerDoDisco(a), caso.aDepois);
    EXPECT_EQ(lerDoDisco(b), caso.bDepois);
  }
}

TEST_F(DesfazerComConflitos, WithoutConflictsNoQuestionIsAsked) {
  gravarNoDisco(a, "a da IA\n");
  GtkWidget* w = cartao();
  clicar(w, "cartao-tarefa-cabecalho");
  clicar(w, "desfazer-turno");
  gtk_dialog_response(GTK_DIALOG(dialogo()), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }, 2s));
  EXPECT_EQ(avisos().front(), std::string("2 ") + t("arquivo(s) restaurado(s)."));
  EXPECT_EQ(teste::janelaChamada("conflitos-do-desfazer"), nullptr);
  EXPECT_EQ(lerDoDisco(a), "a antes\n");
  EXPECT_EQ(lerDoDisco(b), "b antes\n");
}

} // namespace
