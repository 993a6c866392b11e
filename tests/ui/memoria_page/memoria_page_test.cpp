// The memory page: writing, editing, switching and forgetting memories on
// this device, the master switch, and the account's sync and refusals.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "app/estado/familias/dados_da_conta.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "tests/ui/memoria_page/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"

using namespace zerezi;
using nlohmann::json;

namespace {

struct PaginaDeMemoria : teste::TelaDaMemoria {};

TEST_F(PaginaDeMemoria, WritingAndEditingStayOnThisDeviceAndBlankTextsChangeNothing) {
  abrir();
  EXPECT_TRUE(visivel("memoria-vazia"));
  EXPECT_FALSE(visivel("memoria-sincronizar"));
  EXPECT_FALSE(visivel("memoria-apagar-tudo"));
  EXPECT_NE(texto("memoria-explicacao-texto").find("fica somente neste aparelho"), std::string::npos);

  gtk_button_clicked(GTK_BUTTON(w("memoria-lembrar")));
  GtkWidget* d = dialogo("memoria-editor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Lembrar disto");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), teste::achar(d, "dialogo-campo"));
  responderAoEditor("  prefere café sem açúcar \n");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 1; }));

  auto banco = noBanco();
  ASSERT_EQ(banco.size(), 1u);
  const Memoria nova = banco[0];
  EXPECT_EQ(nova.texto, "prefere café sem açúcar");
  EXPECT_EQ(nova.origem, "você escreveu");
  EXPECT_TRUE(nova.ativa);
  EXPECT_FALSE(nova.automatica);
  EXPECT_EQ(nova.syncState, "local");
  EXPECT_EQ(nova.conta, conta());
  EXPECT_EQ(nova.createdAt, nova.updatedAt);
  EXPECT_EQ(resumo(nova.id()), "você escreveu · aguardando sincronização");
  EXPECT_TRUE(visivel("memoria-apagar-tudo"));
  EXPECT_FALSE(visivel("memoria-vazia"));

  // Nothing to save: the dialog cancelled, or a text of blanks, new or edited.
  struct Caso {
    bool editar;
    const char* texto;
    const char* botao;
  } casos[] = {{false, "   \n\t ", "confirmar"}, {true, "  \n ", "confirmar"}, {true, "outra coisa", "cancelar"},
               {false, "não vale", "cancelar"}};
  for (const auto& c : casos) {
    if (c.editar) gtk_widget_activate(linha(nova.id()));
    else gtk_button_clicked(GTK_BUTTON(w("memoria-lembrar")));
    responderAoEditor(c.texto, c.botao);
    teste::girar(std::chrono::milliseconds(50));
    EXPECT_EQ(noBanco(), std::vector<Memoria>{nova}) << c.texto;
  }

  gtk_widget_activate(linha(nova.id()));
  d = dialogo("memoria-editor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Editar lembrança");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-campo")), "prefere café sem açúcar");
  responderAoEditor("prefere chá");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"prefere chá"}; }));
  banco = noBanco();
  ASSERT_EQ(banco.size(), 1u);
  EXPECT_EQ(banco[0].id(), nova.id());
  EXPECT_EQ(banco[0].syncState, "dirty");
  EXPECT_EQ(banco[0].createdAt, nova.createdAt);
  EXPECT_GE(banco[0].updatedAt, nova.updatedAt);
  EXPECT_TRUE(servico.pedidos().empty()) << "nothing goes to a service without an account";
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));
}

TEST_F(PaginaDeMemoria, SwitchingOneOffStrikesItThroughAndTheListComesBackFromTheDatabase) {
  const Memoria antiga = gravar("mora em Lisboa", 1000);
  const Memoria nova = gravar("tem um gato", 2000, std::nullopt, "synced");
  abrir();
  EXPECT_EQ(linhas(), (std::vector<std::string>{"tem um gato", "mora em Lisboa"})) << "latest change first";
  EXPECT_EQ(resumo(nova.id()), "anotada na conversa · sincronizada na sua conta");

  GtkWidget* interruptor = teste::achar(linha(antiga.id()), "memoria:ativa:" + antiga.id());
  gtk_switch_set_active(GTK_SWITCH(interruptor), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !comTexto(noBanco(), "mora em Lisboa")->ativa; }));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().front() == "mora em Lisboa"; })) << "it changed last";
  const auto desligada = *comTexto(noBanco(), "mora em Lisboa");
  EXPECT_EQ(desligada.syncState, "dirty");
  EXPECT_GT(desligada.updatedAt, 2000);
  GtkWidget* row = linha(antiga.id());
  EXPECT_FALSE(gtk_switch_get_state(GTK_SWITCH(teste::achar(row, "memoria:ativa:" + antiga.id()))));
  EXPECT_NE(std::string(gtk_label_get_label(GTK_LABEL(teste::achar(row, "memoria-texto")))).find("<s>"), std::string::npos);
  EXPECT_TRUE(temClasse(teste::achar(row, "memoria-icone"), "dim-label"));
  EXPECT_FALSE(temClasse(teste::achar(row, "memoria-icone"), "memoria-icone-ativa"));
  EXPECT_TRUE(temClasse(teste::achar(linha(nova.id()), "memoria-icone"), "memoria-icone-ativa"));

  // Another writer's memory shows at the next reload, which every action ends with.
  gravar("escreve em Rust", 1'000'000'000'000'000);
  gtk_switch_set_active(GTK_SWITCH(teste::achar(linha(antiga.id()), "memoria:ativa:" + antiga.id())), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 3; }));
  EXPECT_EQ(linhas().front(), "escreve em Rust");
  EXPECT_TRUE(comTexto(noBanco(), "mora em Lisboa")->ativa);
}

TEST_F(PaginaDeMemoria, TheMasterSwitchIsStoredAndChangesOnlyItsSubtitle) {
  gravar("mora em Lisboa", 1000);
  abrir();
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("memoria-ativa"))));
  EXPECT_EQ(texto("memoria-ativa-resumo"), "usando nas respostas");

  gtk_switch_set_active(GTK_SWITCH(w("memoria-ativa")), FALSE);
  EXPECT_TRUE(teste::esperarAte([&] { return texto("memoria-ativa-resumo") == "desligada: nada é anotado nem usado"; }));
  EXPECT_FALSE(store->memoriaAtiva());
  EXPECT_EQ(linhas(), std::vector<std::string>{"mora em Lisboa"});

  // The page goes before the state it reads.
  pilha->desempilhar();
  teste::esvaziar();
  reabrir();
  EXPECT_FALSE(store->memoriaAtiva()) << "written to the settings file";
  abrir();
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("memoria-ativa"))));
}

TEST_F(PaginaDeMemoria, TheButtonAsksBeforeForgettingAndForgettingAllEmptiesThisDevice) {
  const Memoria a = gravar("mora em Lisboa", 1000);
  gravar("tem um gato", 2000);
  gravar("escreve em Rust", 3000);
  abrir();

  gtk_button_clicked(GTK_BUTTON(teste::achar(linha(a.id()), "memoria:apagar:" + a.id())));
  GtkWidget* d = dialogo("memoria-confirmar");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Esquecer esta lembrança?");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-texto")), "mora em Lisboa");
  clicarNoDialogo("memoria-confirmar", "dialogo-botao-cancelar");
  EXPECT_EQ(noBanco().size(), 3u);

  gtk_button_clicked(GTK_BUTTON(teste::achar(linha(a.id()), "memoria:apagar:" + a.id())));
  clicarNoDialogo("memoria-confirmar", "memoria:confirmar-apagar");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 2; }));
  EXPECT_FALSE(comTexto(noBanco(), "mora em Lisboa"));

  gtk_button_clicked(GTK_BUTTON(w("memoria-apagar-tudo")));
  d = dialogo("memoria-esquecer-tudo");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-texto")), "Apaga todas as lembranças deste aparelho. As conversas continuam.");
  clicarNoDialogo("memoria-esquecer-tudo", "memoria:confirmar-esquecer-tudo");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("memoria-vazia"); }));
  EXPECT_TRUE(noBanco().empty());
  EXPECT_TRUE(linhas().empty());
  EXPECT_FALSE(visivel("memoria-apagar-tudo"));
  EXPECT_EQ(nucleo(*estado).totalMemorias, 0);
}

TEST_F(PaginaDeMemoria, ASwipeTowardsTheStartForgetsWithoutAskingAndAShortOneDoesNothing) {
  const Memoria a = gravar("mora em Lisboa", 1000);
  const Memoria b = gravar("tem um gato", 2000);
  abrir();
  GtkWidget* row = linha(a.id());
  const int largura = gtk_widget_get_allocated_width(row);
  ASSERT_GT(largura, 100);

  deslizar(row, -largura * 0.1);
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(noBanco().size(), 2u);
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(linha(a.id()), "memoria-fundo-do-deslize")));
  EXPECT_EQ(teste::janelaChamada("memoria-editor"), nullptr) << "a swipe is not a tap";

  deslizar(row, -largura * 0.6);
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"tem um gato"}; }));
  EXPECT_EQ(noBanco(), std::vector<Memoria>{b});
  EXPECT_EQ(teste::janelaChamada("memoria-confirmar"), nullptr) << "a swipe does not ask";
  EXPECT_EQ(teste::janelaChamada("memoria-editor"), nullptr) << "nor opens the editor";
}

TEST_F(PaginaDeMemoria, IsRegisteredForTheSettingsAndTheProfile) {
  instalarPaginaDeMemoria();
  ASSERT_TRUE(PaginasDosAjustes::tem("memoria"));
  pagina = mostrar(PaginasDosAjustes::criar("memoria", *estado, true));
  ASSERT_NE(pagina, nullptr);
  EXPECT_EQ(std::string(gtk_widget_get_name(pagina)), "pagina-memoria");
  EXPECT_EQ(teste::achar(pagina, "pagina-voltar"), nullptr) << "inside the settings pane it has no back button";
}

struct PaginaDeMemoriaNaConta : teste::TelaDaMemoria {
  void SetUp() override {
    TelaDaMemoria::SetUp();
    contaDasMemorias.instalar(servico);
    entrar();
  }
  // The page with its start-up sync done.
  GtkWidget* abrirSincronizada() {
    abrir();
    EXPECT_TRUE(teste::esperarAte([&] { return contarPedidos("GET", "/zu/memories") >= 1; }));
    teste::esvaziar();
    teste::girar(std::chrono::milliseconds(50));
    return pagina;
  }
  bool mostra(const std::string& aviso) const {
    const auto a = avisos();
    return std::find(a.begin(), a.end(), aviso) != a.end();
  }
  // The refusal's notice, with the failure's words after the page's own.
  bool avisoDeRecusa() const {
    const std::string inicio = "Não foi possível apagar esta lembrança da conta. ";
    for (const auto& a : avisos())
      if (a.rfind(inicio, 0) == 0 && a.size() > inicio.size()) return true;
    return false;
  }
  int contarPedidos(const std::string& metodo, const std::string& caminho) const {
    return static_cast<int>(std::count_if(servico.pedidos().begin(), servico.pedidos().end(), [&](const auto& p) {
      return p.metodo == metodo && p.caminho == caminho;
    }));
  }
  teste::MemoriasDaConta contaDasMemorias;
};

TEST_F(PaginaDeMemoriaNaConta, EveryControlReadsInTheInterfacesLanguage) {
  gravar("mora em Lisboa", 1000, "srv-9", "error");
  teste::NoIdioma ingles("en");
  abrirSincronizada();
  ASSERT_FALSE(linhas().empty());
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty()) << testing::PrintToString(teste::controlesMalNomeados(pagina));
  EXPECT_EQ(texto("memoria-ativa-resumo"), "used in answers");
}

TEST_F(PaginaDeMemoriaNaConta, OpeningSyncsAndAManualSyncReportsWhatChanged) {
  contaDasMemorias.lista = json::array({{{"id", "srv-1"}, {"texto", "usa Linux"}, {"revisao", 1}}});
  abrirSincronizada();
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"usa Linux"}; }))
      << "the start-up sync brings the account's memory";
  EXPECT_TRUE(visivel("memoria-sincronizar"));
  EXPECT_NE(texto("memoria-explicacao-texto").find("privada da sua conta"), std::string::npos);

  struct Caso {
    const char* nome;
    json novas;
    unsigned falhaDoGet;
    std::string aviso;
    std::size_t linhas;
  } casos[] = {
      {"nothing new", json::array(), 0, "Memória já estava em dia.", 1},
      {"three new",
       json::array({{{"id", "srv-2"}, {"texto", "a"}}, {{"id", "srv-3"}, {"texto", "b"}}, {{"id", "srv-4"}, {"texto", "c"}}}),
       0, "Lembranças sincronizadas: 3", 4},
      {"refused", json::array(), 500, "", 4},
  };
  for (auto& c : casos) {
    for (const auto& m : c.novas) contaDasMemorias.lista.push_back(m);
    if (c.falhaDoGet) contaDasMemorias.falhas["GET"] = c.falhaDoGet;
    esconderAvisos();
    teste::esvaziar();
    gtk_button_clicked(GTK_BUTTON(w("memoria-sincronizar")));
    auto esperado = [&] { return c.aviso.empty() ? dadosDaConta(*estado).erroDeMemoria : c.aviso; };
    EXPECT_TRUE(teste::esperarAte([&] { return !esperado().empty() && mostra(esperado()); }))
        << c.nome << ": " << testing::PrintToString(avisos());
    EXPECT_EQ(linhas().size(), c.linhas) << c.nome;
    EXPECT_FALSE(visivel("memoria-carregando")) << c.nome;
  }
  EXPECT_EQ(noBanco().size(), 4u) << "a failed sync loses nothing";
}

TEST_F(PaginaDeMemoriaNaConta, AMemoryWrittenHereGoesToTheAccountAndAFailedSyncKeepsIt) {
  abrirSincronizada();
  gtk_button_clicked(GTK_BUTTON(w("memoria-lembrar")));
  responderAoEditor("prefere respostas curtas");
  ASSERT_TRUE(teste::esperarAte([&] { return contarPedidos("POST", "/zu/memories") == 1 && linhas().size() == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] { return noBanco().size() == 1 && noBanco()[0].syncState == "synced"; }));
  EXPECT_EQ(contaDasMemorias.lista.at(0)["texto"], "prefere respostas curtas");
  EXPECT_EQ(resumo(noBanco()[0].id()), "você escreveu · sincronizada na sua conta");

  contaDasMemorias.falhas["GET"] = 503;
  gtk_button_clicked(GTK_BUTTON(w("memoria-lembrar")));
  responderAoEditor("tem dois gatos");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 2; }));
  const auto guardada = comTexto(noBanco(), "tem dois gatos");
  ASSERT_TRUE(guardada);
  EXPECT_EQ(guardada->syncState, "local");
  EXPECT_EQ(resumo(guardada->id()), "você escreveu · aguardando sincronização");
}

TEST_F(PaginaDeMemoriaNaConta, ForgettingReachesTheAccountAndARefusalKeepsTheMemoryHere) {
  contaDasMemorias.lista = json::array({{{"id", "srv-1"}, {"texto", "usa Linux"}, {"revisao", 1}},
                                        {{"id", "srv-2"}, {"texto", "tem um gato"}, {"revisao", 1}}});
  abrirSincronizada();
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 2; }));
  const std::string linux = comTexto(noBanco(), "usa Linux")->id();
  const std::string gato = comTexto(noBanco(), "tem um gato")->id();

  gtk_button_clicked(GTK_BUTTON(teste::achar(linha(linux), "memoria:apagar:" + linux)));
  clicarNoDialogo("memoria-confirmar", "memoria:confirmar-apagar");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == std::vector<std::string>{"tem um gato"}; }));
  EXPECT_EQ(contarPedidos("DELETE", "/zu/memories/srv-1"), 1);
  EXPECT_EQ(contaDasMemorias.lista.size(), 1u);

  // Refused by the service: by the button, then by a swipe that slides back.
  contaDasMemorias.falhas["DELETE"] = 500;
  gtk_button_clicked(GTK_BUTTON(teste::achar(linha(gato), "memoria:apagar:" + gato)));
  clicarNoDialogo("memoria-confirmar", "memoria:confirmar-apagar");
  EXPECT_TRUE(teste::esperarAte([&] { return avisoDeRecusa(); })) << testing::PrintToString(avisos());
  esconderAvisos();
  teste::esvaziar();
  GtkWidget* row = linha(gato);
  deslizar(row, -gtk_widget_get_allocated_width(row) * 0.7);
  EXPECT_TRUE(teste::esperarAte([&] { return contarPedidos("DELETE", "/zu/memories/srv-2") == 2 && avisoDeRecusa(); }));
  teste::esvaziar();
  ASSERT_EQ(linha(gato), row) << "the row came back";
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(row, "memoria-fundo-do-deslize")));
  EXPECT_EQ(contarPedidos("DELETE", "/zu/memories/srv-2"), 2);
  ASSERT_EQ(noBanco().size(), 1u);
  EXPECT_EQ(noBanco()[0].texto, "tem um gato");
  EXPECT_EQ(linhas(), std::vector<std::string>{"tem um gato"});
}

TEST_F(PaginaDeMemoriaNaConta, ForgettingAllSpeaksOfTheAccountAndKeepsWhatTheAccountRefused) {
  contaDasMemorias.lista = json::array({{{"id", "srv-1"}, {"texto", "usa Linux"}, {"revisao", 1}}});
  gravar("só aqui", 1000);
  abrirSincronizada();
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 2 && contarPedidos("POST", "/zu/memories") == 1; }));
  teste::esvaziar();
  contaDasMemorias.falhas["DELETE"] = 500;

  gtk_button_clicked(GTK_BUTTON(w("memoria-apagar-tudo")));
  GtkWidget* d = dialogo("memoria-esquecer-tudo");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-texto")),
            "Apaga as lembranças da sua conta e dos aparelhos sincronizados. As conversas continuam.");
  clicarNoDialogo("memoria-esquecer-tudo", "memoria:confirmar-esquecer-tudo");
  auto marcadas = [&] {
    const auto banco = noBanco();
    return banco.size() == 2 && std::all_of(banco.begin(), banco.end(), [](const Memoria& m) { return m.syncState == "error"; });
  };
  ASSERT_TRUE(teste::esperarAte(marcadas));
  for (const auto& m : noBanco()) {
    EXPECT_TRUE(teste::esperarAte([&] { return resumo(m.id()).find("não sincronizada") != std::string::npos; }))
        << m.texto << ": " << resumo(m.id());
    EXPECT_TRUE(temClasse(teste::achar(linha(m.id()), "memoria-resumo"), "memoria-erro")) << m.texto;
  }
  EXPECT_TRUE(avisos().empty()) << "forgetting all shows no notice of its own";
  capturar();
}

} // namespace
