// The account deletion dialog and flow, and the legal page's two ways to
// the browser.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "app/conta_extra/regras_da_conta_extra.hpp"
#include "base/fluxo.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta_extra/excluir_conta_dialogo.hpp"
#include "ui/conta_extra/pagina_legal.hpp"
#include "ui/conta_extra/paginas_da_conta_extra.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Exclusao : teste::TelaDaConta {
  GtkWidget* dialogo() const { return teste::janelaChamada("dialogo-excluir-conta"); }
  GtkWidget* d(const char* nome) const { return teste::achar(dialogo(), nome); }
  void marcar(bool sim = true) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d("excluir-entendi")), sim); }
  void senha(const char* s) { gtk_entry_set_text(GTK_ENTRY(d("excluir-senha")), s); }
  bool habilitado(const char* nome) const { return gtk_widget_is_sensitive(d(nome)); }
  nlohmann::json ultimoCorpo() const {
    for (auto it = servico.pedidos().rbegin(); it != servico.pedidos().rend(); ++it)
      if (it->caminho == "/zu/conta/excluir") return nlohmann::json::parse(it->corpo);
    return nullptr;
  }
  // Opens the dialog over a client of the fake service; `resultado` is set when it closes.
  void abrirDialogo() {
    escopo.disparar(
        [](Exclusao* self, std::string base) -> base::Tarefa<void> {
          self->resultado = co_await ExcluirContaDialogo(GTK_WINDOW(self->janela), ZiVidu(base, "chave-da-conta"));
        }(this, servico.endereco()),
        "dialogo de exclusao");
    ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  }

  std::optional<bool> resultado;
  base::EscopoDeTarefas escopo;
};

TEST_F(Exclusao, TheButtonWaitsForTheTickWhateverThePasswordHolds) {
  abrirDialogo();
  EXPECT_FALSE(habilitado("excluir-confirmar"));
  senha("segredo certo");
  EXPECT_FALSE(habilitado("excluir-confirmar"));
  gtk_button_clicked(GTK_BUTTON(d("excluir-confirmar")));
  teste::girar(50ms);
  EXPECT_EQ(conta.pedidos("POST", "/zu/conta/excluir"), 0);
  marcar();
  EXPECT_TRUE(habilitado("excluir-confirmar"));
  marcar(false);
  EXPECT_FALSE(habilitado("excluir-confirmar"));

  gtk_button_clicked(GTK_BUTTON(d("excluir-ficar")));
  ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }));
  EXPECT_FALSE(*resultado);
  EXPECT_FALSE(conta.excluida);
}

TEST_F(Exclusao, ARefusalStaysInTheDialogWithTheFieldsKeptAndTheNextTryCanSucceed) {
  abrirDialogo();
  servico.responder("POST", "/zu/conta/excluir", [this](const fakes::PedidoAoServico& p) {
    auto r = fakes::RespostaDoServico{.status = 403, .corpo = R"({"error":{"message":"Senha errada."}})"};
    r.atraso = 100ms;
    if (nlohmann::json::parse(p.corpo).value("senha", "") == conta.senha) {
      conta.excluida = true;
      r.status = 200;
      r.corpo = "{}";
    }
    return r;
  });
  senha(" senha errada ");
  marcar();
  gtk_button_clicked(GTK_BUTTON(d("excluir-confirmar")));
  // While it runs every control is disabled, and the window cannot be closed.
  ASSERT_TRUE(teste::esperarAte([&] { return !habilitado("excluir-ficar"); }));
  EXPECT_FALSE(habilitado("excluir-senha"));
  EXPECT_FALSE(habilitado("excluir-entendi"));
  EXPECT_FALSE(habilitado("excluir-confirmar"));
  EXPECT_TRUE(gtk_widget_is_visible(d("excluir-trabalhando")));
  gtk_window_close(GTK_WINDOW(dialogo()));
  teste::girar(10ms);
  ASSERT_NE(dialogo(), nullptr);

  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(d("excluir-erro")); }));
  EXPECT_FALSE(teste::textoDe(d("excluir-erro")).empty());
  EXPECT_EQ(teste::textoDe(d("excluir-erro")).find("Exception: "), std::string::npos);
  EXPECT_EQ(ultimoCorpo(), (nlohmann::json{{"confirmar", true}, {"senha", " senha errada "}})) << "sent as typed";
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d("excluir-senha"))), " senha errada ");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d("excluir-entendi"))));
  EXPECT_TRUE(habilitado("excluir-confirmar"));
  EXPECT_FALSE(resultado.has_value());
  EXPECT_FALSE(conta.excluida);

  senha("segredo certo");
  gtk_button_clicked(GTK_BUTTON(d("excluir-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }));
  EXPECT_TRUE(*resultado);
  EXPECT_TRUE(conta.excluida);
  EXPECT_EQ(dialogo(), nullptr);
}

TEST_F(Exclusao, AnEmptyPasswordSendsOnlyTheConfirmation) {
  conta.senha.clear();
  abrirDialogo();
  marcar();
  gtk_button_clicked(GTK_BUTTON(d("excluir-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }));
  EXPECT_TRUE(*resultado);
  EXPECT_EQ(ultimoCorpo(), (nlohmann::json{{"confirmar", true}}));
}

TEST_F(Exclusao, TheFlowSignsOutOnlyAfterTheServiceConfirmed) {
  entrar();
  int saidas = 0;
  auto sair = [&]() -> base::Tarefa<void> {
    ++saidas;
    co_return;
  };
  // Staying signs nobody out.
  escopo.disparar(excluirConta(*estado, sair), "excluir");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(d("excluir-ficar")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() == nullptr; }));
  teste::girar(20ms);
  EXPECT_EQ(saidas, 0);

  conta.falhaDaExclusao = 500;
  escopo.disparar(excluirConta(*estado, sair), "excluir");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  marcar();
  senha("segredo certo");
  gtk_button_clicked(GTK_BUTTON(d("excluir-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(d("excluir-erro")); }));
  EXPECT_EQ(saidas, 0) << "a failed deletion leaves the account signed in";

  conta.falhaDaExclusao = 0;
  gtk_button_clicked(GTK_BUTTON(d("excluir-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return saidas == 1; }));
  EXPECT_TRUE(conta.excluida);
  EXPECT_EQ(dialogo(), nullptr);
}

TEST_F(Exclusao, TheRegisteredIdOpensTheDialogAndNoPage) {
  entrar();
  instalarPaginasDaContaExtra();
  EXPECT_EQ(PaginasDosAjustes::criar("excluir-conta", *estado, false), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(d("excluir-ficar")));
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() == nullptr; }));
  EXPECT_EQ(conta.pedidos("POST", "/zu/conta/excluir"), 0);
}

TEST_F(Exclusao, AnotherAccountSignedInMeanwhileIsNotSignedOut) {
  entrar();
  std::string contaAtual = "ana";
  ContextoDaContaApi::definirLeitor([&] { return ContaEmUso{servico.endereco(), contaAtual, "conta-zerezi"}; });
  servico.responder("POST", "/zu/conta/excluir", [&](const fakes::PedidoAoServico&) {
    contaAtual = "bia";
    return fakes::RespostaDoServico{.corpo = "{}", .atraso = 50ms};
  });
  int saidas = 0;
  escopo.disparar(excluirConta(*estado,
                               [&]() -> base::Tarefa<void> {
                                 ++saidas;
                                 co_return;
                               }),
                  "excluir");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogo() != nullptr; }));
  marcar();
  gtk_button_clicked(GTK_BUTTON(d("excluir-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(d("excluir-erro")); }));
  teste::girar(20ms);
  EXPECT_EQ(saidas, 0);
}

TEST_F(Exclusao, AnAccountChangedBeforeTheTapDeletesNothing) {
  std::string contaAtual = "ana";
  ContextoDaContaApi::definirLeitor([&] { return ContaEmUso{servico.endereco(), contaAtual, "conta-zerezi"}; });
  abrirDialogo();
  contaAtual = "bia";
  marcar();
  gtk_button_clicked(GTK_BUTTON(d("excluir-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_visible(d("excluir-erro")); }));
  EXPECT_EQ(conta.pedidos("POST", "/zu/conta/excluir"), 0);
  EXPECT_FALSE(resultado.has_value());
}

struct Legal : teste::TelaDaConta {};

TEST_F(Legal, TheRegisteredPagesAreBuiltByIdAndTheLegalOneIsTheTerms) {
  instalarPaginasDaContaExtra();
  for (const char* id : {"recuperacao", "conectores", "legal"}) EXPECT_TRUE(PaginasDosAjustes::tem(id)) << id;
  mostrar(PaginasDosAjustes::criar("legal", *estado, true));
  EXPECT_EQ(texto("pagina-titulo"), t("Termos de Uso"));
  EXPECT_EQ(w("pagina-voltar"), nullptr) << "inside the settings pane: a plain heading";
  gtk_button_clicked(GTK_BUTTON(w("legal-abrir")));
  ASSERT_TRUE(teste::esperarAte([&] { return !navegador.abertos.empty(); }));
  EXPECT_EQ(navegador.abertos[0], enderecoDoDocumento("/termos/"));
}

TEST_F(Legal, BothButtonsOpenTheDocumentInTheBrowserAndThePageStays) {
  bool fechou = false;
  base::EscopoDeTarefas escopo;
  escopo.disparar(
      [](GtkWidget* origem, bool* f) -> base::Tarefa<void> {
        co_await abrirPaginaLegal(origem, "Termos de Uso", enderecoDoDocumento("/termos/"));
        *f = true;
      }(janela, &fechou),
      "pagina legal");
  ASSERT_TRUE(teste::esperarAte([&] { return w("pagina-legal") != nullptr; }));
  EXPECT_EQ(texto("pagina-titulo"), "Termos de Uso");
  gtk_button_clicked(GTK_BUTTON(w("legal-abrir")));
  gtk_button_clicked(GTK_BUTTON(w("legal-abrir-na-barra")));
  ASSERT_TRUE(teste::esperarAte([&] { return navegador.abertos.size() == 2; }));
  EXPECT_EQ(navegador.abertos[0], enderecoDoDocumento("/termos/"));
  EXPECT_EQ(navegador.abertos[1], navegador.abertos[0]);

  // A browser that cannot open leaves the page as it was, without a notice.
  navegador.recusar = true;
  gtk_button_clicked(GTK_BUTTON(w("legal-abrir")));
  teste::girar(50ms);
  EXPECT_NE(w("pagina-legal"), nullptr);
  EXPECT_TRUE(avisos().empty());
  EXPECT_FALSE(fechou);

  gtk_button_clicked(GTK_BUTTON(w("pagina-voltar")));
  ASSERT_TRUE(teste::esperarAte([&] { return fechou; }));
  EXPECT_EQ(w("pagina-legal"), nullptr);
}

TEST_F(Legal, AnAddressThatIsNoWebLinkNeverReachesTheBrowser) {
  mostrar(PaginaLegal("Documento", "file:///etc/passwd"));
  gtk_button_clicked(GTK_BUTTON(w("legal-abrir")));
  teste::girar(50ms);
  EXPECT_TRUE(navegador.abertos.empty());
}

} // namespace
