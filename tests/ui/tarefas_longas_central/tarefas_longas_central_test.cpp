// The missions central over the real registry and task registry: chips,
// search and clearing; the row menu pausing, resuming and stopping real
// tasks and the stored mission; the wide and narrow layouts; the detail's
// tabs, lists and "Carregar mais"; and the regression card.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/tarefas_longas_central/com_missoes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/tarefas_longas_central/detalhe_da_missao.hpp"
#include "ui/tarefas_longas_central/tarefas_longas_central.hpp"
#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class CentralDeMissoes : public teste_missoes::ComMissoes {
protected:
  static Json missao(const std::string& id, const char* estado, std::int64_t atualizada, const std::string& pedido) {
    return Json{{"id", id},
                {"conversa_id", "c-" + id},
                {"pedido", pedido},
                {"provedor_id", "p1"},
                {"modelo", "m1"},
                {"iniciada_em", 1000},
                {"atualizada_em", atualizada},
                {"estado", estado},
                {"ciclo", 2},
                {"executor", "SSH servidor"}};
  }
  void gravar(std::vector<Json> missoes) {
    std::ofstream(MissoesLongas::instance().caminhoDoArquivo())
        << Json{{"versao", 2}, {"missoes", Json(missoes)}, {"regressoes", Json::array()}}.dump();
    base::rodar(MissoesLongas::instance().carregar());
  }
  GtkWidget* abrir(int largura, std::vector<MissaoLonga> missoes, EntradasDaCentral entradas = {}) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 760);
    if (!entradas.recursos)
      entradas.recursos = [](const MissaoLonga& m) {
        GtkWidget* r = gtk_label_new(("recursos de " + m.id).c_str());
        gtk_widget_set_name(r, "recursos-de-teste");
        return r;
      };
    central = centralDeMissoes(std::move(entradas), std::move(missoes));
    GtkWidget* sobre = gtk_overlay_new(); // the notices go to the overlay around it
    gtk_container_add(GTK_CONTAINER(sobre), central);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
    teste::esperarAte([&] { return gtk_widget_get_allocated_width(central) >= largura - 20; }, 3s);
    teste::girar(60ms);
    return central;
  }
  GtkWidget* linha(const std::string& id) { return teste::achar(central, "missao-" + id); }
  // Ids of the rows the list shows, top to bottom.
  std::vector<std::string> mostradas() {
    std::vector<std::pair<int, std::string>> r;
    GtkWidget* lista = teste::achar(central, "missoes-lista");
    for (GtkWidget* w : teste::todos(lista, [](GtkWidget* w) { return GTK_IS_LIST_BOX_ROW(w); }))
      if (gtk_widget_get_child_visible(w))
        r.push_back({gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(w)), std::string(gtk_widget_get_name(w)).substr(7)});
    std::sort(r.begin(), r.end());
    std::vector<std::string> ids;
    for (auto& [_, id] : r) ids.push_back(id);
    return ids;
  }
  std::string texto(const char* nome, GtkWidget* dentro = nullptr) {
    return teste::textoDe(teste::achar(dentro ? dentro : central, nome));
  }
  bool visivel(const char* nome) {
    GtkWidget* w = teste::achar(central, nome);
    return w && gtk_widget_is_visible(w);
  }
  void clicar(const char* nome, GtkWidget* dentro = nullptr) {
    GtkWidget* b = teste::achar(dentro ? dentro : central, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(30ms);
    teste::esvaziar();
  }
  void buscar(const char* s) {
    gtk_entry_set_text(GTK_ENTRY(teste::achar(central, "missoes-busca")), s);
    teste::girar(40ms);
    teste::esvaziar();
  }
  std::vector<std::string> entradasDoMenu(GtkWidget* menu) {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(menu, [](GtkWidget* w) { return GTK_IS_MENU_ITEM(w); })) {
      const std::string nome = gtk_widget_get_name(w);
      if (nome.rfind("missao-", 0) == 0) r.push_back(nome);
    }
    return r;
  }
  void escolher(const std::string& id, const char* acao) {
    GtkWidget* mais = teste::achar(linha(id), "missao-mais");
    GtkWidget* menu = teste::menuAbertoPor(mais, [&] { gtk_button_clicked(GTK_BUTTON(mais)); });
    ASSERT_NE(menu, nullptr);
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), teste::achar(menu, acao), TRUE);
    teste::girar(50ms);
  }
  EstadoTarefa estadoDe(const std::string& id) {
    for (const auto& t : Tarefas::instance().lista)
      if (t.id == id) return t.estado;
    return EstadoTarefa::parada;
  }

  GtkWidget* central = nullptr;
};

TEST_F(CentralDeMissoes, ChipsBuscaELimparFiltros) {
  gravar({missao("a", "ativa", 500, "Migrar o banco"), missao("b", "pausada", 400, "Corrigir testes"),
          missao("c", "pausada", 300, "Banco novo"), missao("d", "concluida", 200, "Docs"),
          missao("e", "parada", 100, "Deploy")});
  abrir(1200, MissoesLongas::instance().tudo());
  const std::pair<const char*, const char*> chips[] = {
      {"missoes-filtro-todas", "Todas · 5"},       {"missoes-filtro-execucao", "Em execução · 1"},
      {"missoes-filtro-pausadas", "Pausadas · 2"}, {"missoes-filtro-concluidas", "Concluídas · 1"},
      {"missoes-filtro-falhas", "Falhas · 1"},
  };
  for (const auto& [nome, rotulo] : chips)
    EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(teste::achar(central, nome))), std::string(rotulo));
  EXPECT_EQ(texto("missoes-resumo"), "5 missões · 1 em execução");
  EXPECT_EQ(mostradas(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_FALSE(visivel("missoes-limpar-filtros"));
  GtkWidget* ciclo = teste::achar(linha("a"), "missao-ciclo");
  EXPECT_TRUE(gtk_widget_is_visible(ciclo) && gtk_widget_get_mapped(ciclo));
  EXPECT_EQ(teste::textoDe(ciclo), "Ciclo 2");
  EXPECT_EQ(texto("missao-subtitulo", linha("a")), "m1 · SSH servidor");

  buscar("BANCO");
  EXPECT_EQ(mostradas(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(teste::achar(central, "missoes-filtro-pausadas"))),
            std::string("Pausadas · 2"))
      << "the counts leave the search aside";
  EXPECT_TRUE(visivel("missoes-limpar-filtros"));
  clicar("missoes-filtro-pausadas");
  EXPECT_EQ(mostradas(), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(central, "missoes-filtro-pausadas"))));

  clicar("missoes-limpar-filtros");
  EXPECT_EQ(mostradas().size(), 5u);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(central, "missoes-busca"))), "");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(central, "missoes-filtro-todas"))));
  EXPECT_FALSE(visivel("missoes-limpar-filtros"));

  buscar("   ");
  EXPECT_EQ(mostradas().size(), 5u) << "blanks filter nothing";
  EXPECT_TRUE(visivel("missoes-limpar-filtros"));

  // The list follows the host's redraws: a mission gone, another state.
  auto missoes = MissoesLongas::instance().tudo();
  missoes.erase(std::remove_if(missoes.begin(), missoes.end(), [](const auto& m) { return m.id == "e"; }),
                missoes.end());
  for (auto& m : missoes)
    if (m.id == "d") m.estado = EstadoMissaoLonga::ativa;
  atualizarCentralDeMissoes(central, missoes);
  EXPECT_EQ(mostradas(), (std::vector<std::string>{"a", "d", "b", "c"}));
  EXPECT_EQ(texto("missoes-resumo"), "4 missões · 2 em execução");
}

TEST_F(CentralDeMissoes, EstadoVazioComESemFiltros) {
  int limites = 0;
  abrir(1200, {}, {.configurarLimites = [&] { ++limites; }});
  EXPECT_EQ(texto("missoes-vazio-titulo"), "Nenhuma missão longa registrada neste aparelho.");
  clicar("missoes-configurar-limites");
  EXPECT_EQ(limites, 1);
  clicar("missoes-filtro-falhas");
  EXPECT_EQ(texto("missoes-vazio-titulo"), "Nenhuma missão corresponde aos filtros.");
  EXPECT_EQ(teste::achar(central, "missoes-configurar-limites"), nullptr);
}

TEST_F(CentralDeMissoes, OMenuPausaRetomaEParaAsTarefasEAMissao) {
  // "outra" lives in the conversation of another account.
  auto deOutra = missao("outra", "ativa", 200, "De outra conta");
  deOutra["conversa_id"] = "c-outra";
  gravar({missao("a", "ativa", 500, "Rodando"), missao("b", "pausada", 400, "Pausada"),
          missao("d", "aguardandoTarefa", 300, "Esperando"), deOutra});
  const Tarefa ta = iniciarTarefa("c-a");
  const Tarefa tb = iniciarTarefa("c-b");
  const Tarefa td = iniciarTarefa("c-d");
  ASSERT_TRUE(base::rodar(Tarefas::instance().pausar(tb.id)));
  auto& registro = MissoesLongas::instance();
  abrir(1200, registro.tudo());

  GtkWidget* mais = teste::achar(linha("a"), "missao-mais");
  GtkWidget* menu = teste::menuAbertoPor(mais, [&] { gtk_button_clicked(GTK_BUTTON(mais)); });
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(entradasDoMenu(menu),
            (std::vector<std::string>{"missao-pausar", "missao-parar", "missao-abrir", "missao-copiar"}));
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), teste::achar(menu, "missao-pausar"), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return registro.daConversa("c-a")->estado == EstadoMissaoLonga::pausada; }, 10s));
  EXPECT_EQ(registro.daConversa("c-a")->proximoPasso, "Pausada pela pessoa.");
  EXPECT_EQ(estadoDe(ta.id), EstadoTarefa::pausada);

  escolher("b", "missao-retomar");
  ASSERT_TRUE(teste::esperarAte([&] { return estadoDe(tb.id) == EstadoTarefa::rodando; }, 10s));

  escolher("d", "missao-parar");
  // The turn's stop ends the mission at once; the central's own reason
  // replaces it once the tasks are stopped.
  ASSERT_TRUE(teste::esperarAte([&] { return registro.daConversa("c-d")->estado == EstadoMissaoLonga::parada; }, 10s));
  EXPECT_TRUE(teste::esperarAte([&] { return registro.daConversa("c-d")->proximoPasso == "Parada pela pessoa."; }, 10s))
      << registro.daConversa("c-d")->proximoPasso;
  EXPECT_EQ(estadoDe(td.id), EstadoTarefa::parada);

  escolher("b", "missao-copiar");
  GtkClipboard* area = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  auto copiado = [&] {
    gchar* c = gtk_clipboard_wait_for_text(area);
    std::string r = c ? c : "";
    g_free(c);
    return r;
  };
  EXPECT_EQ(copiado(), resumoDaMissao(*registro.daConversa("c-b")));

  // Another account's mission: every choice does nothing at all.
  escolher("outra", "missao-pausar");
  escolher("outra", "missao-copiar");
  teste::girar(200ms);
  EXPECT_EQ(registro.daConversa("c-outra")->estado, EstadoMissaoLonga::ativa);
  EXPECT_EQ(copiado(), resumoDaMissao(*registro.daConversa("c-b")));
}

// A mission the brake paused says so as its next step, and a resume that
// cannot start tells why where it was asked for, changing nothing.
TEST_F(CentralDeMissoes, RetomarQueNaoPodeComecarDizPorQue) {
  auto freada = missao("b", "pausada", 400, "Pausada pelo freio");
  freada["proximo_passo"] = retomada_duravel::kTextoDoFreio;
  gravar({freada});
  abrir(1200, MissoesLongas::instance().tudo());
  GtkWidget* detalhe = teste::achar(central, "detalhe-da-missao");
  ASSERT_NE(detalhe, nullptr);
  EXPECT_EQ(texto("info-valor", teste::achar(detalhe, "info-proximo-passo")), retomada_duravel::kTextoDoFreio);

  clicar("missao-retomar", teste::achar(detalhe, "detalhe-acoes"));
  const std::string aviso = "Não há um checkpoint seguro disponível para retomar.";
  EXPECT_TRUE(teste::esperarAte([&] {
    return !teste::todos(janela, [&](GtkWidget* w) { return GTK_IS_LABEL(w) && teste::textoDe(w) == aviso; }).empty();
  }, 3s));
  EXPECT_EQ(MissoesLongas::instance().daConversa("c-b")->estado, EstadoMissaoLonga::pausada);
}

TEST_F(CentralDeMissoes, LarguraLargaMostraListaEDetalheEstreitaUmDeCadaVez) {
  gravar({missao("a", "ativa", 500, "Primeira"), missao("b", "pausada", 400, "Segunda"),
          missao("c", "concluida", 300, "Terceira")});
  abrir(1200, MissoesLongas::instance().tudo());
  auto destacada = [&](const std::string& id) {
    return gtk_style_context_has_class(gtk_widget_get_style_context(linha(id)), "missao-destacada");
  };
  ASSERT_TRUE(visivel("detalhe-da-missao"));
  EXPECT_TRUE(gtk_widget_is_visible(teste::achar(central, "missoes-lista")));
  EXPECT_FALSE(visivel("missoes-voltar"));
  EXPECT_NE(texto("detalhe-titulo").find("Primeira"), std::string::npos) << "nothing tapped: the first one";
  EXPECT_TRUE(destacada("a"));

  gtk_widget_activate(linha("b"));
  teste::girar(40ms);
  EXPECT_NE(texto("detalhe-titulo").find("Segunda"), std::string::npos);
  EXPECT_TRUE(destacada("b"));
  EXPECT_FALSE(destacada("a"));

  // The tapped mission no longer passes: the first of the list takes over.
  buscar("terceira");
  EXPECT_NE(texto("detalhe-titulo").find("Terceira"), std::string::npos);
  EXPECT_TRUE(destacada("c"));
  buscar("");

  gtk_window_resize(GTK_WINDOW(janela), 700, 760);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(central) < 800; }, 3s));
  teste::girar(60ms);
  EXPECT_TRUE(visivel("missoes-voltar")) << "a row was tapped: the narrow window shows its detail alone";
  EXPECT_FALSE(gtk_widget_is_visible(teste::achar(central, "missoes-lista")));
  clicar("missoes-voltar");
  EXPECT_TRUE(gtk_widget_is_visible(teste::achar(central, "missoes-lista")));
  EXPECT_FALSE(visivel("detalhe-da-missao"));
  EXPECT_FALSE(destacada("b")) << "no highlight in the narrow list";
  gtk_widget_activate(linha("c"));
  teste::girar(40ms);
  EXPECT_TRUE(visivel("detalhe-da-missao"));
  EXPECT_NE(texto("detalhe-titulo").find("Terceira"), std::string::npos);
  EXPECT_FALSE(gtk_widget_is_visible(teste::achar(central, "missoes-lista")));
}

MissaoLonga missaoEmMemoria(EstadoMissaoLonga estado) {
  MissaoLonga m;
  m.id = "m";
  m.conversaId = "c-m";
  m.pedido = "Missão longa";
  m.estado = estado;
  m.iniciadaEm = 1000;
  m.atualizadaEm = 61'000;
  return m;
}

int quantos(GtkWidget* raiz, const char* nome) {
  return static_cast<int>(teste::todos(raiz, [&](GtkWidget* w) {
                            return gtk_widget_get_name(w) == std::string(nome) && gtk_widget_get_mapped(w);
                          }).size());
}

TEST_F(CentralDeMissoes, DuzentasMissoesRedesenhamSemTravarOLaco) {
  std::vector<MissaoLonga> missoes;
  for (int i = 0; i < 200; ++i) {
    auto m = missaoEmMemoria(i % 3 ? EstadoMissaoLonga::pausada : EstadoMissaoLonga::ativa);
    m.id = "m" + std::to_string(i);
    m.conversaId = "c-" + m.id;
    m.pedido = "Missão número " + std::to_string(i);
    m.atualizadaEm = 1000 + i;
    missoes.push_back(m);
  }
  abrir(1200, missoes);
  ASSERT_EQ(mostradas().size(), 200u);
  // The page redraws every second: rows are kept, only what changed is set.
  GtkWidget* primeira = linha("m0");
  const auto inicio = g_get_monotonic_time();
  for (int k = 0; k < 5; ++k) {
    for (auto& m : missoes) m.custoCentavos += 1;
    atualizarCentralDeMissoes(central, missoes);
    teste::girar(1ms);
  }
  const auto porRedesenho = (g_get_monotonic_time() - inicio) / 5 / 1000;
  EXPECT_EQ(linha("m0"), primeira) << "the row was kept";
  EXPECT_LT(porRedesenho, 250) << "ms per redraw of 200 missions";
  // Typing in the search narrows the same rows in place.
  const auto busca = g_get_monotonic_time();
  buscar("número 19");
  EXPECT_EQ(mostradas().size(), 11u);
  EXPECT_LT((g_get_monotonic_time() - busca) / 1000, 250) << "ms for one keystroke's filter";
  RecordProperty("ms_por_redesenho", static_cast<int>(porRedesenho));
}

TEST_F(CentralDeMissoes, DetalheComCincoAbasEListasQueCarregamMais) {
  auto m = missaoEmMemoria(EstadoMissaoLonga::pausada);
  for (int i = 1; i <= 120; ++i) m.marcos.push_back({1000 + i * 1000, i, i == 7});
  m.ultimoCheckpoint = "ref";
  m.tarefas = {{"t1", 1000, std::nullopt, std::nullopt, "Compilar"},
               {"t2", 5000, 9000, true, "Testar"},
               {"t3", 5000, 9000, std::nullopt, ""},
               {"t4", 9000, 4000, false, "Relógio torto"}};
  m.falhas = {{2000, "Primeira falha", "x"}, {3000, "Rede caiu", "y"}};
  abrir(1200, {m});
  GtkWidget* detalhe = teste::achar(central, "detalhe-da-missao");
  const char* abas[] = {"Visão geral", "Linha do tempo", "Recursos", "Log", "Histórico"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(teste::achar(detalhe, "detalhe-aba-" + std::to_string(i)))),
              std::string(abas[i]));
  EXPECT_EQ(teste::achar(teste::achar(detalhe, "detalhe-acoes"), "missao-copiar"), nullptr)
      << "copying is the icon beside the title";
  EXPECT_NE(teste::achar(detalhe, "detalhe-copiar-resumo"), nullptr);
  EXPECT_NE(teste::achar(teste::achar(detalhe, "detalhe-acoes"), "missao-retomar"), nullptr);

  // Overview of a paused mission with failures.
  EXPECT_EQ(texto("info-valor", teste::achar(detalhe, "info-checkpoint")), "Último checkpoint salvo no ciclo 7");
  EXPECT_EQ(texto("info-valor", teste::achar(detalhe, "info-ultimo-motivo")), "Rede caiu");
  EXPECT_EQ(texto("info-valor", teste::achar(detalhe, "info-segundo-plano")), "1 tarefa em segundo plano");
  EXPECT_EQ(texto("info-valor", teste::achar(detalhe, "info-fechar")), "Fechar interrompe os processos com checkpoint");

  clicar("detalhe-aba-1", detalhe);
  EXPECT_EQ(quantos(detalhe, "detalhe-marco"), 50);
  EXPECT_NE(texto("evento-titulo", teste::achar(detalhe, "detalhe-marco")).find("Ciclo 120"), std::string::npos)
      << "newest first";
  clicar("detalhe-carregar-mais", detalhe);
  EXPECT_EQ(quantos(detalhe, "detalhe-marco"), 100);
  clicar("detalhe-carregar-mais", detalhe);
  EXPECT_EQ(quantos(detalhe, "detalhe-marco"), 120);
  EXPECT_EQ(teste::achar(detalhe, "detalhe-carregar-mais"), nullptr);

  clicar("detalhe-aba-3", detalhe);
  std::vector<std::string> log;
  for (GtkWidget* w :
       teste::todos(detalhe, [](GtkWidget* w) { return gtk_widget_get_name(w) == std::string("detalhe-tarefa"); }))
    log.push_back(texto("evento-titulo", w) + " | " + texto("evento-subtitulo", w));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_NE(log[0].find("Relógio torto"), std::string::npos);
  EXPECT_NE(log[0].find(" · 0s · Falhou"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("Tarefa |"), std::string::npos) << "an empty summary reads Tarefa: " << log[1];
  EXPECT_NE(log[1].find("4s · Falhou"), std::string::npos) << "ended without ok: " << log[1];
  EXPECT_NE(log[2].find("4s · Concluída"), std::string::npos) << log[2];
  EXPECT_NE(log[3].find("Em andamento"), std::string::npos) << log[3];

  clicar("detalhe-aba-1", detalhe);
  EXPECT_EQ(quantos(detalhe, "detalhe-marco"), 50) << "another tab starts the list over";

  clicar("detalhe-aba-4", detalhe);
  EXPECT_EQ(texto("evento-titulo", teste::achar(detalhe, "detalhe-falha")), "Rede caiu");
  clicar("detalhe-aba-2", detalhe);
  EXPECT_EQ(texto("recursos-de-teste", detalhe), "recursos de m");

  // Running, the last reason goes and the close is safe only with a task pending.
  m.estado = EstadoMissaoLonga::ativa;
  atualizarCentralDeMissoes(central, {m});
  clicar("detalhe-aba-0", detalhe);
  EXPECT_EQ(teste::achar(detalhe, "info-ultimo-motivo"), nullptr);
  EXPECT_NE(teste::achar(teste::achar(detalhe, "detalhe-acoes"), "missao-pausar"), nullptr);
  m.tarefas.clear();
  m.marcos.clear();
  atualizarCentralDeMissoes(central, {m});
  EXPECT_EQ(texto("info-valor", teste::achar(detalhe, "info-fechar")),
            "Aguarde o checkpoint: o ciclo atual ainda está gravando");
  EXPECT_EQ(texto("info-valor", teste::achar(detalhe, "info-checkpoint")), "Último checkpoint salvo");
}

TEST_F(CentralDeMissoes, DetalheDeUmaMissaoSemNadaENomesNosIdiomas) {
  abrir(1200, {missaoEmMemoria(EstadoMissaoLonga::concluida)});
  GtkWidget* detalhe = teste::achar(central, "detalhe-da-missao");
  EXPECT_EQ(texto("info-valor", teste::achar(detalhe, "info-checkpoint")), "Nenhum checkpoint salvo ainda");
  EXPECT_EQ(texto("info-valor", teste::achar(detalhe, "info-fechar")), "Pode fechar com segurança");
  const std::pair<const char*, const char*> notas[] = {
      {"detalhe-aba-1", "Sem marcos ainda. Cada ciclo aparece aqui."},
      {"detalhe-aba-3", "Nenhum processo em segundo plano nesta missão."},
      {"detalhe-aba-4", "Nenhuma falha registrada."},
  };
  for (const auto& [aba, nota] : notas) {
    clicar(aba, detalhe);
    EXPECT_EQ(texto("detalhe-nada", detalhe), nota);
    EXPECT_EQ(teste::achar(detalhe, "detalhe-carregar-mais"), nullptr);
  }
  EXPECT_TRUE(teste::controlesMalNomeados(central).empty());
  gtk_widget_destroy(janela);
  janela = nullptr;

  teste::NoIdioma ingles("en");
  EXPECT_EQ(rotuloAbaRecursos(), "Task resources");
  abrir(700, {missaoEmMemoria(EstadoMissaoLonga::ativa)});
  const auto mal = teste::controlesMalNomeados(central);
  EXPECT_TRUE(mal.empty()) << mal.front();
}

TEST_F(CentralDeMissoes, CartaoDoCenarioDeRegressao) {
  CenarioRegressaoMissao c;
  c.id = "r1";
  c.motivo = "incorreta";
  c.cenario = "Uma missão de código errou o teste.";
  c.ciclo = 4;
  c.temCheckpoint = true;
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* cartao = cartaoCenarioRegressao(c);
  gtk_container_add(GTK_CONTAINER(janela), cartao);
  gtk_widget_show_all(janela);
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "cenario-texto")), c.cenario);
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "cenario-motivo")),
            "Motivo fechado: incorreta · Ciclo 4 · Checkpoint salvo");
  EXPECT_TRUE(teste::controlesMalNomeados(cartao).empty());

  // The verdict goes through the registry; a second press changes nothing.
  gravar({missao("a", "pausada", 500, "Com nota ruim")});
  auto& registro = MissoesLongas::instance();
  base::rodar(registro.registrarFeedbackParaRegressao(agora, "down", "c-a", "completed", "msg-1", "incorrect"));
  const auto aguardando = registro.aguardandoRevisao();
  ASSERT_EQ(aguardando.size(), 1u) << "a poor rating of a mission's answer awaits review";
  gtk_widget_destroy(janela);
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  cartao = cartaoCenarioRegressao(aguardando.front());
  gtk_container_add(GTK_CONTAINER(janela), cartao);
  gtk_widget_show_all(janela);
  gtk_button_clicked(GTK_BUTTON(teste::achar(cartao, "cenario-aprovar")));
  ASSERT_TRUE(teste::esperarAte([&] { return registro.aguardandoRevisao().empty(); }));
  EXPECT_EQ(registro.regressoes().front().estado, EstadoRevisaoRegressao::aprovada);
  gtk_button_clicked(GTK_BUTTON(teste::achar(cartao, "cenario-descartar")));
  teste::girar(100ms);
  EXPECT_EQ(registro.regressoes().front().estado, EstadoRevisaoRegressao::aprovada);
}

} // namespace
} // namespace zerezi
