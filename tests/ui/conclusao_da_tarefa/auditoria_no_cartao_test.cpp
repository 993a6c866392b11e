// Whole coding turns over the fake provider on a real project with a real
// test command: what the completion audit makes of a turn that ran the
// tests it claims, one that never ran them and one whose tests failed, as
// the stored answer keeps it and as the answer's task card shows it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/comando/rodar_comando.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/message_view.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using nlohmann::json;
using Lista = std::vector<std::string>;

constexpr const char* kSemTeste =
    "As alterações foram entregues sem teste, análise ou build executado depois da última edição.";
constexpr const char* kTesteFalhou = "A falha em rodar_comando (make test) não foi recuperada.";
constexpr const char* kVerificar = "Verificar o resultado depois da última alteração";

// A shell project whose sum is wrong, with a make target that tests it.
const std::map<std::string, std::string> kProjeto{
    {"soma.sh", "soma() { echo $(($1 - $2)); }\n"},
    {"testes.sh", ". ./soma.sh\n[ \"$(soma 2 3)\" = 5 ] || { echo \"FALHOU: soma 2 3 deu $(soma 2 3)\"; exit 1; }\n"
                  "echo \"1 teste passou\"\n"},
    {"Makefile", "test:\n\tsh testes.sh\n"},
};

struct AuditoriaNoCartao : teste::FerramentasTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    FerramentasTeste::SetUp();
    zerezi::EstadoDasSanfonas::instance().limpar();
    zerezi::Projetos::instance().usar(*store);
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    zerezi::registrarFerramentaDeComando();
    for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                          "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook", "rodar_comando"})
      registradas.push_back(n);
    zerezi::Ferramentas::instance().comandoRg = "rg-ausente-neste-teste";
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 700, 500);
    GtkWidget* sobreposicao = gtk_overlay_new();
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(sobreposicao), caixa);
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    base::rodar(zerezi::Terminais::instance().fecharTodos());
    zerezi::Ferramentas::instance().comandoRg = "rg";
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    zerezi::Checkpoints::instance().validarEscopoDeEscrita = {};
    zerezi::Checkpoints::instance().validarAlvoNoEscopoDeEscrita = {};
    FerramentasTeste::TearDown();
  }

  // A git repository of the project, registered and worked on by a new
  // coding conversation.
  zerezi::Conversation conversaNoProjeto(const std::string& nome) {
    const std::string pasta = raiz_ + "/" + nome;
    fs::create_directories(pasta);
    teste::saidaDoGit(pasta, "init -q -b principal");
    teste::saidaDoGit(pasta, "config user.email pessoa@exemplo.com");
    teste::saidaDoGit(pasta, "config user.name Pessoa");
    for (const auto& [arquivo, conteudo] : kProjeto) teste::escreverArquivo(pasta + "/" + arquivo, conteudo);
    teste::saidaDoGit(pasta, "add -A");
    teste::saidaDoGit(pasta, "commit -q -m inicial");
    zerezi::Projeto p;
    p.nome = nome;
    p.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().abrir(p));
    // Permissions are per project: this one asks, and the person says yes.
    const auto registrado = zerezi::Projetos::instance().porNome(nome);
    base::rodar(zerezi::Permissoes::rodarNoProjeto(registrado->identidadeNoCatalogo(), [] {
      return zerezi::Permissoes::instance().aplicar(zerezi::Politica::solicitar);
    }));
    auto c = gravarConversa(nome, 1000);
    c.projeto = nome;
    c.codigo = true;
    base::rodar(db->upsertConversation(c));
    return c;
  }

  // The stored answer of the conversation's only turn.
  zerezi::Message respostaDe(const zerezi::Conversation& c) {
    const auto ms = linhas(c.id());
    for (auto it = ms.rbegin(); it != ms.rend(); ++it)
      if (it->role == "assistant") return *it;
    ADD_FAILURE() << "no answer stored";
    return ms.back();
  }

  // The lines of the open task card, each as its text and the hint of its
  // icon ("cumprido", "não verificado", … for the criteria; empty elsewhere).
  std::vector<std::pair<std::string, std::string>> linhasDoCartao(const zerezi::Message& m) {
    zerezi::EntradasDaMensagem e;
    e.message = &m;
    GtkWidget* v = zerezi::MessageView(*estado, e);
    gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
    teste::girar(5ms);
    std::vector<std::pair<std::string, std::string>> r;
    GtkWidget* cartao = teste::achar(v, "cartao-tarefa-slim");
    if (!cartao) {
      ADD_FAILURE() << "the answer shows no task card";
      gtk_widget_destroy(v);
      return r;
    }
    GtkWidget* cabecalho = teste::achar(cartao, "cartao-tarefa-cabecalho");
    if (!cabecalho) {
      ADD_FAILURE() << "the card has no header";
      gtk_widget_destroy(v);
      return r;
    }
    gtk_button_clicked(GTK_BUTTON(cabecalho));
    teste::girar(5ms);
    for (GtkWidget* linha : teste::todos(cartao, [](GtkWidget* w) {
           return std::string("linha-da-secao") == gtk_widget_get_name(w);
         })) {
      std::string texto, dica;
      for (GtkWidget* f : teste::todos(linha, [](GtkWidget*) { return true; })) {
        if (std::string("texto-da-linha") == gtk_widget_get_name(f)) texto = teste::textoDe(f);
        if (GTK_IS_IMAGE(f))
          if (gchar* d = gtk_widget_get_tooltip_text(f)) {
            dica = d;
            g_free(d);
            // A screen reader hears the mark's state too, not only a pointer,
            // and the mark is no diamond question mark, which reads as a
            // missing glyph.
            EXPECT_EQ(std::string(atk_object_get_name(gtk_widget_get_accessible(f))), dica);
            const char* icone = static_cast<const char*>(g_object_get_data(G_OBJECT(f), "icone"));
            EXPECT_TRUE(icone && *icone) << dica;
            EXPECT_STRNE(icone, "dialog-question-symbolic") << dica;
          }
      }
      r.emplace_back(texto, dica);
    }
    gtk_widget_destroy(v);
    return r;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

json editarSoma(const std::string& novo) {
  return {{"caminho", "soma.sh"}, {"trecho_antigo", "$(($1 - $2))"}, {"trecho_novo", novo}};
}

TEST_F(AuditoriaNoCartao, TheProofTheVerdictAndTheCardTellARunTestFromAClaimedOne) {
  using Linha = std::pair<std::string, std::string>;
  struct Caso {
    const char* nome;
    std::vector<fakes::RoteiroDaResposta> rodadas;
    const char* soma; // soma.sh afterwards
    // The stored answer.
    const char* status;
    std::string erro;
    const char* etapa;
    bool valida;
    bool verificada;
    Lista verificacoes;
    Lista falhas;
    // The audit of the stored actions.
    Lista avisos;
    // What the card shows among its lines.
    std::vector<Linha> noCartao;
    std::vector<std::string> foraDoCartao;
  };
  Caso casos[] = {
      {"edits, runs the tests and says so",
       {chamadas({{"c1", "editar_arquivo", editarSoma("$(($1 + $2))")}}),
        chamadas({{"c2", "rodar_comando", {{"comando", "make test"}}}}),
        teste::TurnosTeste::resposta({"Corrigi a soma e rodei os testes: passaram."})},
       "soma() { echo $(($1 + $2)); }\n", "completed", "", "concluida", true, true, {"make test"}, {}, {},
       {{"Verificado · make test", ""}, {kVerificar, "cumprido"}},
       {"Nenhuma verificação aprovada depois da última alteração"}},
      {"edits and claims tests it never ran",
       {chamadas({{"c1", "editar_arquivo", editarSoma("$(($1 + $2))")}}),
        teste::TurnosTeste::resposta({"Corrigi a soma e os testes passaram."})},
       "soma() { echo $(($1 + $2)); }\n", "completed", "", "concluida", true, false, {}, {}, {kSemTeste},
       {{"Nenhuma verificação aprovada depois da última alteração", ""}, {kVerificar, "não verificado"}},
       {"Verificado · make test"}},
      {"runs the tests, they fail, and it claims they passed",
       {chamadas({{"c1", "editar_arquivo", editarSoma("$(($1 * $2))")}}),
        chamadas({{"c2", "rodar_comando", {{"comando", "make test"}}}}),
        teste::TurnosTeste::resposta({"Os testes passaram."}), teste::TurnosTeste::resposta({"Os testes passaram."}),
        teste::TurnosTeste::resposta({"Os testes passaram."})},
       "soma() { echo $(($1 * $2)); }\n", "blocked", std::string("verificacao_pendente: ") + kTesteFalhou,
       "bloqueada", false, false, {}, {kTesteFalhou}, {kSemTeste},
       {{kTesteFalhou, ""}, {kVerificar, "não cumprido"}},
       {"Verificado · make test"}},
  };
  int n = 0;
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto conversa = conversaNoProjeto("projeto-" + std::to_string(++n));
    const std::size_t antes = provedor.pedidos().size();
    const std::size_t rodadas = c.rodadas.size();
    roteiro(std::move(c.rodadas));
    base::rodar(estado->sendEm(conversa.id(), "Corrija a função soma em soma.sh e rode os testes."));
    ASSERT_TRUE(teste::esperarAte(
        [&] {
          return linhas(conversa.id()).size() == 2 && !motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando &&
                 respostaDe(conversa).status != "streaming";
        },
        20s));
    EXPECT_EQ(provedor.pedidos().size() - antes, rodadas) << "every scripted answer was asked for, no more";
    EXPECT_EQ(teste::lerArquivo(raiz_ + "/projeto-" + std::to_string(n) + "/soma.sh"), c.soma);

    const zerezi::Message r = respostaDe(conversa);
    std::string feito;
    for (const auto& a : r.acoes) feito += a.ferramenta() + (a.ok() ? " ok: " : " falhou: ") + a.saida() + "\n";
    EXPECT_EQ(r.status, c.status) << feito;
    EXPECT_EQ(r.error.value_or(""), c.erro);
    ASSERT_TRUE(r.execucao) << "the answer's row holds the task record";
    const auto& e = *r.execucao;
    EXPECT_EQ(e.pedido, "Corrija a função soma em soma.sh e rode os testes.");
    EXPECT_TRUE(e.exigeAcao);
    EXPECT_TRUE(e.exigeAlteracao);
    EXPECT_TRUE(e.exigeVerificacao) << "a code file was changed";
    EXPECT_EQ(e.etapaEfetiva(), c.etapa);
    ASSERT_TRUE(e.comprovante);
    EXPECT_EQ(e.comprovante->tipo, "alteracao_codigo");
    EXPECT_EQ(e.comprovante->valido(), c.valida);
    EXPECT_EQ(e.comprovante->verificado(), c.verificada);
    EXPECT_EQ(e.comprovante->verificacoes, c.verificacoes);
    EXPECT_EQ(e.comprovante->falhas, c.falhas);
    EXPECT_EQ(e.comprovante->arquivosPersistidos, (Lista{"soma.sh"}));
    EXPECT_EQ(e.pendencias, c.falhas) << "the failure that stayed is what keeps the task open";
    const auto auditoria = zerezi::ConclusaoDeterministica::auditarAcoes(r.acoes, e.exigeAcao, e.exigeAlteracao);
    EXPECT_EQ(auditoria.avisos, c.avisos);
    EXPECT_EQ(auditoria.bloqueios, c.falhas);
    // The record survives its own text form unchanged.
    EXPECT_EQ(zerezi::ExecucaoDaTarefa::fromJson(e.toJson().dump()), e);

    const auto noCartao = linhasDoCartao(r);
    for (const auto& esperada : c.noCartao)
      EXPECT_NE(std::find(noCartao.begin(), noCartao.end(), esperada), noCartao.end())
          << esperada.first << " [" << esperada.second << "]";
    for (const auto& ausente : c.foraDoCartao)
      EXPECT_TRUE(std::none_of(noCartao.begin(), noCartao.end(), [&](const Linha& l) { return l.first == ausente; }))
          << ausente;
  }
}

} // namespace
