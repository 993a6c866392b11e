// What a signed-in person does to report a problem: the chat page's report
// button opens the panel over the window, consent, a short chat with Vexo,
// the reviewed screenshot attached, the report registered on the account,
// its receipt, and the report in "Meus relatos".
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/relatos_apontados.hpp"
#include "tests/fakes/relatos_na_conta.hpp"
#include "tests/fakes/relatos_no_servico.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/raiz/varnoque_ze_rav.hpp"
#include "vexo/nucleo/textos.hpp"
#include "vexo/relatar_page.hpp"
#include "vexo/relatos.hpp"

namespace estrada_do_relato_teste {
namespace {

using namespace std::chrono_literals;
using teste::naTela;
using nlohmann::json;

GtkWidget* esperar(const std::string& nome) {
  GtkWidget* x = teste::esperarNaTela(nome);
  EXPECT_NE(x, nullptr) << nome;
  return x;
}

void clicar(const std::string& nome) { ASSERT_TRUE(teste::clicarNaTela(nome)) << nome; }

std::string tr(const char* chave) { return zerezi::VexoTextos("pt").t(chave); }

class EstradaDoRelato : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    // The report service and the account service on one fake, over HTTPS.
    apontados.emplace(servico);
    adicionarProvedorDaConta(servico.endereco() + "/v1", fakes::RelatosNaConta::kChave);
    entrarComo("ana", "Ana", "ana@exemplo.com");
    zerezi::RelatarPage::usarEstado(estado.get());
    // A conversation is open: the report button floats over its messages.
    const auto conversa = gravarConversaComMensagem("O que houve", zerezi::NucleoDoEstado::nowMs());
    base::rodar(zerezi::operacoesDaBiblioteca(*estado).openConversation(conversa.id()));

    zerezi::OpcoesDaVista o;
    o.barraPropria = true;
    o.estado = estado.get();
    o.paginaInicial = zerezi::ChatPage(*estado);
    o.relatarProblema = [] { zerezi::RelatarPage::abrir(zerezi::Navegador::raiz()); };
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(janela, "janela-principal");
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 800);
    gtk_container_add(GTK_CONTAINER(janela), zerezi::VarnoqueZeRav::criar(std::move(o)));
    gtk_widget_show_all(janela);
    gtk_window_present(GTK_WINDOW(janela));
  }

  void TearDown() override {
    if (janela) gtk_widget_destroy(std::exchange(janela, nullptr));
    teste::esvaziar();
    zerezi::Navegador::definirRaiz(nullptr);
    zerezi::RelatarPage::usarEstado(nullptr);
    apontados.reset();
    teste::EstadoTeste::TearDown();
  }

  std::vector<fakes::PedidoAoServico> pedidos(const std::string& metodo, const std::string& caminho) {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }

  void conversar(const std::string& texto, std::size_t respostas) {
    GtkWidget* campo = esperar("vexo:campo");
    ASSERT_NE(campo, nullptr);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), texto.c_str(), -1);
    clicar("vexo:enviar");
    ASSERT_TRUE(teste::esperarAte(
        [&] {
          return teste::todos(
                     janela,
                     [](GtkWidget* w) {
                       return g_strcmp0(gtk_widget_get_name(w), "vexo:bolha-vexo") == 0;
                     }).size() == respostas &&
                 !naTela("vexo:ocupado");
        },
        20s));
  }

  fakes::ServicoDeConta servico{fakes::ServicoDeConta::ComTls{}};
  fakes::RelatosNoServico relatos{servico};
  fakes::RelatosNaConta naConta{servico, relatos.livroCompartilhado()};
  std::optional<fakes::RelatosApontadosPara> apontados;
  GtkWidget* janela = nullptr;
};

TEST_F(EstradaDoRelato, DoBotaoDoChatAoReciboEMeusRelatos) {
  naConta.conta(fakes::RelatosNaConta::kChave);
  clicar("relatar-problema");
  GtkWidget* painel = esperar("vexo:painel");
  ASSERT_NE(painel, nullptr);
  EXPECT_TRUE(zerezi::VexoRelatos::aberto());
  EXPECT_NE(naTela("vexo:print"), nullptr) << "the window was captured before the panel came";

  clicar("vexo:aceitar");
  conversar("A lista de conversas some depois de abrir os ajustes", 2);
  conversar("Só volta quando reinicio o aplicativo", 3);
  ASSERT_NE(esperar("vexo:registrar"), nullptr);

  // The screenshot, reviewed, joins the report.
  clicar("vexo:print");
  ASSERT_NE(esperar("vexo:revisao"), nullptr);
  ASSERT_NE(esperar("vexo:imagem-revisao"), nullptr);
  clicar("vexo:anexar-print");
  ASSERT_TRUE(
      teste::esperarAte([] { return naTela("vexo:revisao") == nullptr && naTela("vexo:anexo") != nullptr; }, 20s));
  EXPECT_EQ(teste::textoDe(naTela("vexo:anexo-nome")), "captura.png");
  teste::fotografar(janela, "ZEREZI_FOTOS", "vexo-estrada-proposta.png");
  // Long texts wrap inside the panel: once it has slid in, its buttons are on screen.
  for (const char* nome : {"vexo:fechar", "vexo:enviar", "vexo:remover"}) {
    GtkWidget* b = naTela(nome);
    ASSERT_NE(b, nullptr) << nome;
    int x = 0, y = 0;
    EXPECT_TRUE(teste::esperarAte([&] {
      return gtk_widget_translate_coordinates(b, janela, 0, 0, &x, &y) &&
             x + gtk_widget_get_allocated_width(b) <= gtk_widget_get_allocated_width(janela);
    })) << nome
        << " ends at " << x + gtk_widget_get_allocated_width(b);
  }

  clicar("vexo:registrar");
  GtkWidget* recibo = esperar("vexo:recibo");
  ASSERT_NE(recibo, nullptr);
  EXPECT_EQ(teste::textoDe(recibo), tr("criado") + " #rl-1");
  teste::fotografar(janela, "ZEREZI_FOTOS", "vexo-estrada-recibo.png");

  // Filed on the account, with its key, the screenshot as the picture and no token.
  const auto criados = pedidos("POST", "/v1/zu/relato");
  ASSERT_EQ(criados.size(), 1u);
  EXPECT_EQ(criados[0].cabecalho("Authorization"), "Bearer " + std::string(fakes::RelatosNaConta::kChave));
  const json corpo = json::parse(criados[0].corpo);
  EXPECT_FALSE(corpo.contains("capacidade"));
  EXPECT_EQ(corpo["anexos"].size(), 1u);
  EXPECT_EQ(corpo["imagem"].get<std::string>().rfind("data:image/png;base64,", 0), 0u);
  EXPECT_EQ(corpo["idioma"], "pt");
  EXPECT_TRUE(pedidos("POST", "/relato-criar").empty());
  for (const auto& p : pedidos("POST", "/relato-intake"))
    EXPECT_FALSE(p.cabecalho("Authorization").has_value()) << "the intake never carries the account key";

  clicar("vexo:meus");
  ASSERT_TRUE(teste::esperarAte([] { return naTela("vexo:relato") != nullptr; }, 20s));
  EXPECT_EQ(teste::textoDe(naTela("vexo:relato-subtitulo")), "#rl-1 · " + tr("recebido"));
  EXPECT_EQ(pedidos("GET", "/v1/zu/meus-relatos").size(), 1u);
  teste::fotografar(janela, "ZEREZI_FOTOS", "vexo-estrada-meus.png");

  clicar("vexo:fechar");
  ASSERT_TRUE(teste::esperarAte([] { return !zerezi::VexoRelatos::aberto(); }, 10s));
  EXPECT_EQ(naTela("vexo:painel"), nullptr);
}

} // namespace
} // namespace estrada_do_relato_teste
