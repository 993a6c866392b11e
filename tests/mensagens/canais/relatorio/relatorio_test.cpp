// One website chat's report page: the query each control sends, the figures
// it shows of the answer, overlapping loads, failures, and the CSV export
// through a folder of its own.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/canais/chat_do_site_relatorio.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/mensagens/canais/relatorio/apoio.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"

namespace relatorio_do_site_teste {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using teste::achar;
using Consulta = std::map<std::string, std::string>;

using teste::lerArquivo;

// Other programs on the machine export through folders of the same name at
// the same time: this one keeps its temporary files in a folder of its own,
// so the folders counted are only its own.
const std::string kTemporarioProprio = teste::temporarioProprio("relatorio-do-site");

// The export folders waiting in the temporary folder now.
std::vector<fs::path> pastasDeExportacao() {
  std::vector<fs::path> r;
  for (const auto& e : fs::directory_iterator(g_get_tmp_dir()))
    if (e.is_directory() && e.path().filename().string().starts_with("zerezi-sitechat-")) r.push_back(e.path());
  return r;
}

class RelatorioDoSite : public teste::ChatDoSiteNaTela {
protected:
  void SetUp() override {
    ChatDoSiteNaTela::SetUp();
    original = zerezi::escolhaDeOndeSalvar();
  }
  void TearDown() override {
    zerezi::escolhaDeOndeSalvar() = original;
    ChatDoSiteNaTela::TearDown();
  }

  // The page of the chat, on screen, once its first load has been answered.
  void abrir() {
    relatorio = zerezi::RelatorioDoChatSite(json{{"id", teste::kSiteId}, {"nome", "Loja Aurora"}}, *estado);
    gtk_box_pack_start(GTK_BOX(pagina), relatorio, TRUE, TRUE, 0);
    gtk_widget_show_all(janela);
    esperarCarga();
  }
  void esperarCarga() {
    ASSERT_TRUE(teste::esperarAte([this] { return !gtk_widget_get_visible(em("chat-site-relatorio-progresso")); }));
  }

  GtkWidget* em(const std::string& nome) const { return achar(relatorio, nome); }
  void clicar(const char* nome) { gtk_button_clicked(GTK_BUTTON(em(nome))); }
  void escolherDias(int n) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(em("chat-site-relatorio-dias-" + std::to_string(n))), TRUE);
  }
  void escrever(const char* nome, const char* texto) { gtk_entry_set_text(GTK_ENTRY(em(nome)), texto); }

  // The value and the previous period's line of a figure ("" when none).
  std::pair<std::string, std::string> figura(const std::string& chave) const {
    GtkWidget* linha = em("chat-site-relatorio-" + chave);
    if (!linha) return {"?", "?"};
    GtkWidget* anterior = achar(linha, "chat-site-relatorio-anterior");
    return {teste::textoDe(achar(linha, "chat-site-relatorio-valor")), anterior ? teste::textoDe(anterior) : ""};
  }
  // A breakdown's rows as "name=count".
  std::vector<std::string> itens(const std::string& reparto) const {
    std::vector<std::string> r;
    for (GtkWidget* l : teste::todos(em("chat-site-relatorio-" + reparto), [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)) == "chat-site-relatorio-item";
         }))
      r.push_back(teste::textoDe(achar(l, "chat-site-relatorio-item-nome")) + "=" +
                  teste::textoDe(achar(l, "chat-site-relatorio-item-total")));
    return r;
  }
  Consulta ultimaConsulta() const {
    auto p = pedidosAo("GET", "analytics");
    return p.empty() ? Consulta{} : fakes::camposDaConsulta(p.back().consulta);
  }

  zerezi::EscolhaDeOndeSalvar original;
  GtkWidget* relatorio = nullptr;
};

TEST_F(RelatorioDoSite, AbreEmTrintaDiasComparandoEMostraOQueOServicoMandou) {
  site->relatorio = R"({"atual":{"conversas":12,"satisfacao":4.5,"leads":"3","mensagens":null},
    "anterior":{"conversas":9},
    "por_setor":[{"setor":"Vendas","conversas":5},{"nome":"Suporte","total":2},{"id":7},"solto"],
    "por_hora":[{"hora":14,"conversas":3}]})";
  abrir();
  EXPECT_EQ(ultimaConsulta(), (Consulta{{"dias", "30"}, {"comparar", "1"}}));
  EXPECT_EQ(teste::textoDe(em("chat-site-relatorio-nome")), "Loja Aurora");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("chat-site-relatorio-dias-30"))));
  EXPECT_EQ(figura("conversas"), std::make_pair(std::string("12"), std::string("Período anterior: 9")));
  EXPECT_EQ(figura("satisfacao"), std::make_pair(std::string("4.5"), std::string("Período anterior: —")));
  EXPECT_EQ(figura("leads").first, "3");
  EXPECT_EQ(figura("mensagens").first, "—");
  EXPECT_EQ(figura("visitantes"), std::make_pair(std::string("—"), std::string("Período anterior: —")));
  EXPECT_EQ(itens("por_setor"), (std::vector<std::string>{"Vendas=5", "Suporte=2", "7=0"}));
  EXPECT_EQ(itens("por_pagina"), std::vector<std::string>{});
  EXPECT_NE(em("chat-site-relatorio-por_pagina"), nullptr); // its heading stays
  EXPECT_EQ(itens("por_hora"), std::vector<std::string>{"14=3"});
  teste::fotografar(janela, "ZEREZI_FOTO_DO_CHAT_SITE", "relatorio.png");
}

TEST_F(RelatorioDoSite, CadaControleMandaOPeriodoQueMostra) {
  abrir();
  // Typed dates wait for "Aplicar período", which sends them trimmed.
  escrever("chat-site-relatorio-desde", " 2025-01-01 ");
  escrever("chat-site-relatorio-ate", "2025-01-31\t");
  teste::esvaziar();
  EXPECT_EQ(pedidosAo("GET", "analytics").size(), 1u);
  clicar("chat-site-relatorio-aplicar");
  esperarCarga();
  EXPECT_EQ(ultimaConsulta(),
            (Consulta{{"dias", "30"}, {"comparar", "1"}, {"desde", "2025-01-01"}, {"ate", "2025-01-31"}}));

  // The comparison switch keeps the dates; without it the second lines go.
  gtk_switch_set_active(GTK_SWITCH(em("chat-site-relatorio-comparar")), FALSE);
  esperarCarga();
  EXPECT_EQ(ultimaConsulta(),
            (Consulta{{"dias", "30"}, {"comparar", "0"}, {"desde", "2025-01-01"}, {"ate", "2025-01-31"}}));
  EXPECT_EQ(figura("conversas").second, "");

  // A chip empties the dates before it loads.
  escolherDias(7);
  esperarCarga();
  EXPECT_EQ(ultimaConsulta(), (Consulta{{"dias", "7"}, {"comparar", "0"}}));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(em("chat-site-relatorio-desde"))), std::string());
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(em("chat-site-relatorio-ate"))), std::string());
  EXPECT_EQ(pedidosAo("GET", "analytics").size(), 4u);
}

TEST_F(RelatorioDoSite, DuasEscolhasSeguidasMostramSoADaSegundaQualquerQueSejaAOrdemDasRespostas) {
  site->porDias = {{"7", R"({"atual":{"conversas":7}})"}, {"90", R"({"atual":{"conversas":90}})"}};
  for (const char* lenta : {"7", "90"}) {
    SCOPED_TRACE(std::string("slow answer: ") + lenta);
    site->atrasoPorDias = {{lenta, std::chrono::milliseconds(600)}};
    abrir();
    const auto antes = pedidosAo("GET", "analytics").size();
    escolherDias(7);
    escolherDias(90);
    ASSERT_TRUE(teste::esperarAte([&] { return pedidosAo("GET", "analytics").size() == antes + 2; }));
    // The older answer alone changes nothing, not even the progress bar.
    teste::girar(std::chrono::milliseconds(250));
    EXPECT_NE(figura("conversas").first, "7");
    teste::girar(std::chrono::milliseconds(700));
    esperarCarga();
    EXPECT_EQ(figura("conversas").first, "90");
    gtk_widget_destroy(relatorio);
  }
}

TEST_F(RelatorioDoSite, UmaCargaQueFalhaMostraOErroEGuardaAsFiguras) {
  site->relatorio = R"({"atual":{"conversas":12}})";
  abrir();
  servico.responder("GET", caminhoDo("analytics"), falha(500, "Relatório indisponível"));
  clicar("chat-site-relatorio-aplicar");
  esperarCarga();
  GtkWidget* erro = em("chat-site-relatorio-erro");
  EXPECT_TRUE(gtk_widget_get_visible(erro));
  EXPECT_EQ(teste::textoDe(erro), "Relatório indisponível");
  EXPECT_EQ(figura("conversas").first, "12");
  EXPECT_TRUE(gtk_widget_get_sensitive(em("chat-site-relatorio-aplicar")));
  EXPECT_TRUE(gtk_widget_get_sensitive(em("chat-site-relatorio-exportar")));

  site = &servico.atenderSiteNoRelatorio(teste::kSiteId);
  site->relatorio = R"({"atual":{"conversas":13}})";
  clicar("chat-site-relatorio-aplicar");
  esperarCarga();
  EXPECT_FALSE(gtk_widget_get_visible(erro));
  EXPECT_EQ(figura("conversas").first, "13");
}

// The CSV waits for the save dialog in a folder only this user can read,
// and neither the file nor the folder outlives the dialog.
TEST_F(RelatorioDoSite, OCsvSalvoEhOQueOServicoMandouEAPastaPrivadaSomeDepois) {
  struct Caso {
    const char* nome;
    std::string csv;
    bool semCsv;
    bool salva;
  };
  const Caso casos[] = {
      {"saved", std::string("dia;conversas\r\n2025-01-01;\"Olá, “aspas”\"\n") + '\0' + "fim", false, true},
      {"cancelled", "a,b\n1,2\n", false, false},
      {"an answer without csv", "", true, true},
  };
  abrir();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    site->csv = c.csv;
    site->semCsv = c.semCsv;
    const std::string destino = raiz_ + "/salvo-" + std::to_string(&c - casos) + ".csv";
    std::optional<std::string> sugerido;
    std::vector<fs::path> pastas;
    fs::perms modo{};
    std::string noTemporario;
    zerezi::escolhaDeOndeSalvar() = [&](GtkWidget*, std::string sugestao,
                                        std::function<void(std::optional<std::string>)> pronto) {
      sugerido = sugestao;
      pastas = pastasDeExportacao();
      if (pastas.size() == 1) {
        modo = fs::status(pastas[0]).permissions();
        noTemporario = lerArquivo((pastas[0] / ("zerezi-sitechat-" + std::string(teste::kSiteId) + ".csv")).string());
      }
      pronto(c.salva ? std::optional<std::string>(destino) : std::nullopt);
    };
    const auto antes = pedidosAo("GET", "analytics").size();
    clicar("chat-site-relatorio-exportar");
    ASSERT_TRUE(teste::esperarAte([&] { return sugerido.has_value() && pastasDeExportacao().empty(); }));
    const auto pedidos = pedidosAo("GET", "analytics");
    ASSERT_EQ(pedidos.size(), antes + 1);
    EXPECT_EQ(fakes::camposDaConsulta(pedidos.back().consulta),
              (Consulta{{"dias", "30"}, {"comparar", "1"}, {"csv", "1"}}));
    EXPECT_EQ(*sugerido, "zerezi-sitechat-" + std::string(teste::kSiteId) + ".csv");
    ASSERT_EQ(pastas.size(), 1u);
    EXPECT_EQ(modo, fs::perms::owner_all);
    EXPECT_EQ(noTemporario, c.csv);
    if (c.salva) {
      ASSERT_TRUE(teste::esperarAte([&] { return avisou("Arquivo salvo: " + destino); }));
      EXPECT_EQ(lerArquivo(destino), c.csv);
    } else {
      EXPECT_FALSE(fs::exists(destino));
    }
  }
}

TEST_F(RelatorioDoSite, UmaExportacaoRecusadaAvisaSemPerguntarOndeSalvar) {
  abrir();
  servico.responder("GET", caminhoDo("analytics"), [](const fakes::PedidoAoServico& p) {
    if (fakes::camposDaConsulta(p.consulta).count("csv")) return falha(403, "Sem permissão para exportar");
    return fakes::RespostaDoServico{};
  });
  bool perguntou = false;
  zerezi::escolhaDeOndeSalvar() = [&](GtkWidget*, std::string, std::function<void(std::optional<std::string>)> p) {
    perguntou = true;
    p(std::nullopt);
  };
  clicar("chat-site-relatorio-exportar");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Sem permissão para exportar"); }));
  EXPECT_FALSE(perguntou);
  EXPECT_TRUE(pastasDeExportacao().empty());
}

TEST(ArquivoDoRelatorio, UmIdQueNomeiaOutroLugarFicaUmNomeSoDentroDaPasta) {
  std::string pasta;
  {
    zerezi::chat_do_site::ArquivoDoRelatorio a("../../etc/x y", "conteudo");
    EXPECT_EQ(a.nome(), "zerezi-sitechat-.._.._etc_x_y.csv");
    const fs::path caminho(a.caminho());
    pasta = caminho.parent_path().string();
    EXPECT_EQ(caminho.filename().string(), a.nome());
    EXPECT_EQ(caminho.parent_path().parent_path(), fs::path(g_get_tmp_dir()));
    EXPECT_EQ(lerArquivo(a.caminho()), "conteudo");
    EXPECT_EQ(fs::status(caminho).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_FALSE(fs::exists(pasta));
}

TEST_F(RelatorioDoSite, CadaControleTemNomeNosIdiomas) {
  teste::NomesNosIdiomas nomes;
  abrir();
  EXPECT_EQ(nomes.malNomeados(relatorio), std::vector<std::string>{});
  gtk_widget_destroy(relatorio);
  teste::NoIdioma ingles("en");
  abrir();
  EXPECT_EQ(nomes.malNomeados(relatorio), std::vector<std::string>{});
}

} // namespace
} // namespace relatorio_do_site_teste
