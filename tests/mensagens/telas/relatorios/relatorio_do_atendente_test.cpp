// The AI attendant's messages report against the fake service: what it shows
// of an answer, the query each control sends, late and failed answers, and
// the exports saved as the service built them, from a folder of their own.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/telas/relatorio_do_atendente.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/relatorio_do_atendente.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"

namespace relatorio_do_atendente_teste {
namespace {

namespace fs = std::filesystem;
namespace rda = zerezi::relatorio_do_atendente;
using nlohmann::json;
using teste::achar;
using Consulta = std::map<std::string, std::string>;

using teste::lerArquivo;

// What a program prints on its standard output; empty when it failed.
std::string saidaDe(std::vector<std::string> argumentos) {
  std::vector<char*> argv;
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar* saida = nullptr;
  gint estado = 0;
  GError* erro = nullptr;
  const bool ok = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &saida, nullptr,
                               &estado, &erro);
  std::string r = ok && g_spawn_check_wait_status(estado, nullptr) && saida ? saida : "";
  g_free(saida);
  g_clear_error(&erro);
  return r;
}

// The rows of a CSV file as Python's csv module reads them.
json linhasDoCsv(const std::string& caminho) {
  const std::string s = saidaDe({"python3", "-c",
                                 "import csv, json, sys\n"
                                 "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))",
                                 caminho});
  return json::parse(s, nullptr, false);
}

TEST(RelatorioDoAtendenteTextos, TemposNumerosConsultaENomeDoArquivo) {
  struct Tempo {
    json segundos;
    const char* esperado;
  };
  const Tempo tempos[] = {
      {json(), "–"}, {json("12"), "–"}, {0, "0 s"},    {59.4, "59 s"},  {59.5, "1 min"}, {59.6, "1 min"},
      {60, "1 min"}, {89, "1 min"},     {90, "2 min"}, {612, "10 min"}, {-0.4, "0 s"},
  };
  for (const auto& c : tempos) EXPECT_EQ(rda::tempo(c.segundos), c.esperado) << c.segundos.dump();

  EXPECT_EQ(rda::numero(42), "42");
  EXPECT_EQ(rda::numero(62.5), "62.5");
  EXPECT_EQ(rda::numero(json()), "0");
  EXPECT_EQ(rda::numero("7"), "0");

  EXPECT_EQ(rda::consulta(30, "", "", ""), (Consulta{{"dias", "30"}}));
  EXPECT_EQ(rda::consulta(7, "site:w1", "", "u2"), (Consulta{{"dias", "7"}, {"conta", "site:w1"}, {"membro", "u2"}}));

  EXPECT_EQ(rda::nomeDoArquivo(json{{"de", "2026-12-02"}, {"ate", "2026-12-31"}}, "csv"),
            "zerezi-mensagens-2026-12-02-2026-12-31.csv");
  EXPECT_EQ(rda::nomeDoArquivo(json::object(), "pdf"), "zerezi-mensagens--.pdf");
  EXPECT_EQ(rda::nomeDoArquivo(json(), "csv"), "zerezi-mensagens--.csv");
  // Dates the service sends never take the file out of its folder.
  EXPECT_EQ(rda::nomeDoArquivo(json{{"de", "../../x"}, {"ate", "a/b"}}, "csv"), "zerezi-mensagens-.._.._x-a_b.csv");
}

TEST(RelatorioDoAtendenteArquivo, FicaNumaPastaNovaSoDoUsuarioQueSomeComEle) {
  std::string pasta, caminho;
  {
    rda::ArquivoExportado a("zerezi-mensagens-1-2.csv", std::string("a,b\r\n1,2\r\n\0fim", 14));
    pasta = a.pasta();
    caminho = a.caminho();
    EXPECT_EQ(fs::path(caminho).parent_path(), fs::path(pasta));
    EXPECT_EQ(fs::path(pasta).parent_path(), fs::path(g_get_tmp_dir()));
    struct stat s {};
    ASSERT_EQ(::lstat(pasta.c_str(), &s), 0);
    EXPECT_TRUE(S_ISDIR(s.st_mode));
    EXPECT_EQ(s.st_mode & 0777, 0700u);
    EXPECT_EQ(s.st_uid, ::getuid());
    ASSERT_EQ(::lstat(caminho.c_str(), &s), 0);
    EXPECT_TRUE(S_ISREG(s.st_mode));
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    EXPECT_EQ(lerArquivo(caminho), std::string("a,b\r\n1,2\r\n\0fim", 14));
  }
  EXPECT_FALSE(fs::exists(caminho));
  EXPECT_FALSE(fs::exists(pasta));
}

class RelatorioDoAtendenteNaTela : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "atendente"; }
  void prepararServico() override {
    falso = std::make_unique<fakes::RelatorioDoAtendente>(servico);
    falso->relatorio(fakes::RelatorioDoAtendente::exemplo());
  }
  void SetUp() override {
    CaixaNaTela::SetUp();
    // Notices go to the overlay above the screen that raised them.
    GtkWidget* sobreposicao = gtk_overlay_new();
    pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(sobreposicao), pagina);
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(janela);
    teste::esvaziar();
    original = zerezi::escolhaDeOndeSalvar();
    deOutros = pastasDeExportacao();
  }
  void TearDown() override {
    zerezi::escolhaDeOndeSalvar() = original;
    CaixaNaTela::TearDown();
  }

  // The report on screen, once its first load ended.
  void abrir() {
    relatorio = zerezi::atendente::RelatorioDeMensagens(*estado);
    gtk_box_pack_start(GTK_BOX(pagina), relatorio, TRUE, TRUE, 0);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([this] { return mostra() != "carregando"; }));
  }
  // "carregando", "erro" or "relatorio".
  std::string mostra() const {
    const char* n = gtk_stack_get_visible_child_name(GTK_STACK(relatorio));
    return n ? n : "";
  }
  GtkWidget* em(const std::string& nome) const { return achar(relatorio, nome); }
  std::vector<fakes::PedidoAoServico> pedidos(const std::string& caminho = "/zu/mensagens/atendente/relatorio") const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "GET" && p.caminho == caminho) r.push_back(p);
    return r;
  }
  Consulta ultimaConsulta(const std::string& caminho = "/zu/mensagens/atendente/relatorio") const {
    const auto p = pedidos(caminho);
    return p.empty() ? Consulta{} : fakes::camposDaConsulta(p.back().consulta);
  }
  // Clicks and waits until the report has one more answer.
  void eEspera(const std::function<void()>& gesto) {
    const auto antes = pedidos().size();
    gesto();
    ASSERT_TRUE(teste::esperarAte([&] { return pedidos().size() > antes; }));
    teste::esvaziar();
  }

  // Each number card as "label=value|detail".
  std::vector<std::string> cartoes() const {
    std::vector<std::string> r;
    for (GtkWidget* c : teste::todos(relatorio, [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)) == "atendente-relatorio-kpi";
         })) {
      GtkWidget* d = achar(c, "atendente-relatorio-kpi-detalhe");
      r.push_back(teste::textoDe(achar(c, "atendente-relatorio-kpi-rotulo")) + "=" +
                  teste::textoDe(achar(c, "atendente-relatorio-kpi-valor")) + (d ? "|" + teste::textoDe(d) : ""));
    }
    return r;
  }
  // The rows of a table or list as "name|numbers".
  std::vector<std::string> linhas(const std::string& chave) const {
    std::vector<std::string> r;
    GtkWidget* t = em("atendente-relatorio-" + chave);
    if (!t) return r;
    for (GtkWidget* l : teste::todos(
             t, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "atendente-relatorio-linha"; }))
      r.push_back(teste::textoDe(achar(l, "atendente-relatorio-linha-nome")) + "|" +
                  teste::textoDe(achar(l, "atendente-relatorio-linha-numeros")));
    return r;
  }
  std::vector<std::string> entradas(const char* filtro) const {
    std::vector<std::string> r;
    GtkComboBox* c = GTK_COMBO_BOX(em(filtro));
    GtkTreeModel* m = gtk_combo_box_get_model(c);
    GtkTreeIter it;
    for (bool ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      gchar* texto = nullptr;
      gtk_tree_model_get(m, &it, 0, &texto, -1);
      r.push_back(texto ? texto : "");
      g_free(texto);
    }
    return r;
  }

  // The save dialog answers `destino` (none: cancelled) a moment later, as a
  // real one does; meanwhile it notes what it was offered.
  struct Oferta {
    std::string sugerido;
    std::string fonte;
    bool fonteNaPastaPrivada = false;
    std::string conteudo;
  };
  void dialogoResponde(std::optional<std::string> destino) {
    zerezi::escolhaDeOndeSalvar() = [this, destino](GtkWidget*, std::string sugestao,
                                                    std::function<void(std::optional<std::string>)> pronto) {
      Oferta o;
      o.sugerido = sugestao;
      // The only file of its folder is the one offered.
      for (const auto& e : fs::directory_iterator(g_get_tmp_dir())) {
        if (!e.is_directory() || !e.path().filename().string().starts_with("zerezi-relatorio-")) continue;
        if (std::find(deOutros.begin(), deOutros.end(), e.path()) != deOutros.end()) continue;
        for (const auto& f : fs::directory_iterator(e.path())) {
          o.fonte = f.path().string();
          struct stat s {};
          o.fonteNaPastaPrivada =
              ::lstat(e.path().c_str(), &s) == 0 && (s.st_mode & 0777) == 0700 && s.st_uid == ::getuid();
          o.conteudo = lerArquivo(o.fonte);
        }
      }
      ofertas.push_back(o);
      g_timeout_add_full(
          G_PRIORITY_DEFAULT, 50,
          +[](gpointer d) -> gboolean {
            (*static_cast<std::function<void()>*>(d))();
            return G_SOURCE_REMOVE;
          },
          new std::function<void()>([pronto, destino] { pronto(destino); }),
          +[](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    };
  }
  static std::vector<fs::path> pastasDeExportacao() {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(g_get_tmp_dir()))
      if (e.path().filename().string().starts_with("zerezi-relatorio-")) r.push_back(e.path());
    return r;
  }

  std::unique_ptr<fakes::RelatorioDoAtendente> falso;
  zerezi::EscolhaDeOndeSalvar original;
  GtkWidget* pagina = nullptr;
  GtkWidget* relatorio = nullptr;
  std::vector<Oferta> ofertas;
  std::vector<fs::path> deOutros; // export folders of other programs running now
};

TEST_F(RelatorioDoAtendenteNaTela, MostraOQueOServicoContouComOsNumerosComoVieram) {
  abrir();
  ASSERT_EQ(mostra(), "relatorio");
  EXPECT_EQ(ultimaConsulta(), (Consulta{{"dias", "30"}}));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("atendente-relatorio-dias-30"))));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("atendente-relatorio-dias-7"))));
  EXPECT_EQ(teste::textoDe(em("atendente-relatorio-dias-90")), "90 dias");
  EXPECT_EQ(cartoes(), (std::vector<std::string>{
                           "Conversas=42",
                           "Recebidas=310|280 enviadas",
                           "Respondidas pela IA=62.5%|equipe 37.5%",
                           "1ª resposta=2 min|IA 4 s · equipe 10 min",
                           "Passadas para você=7",
                           "Sugestões=12|9 usadas",
                       }));
  // The day of the month under each column, the whole date in its tooltip.
  gtk_button_clicked(GTK_BUTTON(em("grafico-colunas-alternar")));
  GtkWidget* tabela = em("grafico-colunas-tabela");
  ASSERT_NE(tabela, nullptr);
  EXPECT_EQ(teste::textoDe(gtk_grid_get_child_at(GTK_GRID(tabela), 0, 1)), "29");
  EXPECT_EQ(teste::textoDe(gtk_grid_get_child_at(GTK_GRID(tabela), 2, 3)), "2");
  EXPECT_EQ(teste::textoDe(gtk_grid_get_child_at(GTK_GRID(tabela), 1, 0)), "IA");
  EXPECT_EQ(teste::textoDe(gtk_grid_get_child_at(GTK_GRID(tabela), 2, 0)), "Equipe");
  // The reasons by their labels.
  std::vector<std::string> motivos;
  for (GtkWidget* r : teste::todos(
           relatorio, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "barras-ranking-linha"; }))
    motivos.push_back(teste::textoDe(achar(r, "barras-ranking-rotulo")) + "=" +
                      teste::textoDe(achar(r, "barras-ranking-valor")));
  EXPECT_EQ(motivos, (std::vector<std::string>{zerezi::rotuloDoMotivo("pediu_humano") + "=4",
                                               zerezi::rotuloDoMotivo("manual") + "=3"}));
  // A channel without enviadas_humano shows its enviadas in the team's place.
  EXPECT_EQ(linhas("por_canal"),
            (std::vector<std::string>{"WhatsApp, \"Centro\"|recebidas 200 · IA 120 · equipe 60 · passagens 5",
                                      "Site|recebidas 110 · IA 55 · equipe 45 · passagens 2"}));
  EXPECT_EQ(linhas("por_conta"),
            (std::vector<std::string>{"Loja Centro|recebidas 200 · IA 120 · equipe 60 · passagens 5"}));
  EXPECT_EQ(linhas("por_agente"), (std::vector<std::string>{"Bia|recebidas 310 · IA 175 · equipe 105 · passagens 7"}));
  EXPECT_EQ(linhas("por_membro"),
            (std::vector<std::string>{"Rui|enviadas 70 · 1ª resposta 1 min",
                                      "Celular (app do WhatsApp)|enviadas 35 · 1ª resposta 59 s"}));
  EXPECT_EQ(teste::textoDe(em("atendente-relatorio-nota")), "Só contagens: o Zerezi não guarda o texto das conversas.");
  EXPECT_EQ(entradas("atendente-relatorio-conta"),
            (std::vector<std::string>{"Todas as contas", "Loja Centro", "Site"}));
  EXPECT_EQ(entradas("atendente-relatorio-agente"), (std::vector<std::string>{"Todos os agentes", "Bia"}));
  EXPECT_EQ(entradas("atendente-relatorio-membro"), (std::vector<std::string>{"Toda a equipe", "Rui", "Aparelho"}));
  EXPECT_EQ(teste::controlesMalNomeados(relatorio), std::vector<std::string>{});
  teste::fotografar(janela, "ZEREZI_FOTO_DO_RELATORIO", "relatorio-do-atendente.png");
}

TEST_F(RelatorioDoAtendenteNaTela, EmInglesCadaControleTemNomeNoIdioma) {
  teste::NoIdioma ingles("en");
  abrir();
  EXPECT_EQ(teste::textoDe(em("atendente-relatorio-dias-7")), "7 days");
  EXPECT_EQ(teste::controlesMalNomeados(relatorio), std::vector<std::string>{});
  EXPECT_EQ(teste::textoDe(em("atendente-relatorio-nota")),
            "Counts only: Zerezi does not keep the text of conversations.");
}

TEST_F(RelatorioDoAtendenteNaTela, UmaRespostaSemTotalNemListasMostraZerosETracos) {
  falso->relatorio(json{{"conversas", 5}, {"por_dia", json::array()}, {"por_canal", {"solto", 3}}});
  abrir();
  EXPECT_EQ(cartoes(), (std::vector<std::string>{
                           "Conversas=5",
                           "Recebidas=0|0 enviadas",
                           "Respondidas pela IA=0%|equipe 0%",
                           "1ª resposta=–|IA – · equipe –",
                           "Passadas para você=0",
                           "Sugestões=0|0 usadas",
                       }));
  // Empty lists, and lists of no records, leave their parts out.
  for (const char* parte :
       {"grafico-colunas", "barras-ranking", "atendente-relatorio-por_canal", "atendente-relatorio-por_conta",
        "atendente-relatorio-por_agente", "atendente-relatorio-por_membro"})
    EXPECT_EQ(em(parte), nullptr) << parte;
  EXPECT_NE(em("atendente-relatorio-nota"), nullptr);
}

TEST_F(RelatorioDoAtendenteNaTela, CadaEscolhaRecarregaComAConsultaQueMostra) {
  abrir();
  eEspera([&] { gtk_button_clicked(GTK_BUTTON(em("atendente-relatorio-dias-7"))); });
  EXPECT_EQ(ultimaConsulta(), (Consulta{{"dias", "7"}}));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("atendente-relatorio-dias-7"))));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("atendente-relatorio-dias-30"))));
  // The chip already chosen reloads too, and stays chosen.
  eEspera([&] { gtk_button_clicked(GTK_BUTTON(em("atendente-relatorio-dias-7"))); });
  EXPECT_EQ(ultimaConsulta(), (Consulta{{"dias", "7"}}));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("atendente-relatorio-dias-7"))));

  eEspera([&] { gtk_combo_box_set_active_id(GTK_COMBO_BOX(em("atendente-relatorio-conta")), "site:w1"); });
  eEspera([&] { gtk_combo_box_set_active_id(GTK_COMBO_BOX(em("atendente-relatorio-membro")), "celular"); });
  EXPECT_EQ(ultimaConsulta(), (Consulta{{"dias", "7"}, {"conta", "site:w1"}, {"membro", "celular"}}));
  // The choice survives the new answer's menus.
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(em("atendente-relatorio-conta"))), "site:w1");
  eEspera([&] { gtk_combo_box_set_active(GTK_COMBO_BOX(em("atendente-relatorio-conta")), 0); });
  EXPECT_EQ(ultimaConsulta(), (Consulta{{"dias", "7"}, {"membro", "celular"}}));

  // F5 stands for the pull-down refresh.
  eEspera([&] {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    e->key.keyval = GDK_KEY_F5;
    gtk_widget_event(relatorio, e);
    gdk_event_free(e);
  });
  EXPECT_EQ(ultimaConsulta(), (Consulta{{"dias", "7"}, {"membro", "celular"}}));
}

// Two choices in a row show the second one's report whichever answer comes
// last: an older answer arriving late must not put figures of a period no
// longer chosen under the chip that is.
TEST_F(RelatorioDoAtendenteNaTela, UmaRespostaAntigaQueChegaDepoisNaoTrocaOQueEstaNaTela) {
  falso->relatorioDosDias("7", json{{"conversas", 7}});
  falso->relatorioDosDias("90", json{{"conversas", 90}});
  for (const char* lenta : {"7", "90"}) {
    SCOPED_TRACE(std::string("slow answer: ") + lenta);
    falso->atrasoDosDias("7", std::chrono::milliseconds(std::string(lenta) == "7" ? 600 : 0));
    falso->atrasoDosDias("90", std::chrono::milliseconds(std::string(lenta) == "90" ? 600 : 0));
    abrir();
    const auto antes = pedidos().size();
    gtk_button_clicked(GTK_BUTTON(em("atendente-relatorio-dias-7")));
    gtk_button_clicked(GTK_BUTTON(em("atendente-relatorio-dias-90")));
    ASSERT_TRUE(teste::esperarAte([&] { return pedidos().size() == antes + 2; }));
    teste::girar(std::chrono::milliseconds(900));
    EXPECT_EQ(cartoes().front(), "Conversas=90");
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("atendente-relatorio-dias-90"))));
    gtk_widget_destroy(relatorio);
  }
}

TEST_F(RelatorioDoAtendenteNaTela, APrimeiraCargaQueFalhaMostraSoOErroEUmaFalhaDepoisGuardaORelatorio) {
  falso->falhar("json", 500, R"({"error":{"message":"Relatório indisponível agora"}})");
  abrir();
  EXPECT_EQ(mostra(), "erro");
  EXPECT_EQ(teste::textoDe(em("atendente-relatorio-erro")), "Relatório indisponível agora");
  // Nothing else is offered without a report.
  EXPECT_FALSE(gtk_widget_get_mapped(em("relatorio-csv")));
  EXPECT_FALSE(gtk_widget_get_mapped(em("relatorio-pdf")));
  gtk_widget_destroy(relatorio);

  abrir(); // opened again, it loads again
  ASSERT_EQ(mostra(), "relatorio");
  falso->falhar("json", 503, R"({"error":{"message":"Fora do ar"}})");
  eEspera([&] { gtk_button_clicked(GTK_BUTTON(em("atendente-relatorio-dias-90"))); });
  EXPECT_EQ(mostra(), "relatorio");
  EXPECT_EQ(cartoes().front(), "Conversas=42");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("atendente-relatorio-dias-90"))));
  EXPECT_FALSE(avisou("Fora do ar"));
}

// The export is the service's file, byte for byte, under the report's
// period; it waits for the dialog in a folder made new and only this user's,
// so a link planted at the name it would have had in the shared temporary
// folder is never followed, and the folder goes once the dialog is done.
TEST_F(RelatorioDoAtendenteNaTela, OCsvEOPdfSalvosSaoOsDoServicoEAPastaPrivadaSomeDepois) {
  const fs::path vitima = fs::path(raiz_) / "vitima.txt";
  std::ofstream(vitima) << "não mexa";
  const fs::path plantado = fs::path(g_get_tmp_dir()) / "zerezi-mensagens-2026-12-02-2026-12-31.csv";
  fs::remove(plantado);
  fs::create_symlink(vitima, plantado);
  abrir();
  // Chosen filters go with the export.
  eEspera([&] { gtk_combo_box_set_active_id(GTK_COMBO_BOX(em("atendente-relatorio-agente")), "ag1"); });
  const auto pastasAntes = pastasDeExportacao();

  const std::string destinoCsv = raiz_ + "/salvo.csv";
  dialogoResponde(destinoCsv);
  gtk_button_clicked(GTK_BUTTON(em("relatorio-csv")));
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Arquivo salvo: " + destinoCsv); }));
  ASSERT_EQ(ofertas.size(), 1u);
  EXPECT_EQ(ofertas[0].sugerido, "zerezi-mensagens-2026-12-02-2026-12-31.csv");
  EXPECT_TRUE(ofertas[0].fonteNaPastaPrivada);
  EXPECT_EQ(fs::path(ofertas[0].fonte).filename(), "zerezi-mensagens-2026-12-02-2026-12-31.csv");
  EXPECT_EQ(ultimaConsulta("/zu/mensagens/atendente/relatorio.csv"), (Consulta{{"dias", "30"}, {"agente", "ag1"}}));
  const std::string esperado = falso->csvPara({{"dias", "30"}, {"agente", "ag1"}});
  EXPECT_EQ(ofertas[0].conteudo, esperado);
  EXPECT_EQ(lerArquivo(destinoCsv), esperado);
  const json linhas = linhasDoCsv(destinoCsv);
  ASSERT_TRUE(linhas.is_array()) << "python could not read it";
  EXPECT_EQ(linhas[0], json({"periodo", "2026-12-02", "2026-12-31", "agente=ag1"}));
  EXPECT_EQ(linhas[2], json({"conversas", "42"}));
  bool canal = false;
  for (const auto& l : linhas) canal = canal || l == json({"WhatsApp, \"Centro\"", "200", "120", "60", "5"});
  EXPECT_TRUE(canal);
  EXPECT_EQ(lerArquivo(vitima.string()), "não mexa");
  EXPECT_TRUE(fs::is_symlink(plantado));
  EXPECT_EQ(pastasDeExportacao(), pastasAntes);

  // Cancelled, the folder goes too.
  dialogoResponde(std::nullopt);
  gtk_button_clicked(GTK_BUTTON(em("relatorio-pdf")));
  ASSERT_TRUE(teste::esperarAte([&] { return ofertas.size() == 2; }));
  EXPECT_EQ(ofertas[1].sugerido, "zerezi-mensagens-2026-12-02-2026-12-31.pdf");
  ASSERT_TRUE(teste::esperarAte([&] { return pastasDeExportacao() == pastasAntes; }));

  // Saved, the PDF reads back with the report's own lines.
  const std::string destinoPdf = raiz_ + "/salvo.pdf";
  dialogoResponde(destinoPdf);
  gtk_button_clicked(GTK_BUTTON(em("relatorio-pdf")));
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Arquivo salvo: " + destinoPdf); }));
  EXPECT_EQ(lerArquivo(destinoPdf), falso->pdfPara({{"dias", "30"}, {"agente", "ag1"}}));
  const std::string texto = saidaDe({"pdftotext", "-enc", "UTF-8", destinoPdf, "-"});
  EXPECT_NE(texto.find("Relatório de mensagens"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Período: 2026-12-02 a 2026-12-31"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Filtros: agente=ag1"), std::string::npos) << texto;
  EXPECT_EQ(pastasDeExportacao(), pastasAntes);
  fs::remove(plantado);
}

// Closed while the service builds the file, the report offers nothing and
// leaves no file behind.
TEST_F(RelatorioDoAtendenteNaTela, FechadoDuranteAExportacaoNaoOfereceNadaENaoDeixaArquivo) {
  abrir();
  falso->atrasoDosDias("30", std::chrono::milliseconds(400));
  dialogoResponde(raiz_ + "/x.csv");
  const auto antes = pedidos("/zu/mensagens/atendente/relatorio.csv").size();
  gtk_button_clicked(GTK_BUTTON(em("relatorio-csv")));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos("/zu/mensagens/atendente/relatorio.csv").size() > antes; }));
  gtk_widget_destroy(relatorio);
  teste::girar(std::chrono::milliseconds(700));
  EXPECT_TRUE(ofertas.empty());
  EXPECT_EQ(pastasDeExportacao(), deOutros);
  EXPECT_FALSE(fs::exists(raiz_ + "/x.csv"));
}

TEST_F(RelatorioDoAtendenteNaTela, UmaExportacaoQueFalhaAvisaEOsDatasAusentesDeixamONomeVazio) {
  falso->relatorio(json{{"conversas", 1}});
  abrir();
  dialogoResponde(raiz_ + "/x.csv");
  falso->falhar("csv", 500, "quebrou");
  gtk_button_clicked(GTK_BUTTON(em("relatorio-csv")));
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Não consegui gerar o arquivo agora."); }));
  EXPECT_TRUE(ofertas.empty());
  EXPECT_EQ(mostra(), "relatorio");

  gtk_button_clicked(GTK_BUTTON(em("relatorio-csv")));
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Arquivo salvo: " + raiz_ + "/x.csv"); }));
  ASSERT_EQ(ofertas.size(), 1u);
  EXPECT_EQ(ofertas[0].sugerido, "zerezi-mensagens--.csv");

  conta.clear(); // signed out
  gtk_button_clicked(GTK_BUTTON(em("relatorio-pdf")));
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Entre na sua conta Zerezi."); }));
  EXPECT_EQ(ofertas.size(), 1u);
}

} // namespace
} // namespace relatorio_do_atendente_teste
