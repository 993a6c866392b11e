// The automations panel over the real store: what it lists, the dialog that
// writes one automation, the cards' states, and a recommended automation
// scheduled, come due and run as a real worker over the fake provider.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/automacoes_painel/automacoes_painel.hpp"
#include "ui/automacoes_painel/automacoes_painel_privado.hpp"
#include "ui/moldura/lateral/painel_da_conta.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using namespace automacoes_painel;
using teste::achar;

// 2026-05-28 20:53:20 UTC.
constexpr std::int64_t kAgora = 1'780'001'600'000;
constexpr std::int64_t kHora = 3'600'000;

Automacao registro(const std::string& id, const std::string& conversa, const std::string& titulo,
                   const std::string& instrucao, std::int64_t proxima, bool ativa = true) {
  Automacao a;
  a.id = id;
  a.conversaId = conversa;
  a.titulo = titulo;
  a.instrucao = instrucao;
  a.proximaExecucao = proxima;
  a.ativa = ativa;
  a.frequencia = FrequenciaAutomacao::diariamente;
  return a;
}

std::vector<std::string> ids(const std::vector<Automacao>& lista) {
  std::vector<std::string> r;
  for (const auto& a : lista) r.push_back(a.id);
  return r;
}

std::int64_t horaLocal(int ano, int mes, int dia, int hora, int minuto) {
  GDateTime* d = g_date_time_new_local(ano, mes, dia, hora, minuto, 0);
  const std::int64_t r = g_date_time_to_unix(d) * 1000;
  g_date_time_unref(d);
  return r;
}

TEST(ListagemDasAutomacoes, ViewSearchFilterAndOrder) {
  const std::vector<Automacao> lista = {
      registro("r", "c1", "Resumo diário", "Junte as novidades", 3 * kHora),
      registro("m", "c1", "Monitor", "Veja o resumo das mensagens", 1 * kHora, false),
      registro("p", "c1", "Pesquisa", "Assuntos novos", 2 * kHora, false),
      registro("o", "c2", "Resumo de outra", "resumo", 0),
  };
  struct Caso {
    const char* nome;
    std::optional<std::string> conversa;
    bool todas;
    std::string busca;
    FiltroAutomacao filtro;
    std::vector<std::string> esperados;
  } casos[] = {
      {"every conversation, earliest first", std::nullopt, true, "", FiltroAutomacao::todas, {"o", "m", "p", "r"}},
      {"one conversation, trimmed id", " c1 ", false, "", FiltroAutomacao::todas, {"m", "p", "r"}},
      {"no conversation", std::nullopt, false, "", FiltroAutomacao::todas, {}},
      {"blank conversation", "  ", false, "", FiltroAutomacao::todas, {}},
      {"title, any case", "c1", false, "RESUMO diÁrio", FiltroAutomacao::todas, {"r"}},
      {"instruction too", "c1", false, " resumo ", FiltroAutomacao::todas, {"m", "r"}},
      {"switched off and matching", "c1", false, "resumo", FiltroAutomacao::pausadas, {"m"}},
      {"switched on", "c1", false, "", FiltroAutomacao::ativas, {"r"}},
      {"another conversation's never", "c1", false, "outra", FiltroAutomacao::todas, {}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ids(automacoesListadas(lista, c.conversa, c.todas, c.busca, c.filtro)), c.esperados) << c.nome;
  EXPECT_EQ(ids(automacoesVisiveisParaConversa(lista, "c2", false)), std::vector<std::string>{"o"});
}

TEST(ListagemDasAutomacoes, LabelsDatesAndEngines) {
  EXPECT_STREQ(rotuloDaFrequencia(FrequenciaAutomacao::aCadaHora), "A cada hora");
  EXPECT_STREQ(rotuloDaFrequencia(FrequenciaAutomacao::semanalmente), "Toda semana");
  EXPECT_EQ(dataCurta(horaLocal(2026, 3, 5, 7, 4)), "05/03 07:04");
  EXPECT_EQ(dataCurta(horaLocal(2026, 12, 31, 23, 59) + 59'999), "31/12 23:59");

  ProviderProfile p1("p1");
  p1.model = "m1";
  p1.models = {"m0", "m1", "m2"};
  ProviderProfile p2("p2");
  p2.models = {"org|x"};
  PerfilAgente revisor;
  revisor.id = "rev";
  revisor.nome = "Revisor";
  std::vector<std::pair<std::string, std::string>> opcoes;
  for (const auto& o : opcoesDoMotor({p1, p2}, {revisor})) opcoes.emplace_back(o.rotulo, o.valor);
  const std::vector<std::pair<std::string, std::string>> esperadas = {
      {"Como esta conversa", ""},       {"m1", "p1|m1"}, {"m0", "p1|m0"}, {"m2", "p1|m2"}, {"org|x", "p2|org|x"},
      {"Perfil: Revisor", "perfil:rev"}};
  EXPECT_EQ(opcoes, esperadas) << "the default model first, each model once";

  using Par = std::pair<std::string, std::string>;
  EXPECT_EQ(dividirMotor("p2|org|x"), (Par{"p2", "org|x"}));
  EXPECT_EQ(dividirMotor("|m"), (Par{"", "m"}));
  EXPECT_EQ(dividirMotor("semBarra"), (Par{}));
  EXPECT_EQ(dividirMotor(""), (Par{}));
}

class PainelDeAutomacoes : public teste::TurnosTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    TurnosTeste::SetUp();
    auto& loja = Automacoes::instance();
    Automacoes::definirPastaParaTestes(raiz_);
    loja.esvaziarParaTestes();
    loja.usar(*store);
    loja.agora = [this] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(agora)); };
    base::rodar(PerfisAgente::instance().carregar(*store));
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    teste::girar(20ms);
    auto& t = Tarefas::instance();
    for (const auto& x : std::vector<Tarefa>(t.lista))
      if (x.ativa()) base::rodar(t.parar(x.id));
    auto& loja = Automacoes::instance();
    base::rodar(loja.encerrar());
    loja.executor = nullptr;
    loja.podeDespachar = nullptr;
    loja.sincronizarConta = nullptr;
    loja.agora = [] { return std::chrono::system_clock::now(); };
    loja.esvaziarParaTestes();
    loja.soltar();
    Automacoes::definirPastaParaTestes(std::nullopt);
    PerfisAgente::instance().soltar();
    Tarefas::aoConcluir() = nullptr;
    TurnosTeste::TearDown();
    t.lista.clear();
  }

  GtkWidget* mostrar(GtkWidget* conteudo, int largura = 640) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 900);
    gtk_container_add(GTK_CONTAINER(janela), conteudo);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
    return conteudo;
  }
  void incluir(Automacao a) {
    Automacoes::instance().incluirParaTestes(std::move(a));
    Automacoes::instance().notifyListeners();
  }
  // The shown widget of that name (a card's, when `dentro` is one).
  GtkWidget* ate(const std::string& nome, GtkWidget* dentro = nullptr) {
    GtkWidget* w = nullptr;
    teste::esperarAte(
        [&] {
          auto achados = teste::todos(dentro ? dentro : janela, [&](GtkWidget* x) {
            return gtk_widget_get_name(x) == nome && gtk_widget_is_visible(x);
          });
          w = achados.empty() ? nullptr : achados.front();
          return w != nullptr;
        },
        5s);
    return w;
  }
  GtkWidget* dialogo(const char* nome = "dialogo-nova-automacao") {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); }, 5s);
    return d;
  }
  bool fechado(const char* nome = "dialogo-nova-automacao") {
    return teste::esperarAte([&] {
      GtkWidget* d = teste::janelaChamada(nome);
      return !d || !gtk_widget_get_visible(d);
    });
  }
  void clicar(GtkWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(gtk_widget_is_sensitive(w)) << gtk_widget_get_name(w);
    gtk_button_clicked(GTK_BUTTON(w));
    teste::girar(10ms);
  }
  static std::string instrucaoDe(GtkWidget* d) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(d, "automacao-instrucao-campo")));
    GtkTextIter a, z;
    gtk_text_buffer_get_bounds(b, &a, &z);
    char* s = gtk_text_buffer_get_text(b, &a, &z, FALSE);
    std::string r = s;
    g_free(s);
    return r;
  }
  static void escrever(GtkWidget* d, const char* instrucao) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(d, "automacao-instrucao-campo"))), instrucao,
                             -1);
  }
  static std::string texto(GtkWidget* w) {
    if (w && GTK_IS_ENTRY(w)) return gtk_entry_get_text(GTK_ENTRY(w));
    return w ? teste::textoDe(w) : "<none>";
  }
  static bool ativo(GtkWidget* w) { return w && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)); }
  // The first item of a card's "Mais opções" menu of that name.
  GtkWidget* doMenu(GtkWidget* cartao, const char* nome) {
    GtkWidget* menu = achar(cartao, "automacao-menu");
    GtkPopover* p = menu ? gtk_menu_button_get_popover(GTK_MENU_BUTTON(menu)) : nullptr;
    return p ? achar(GTK_WIDGET(p), nome) : nullptr;
  }
  static GdkRGBA cor(GtkWidget* w) {
    GdkRGBA c{};
    GtkStyleContext* ctx = gtk_widget_get_style_context(w);
    gtk_style_context_get_color(ctx, gtk_style_context_get_state(ctx), &c);
    return c;
  }
  static bool mesmaCor(const GdkRGBA& a, const GdkRGBA& b) {
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
  }

  std::int64_t agora = kAgora;
  GtkWidget* janela = nullptr;
};

TEST_F(PainelDeAutomacoes, WithNoConversationOpenTheOverviewListsEverythingAndCreatesNothing) {
  incluir(registro("a1", "c1", "Resumo diário", "x", kAgora + kHora));
  incluir(registro("a2", "c2", "Vigia", "y", kAgora + 2 * kHora, false));
  instalarPaginaDeAutomacoes();
  ASSERT_TRUE(PaginasDosAjustes::tem("automacoes")) << "the account menu's row opens it";
  GtkWidget* pagina = mostrar(PaginasDosAjustes::criar("automacoes", *estado, false));
  ASSERT_NE(achar(pagina, "automacoes-painel"), nullptr);

  EXPECT_NE(ate("automacao-a1"), nullptr);
  EXPECT_NE(ate("automacao-a2"), nullptr);
  EXPECT_EQ(texto(achar(pagina, "automacoes-contagem")), "2 resultado(s)");
  EXPECT_FALSE(gtk_expander_get_expanded(GTK_EXPANDER(achar(pagina, "automacoes-recomendadas"))))
      << "folded once anything is scheduled";
  const char* criadores[] = {"automacoes-nova", "automacoes-pedido-rapido", "automacoes-pedido-rapido-enviar",
                             "automacoes-usar-modelo-0", "automacoes-usar-modelo-4"};
  for (const char* nome : criadores) EXPECT_FALSE(gtk_widget_is_sensitive(achar(pagina, nome))) << nome;
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});

  // Opening a conversation gives new automations a home.
  abrir("Principal");
  estado->notifyListeners();
  teste::girar(20ms);
  for (const char* nome : criadores) EXPECT_TRUE(gtk_widget_is_sensitive(achar(pagina, nome))) << nome;

  // Search and filter narrow the list and its count.
  gtk_entry_set_text(GTK_ENTRY(achar(pagina, "automacoes-busca")), "RESUMO");
  ASSERT_TRUE(teste::esperarAte([&] { return !achar(pagina, "automacao-a2"); }));
  EXPECT_EQ(texto(achar(pagina, "automacoes-contagem")), "1 resultado(s)");
  EXPECT_TRUE(gtk_widget_get_visible(achar(pagina, "automacoes-busca-limpar")));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(pagina, "automacoes-filtro-pausadas")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return !achar(pagina, "automacao-a1"); }));
  EXPECT_TRUE(gtk_widget_get_visible(achar(pagina, "automacoes-vazio")));
  EXPECT_EQ(texto(achar(pagina, "automacoes-contagem")), "0 resultado(s)");
  clicar(achar(pagina, "automacoes-busca-limpar"));
  EXPECT_NE(ate("automacao-a2"), nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(achar(pagina, "automacoes-busca-limpar")));
}

TEST_F(PainelDeAutomacoes, TheAccountMenusRowOpensThePage) {
  instalarPaginaDeAutomacoes();
  incluir(registro("a1", "c1", "Resumo diário", "x", kAgora + kHora));
  auto navegador = std::make_unique<PilhaDePaginas>();
  Navegador::definirRaiz(navegador.get());
  GtkWidget* inicio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(inicio), MenuDaConta(*estado), FALSE, FALSE, 0);
  navegador->empilhar(inicio);
  mostrar(navegador->widget());
  clicar(achar(janela, "menu-da-conta-linha"));
  GtkWidget* linha = ate("menu-da-conta-automacoes");
  ASSERT_NE(linha, nullptr);
  clicar(linha);
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* p = navegador->paginaAtual();
    return p && gtk_widget_get_name(p) == std::string("pagina-automacoes");
  }));
  EXPECT_NE(ate("automacao-a1"), nullptr) << "every conversation's";
  gtk_widget_destroy(janela);
  janela = nullptr;
  Navegador::definirRaiz(nullptr);
}

TEST_F(PainelDeAutomacoes, TheNewButtonGoesUnderTheTitleOnANarrowPanel) {
  for (const auto& [largura, orientacao] :
       {std::pair{420, GTK_ORIENTATION_VERTICAL}, std::pair{640, GTK_ORIENTATION_HORIZONTAL}}) {
    GtkWidget* painel = mostrar(AutomacoesPainel(*estado, "c1", false), largura);
    GtkWidget* cabecalho = achar(painel, "automacoes-cabecalho");
    EXPECT_TRUE(
        teste::esperarAte([&] { return gtk_orientable_get_orientation(GTK_ORIENTABLE(cabecalho)) == orientacao; }, 2s))
        << largura << " px wide, allocated " << gtk_widget_get_allocated_width(painel);
    gtk_widget_destroy(janela);
    janela = nullptr;
  }
}

TEST_F(PainelDeAutomacoes, QuickRequestAndTheRecommendedSectionInAnEmptyStore) {
  const auto c = abrir("Principal");
  GtkWidget* painel = mostrar(AutomacoesPainel(*estado, c.id(), false));
  EXPECT_TRUE(gtk_expander_get_expanded(GTK_EXPANDER(achar(painel, "automacoes-recomendadas"))));
  EXPECT_TRUE(gtk_widget_get_visible(achar(painel, "automacoes-vazio")));

  // A typed request is the trimmed instruction; cancelling uses it up.
  GtkWidget* pedido = achar(painel, "automacoes-pedido-rapido");
  gtk_entry_set_text(GTK_ENTRY(pedido), "  lembrar do relatório  ");
  g_signal_emit_by_name(pedido, "activate");
  GtkWidget* d = dialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(instrucaoDe(d), "lembrar do relatório");
  EXPECT_EQ(texto(achar(d, "automacao-nome")), "");
  EXPECT_EQ(texto(achar(d, "automacao-dialogo-titulo")), "Nova automação");
  EXPECT_TRUE(ativo(achar(d, "automacao-frequencia-umaVez")));
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  clicar(achar(d, "dialogo-botao-cancelar"));
  ASSERT_TRUE(fechado());
  ASSERT_TRUE(teste::esperarAte([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(pedido))).empty(); }));
  EXPECT_TRUE(Automacoes::instance().itens().empty());

  // An empty request opens the empty dialog; blanks do not schedule.
  clicar(achar(painel, "automacoes-pedido-rapido-enviar"));
  d = dialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(instrucaoDe(d), "");
  escrever(d, "   \n ");
  clicar(achar(d, "automacao-salvar"));
  teste::girar(50ms);
  EXPECT_TRUE(gtk_widget_get_visible(d)) << "a blank instruction keeps it open";
  EXPECT_TRUE(Automacoes::instance().itens().empty());
  escrever(d, "Conferir o caixa");
  clicar(achar(d, "automacao-salvar"));
  ASSERT_TRUE(fechado());
  ASSERT_TRUE(teste::esperarAte([&] { return Automacoes::instance().itens().size() == 1; }));
  const Automacao a = Automacoes::instance().itens()[0];
  EXPECT_EQ(a.conversaId, c.id());
  EXPECT_EQ(a.instrucao, "Conferir o caixa");
  EXPECT_EQ(a.proximaExecucao, kAgora + kHora) << "an hour ahead on the store's clock";
  EXPECT_NE(ate("automacao-" + a.id), nullptr);
  EXPECT_FALSE(gtk_expander_get_expanded(GTK_EXPANDER(achar(painel, "automacoes-recomendadas"))));
  EXPECT_FALSE(gtk_widget_get_visible(achar(painel, "automacoes-vazio")));
}

TEST_F(PainelDeAutomacoes, ARecommendedEntryStartsInPortugueseWhateverTheLanguage) {
  const auto c = abrir("Principal");
  teste::NoIdioma ingles("en");
  GtkWidget* painel = mostrar(AutomacoesPainel(*estado, c.id(), false));
  EXPECT_EQ(teste::controlesMalNomeados(painel), std::vector<std::string>{});
  GtkWidget* entrada = achar(painel, "automacoes-recomendada-1");
  EXPECT_EQ(texto(achar(entrada, "automacoes-recomendada-titulo")), "Message monitor");
  clicar(achar(painel, "automacoes-usar-modelo-1"));
  GtkWidget* d = dialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(texto(achar(d, "automacao-nome")), "Monitor de mensagens");
  EXPECT_EQ(instrucaoDe(d), modelosRecomendados()[1].instrucao);
  EXPECT_TRUE(ativo(achar(d, "automacao-frequencia-aCadaHora")));
  EXPECT_EQ(texto(achar(d, "automacao-quando")), dataCurta(kAgora + kHora));
  EXPECT_EQ(texto(achar(d, "automacao-salvar")), "Schedule");
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  clicar(achar(d, "automacao-salvar"));
  ASSERT_TRUE(teste::esperarAte([&] { return Automacoes::instance().itens().size() == 1; }));
  const Automacao a = Automacoes::instance().itens()[0];
  EXPECT_EQ(a.titulo, "Monitor de mensagens");
  EXPECT_EQ(a.frequencia, FrequenciaAutomacao::aCadaHora);
  EXPECT_EQ(a.proximaExecucao, kAgora + kHora);
  EXPECT_TRUE(a.perfil.empty() && a.provedorId.empty() && a.modelo.empty()) << "as the conversation";
}

TEST_F(PainelDeAutomacoes, TheEngineChoiceTheRunTimeAndAProfileThatIsGone) {
  provedoresEMotores(*estado).providers[0].models = {"m1", "m2"};
  ProviderProfile p2("p2");
  p2.name = "p2";
  p2.models = {"org|x"};
  provedoresEMotores(*estado).providers.push_back(p2);
  PerfilAgente revisor;
  revisor.id = "rev";
  revisor.nome = "Revisor";
  base::rodar(PerfisAgente::instance().salvar(revisor));
  const auto c = abrir("Principal");
  GtkWidget* painel = mostrar(AutomacoesPainel(*estado, c.id(), false));

  // A profile, then a model: the model wins and the profile goes.
  clicar(achar(painel, "automacoes-nova"));
  GtkWidget* d = dialogo();
  ASSERT_NE(d, nullptr);
  escrever(d, "Revise o código");
  GtkComboBox* motor = GTK_COMBO_BOX(achar(d, "automacao-motor"));
  EXPECT_STREQ(gtk_combo_box_get_active_id(motor), "");
  ASSERT_TRUE(gtk_combo_box_set_active_id(motor, "perfil:rev"));
  ASSERT_TRUE(gtk_combo_box_set_active_id(motor, "p1|m2"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(achar(d, "automacao-frequencia-semanalmente")), TRUE);

  // A day without an hour leaves the time; a day and an hour set it.
  const std::string antes = texto(achar(d, "automacao-quando"));
  GDateTime* depois = g_date_time_add_days(g_date_time_new_from_unix_local(kAgora / 1000), 2);
  const int ano = g_date_time_get_year(depois), mes = g_date_time_get_month(depois),
            dia = g_date_time_get_day_of_month(depois);
  g_date_time_unref(depois);
  auto escolherDia = [&] {
    clicar(achar(d, "automacao-alterar-quando"));
    GtkWidget* data = dialogo("automacao-dialogo-data");
    ASSERT_NE(data, nullptr);
    zerezi::gtk::mostrarDiaNoCalendario(achar(data, "automacao-calendario"), ano, mes, dia);
    clicar(achar(data, "dialogo-botao-escolher"));
  };
  escolherDia();
  GtkWidget* hora = dialogo("automacao-dialogo-hora");
  ASSERT_NE(hora, nullptr);
  clicar(achar(hora, "dialogo-botao-cancelar"));
  ASSERT_TRUE(fechado("automacao-dialogo-hora"));
  EXPECT_EQ(texto(achar(d, "automacao-quando")), antes);
  escolherDia();
  hora = dialogo("automacao-dialogo-hora");
  ASSERT_NE(hora, nullptr);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(achar(hora, "automacao-hora")), 7);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(achar(hora, "automacao-minuto")), 30);
  clicar(achar(hora, "dialogo-botao-escolher"));
  const std::int64_t escolhido = horaLocal(ano, mes, dia, 7, 30);
  ASSERT_TRUE(teste::esperarAte([&] { return texto(achar(d, "automacao-quando")) == dataCurta(escolhido); }));

  clicar(achar(d, "automacao-salvar"));
  ASSERT_TRUE(teste::esperarAte([&] { return Automacoes::instance().itens().size() == 1; }));
  Automacao a = Automacoes::instance().itens()[0];
  EXPECT_EQ(a.perfil, "");
  EXPECT_EQ(a.provedorId, "p1");
  EXPECT_EQ(a.modelo, "m2");
  EXPECT_EQ(a.frequencia, FrequenciaAutomacao::semanalmente);
  EXPECT_EQ(a.proximaExecucao, escolhido);

  // Editing starts from the record; a model id may hold a "|".
  GtkWidget* cartao = ate("automacao-" + a.id);
  ASSERT_NE(cartao, nullptr);
  clicar(doMenu(cartao, "automacao-editar"));
  d = dialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(texto(achar(d, "automacao-dialogo-titulo")), "Editar automação");
  EXPECT_EQ(texto(achar(d, "automacao-salvar")), "Salvar");
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(achar(d, "automacao-motor"))), "p1|m2");
  EXPECT_TRUE(ativo(achar(d, "automacao-frequencia-semanalmente")));
  ASSERT_TRUE(gtk_combo_box_set_active_id(GTK_COMBO_BOX(achar(d, "automacao-motor")), "p2|org|x"));
  clicar(achar(d, "automacao-salvar"));
  ASSERT_TRUE(teste::esperarAte([&] { return Automacoes::instance().itens()[0].modelo == "org|x"; }));
  a = Automacoes::instance().itens()[0];
  EXPECT_EQ(a.provedorId, "p2");
  EXPECT_EQ(a.proximaExecucao, escolhido);

  // A profile that is gone shows as the conversation's and stays unless changed.
  Automacao orfa = registro("orfa", c.id(), "Órfã", "faça", kAgora + kHora);
  orfa.perfil = "sumiu";
  orfa.intervaloMinutos = 90;
  orfa.frequencia = FrequenciaAutomacao::aCadaHora;
  incluir(orfa);
  cartao = ate("automacao-orfa");
  ASSERT_NE(cartao, nullptr);
  clicar(doMenu(cartao, "automacao-editar"));
  d = dialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(achar(d, "automacao-motor"))), "");
  gtk_entry_set_text(GTK_ENTRY(achar(d, "automacao-nome")), "Órfã revista");
  clicar(achar(d, "automacao-salvar"));
  ASSERT_TRUE(teste::esperarAte([&] { return Automacoes::instance().porId("orfa")->titulo == "Órfã revista"; }));
  EXPECT_EQ(Automacoes::instance().porId("orfa")->perfil, "sumiu");
  EXPECT_EQ(Automacoes::instance().porId("orfa")->intervaloMinutos, 90) << "the interval is not the dialog's";
}

TEST_F(PainelDeAutomacoes, CardsShowTheirStateAndActOnTheStore) {
  const auto c = abrir("Principal");
  Automacao falhou = registro("f", c.id(), "Falhou", "x", kAgora + 1 * kHora);
  falhou.ultimoEstado = "falhou ao iniciar";
  falhou.execucoes = 3;
  Automacao terminou = registro("t", c.id(), "Terminou", "x", kAgora + 2 * kHora);
  terminou.ultimoEstado = "terminou";
  Automacao rodando = registro("r", c.id(), "Rodando", "x", kAgora + 3 * kHora);
  rodando.executando = true;
  rodando.ultimoEstado = "rodando";
  Automacao quinze = registro("q", c.id(), "Quinze", "x", kAgora + 4 * kHora);
  quinze.frequencia = FrequenciaAutomacao::aCadaHora;
  quinze.intervaloMinutos = 15;
  for (auto& a : {falhou, terminou, rodando, quinze}) incluir(a);
  // From the account, not yet switched on here.
  Automacao daConta = registro("d", c.id(), "Da conta", "x", kAgora + 5 * kHora);
  incluir(daConta);
  for (const char* id : {"f", "t", "r", "q"}) base::rodar(Automacoes::instance().ligarAqui(id, true));
  GtkWidget* painel = mostrar(AutomacoesPainel(*estado, c.id(), false));
  ASSERT_NE(ate("automacao-d"), nullptr);

  GtkWidget* sonda = gtk_label_new("");
  gtk_container_add(GTK_CONTAINER(achar(painel, "automacoes-lista")), sonda);
  estiloLocal(sonda, "color: @error_color;");
  GdkRGBA verde{}, ambar{};
  gdk_rgba_parse(&verde, "#16A34A");
  gdk_rgba_parse(&ambar, "#D97706");
  GtkWidget* estadoF = achar(ate("automacao-f"), "automacao-estado");
  EXPECT_EQ(texto(estadoF), "Última: falhou ao iniciar");
  EXPECT_TRUE(mesmaCor(cor(estadoF), cor(sonda))) << "the error colour";
  EXPECT_EQ(texto(achar(ate("automacao-f"), "automacao-execucoes")), "3 execução(ões)");
  GtkWidget* estadoT = achar(ate("automacao-t"), "automacao-estado");
  EXPECT_TRUE(mesmaCor(cor(estadoT), verde));
  EXPECT_EQ(achar(ate("automacao-t"), "automacao-execucoes"), nullptr);
  EXPECT_EQ(texto(achar(ate("automacao-q"), "automacao-frequencia")), "A cada hora · " + dataCurta(kAgora + 4 * kHora));
  EXPECT_EQ(achar(ate("automacao-q"), "automacao-estado"), nullptr) << "never ran";

  GtkWidget* cartaoR = ate("automacao-r");
  EXPECT_TRUE(mesmaCor(cor(achar(cartaoR, "automacao-estado")), ambar));
  EXPECT_NE(achar(cartaoR, "automacao-rodando"), nullptr);
  EXPECT_FALSE(gtk_widget_is_sensitive(achar(cartaoR, "automacao-ativa"))) << "no switching while it runs";
  EXPECT_FALSE(gtk_widget_is_sensitive(doMenu(cartaoR, "automacao-editar")));
  EXPECT_TRUE(gtk_widget_is_sensitive(doMenu(cartaoR, "automacao-executar-agora")));

  // Switched on here with one press; the others never show the line.
  for (const char* id : {"f", "t", "r", "q"})
    EXPECT_EQ(achar(ate(std::string("automacao-") + id), "automacao-ligar-aqui"), nullptr) << id;
  GtkWidget* cartaoD = ate("automacao-d");
  EXPECT_EQ(texto(achar(cartaoD, "automacao-ligar-aqui-nota")),
            "Veio da sua conta. Ligue aqui para rodar neste computador.");
  clicar(achar(cartaoD, "automacao-ligar-aqui"));
  ASSERT_TRUE(teste::esperarAte([&] { return Automacoes::instance().ligadaAqui("d"); }));
  ASSERT_TRUE(teste::esperarAte([&] { return !achar(ate("automacao-d"), "automacao-ligar-aqui"); }));

  // The switch goes to the store.
  gtk_switch_set_active(GTK_SWITCH(achar(ate("automacao-t"), "automacao-ativa")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !Automacoes::instance().porId("t")->ativa; }));
  EXPECT_TRUE(teste::esperarAte([&] {
    GtkWidget* icone = achar(ate("automacao-t"), "automacao-icone");
    return icone && gtk_style_context_has_class(gtk_widget_get_style_context(icone), "dim-label");
  })) << "dimmed when off";

  // Deleting asks first; only "Excluir" deletes.
  clicar(doMenu(ate("automacao-q"), "automacao-excluir"));
  GtkWidget* pergunta = dialogo("dialogo-excluir-automacao");
  ASSERT_NE(pergunta, nullptr);
  clicar(achar(pergunta, "dialogo-botao-cancelar"));
  ASSERT_TRUE(fechado("dialogo-excluir-automacao"));
  EXPECT_TRUE(Automacoes::instance().porId("q").has_value());
  clicar(doMenu(ate("automacao-q"), "automacao-excluir"));
  pergunta = dialogo("dialogo-excluir-automacao");
  ASSERT_NE(pergunta, nullptr);
  clicar(achar(pergunta, "dialogo-botao-excluir"));
  ASSERT_TRUE(teste::esperarAte([&] { return !Automacoes::instance().porId("q"); }));
  ASSERT_TRUE(teste::esperarAte([&] { return !achar(painel, "automacao-q"); }));
  EXPECT_TRUE(Automacoes::instance().apagadas.contains("q")) << "its tombstone is kept";
}

TEST_F(PainelDeAutomacoes, TheTasksPanelTabShowsTheConversationsAutomations) {
  const auto c = abrir("Principal");
  incluir(registro("a1", c.id(), "Minha", "x", kAgora + kHora));
  incluir(registro("a2", "outra", "Alheia", "x", kAgora + kHora));
  GtkWidget* tarefas = mostrar(TarefasPainel({.estado = *estado, .conversaId = c.id(), .todasAsConversas = false}));
  ASSERT_TRUE(teste::esperarAte([&] { return texto(achar(tarefas, "tarefas-contador-automacoes")) == "1"; }));
  clicar(achar(tarefas, "aba-automacoes"));
  EXPECT_NE(ate("automacao-a1"), nullptr);
  EXPECT_EQ(achar(tarefas, "automacao-a2"), nullptr);
  incluir(registro("a3", c.id(), "Mais uma", "x", kAgora + kHora));
  EXPECT_TRUE(teste::esperarAte([&] { return texto(achar(tarefas, "tarefas-contador-automacoes")) == "2"; }))
      << "the count follows the store";
  EXPECT_NE(ate("automacao-a3"), nullptr);
}

// A recommended automation scheduled in a conversation comes due on the
// store's clock and runs as the application's own worker over the fake
// provider; its end comes back to the card.
TEST_F(PainelDeAutomacoes, ARecommendedAutomationComesDueRunsAndItsCardReadsItsEnd) {
  boot::darGanchosDeTrabalhadores(*estado);
  base::rodar(Permissoes::instance().aplicar(Politica::acessoCompleto));
  Tarefas::instance().definirRaizParaTestes(raiz_ + "/tarefas");
  Tarefas::instance().intervaloDoMonitor = 100ms;
  boot::ganchoDeTarefaConcluida(*estado);
  base::rodar(boot::carregarAutomacoes(*estado, "ap-1"));
  Automacoes::instance().agora = [this] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(agora));
  };
  estado->prontoParaAutomacoes = true;
  provedor.responder("POST", "/v1/chat/completions", resposta({"Resumo: nada urgente."}));

  const auto c = abrir("Principal");
  GtkWidget* painel = mostrar(AutomacoesPainel(*estado, c.id(), false));
  clicar(achar(painel, "automacoes-usar-modelo-0"));
  GtkWidget* d = dialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(texto(achar(d, "automacao-nome")), "Resumo diário");
  clicar(achar(d, "automacao-salvar"));
  ASSERT_TRUE(teste::esperarAte([&] { return Automacoes::instance().itens().size() == 1; }));
  const std::string id = Automacoes::instance().itens()[0].id;
  GtkWidget* cartao = ate("automacao-" + id);
  ASSERT_NE(cartao, nullptr);
  EXPECT_EQ(achar(cartao, "automacao-estado"), nullptr);

  base::rodar(Automacoes::instance().verificarVencidas());
  EXPECT_TRUE(Tarefas::instance().lista.empty()) << "not due yet";
  agora = kAgora + kHora + 1000;
  base::rodar(Automacoes::instance().verificarVencidas());
  ASSERT_FALSE(Automacoes::instance().porId(id)->ultimaTarefaId.empty());
  ASSERT_TRUE(teste::esperarAte(
      [&] { return texto(achar(ate("automacao-" + id), "automacao-estado")) == "Última: terminou"; }, 20s))
      << texto(achar(ate("automacao-" + id), "automacao-estado"));
  cartao = ate("automacao-" + id);
  EXPECT_EQ(texto(achar(cartao, "automacao-execucoes")), "1 execução(ões)");
  EXPECT_EQ(texto(achar(cartao, "automacao-frequencia")), "Todos os dias · " + dataCurta(kAgora + kHora + 86'400'000));
  EXPECT_TRUE(gtk_widget_is_sensitive(achar(cartao, "automacao-ativa")));
  const Tarefa* t = Tarefas::instance().porId(Automacoes::instance().porId(id)->ultimaTarefaId);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->conversaId, c.id());
  EXPECT_EQ(t->titulo, "Resumo diário");
}

} // namespace
} // namespace zerezi
