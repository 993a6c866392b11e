#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/chat/cartoes/passos_do_plano.hpp"
#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/app/cartoes_da_tarefa/apoio.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/ui/cartoes_da_tarefa/janela_de_teste.hpp"
#include "ui/mensagem/cartoes/acoes_da_entrega.hpp"
#include "ui/mensagem/cartoes/atividade_da_conversa.hpp"
#include "ui/mensagem/cartoes/cartao_de_plano.hpp"
#include "ui/mensagem/cartoes/diferenca.hpp"
#include "ui/mensagem/cartoes/escopo_da_sanfona.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/cartoes/linha_de_bloco.hpp"
#include "ui/mensagem/message_view.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::acao;
using teste::textoDe;

namespace {

std::vector<std::string> nomesDosFilhos(GtkWidget* caixa) {
  std::vector<std::string> r;
  GList* l = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* f = l; f; f = f->next) r.push_back(gtk_widget_get_name(GTK_WIDGET(f->data)));
  g_list_free(l);
  return r;
}

const char* dado(GtkWidget* w, const char* chave) { return static_cast<const char*>(g_object_get_data(G_OBJECT(w), chave)); }
std::uint32_t corDe(GtkWidget* w) { return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(w), "cor")); }

void escuro(bool sim) { g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", sim, nullptr); }

using PecasDosCartoes = teste::JanelaDosCartoes;

} // namespace

TEST_F(PecasDosCartoes, ThePlanCardShowsEachStepInItsStateAndTheDoneCount) {
  const std::vector<cartoes::PassoDoPlano> passos{
      {"Ler", "feito"}, {"Editar", "feito"}, {"Testar", "fazendo"}, {"Publicar", "pendente"}, {"Avisar", "pendente"}};
  GtkWidget* c = por(CartaoDePlano(passos));
  EXPECT_EQ(textoDe(achar(c, "titulo-do-plano-de-passos")), "Plano");
  EXPECT_EQ(textoDe(achar(c, "contagem-do-plano")), "2/5");
  const auto linhas = teste::todos(c, [](GtkWidget* w) { return std::string("passo-do-plano") == gtk_widget_get_name(w); });
  ASSERT_EQ(linhas.size(), 5u);
  std::vector<std::string> estados;
  for (GtkWidget* l : linhas) estados.push_back(dado(l, "estado"));
  EXPECT_EQ(estados, (std::vector<std::string>{"feito", "feito", "fazendo", "pendente", "pendente"}));
  EXPECT_EQ(textoDe(achar(linhas[2], "texto-do-passo")), "Testar");
}

TEST_F(PecasDosCartoes, TheColouredDiffTagsEveryLineAndScrollsInsteadOfGrowing) {
  GtkWidget* d = por(DiffColorido("--- a/x\n+++ b/x\n@@ -1 +1 @@\n +ctx\n-velho\r\n+novo\n"));
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(d, "texto-do-diff")));
  ASSERT_EQ(gtk_text_buffer_get_line_count(b), 7);
  const char* esperados[] = {"removida", "adicionada", "neutra", "neutra", "removida", "adicionada", nullptr};
  for (int i = 0; i < 7; ++i) {
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_line(b, &it, i);
    GSList* tags = gtk_text_iter_get_tags(&it);
    const char* nome = nullptr;
    if (tags) g_object_get(tags->data, "name", &nome, nullptr);
    if (esperados[i]) EXPECT_STREQ(nome, esperados[i]) << "line " << i;
    else EXPECT_EQ(tags, nullptr) << "the empty last line";
    g_free(const_cast<char*>(nome));
    g_slist_free(tags);
  }
  GtkTextIter ini, fim;
  gtk_text_buffer_get_bounds(b, &ini, &fim);
  gchar* texto = gtk_text_buffer_get_text(b, &ini, &fim, FALSE);
  EXPECT_STREQ(texto, "--- a/x\n+++ b/x\n@@ -1 +1 @@\n +ctx\n-velho\n+novo\n");
  g_free(texto);

  std::string grande;
  for (int i = 0; i < 3000; ++i) grande += "+linha " + std::to_string(i) + "\n";
  GtkWidget* g = por(DiffColorido(grande));
  teste::girar(20ms);
  EXPECT_LE(gtk_widget_get_allocated_height(g), 262) << "at most 260 pixels high, plus its border";
}

TEST_F(PecasDosCartoes, TheChangeCountShowsOnlyTheFiguresItHas) {
  const std::tuple<const char*, bool, bool> casos[] = {{"+0 -0", true, true}, {"-7", false, true}, {"nada", false, false}};
  for (const auto& [texto, mais, menos] : casos) {
    GtkWidget* d = por(Diferenca(texto, true));
    EXPECT_EQ(achar(d, "diferenca-mais") != nullptr, mais) << texto;
    EXPECT_EQ(achar(d, "diferenca-menos") != nullptr, menos) << texto;
  }
}

TEST_F(PecasDosCartoes, ActivityIconsFailInTheErrorColourAndLightenUnderADarkTheme) {
  escuro(false);
  GtkWidget* normal = por(IconeDeAtividade({.ferramenta = "rodar_comando"}));
  EXPECT_STREQ(dado(normal, "icone"), "terminal");
  EXPECT_EQ(corDe(normal), 0xFF5872A8u);

  GtkWidget* falhou = por(IconeDeAtividade({.ferramenta = "rodar_comando", .falhou = true, .emCurso = true,
                                            .icone = std::string("undo"), .cor = 0xFF123456u}));
  EXPECT_STREQ(gtk_widget_get_name(falhou), "icone-de-atividade") << "a failure never spins";
  EXPECT_STREQ(dado(falhou, "icone"), "error-outline");
  EXPECT_EQ(corDe(falhou), corDeErro(false));

  EXPECT_STREQ(gtk_widget_get_name(por(IconeDeAtividade({.ferramenta = "ler_arquivo", .emCurso = true}))),
               "icone-em-curso");
  EXPECT_STREQ(dado(por(IconeDeAtividade({.ferramenta = "x", .pensamento = true})), "icone"), "lightbulb");

  escuro(true);
  EXPECT_EQ(corDe(por(IconeDeAtividade({.ferramenta = "rodar_comando"}))), 0xFF8A9CC2u);
  EXPECT_EQ(corDe(por(IconeDeAtividade({.ferramenta = "rodar_comando", .falhou = true}))), corDeErro(true));
  escuro(false);
}

TEST_F(PecasDosCartoes, ABlockRowWithoutASummaryGivesTheTitleTheWholeRow) {
  GtkWidget* sem = por(LinhaDeBloco({.icone = IconeDeAtividade({}), .titulo = "Tarefa", .aberto = true}));
  EXPECT_EQ(achar(sem, "detalhe-do-cartao"), nullptr);
  EXPECT_NE(achar(sem, "seta-aberta"), nullptr);
  GtkWidget* com = por(LinhaDeBloco({.titulo = "Tarefa", .resumo = "2 ações confirmadas"}));
  EXPECT_EQ(textoDe(achar(com, "detalhe-do-cartao")), "2 ações confirmadas");
  EXPECT_NE(achar(com, "seta-fechada"), nullptr);
}

TEST_F(PecasDosCartoes, TheConversationActivityShowsDotsTheTextAndTheAvatarOnlyForTheAi) {
  GtkWidget* ia = por(AtividadeDaConversa("A IA está trabalhando…", true));
  EXPECT_NE(achar(ia, "pontos-da-conversa"), nullptr);
  EXPECT_NE(achar(ia, "avatar-da-ia"), nullptr);
  EXPECT_EQ(textoDe(achar(ia, "texto-da-atividade")), "A IA está trabalhando…");
  EXPECT_EQ(achar(por(AtividadeDaConversa("Ana está escrevendo", false)), "avatar-da-ia"), nullptr);
}

TEST_F(PecasDosCartoes, TheDeliveryRowOffersWhatTheDeliveryHasAndReportsAMissingFolder) {
  namespace fs = std::filesystem;
  gchar* p = g_dir_make_tmp("entrega-ui-XXXXXX", nullptr);
  ASSERT_NE(p, nullptr);
  const fs::path pasta = p;
  g_free(p);
  cartoes::EntregaDaTarefa entrega;
  entrega.projeto.caminho = pasta.string();
  entrega.pastaLocal = true;
  entrega.previa = (pasta / "index.html").string();
  int arquivos = 0;
  GtkWidget* linha = por(AcoesDaEntrega(entrega, [&] { ++arquivos; }));
  EXPECT_STREQ(gtk_widget_get_name(linha), "acoes-pos-conclusao");
  for (const char* nome : {"conclusao-arquivos-projeto", "conclusao-abrir-pasta", "conclusao-testar-navegador"})
    EXPECT_NE(achar(linha, nome), nullptr) << nome;
  clicar(linha, "conclusao-arquivos-projeto");
  EXPECT_EQ(arquivos, 1);

  fs::remove_all(pasta);
  clicar(linha, "conclusao-abrir-pasta");
  EXPECT_EQ(avisos(), (std::vector<std::string>{"Pasta não encontrada"}));

  entrega.pastaLocal = false;
  entrega.previa.reset();
  GtkWidget* remota = por(AcoesDaEntrega(entrega, nullptr));
  EXPECT_EQ(achar(remota, "conclusao-abrir-pasta"), nullptr);
  EXPECT_EQ(achar(remota, "conclusao-testar-navegador"), nullptr);
}

// The accordion under an answer, as the message view places it.
struct Sanfona : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    teste::EstadoTeste::TearDown();
  }
  // The cards of the accordion in order, or none when it is not shown.
  std::optional<std::vector<std::string>> cartoes(std::vector<AcaoDaIa> acoes, const char* tarefa) {
    Message m("m" + std::to_string(++n), "c1", "assistant", {ContentPart::text("Feito.")}, 1000, 2000);
    m.status = "completed";
    m.acoes = std::move(acoes);
    if (tarefa) m.execucao = ExecucaoDaTarefa::fromJson(std::string(tarefa));
    EntradasDaMensagem e;
    e.message = &m;
    GtkWidget* v = MessageView(*estado, e);
    gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
    GtkWidget* s = achar(v, "acoes-" + m.id());
    if (!s || !gtk_widget_get_visible(s)) return std::nullopt;
    GtkWidget* coluna = achar(s, "blocos-de-execucao");
    for (GtkWidget* c : teste::todos(coluna, [&](GtkWidget* w) { return gtk_widget_get_parent(w) == coluna; }))
      EXPECT_TRUE(gtk_widget_is_visible(c)) << gtk_widget_get_name(c) << " is shown";
    return nomesDosFilhos(coluna);
  }
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  int n = 0;
};

TEST_F(Sanfona, HoldsThePlanTaskAndEditsCardsInOrderOnlyWithARunOrAnEdit) {
  const AcaoDaIa plano = acao("plano_de_trabalho", true, "", "", "[x] Ler\n[ ] Editar");
  const AcaoDaIa planoVazio = acao("plano_de_trabalho", true, "", "", "[x]\nnada");
  const AcaoDaIa edicao = acao("editar_arquivo", true, "/p/a.txt", "+1 -0");
  const char* tarefa = R"({"etapa":"executando"})";
  using Nomes = std::vector<std::string>;

  EXPECT_EQ(cartoes({edicao}, nullptr), (Nomes{"cartao-de-edicoes"}));
  EXPECT_EQ(cartoes({}, tarefa), (Nomes{"cartao-tarefa-slim"}));
  EXPECT_EQ(cartoes({plano, edicao, acao("ler_arquivo", true, "b")}, tarefa),
            (Nomes{"cartao-de-plano", "cartao-tarefa-slim", "cartao-de-edicoes"}));
  EXPECT_EQ(cartoes({planoVazio}, tarefa), (Nomes{"cartao-tarefa-slim"})) << "no valid step: no plan card";
  EXPECT_EQ(cartoes({plano, acao("ler_arquivo", true, "b")}, nullptr), std::nullopt)
      << "tools alone make no accordion, a plan among them neither";
}

TEST_F(Sanfona, AToolsCardRemembersItsStateOnlyUnderAScope) {
  EstadoDasSanfonas::instance().limpar();
  const std::vector<AcaoDaIa> acoes{acao("ler_arquivo", true, "a.txt")};
  auto aberto = [](GtkWidget* w) { return achar(w, "corpo-do-cartao") != nullptr; };
  auto abrir = [](GtkWidget* w) { gtk_button_clicked(GTK_BUTTON(achar(w, "cabecalho-do-cartao"))); };

  GtkWidget* solta = SanfonaIntercaladaDeAcoes(*store, {&acoes, {}, std::nullopt});
  gtk_box_pack_start(GTK_BOX(caixa), solta, FALSE, FALSE, 0);
  EXPECT_EQ(escopoDaSanfonaDe(solta), std::nullopt);
  abrir(solta);
  EXPECT_EQ(EstadoDasSanfonas::instance().tamanho(), 0u) << "no scope, nothing remembered";

  GtkWidget* escopo = EscopoDaSanfona("m1#ferramentas-0", SanfonaIntercaladaDeAcoes(*store, {&acoes, {}, std::nullopt}));
  gtk_box_pack_start(GTK_BOX(caixa), escopo, FALSE, FALSE, 0);
  abrir(escopo);
  EXPECT_TRUE(EstadoDasSanfonas::instance().aberta("m1#ferramentas-0", false));

  // The same scope drawn again comes back open; a scope renamed reads its own state.
  GtkWidget* denovo = EscopoDaSanfona("m1#ferramentas-0", SanfonaIntercaladaDeAcoes(*store, {&acoes, {}, std::nullopt}));
  gtk_box_pack_start(GTK_BOX(caixa), denovo, FALSE, FALSE, 0);
  EXPECT_TRUE(aberto(denovo));
  definirEscopoDaSanfona(denovo, "m1#ferramentas-1");
  EXPECT_FALSE(aberto(denovo));
}
