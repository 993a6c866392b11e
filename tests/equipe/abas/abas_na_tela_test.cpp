// The tasks, memory and log tabs on screen against the stand-in team
// service: what the rows show, what each choice sends, failures as notices
// that keep the old list, and answers that come after the tab or the
// account went away dropped.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace abas_na_tela_teste {

using nlohmann::json;
using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;
using teste::textoDe;
using teste::todos;

class AbasNaTela : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    equipes.conta("chave-ana", "u1", "Ana", "ana@x.com");
    equipes.conta("chave-bia", "u2", "Bia", "bia@x.com");
    equipes.conta("chave-caio", "u3", "Caio", "caio@x.com");
    loja = equipes.criarEquipe("u1", "Loja Centro");
    equipes.membro(loja, "u2", "admin");
    equipes.membro(loja, "u3", "membro");
    resumo.id = loja;
    resumo.nome = "Loja Centro";
    endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
    });
    zerezi::EquipeApi::usarChave([this](std::string) -> base::Tarefa<std::string> { co_return chaves[conta]; });
    zerezi::EquipeApi::esquecer();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 800);
  }

  void TearDown() override {
    for (const char* nome : {"equipe-nova-tarefa", "equipe-ensinar"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
    gtk_widget_destroy(janela);
    teste::girar(50ms);
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  GtkWidget* mostrar(GtkWidget* aba) {
    gtk_container_add(GTK_CONTAINER(janela), aba);
    gtk_widget_show_all(janela);
    return aba;
  }

  // Names under the window that begin with `prefixo`, in order.
  std::vector<std::string> nomes(const std::string& prefixo) const {
    std::vector<std::string> r;
    for (GtkWidget* w : todos(janela, [&](GtkWidget* w) {
           return std::string(gtk_widget_get_name(w)).rfind(prefixo, 0) == 0 && gtk_widget_get_visible(w);
         }))
      r.push_back(gtk_widget_get_name(w));
    return r;
  }
  std::vector<std::string> textos(GtkWidget* raiz, const std::string& nome) const {
    std::vector<std::string> r;
    for (GtkWidget* w : todos(raiz, [&](GtkWidget* w) { return nome == gtk_widget_get_name(w); }))
      r.push_back(textoDe(w));
    return r;
  }
  GtkWidget* w(const std::string& nome) const { return achar(janela, nome); }

  std::vector<json> corpos(const std::string& metodo, const std::string& caminho) const {
    std::vector<json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == "/zu/equipe" + caminho)
        r.push_back(p.corpo.empty() ? json() : json::parse(p.corpo));
    return r;
  }
  std::size_t quantos(const std::string& metodo, const std::string& caminho) const {
    return corpos(metodo, caminho).size();
  }

  // The items of the menu button `botao` inside `linha`, as name → item.
  static std::vector<GtkWidget*> itensDoMenu(GtkWidget* linha, const std::string& botao) {
    GtkWidget* b = linha ? achar(linha, botao) : nullptr;
    std::vector<GtkWidget*> r;
    if (!b) return r;
    GtkMenu* menu = gtk_menu_button_get_popup(GTK_MENU_BUTTON(b));
    if (!menu) return r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = filhos; l; l = l->next) r.push_back(GTK_WIDGET(l->data));
    g_list_free(filhos);
    return r;
  }
  static void escolher(GtkWidget* linha, const std::string& botao, const std::string& item) {
    for (GtkWidget* i : itensDoMenu(linha, botao))
      if (item == gtk_widget_get_name(i)) {
        gtk_menu_item_activate(GTK_MENU_ITEM(i));
        return;
      }
    ADD_FAILURE() << "no item " << item;
  }
  static GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    esperarAte([&] { return (d = teste::janelaChamada(nome)) != nullptr && gtk_widget_get_visible(d); });
    return d;
  }
  static void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = raiz ? achar(raiz, nome) : nullptr;
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  bool avisou(const std::string& texto) const { return teste::mostraAviso(janela, texto); }

  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes{servico};
  std::string loja;
  zerezi::ResumoEquipe resumo;
  std::string endereco;
  std::string conta = "u1";
  std::map<std::string, std::string> chaves{{"u1", "chave-ana"}, {"u2", "chave-bia"}, {"u3", "chave-caio"}};
  GtkWidget* janela = nullptr;
};

// ---- tasks ----

TEST_F(AbasNaTela, TarefasMostramEstadoResponsavelEOsQuatroEstadosEmOrdem) {
  equipes.tarefas(loja) = json::array({
      {{"id", "t1"}, {"titulo", "Fechar caixa"}, {"estado", "fazendo"}, {"responsavel_nome", "Bia"}},
      {{"id", "t2"}, {"titulo", "Trocar vitrine"}, {"estado", "cancelada"}},
      {{"id", "t3"}, {"titulo", "Ligar pro fornecedor"}, {"estado", "pausada"}, {"responsavel_nome", ""}},
      "não é tarefa",
  });
  mostrar(zerezi::AbaTarefasDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return w("equipe-tarefa-t3") != nullptr; }));
  EXPECT_EQ(nomes("equipe-tarefa-t"),
            (std::vector<std::string>{"equipe-tarefa-t1", "equipe-tarefa-t2", "equipe-tarefa-t3"}));
  EXPECT_EQ(textos(janela, "tarefa-situacao"),
            (std::vector<std::string>{"Fazendo · Bia", "Cancelada · sem responsável", "Aberta · sem responsável"}));

  auto riscado = [&](const std::string& linha) {
    PangoAttrList* a = gtk_label_get_attributes(GTK_LABEL(achar(w(linha), "tarefa-titulo")));
    if (!a) return false;
    PangoAttrIterator* it = pango_attr_list_get_iterator(a);
    const bool r = pango_attr_iterator_get(it, PANGO_ATTR_STRIKETHROUGH) != nullptr;
    pango_attr_iterator_destroy(it);
    return r;
  };
  EXPECT_FALSE(riscado("equipe-tarefa-t1"));
  EXPECT_TRUE(riscado("equipe-tarefa-t2"));
  EXPECT_FALSE(riscado("equipe-tarefa-t3"));
  auto icone = [&](const std::string& linha) {
    const char* nome = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(achar(w(linha), "tarefa-icone")), &nome, nullptr);
    return std::string(nome ? nome : "");
  };
  EXPECT_EQ(icone("equipe-tarefa-t3"), icone("equipe-tarefa-t2")); // the empty circle
  EXPECT_NE(icone("equipe-tarefa-t1"), icone("equipe-tarefa-t3"));

  std::vector<std::string> itens, rotulos;
  for (GtkWidget* i : itensDoMenu(w("equipe-tarefa-t1"), "tarefa-menu")) {
    itens.push_back(gtk_widget_get_name(i));
    rotulos.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(i)));
  }
  EXPECT_EQ(itens, (std::vector<std::string>{"tarefa-estado-aberta", "tarefa-estado-fazendo", "tarefa-estado-feita",
                                             "tarefa-estado-cancelada"}));
  EXPECT_EQ(rotulos, (std::vector<std::string>{"Aberta", "Fazendo", "Feita", "Cancelada"}));
  EXPECT_TRUE(gtk_widget_get_visible(w("equipe-tarefas-nova")));
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});
}

TEST_F(AbasNaTela, EscolherOEstadoPedeAMudancaMesmoIgualERecarrega) {
  equipes.tarefas(loja) = json::array({{{"id", "t1"}, {"titulo", "Fechar caixa"}, {"estado", "feita"}}});
  mostrar(zerezi::AbaTarefasDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return w("equipe-tarefa-t1") != nullptr; }));
  const std::size_t cargas = quantos("GET", "/" + loja + "/tarefas");

  escolher(w("equipe-tarefa-t1"), "tarefa-menu", "tarefa-estado-feita");
  ASSERT_TRUE(esperarAte([&] { return quantos("GET", "/" + loja + "/tarefas") == cargas + 1; }));
  EXPECT_EQ(corpos("PATCH", "/tarefa/t1"), (std::vector<json>{{{"estado", "feita"}}}));

  escolher(w("equipe-tarefa-t1"), "tarefa-menu", "tarefa-estado-cancelada");
  ASSERT_TRUE(esperarAte(
      [&] { return textos(janela, "tarefa-situacao") == std::vector<std::string>{"Cancelada · sem responsável"}; }));
  EXPECT_EQ(corpos("PATCH", "/tarefa/t1").back(), (json{{"estado", "cancelada"}}));
}

TEST_F(AbasNaTela, NovaTarefaComNinguemComUmMembroEEmBranco) {
  mostrar(zerezi::AbaTarefasDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return w("equipe-tarefas-vazio") != nullptr; }));
  EXPECT_EQ(textoDe(w("equipe-tarefas-vazio")),
            "Nenhuma tarefa. Num canal, escreva \"@nome cuida disso\" respondendo a uma mensagem e ela vira tarefa "
            "com responsável.");

  auto criar = [&](const std::string& titulo, int quem, const char* botao) {
    clicar(janela, "equipe-tarefas-nova");
    GtkWidget* d = dialogo("equipe-nova-tarefa");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(d))), "Nova tarefa");
    GtkWidget* campo = achar(d, "equipe-nova-tarefa-titulo");
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), campo);
    EXPECT_EQ(std::string(gtk_entry_get_placeholder_text(GTK_ENTRY(campo))), "O que precisa ser feito");
    GtkWidget* lista = achar(d, "equipe-nova-tarefa-responsavel");
    GtkTreeModel* m = gtk_combo_box_get_model(GTK_COMBO_BOX(lista));
    std::vector<std::string> opcoes;
    GtkTreeIter it;
    for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      gchar* texto = nullptr;
      gtk_tree_model_get(m, &it, 0, &texto, -1);
      opcoes.push_back(texto ? texto : "");
      g_free(texto);
    }
    EXPECT_EQ(opcoes, (std::vector<std::string>{"Ninguém ainda", "Ana", "Bia", "Caio"}));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(lista)), 0);
    gtk_entry_set_text(GTK_ENTRY(campo), titulo.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(lista), quem);
    clicar(d, botao);
  };

  criar("  Comprar café  ", 0, "equipe-nova-tarefa-criar");
  ASSERT_TRUE(esperarAte([&] { return textos(janela, "tarefa-situacao").size() == 1; }));
  EXPECT_EQ(corpos("POST", "/" + loja + "/tarefas"), (std::vector<json>{{{"titulo", "Comprar café"}}}));
  EXPECT_EQ(textos(janela, "tarefa-titulo"), std::vector<std::string>{"Comprar café"});

  criar("Fechar caixa", 2, "equipe-nova-tarefa-criar");
  ASSERT_TRUE(esperarAte([&] { return textos(janela, "tarefa-situacao").size() == 2; }));
  EXPECT_EQ(corpos("POST", "/" + loja + "/tarefas").back(),
            (json{{"titulo", "Fechar caixa"}, {"responsavel_id", "u2"}}));
  EXPECT_EQ(textos(janela, "tarefa-situacao").back(), "Aberta · Bia");

  // A blank title, or a cancelled dialog, sends nothing.
  criar(" \t ", 1, "equipe-nova-tarefa-criar");
  criar("Não era isso", 1, "equipe-nova-tarefa-cancelar");
  teste::girar(300ms);
  EXPECT_EQ(teste::janelaChamada("equipe-nova-tarefa"), nullptr);
  EXPECT_EQ(quantos("POST", "/" + loja + "/tarefas"), 2u);
}

TEST_F(AbasNaTela, SemOsMembrosANovaTarefaOfereceSoNinguemECalada) {
  mostrar(zerezi::AbaTarefasDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return w("equipe-tarefas-vazio") != nullptr; }));
  equipes.falhar("GET", "/" + loja, 500, R"({"error":{"type":"erro","message":"Membros fora do ar."}})");
  clicar(janela, "equipe-tarefas-nova");
  GtkWidget* d = dialogo("equipe-nova-tarefa");
  ASSERT_NE(d, nullptr);
  GtkTreeModel* m = gtk_combo_box_get_model(GTK_COMBO_BOX(achar(d, "equipe-nova-tarefa-responsavel")));
  EXPECT_EQ(gtk_tree_model_iter_n_children(m, nullptr), 1);
  EXPECT_FALSE(avisou("Membros fora do ar."));
}

TEST_F(AbasNaTela, FalhasAvisamEGuardamALista) {
  equipes.tarefas(loja) = json::array({{{"id", "t1"}, {"titulo", "Fechar caixa"}, {"estado", "aberta"}}});
  mostrar(zerezi::AbaTarefasDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return w("equipe-tarefa-t1") != nullptr; }));

  equipes.falhar("PATCH", "/tarefa/t1", 403, R"({"error":{"type":"sem_permissao","message":"Sem permissão aqui."}})");
  escolher(w("equipe-tarefa-t1"), "tarefa-menu", "tarefa-estado-feita");
  ASSERT_TRUE(esperarAte([&] { return avisou("Sem permissão aqui."); }));

  // The change goes through but the reload fails: the old row stays.
  equipes.falhar("GET", "/" + loja + "/tarefas", 503, R"({"error":{"type":"fora","message":"Lista fora do ar."}})");
  escolher(w("equipe-tarefa-t1"), "tarefa-menu", "tarefa-estado-fazendo");
  ASSERT_TRUE(esperarAte([&] { return avisou("Lista fora do ar."); }));
  EXPECT_EQ(textos(janela, "tarefa-situacao"), std::vector<std::string>{"Aberta · sem responsável"});
}

TEST_F(AbasNaTela, RespostasDepoisDaAbaOuDaContaIremEmboraSaoDescartadas) {
  equipes.tarefas(loja) = json::array({{{"id", "t1"}, {"titulo", "Fechar caixa"}, {"estado", "aberta"}}});
  const std::string rota = "/zu/equipe/" + loja + "/tarefas";
  servico.reterRespostas("GET", rota);
  GtkWidget* aba = mostrar(zerezi::AbaTarefasDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return servico.respostasRetidas() == 1; }));
  gtk_widget_destroy(aba);
  servico.soltarRespostas();
  teste::girar(300ms);
  EXPECT_EQ(w("equipe-tarefa-t1"), nullptr);

  // Another account signs in while the list is on its way.
  servico.reterRespostas("GET", rota);
  mostrar(zerezi::AbaTarefasDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return servico.respostasRetidas() == 1; }));
  conta = "u2";
  servico.soltarRespostas();
  teste::girar(300ms);
  EXPECT_EQ(w("equipe-tarefa-t1"), nullptr);
  EXPECT_TRUE(
      todos(janela, [](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), "aviso_texto") == 0; }).empty());
}

// ---- memory ----

TEST_F(AbasNaTela, MemoriaEnsinadaEditadaEApagadaPorQuemPode) {
  equipes.memoria(loja) =
      json::array({{{"id", "m1"}, {"pergunta", "Horário?"}, {"resposta", "Das 9h às 18h"}, {"criado_por", "Bia"}}});
  mostrar(zerezi::AbaMemoriaDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return w("equipe-memoria-m1") != nullptr; }));
  EXPECT_EQ(textoDe(w("equipe-memorias-explicacao")),
            "O que a IA da equipe já aprendeu. Quando alguém pergunta algo que ela não sabe, ela pergunta a quem "
            "decide, devolve a resposta e guarda aqui para responder sozinha da próxima vez.");
  EXPECT_EQ(textoDe(achar(w("equipe-memoria-m1"), "memoria-pergunta")), "Horário?");
  EXPECT_EQ(textoDe(achar(w("equipe-memoria-m1"), "memoria-resposta")), "Das 9h às 18h\nPor Bia");
  EXPECT_TRUE(gtk_widget_get_visible(w("equipe-memorias-ensinar")));
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});

  escolher(w("equipe-memoria-m1"), "memoria-menu", "memoria-editar");
  GtkWidget* d = dialogo("equipe-ensinar");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(d))), "Editar memória");
  EXPECT_EQ(textoDe(achar(d, "equipe-ensinar-resposta")), "Das 9h às 18h");
  gtk_entry_set_text(GTK_ENTRY(achar(d, "equipe-ensinar-pergunta")), "  Horário de sábado? ");
  clicar(d, "equipe-ensinar-salvar");
  ASSERT_TRUE(esperarAte(
      [&] { return textoDe(achar(w("equipe-memoria-m1"), "memoria-pergunta")) == "  Horário de sábado? "; }));
  EXPECT_EQ(corpos("POST", "/" + loja + "/memoria"),
            (std::vector<json>{{{"id", "m1"}, {"pergunta", "  Horário de sábado? "}, {"resposta", "Das 9h às 18h"}}}));

  // A new item with both fields empty still asks: the service decides.
  clicar(janela, "equipe-memorias-ensinar");
  d = dialogo("equipe-ensinar");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(d))), "Ensinar a IA");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), achar(d, "equipe-ensinar-pergunta"));
  clicar(d, "equipe-ensinar-salvar");
  ASSERT_TRUE(esperarAte([&] { return quantos("POST", "/" + loja + "/memoria") == 2; }));
  EXPECT_EQ(corpos("POST", "/" + loja + "/memoria").back(), (json{{"pergunta", ""}, {"resposta", ""}}));

  escolher(w("equipe-memoria-m1"), "memoria-menu", "memoria-apagar");
  ASSERT_TRUE(esperarAte([&] { return w("equipe-memoria-m1") == nullptr; }));
  EXPECT_EQ(quantos("DELETE", "/memoria/m1"), 1u);
}

TEST_F(AbasNaTela, SemPodeEditarNemEnsinarNemMenus) {
  const json itens = json::array({{{"id", "m1"}, {"pergunta", "Horário?"}, {"resposta", "9h"}, {"criado_por", "Bia"}}});
  equipes.memoria(loja) = itens;
  // Once the service says false, once it says nothing at all.
  equipes.podeEditarMemoria(loja, "u1", false);
  for (bool scripted : {false, true}) {
    SCOPED_TRACE(scripted);
    if (scripted)
      servico.responder("GET", "/zu/equipe/" + loja + "/memoria",
                        fakes::RespostaDoServico{200, json{{"data", itens}}.dump()});
    GtkWidget* aba = mostrar(zerezi::AbaMemoriaDaEquipe(resumo));
    ASSERT_TRUE(esperarAte([&] { return w("equipe-memoria-m1") != nullptr; }));
    EXPECT_FALSE(gtk_widget_get_visible(w("equipe-memorias-ensinar")));
    EXPECT_EQ(w("memoria-menu"), nullptr);
    gtk_widget_destroy(aba);
  }
}

// ---- activity log ----

class RegistroNaTela : public AbasNaTela {
protected:
  std::int64_t agora = static_cast<std::int64_t>(std::time(nullptr));
};

TEST_F(RegistroNaTela, PorDiaNumaLinhaDoTempoComFiltrosQueNaoRecarregam) {
  const std::int64_t ontem = agora - 86400, antes = agora - 3 * 86400;
  equipes.registro(loja) = json::array({
      {{"acao", "entrou"}, {"ator", "Ana"}, {"detalhe", "link"}, {"quando", agora}},
      {{"acao", "mudou_permissoes"}, {"ator", "<b>Caio</b>"}, {"detalhe", "todos"}, {"quando", agora}},
      {{"acao", "saiu"}, {"ator", "Bia"}, {"quando", ontem}},
      7,
      {{"acao", "equipe_paga"}, {"ator", "Ana"}, {"detalhe", "sim"}, {"quando", agora}},
      {{"acao", "denunciou"}, {"ator", "Ana"}, {"alvo", "Bia & Caio"}, {"quando", antes}},
      {{"acao", "entrou"}, {"ator", "Davi"}, {"detalhe", "convite"}},
  });
  GtkWidget* aba = zerezi::AbaRegistroDaEquipe(resumo);
  g_object_ref_sink(aba);
  teste::girar(150ms);
  EXPECT_EQ(quantos("GET", "/" + loja + "/registro"), 0u) << "loads only once shown";
  mostrar(aba);
  g_object_unref(aba);
  ASSERT_TRUE(esperarAte([&] { return textos(janela, "registro-linha").size() == 6; }));
  EXPECT_FALSE(gtk_widget_get_visible(w("registro-carregando")));

  std::time_t zero = 0;
  std::tm tm{};
  localtime_r(&zero, &tm);
  char epoca[16];
  std::strftime(epoca, sizeof epoca, "%d/%m/%Y", &tm);
  std::time_t t = static_cast<std::time_t>(antes);
  localtime_r(&t, &tm);
  char dataAntes[16];
  std::strftime(dataAntes, sizeof dataAntes, "%d/%m/%Y", &tm);
  EXPECT_EQ(textos(janela, "registro-dia"), (std::vector<std::string>{"Hoje", "Ontem", "Hoje", dataAntes, epoca}));
  EXPECT_EQ(textos(janela, "registro-texto"),
            (std::vector<std::string>{"Ana entrou pelo link", "<b>Caio</b> mudou as permissões da equipe", "Bia saiu",
                                      "Ana mudou \"a equipe paga\": desligada",
                                      "Ana denunciou uma mensagem de Bia & Caio", "Davi entrou convite"}));
  const std::string hora = zerezi::dataCurta(agora).substr(6);
  EXPECT_EQ(textos(janela, "registro-hora"), (std::vector<std::string>{hora, hora, zerezi::dataCurta(ontem).substr(6),
                                                                       hora, zerezi::dataCurta(antes).substr(6), ""}));
  // Only the first of the two adjacent entries of today joins the next.
  std::vector<bool> conectadas;
  for (GtkWidget* l :
       todos(janela, [](GtkWidget* x) { return g_strcmp0(gtk_widget_get_name(x), "registro-linha") == 0; }))
    conectadas.push_back(achar(l, "registro-conector") != nullptr);
  EXPECT_EQ(conectadas, (std::vector<bool>{true, false, false, false, false, false}));

  const std::size_t cargas = quantos("GET", "/" + loja + "/registro");
  auto ativo = [&](const char* g) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w(std::string("registro-filtro-") + g))) == TRUE;
  };
  for (const char* g : {"todos", "pessoas", "conversas", "ajustes", "moderacao"}) {
    ASSERT_NE(w(std::string("registro-filtro-") + g), nullptr) << g;
    EXPECT_TRUE(gtk_widget_get_can_focus(w(std::string("registro-filtro-") + g))) << g;
  }
  EXPECT_TRUE(ativo("todos"));
  clicar(janela, "registro-filtro-moderacao");
  EXPECT_EQ(textos(janela, "registro-texto"), std::vector<std::string>{"Ana denunciou uma mensagem de Bia & Caio"});
  EXPECT_TRUE(ativo("moderacao"));
  EXPECT_FALSE(ativo("todos"));
  clicar(janela, "registro-filtro-moderacao"); // the chosen chip stays chosen
  EXPECT_TRUE(ativo("moderacao"));
  EXPECT_EQ(textos(janela, "registro-texto").size(), 1u);
  clicar(janela, "registro-filtro-conversas");
  EXPECT_TRUE(textos(janela, "registro-texto").empty());
  EXPECT_EQ(textoDe(w("registro-vazio")), "Nada registrado aqui ainda.");
  EXPECT_TRUE(gtk_widget_get_visible(w("registro-filtros")));
  clicar(janela, "registro-filtro-ajustes");
  EXPECT_EQ(textos(janela, "registro-dia"), std::vector<std::string>{"Hoje"});
  EXPECT_EQ(textos(janela, "registro-texto").size(), 2u);
  teste::girar(100ms);
  EXPECT_EQ(quantos("GET", "/" + loja + "/registro"), cargas);
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});
}

TEST_F(RegistroNaTela, VazioMostraOsFiltrosEFalhaDeixaOIndicador) {
  equipes.falhar("GET", "/" + loja + "/registro", 500, R"({"error":{"type":"erro","message":"Registro fora do ar."}})");
  GtkWidget* aba = mostrar(zerezi::AbaRegistroDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return avisou("Registro fora do ar."); }));
  EXPECT_TRUE(gtk_widget_get_visible(w("registro-carregando")));
  EXPECT_FALSE(gtk_widget_get_visible(w("registro-filtros")));
  gtk_widget_destroy(aba);

  equipes.registro(loja) = json::array();
  mostrar(zerezi::AbaRegistroDaEquipe(resumo));
  ASSERT_TRUE(esperarAte([&] { return w("registro-vazio") != nullptr; }));
  EXPECT_TRUE(gtk_widget_get_visible(w("registro-filtros")));
  EXPECT_FALSE(gtk_widget_get_visible(w("registro-carregando")));
}

} // namespace abas_na_tela_teste
