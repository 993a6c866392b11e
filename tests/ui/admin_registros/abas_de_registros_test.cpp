// The account sheet's record tabs on screen, their loaders bound to a real
// client on the fake account service: the requests each tab sends, paging,
// filters, empty and failed pages, late replies, and the receipt dialog.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/fakes/registros_admin_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/abas_de_registros.hpp"
#include "ui/admin_account_sheet/registros_regras.hpp"

namespace teste_abas_de_registros {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Lista = fakes::RegistrosAdminNaConta::Lista;

constexpr const char* kEquipe = "chave-da-equipe";
constexpr const char* kConta = "u-42";

base::Tarefa<json> pedirLista(std::string endereco, std::string chave, Lista lista, std::string q, int limite,
                              int pagina, std::string status) {
  zerezi::ZiVidu z(endereco, chave);
  switch (lista) {
  case Lista::conversas: {
    auto t = z.adminConversas(kConta, q, limite, pagina, status);
    co_return co_await std::move(t);
  }
  case Lista::historico: {
    auto t = z.adminHistoricoConta(kConta, q, limite, pagina, status);
    co_return co_await std::move(t);
  }
  case Lista::faturas: break;
  }
  auto t = z.adminFaturasConta(kConta, q, limite, pagina, status);
  co_return co_await std::move(t);
}

base::Tarefa<json> pedirRecibo(std::string endereco, std::string chave, std::string fatura) {
  zerezi::ZiVidu z(endereco, chave);
  auto t = z.adminComprovanteConta(kConta, fatura);
  co_return co_await std::move(t);
}

struct Aba {
  Lista lista;
  const char* nome;
  const char* busca;
  const char* filtro;
  const char* lista_;
  int limite;
  int indiceDoFiltro; // a choice of the drop-down
  const char* valorDoFiltro;
};

const Aba kAbas[] = {
    {Lista::conversas, "admin-conversas", "admin-conversas-busca", "admin-conversas-status", "admin-conversas-lista",
     10, 2, "arquivadas"},
    {Lista::historico, "admin-historico", "admin-historico-busca", "admin-historico-filtro", "admin-historico-lista",
     12, 5, "plano"},
    {Lista::faturas, "admin-faturas", "admin-faturas-busca", "admin-faturas-status", "admin-faturas-lista", 10, 1,
     "paid"},
};

class AbasDeRegistros : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 900);
    sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    navegador = std::make_unique<teste::NavegadorDeTeste>(GTK_WINDOW(janela));
    zerezi::Navegador::definirRaiz(navegador.get());
  }

  void TearDown() override {
    if (GtkWidget* d = teste::janelaChamada("admin-comprovante")) gtk_widget_destroy(d);
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    gtk_widget_destroy(janela);
    teste::esvaziar();
  }

  zerezi::CarregarRegistros carregador(Lista lista, std::string chave = kEquipe) {
    const std::string endereco = servico.endereco();
    return [endereco, chave, lista](std::string q, int limite, int pagina, std::string status) {
      return pedirLista(endereco, chave, lista, std::move(q), limite, pagina, std::move(status));
    };
  }

  GtkWidget* nova(Lista lista, std::string chave = kEquipe, const json* resumo = nullptr) {
    switch (lista) {
    case Lista::conversas: return zerezi::AbaConversasAdmin(carregador(lista, chave), resumo);
    case Lista::historico: return zerezi::AbaHistoricoContaAdmin(carregador(lista, chave));
    case Lista::faturas: break;
    }
    const std::string endereco = servico.endereco();
    return zerezi::AbaFaturasContaAdmin(carregador(lista, chave), [endereco, chave](std::string fatura) {
      return pedirRecibo(endereco, chave, std::move(fatura));
    });
  }

  // Shows the tab and waits for its first reply.
  void abrir(Lista lista, std::string chave = kEquipe, const json* resumo = nullptr) {
    aba = nova(lista, std::move(chave), resumo);
    gtk_container_add(GTK_CONTAINER(sobreposicao), aba);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(carregou());
  }

  GtkWidget* w(const std::string& nome) const { return aba ? teste::achar(aba, nome) : nullptr; }
  std::string texto(const std::string& nome) const { return teste::textoDe(w(nome)); }

  bool carregando() const {
    GtkWidget* barra = nullptr;
    for (const Aba& a : kAbas)
      if (!barra) barra = w(std::string(a.nome) + "-progresso");
    return barra && gtk_widget_get_visible(barra);
  }
  bool carregou() {
    return teste::esperarAte([&] { return !carregando(); });
  }

  // The rows of the list, without the dividers.
  std::vector<GtkWidget*> linhas(const char* nomeDaLista) const {
    std::vector<GtkWidget*> r;
    GtkWidget* lista = w(nomeDaLista);
    if (!lista) return r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
    for (GList* f = filhos; f; f = f->next)
      if (!GTK_IS_SEPARATOR(f->data)) r.push_back(GTK_WIDGET(f->data));
    g_list_free(filhos);
    return r;
  }
  std::vector<std::string> titulos(const char* nomeDaLista, const char* nomeDoTitulo) const {
    std::vector<std::string> r;
    for (GtkWidget* l : linhas(nomeDaLista)) r.push_back(teste::textoDe(teste::achar(l, nomeDoTitulo)));
    return r;
  }

  // Runs a gesture and waits for the load it starts to end.
  void eDepois(const std::function<void()>& gesto) {
    const std::size_t antes = servico.pedidos().size();
    gesto();
    ASSERT_TRUE(teste::esperarAte([&] { return servico.pedidos().size() > antes; }));
    ASSERT_TRUE(carregou());
  }

  fakes::RegistrosAdminNaConta::Pedido ultimo(Lista lista) const {
    const auto p = registros.pedidos(lista);
    return p.empty() ? fakes::RegistrosAdminNaConta::Pedido{} : p.back();
  }

  void clicar(GtkWidget* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(gtk_widget_get_sensitive(b));
    gtk_button_clicked(GTK_BUTTON(b));
  }

  fakes::ServicoDeConta servico;
  fakes::RegistrosAdminNaConta registros{servico, kConta, {kEquipe}};
  std::unique_ptr<teste::NavegadorDeTeste> navegador;
  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  GtkWidget* aba = nullptr;
};

TEST_F(AbasDeRegistros, CadaAbaPedeSuaPaginaBuscaEFiltro) {
  registros.exemplos();
  for (const Aba& a : kAbas) {
    SCOPED_TRACE(a.nome);
    abrir(a.lista);
    auto p = ultimo(a.lista).consulta;
    EXPECT_EQ(p, (std::map<std::string, std::string>{{"pagina", "1"}, {"limite", std::to_string(a.limite)}}));
    EXPECT_EQ(linhas(a.lista_).size(), static_cast<std::size_t>(a.limite));

    // Typed but not submitted: nothing is asked.
    const std::size_t antes = registros.pedidos(a.lista).size();
    gtk_entry_set_text(GTK_ENTRY(w(a.busca)), "  a  ");
    teste::esvaziar();
    EXPECT_EQ(registros.pedidos(a.lista).size(), antes);
    eDepois([&] { g_signal_emit_by_name(w(a.busca), "activate"); });
    p = ultimo(a.lista).consulta;
    EXPECT_EQ(p["q"], "a");
    EXPECT_EQ(p["pagina"], "1");
    EXPECT_EQ(p.count("status"), 0u);

    // A filter keeps the search and goes back to page 1.
    eDepois([&] { gtk_combo_box_set_active(GTK_COMBO_BOX(w(a.filtro)), a.indiceDoFiltro); });
    p = ultimo(a.lista).consulta;
    EXPECT_EQ(p["status"], a.valorDoFiltro);
    EXPECT_EQ(p["q"], "a");
    EXPECT_EQ(p["pagina"], "1");

    // "Todas" sends no status; an empty search sends no q.
    gtk_entry_set_text(GTK_ENTRY(w(a.busca)), "   ");
    eDepois([&] { gtk_combo_box_set_active(GTK_COMBO_BOX(w(a.filtro)), 0); });
    EXPECT_EQ(ultimo(a.lista).consulta,
              (std::map<std::string, std::string>{{"pagina", "1"}, {"limite", std::to_string(a.limite)}}));
    gtk_widget_destroy(aba);
    aba = nullptr;
  }
}

TEST_F(AbasDeRegistros, PaginadorAvancaVoltaEParaNasPontas) {
  registros.exemplos(); // 34 conversations: 4 pages of 10
  abrir(Lista::conversas);
  EXPECT_EQ(texto("admin-pagina-texto"), "Página 1 de 4 · 34");
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-pagina-anterior")));
  const auto primeira = titulos("admin-conversas-lista", "admin-conversa-titulo");

  for (int pagina = 2; pagina <= 4; ++pagina) {
    eDepois([&] { clicar(w("admin-pagina-proxima")); });
    EXPECT_EQ(ultimo(Lista::conversas).consulta["pagina"], std::to_string(pagina));
  }
  EXPECT_EQ(texto("admin-pagina-texto"), "Página 4 de 4 · 34");
  EXPECT_EQ(linhas("admin-conversas-lista").size(), 4u);
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-pagina-proxima")));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("admin-pagina-anterior")));

  // Refresh asks for the page shown, with what is typed now.
  gtk_entry_set_text(GTK_ENTRY(w("admin-conversas-busca")), "Roteiro");
  eDepois([&] { clicar(w("admin-conversas-atualizar")); });
  EXPECT_EQ(ultimo(Lista::conversas).consulta["pagina"], "4");
  EXPECT_EQ(ultimo(Lista::conversas).consulta["q"], "Roteiro");
  gtk_entry_set_text(GTK_ENTRY(w("admin-conversas-busca")), "");

  for (int pagina = 3; pagina >= 1; --pagina) eDepois([&] { clicar(w("admin-pagina-anterior")); });
  EXPECT_EQ(ultimo(Lista::conversas).consulta["pagina"], "1");
  EXPECT_EQ(titulos("admin-conversas-lista", "admin-conversa-titulo"), primeira);
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-pagina-anterior")));

  // While a page loads both buttons, the refresh and the filter are off, and
  // the rows shown stay.
  registros.atrasar(Lista::conversas, 400ms);
  clicar(w("admin-pagina-proxima"));
  ASSERT_TRUE(teste::esperarAte([&] { return carregando(); }));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-pagina-proxima")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-pagina-anterior")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-conversas-atualizar")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-conversas-status")));
  EXPECT_EQ(titulos("admin-conversas-lista", "admin-conversa-titulo"), primeira);
  ASSERT_TRUE(carregou());
  EXPECT_EQ(texto("admin-pagina-texto"), "Página 2 de 4 · 34");
}

TEST_F(AbasDeRegistros, AntesDaPrimeiraRespostaMostraPaginaUmDeUmEOResumoDado) {
  registros.exemplos();
  registros.atrasar(Lista::conversas, 500ms);
  const json resumo = {{"total", 7}, {"arquivadas", "2"}, {"fixadas", "x"}};
  aba = nova(Lista::conversas, kEquipe, &resumo);
  gtk_container_add(GTK_CONTAINER(sobreposicao), aba);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return registros.pedidos(Lista::conversas).size() == 1; }));
  EXPECT_TRUE(carregando());
  EXPECT_EQ(texto("admin-pagina-texto"), "Página 1 de 1 · 0");
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-pagina-anterior")));
  EXPECT_FALSE(gtk_widget_get_sensitive(w("admin-pagina-proxima")));
  EXPECT_EQ(texto("admin-conversas-chip-total"), "7 no total");
  EXPECT_EQ(texto("admin-conversas-chip-arquivadas"), "2 arquivadas");
  EXPECT_EQ(texto("admin-conversas-chip-fixadas"), "0 fixadas");
  ASSERT_TRUE(carregou());
  EXPECT_EQ(texto("admin-conversas-chip-total"), "34 no total");
}

TEST_F(AbasDeRegistros, PaginaVaziaMostraOAvisoDaAba) {
  const struct {
    Lista lista;
    const char* vazio;
    const char* titulo;
  } casos[] = {
      {Lista::conversas, "admin-conversas-vazio", "Nenhuma conversa encontrada"},
      {Lista::historico, "admin-historico-vazio", "Nenhum evento encontrado"},
      {Lista::faturas, "admin-faturas-vazio", "Nenhuma fatura encontrada"},
  };
  for (const auto& c : casos) {
    abrir(c.lista);
    ASSERT_NE(w(c.vazio), nullptr) << c.vazio;
    EXPECT_TRUE(gtk_widget_get_visible(w("admin-paginador")));
    EXPECT_EQ(texto("admin-pagina-texto"), "Página 1 de 1 · 0");
    bool achou = false;
    for (GtkWidget* l : teste::todos(w(c.vazio), [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
      achou |= teste::textoDe(l) == c.titulo;
    EXPECT_TRUE(achou) << c.titulo;
    gtk_widget_destroy(aba);
    aba = nullptr;
  }
}

TEST_F(AbasDeRegistros, FalhaMostraAMensagemSemPaginadorEAtualizarTentaDeNovo) {
  registros.exemplos();
  abrir(Lista::historico);
  ASSERT_EQ(linhas("admin-historico-lista").size(), 12u);
  teste::fotografar(janela, "ZEREZI_FOTOS", "historico-exemplos.png");
  registros.falhar(Lista::historico, 500, 1, "Banco de dados fora do ar.");
  eDepois([&] { clicar(w("admin-pagina-proxima")); });
  ASSERT_NE(w("admin-historico-erro"), nullptr);
  bool mensagem = false;
  for (GtkWidget* l : teste::todos(w("admin-historico-erro"), [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
    mensagem |= teste::textoDe(l).find("Banco de dados fora do ar.") != std::string::npos;
  EXPECT_TRUE(mensagem);
  EXPECT_FALSE(gtk_widget_get_visible(w("admin-paginador")));
  EXPECT_EQ(w("admin-historico-lista"), nullptr);
  // The chips keep the last reply's counts.
  EXPECT_EQ(texto("admin-historico-chip-todas"), "40 eventos");

  // The failed page is asked again, not the next one.
  eDepois([&] { clicar(w("admin-historico-atualizar")); });
  EXPECT_EQ(ultimo(Lista::historico).consulta["pagina"], "1");
  EXPECT_EQ(w("admin-historico-erro"), nullptr);
  EXPECT_EQ(linhas("admin-historico-lista").size(), 12u);
  EXPECT_TRUE(gtk_widget_get_visible(w("admin-paginador")));
}

TEST_F(AbasDeRegistros, QuemNaoEDaEquipeVeARecusaDoServico) {
  registros.exemplos();
  abrir(Lista::faturas, "chave-de-cliente");
  EXPECT_EQ(registros.recusas(), 1);
  ASSERT_NE(w("admin-faturas-erro"), nullptr);
  bool recusa = false;
  for (GtkWidget* l : teste::todos(w("admin-faturas-erro"), [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
    recusa |= teste::textoDe(l).find("Acesso restrito à equipe.") != std::string::npos;
  EXPECT_TRUE(recusa);
}

TEST_F(AbasDeRegistros, RespostaDepoisDaAbaFechadaEDescartada) {
  registros.exemplos();
  registros.atrasar(Lista::faturas, 300ms);
  aba = nova(Lista::faturas);
  gtk_container_add(GTK_CONTAINER(sobreposicao), aba);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return registros.pedidos(Lista::faturas).size() == 1; }));
  gtk_widget_destroy(aba);
  aba = nullptr;
  // The late reply must touch none of the destroyed widgets.
  int queixas = 0;
  std::vector<guint> ouvintes;
  for (const char* dominio : {"Gtk", "GLib-GObject"})
    ouvintes.push_back(g_log_set_handler(
        dominio, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        +[](const gchar*, GLogLevelFlags, const gchar*, gpointer d) { ++*static_cast<int*>(d); }, &queixas));
  teste::girar(600ms);
  teste::esvaziar();
  const char* dominios[] = {"Gtk", "GLib-GObject"};
  for (std::size_t i = 0; i < ouvintes.size(); ++i) g_log_remove_handler(dominios[i], ouvintes[i]);
  EXPECT_EQ(queixas, 0);
  // A tab built afresh starts again at page 1.
  abrir(Lista::faturas);
  EXPECT_EQ(registros.pedidos(Lista::faturas).size(), 2u);
  EXPECT_EQ(linhas("admin-faturas-lista").size(), 10u);
}

TEST_F(AbasDeRegistros, RespostaAntigaNaoCobreUmaBuscaMaisNova) {
  registros.exemplos();
  registros.atrasar(Lista::conversas, 600ms);
  aba = nova(Lista::conversas);
  gtk_container_add(GTK_CONTAINER(sobreposicao), aba);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return registros.pedidos(Lista::conversas).size() == 1; }));
  gtk_entry_set_text(GTK_ENTRY(w("admin-conversas-busca")), "Lisboa");
  g_signal_emit_by_name(w("admin-conversas-busca"), "activate");
  ASSERT_TRUE(teste::esperarAte([&] { return !carregando(); }));
  const auto achadas = titulos("admin-conversas-lista", "admin-conversa-titulo");
  ASSERT_FALSE(achadas.empty());
  for (const auto& t : achadas) EXPECT_NE(t.find("Lisboa"), std::string::npos) << t;
  teste::girar(900ms);
  EXPECT_EQ(titulos("admin-conversas-lista", "admin-conversa-titulo"), achadas);
}

TEST_F(AbasDeRegistros, LinhasDeFaturaOferecemComprovanteSoQuandoPagas) {
  registros.linha(Lista::faturas, {{"id", "abcdefghijklmnop"}, {"status", "paid"}, {"metodo", "pix"},
                                   {"plano_nome", "Pro"}, {"valor_centavos", 9990}, {"pago_em", 1'700'000'000},
                                   {"criado_em", 1'600'000'000}});
  registros.linha(Lista::faturas, {{"id", "abcde"}, {"status", "PAID"}, {"metodo", "cartao"}, {"plano", "plus"},
                                   {"criado_em", 1'600'000'000}, {"pago_em", 1'700'000'000}});
  registros.linha(Lista::faturas, {{"id", 77}, {"status", "refunded"}});
  abrir(Lista::faturas);
  const auto l = linhas("admin-faturas-lista");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(teste::textoDe(teste::achar(l[0], "admin-fatura-subtitulo")),
            "#abcdefghij · pix · " + zerezi::registros::data(1'700'000'000));
  EXPECT_NE(teste::achar(l[0], "admin-fatura-comprovante"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(l[1], "admin-fatura-subtitulo")),
            "#abcde · cartao · " + zerezi::registros::data(1'600'000'000));
  EXPECT_EQ(teste::textoDe(teste::achar(l[1], "admin-fatura-titulo")), "plus");
  EXPECT_EQ(teste::textoDe(teste::achar(l[1], "admin-fatura-estado")), "Pendente");
  EXPECT_EQ(teste::achar(l[1], "admin-fatura-comprovante"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(l[2], "admin-fatura-titulo")), "—");
  EXPECT_EQ(teste::textoDe(teste::achar(l[2], "admin-fatura-estado")), "Estornada");
  EXPECT_EQ(teste::textoDe(teste::achar(l[2], "admin-fatura-subtitulo")).rfind("#77 · ", 0), 0u);
}

TEST_F(AbasDeRegistros, ComprovanteCopiaEFechaOuSoFecha) {
  registros.exemplos();
  abrir(Lista::faturas);
  EXPECT_NE(w("admin-status-compacto"), nullptr); // the renewal was cancelled
  teste::fotografar(janela, "ZEREZI_FOTOS", "faturas.png");
  GtkWidget* botao = nullptr;
  std::string fatura;
  for (GtkWidget* l : linhas("admin-faturas-lista"))
    if (!botao && (botao = teste::achar(l, "admin-fatura-comprovante")))
      fatura = teste::textoDe(teste::achar(l, "admin-fatura-subtitulo")).substr(1, 10);
  ASSERT_NE(botao, nullptr);
  GtkClipboard* area = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);

  gtk_clipboard_set_text(area, "antes", -1);
  clicar(botao);
  GtkWidget* d = teste::esperarNaTela("admin-comprovante");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(registros.comprovantesPedidos().size(), 1u);
  EXPECT_EQ(registros.comprovantesPedidos()[0].substr(0, 10), fatura);
  EXPECT_EQ(teste::textoDe(teste::achar(teste::achar(d, "admin-comprovante-metodo"), "admin-comprovante-valor")),
            "PIX");
  teste::fotografar(d, "ZEREZI_FOTOS", "comprovante.png");
  clicar(teste::achar(d, "admin-comprovante-fechar"));
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("admin-comprovante") == nullptr; }));
  gchar* copiado = gtk_clipboard_wait_for_text(area);
  EXPECT_STREQ(copiado, "antes");
  g_free(copiado);

  clicar(botao);
  d = teste::esperarNaTela("admin-comprovante");
  ASSERT_NE(d, nullptr);
  clicar(teste::achar(d, "admin-comprovante-copiar"));
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("admin-comprovante") == nullptr; }));
  copiado = gtk_clipboard_wait_for_text(area);
  ASSERT_NE(copiado, nullptr);
  const std::string texto = copiado;
  g_free(copiado);
  EXPECT_EQ(texto.rfind("Zerezi — Zerezi ", 0), 0u) << texto;
  EXPECT_NE(texto.find("\nComprovante REC-"), std::string::npos) << texto;
  EXPECT_NE(texto.find(" · pix\nPago em "), std::string::npos) << texto;
  EXPECT_EQ(texto.substr(texto.rfind('\n') + 1), "Tamsel Tecnologia Ltda. · CNPJ 00.000.000/0001-00");
}

TEST_F(AbasDeRegistros, ComprovanteQueFalhaViraAvisoNoTopo) {
  registros.exemplos();
  abrir(Lista::faturas);
  GtkWidget* botao = nullptr;
  for (GtkWidget* l : linhas("admin-faturas-lista"))
    if (!botao) botao = teste::achar(l, "admin-fatura-comprovante");
  ASSERT_NE(botao, nullptr);
  registros.falharComprovante(502, "Emissor de recibos fora do ar.");
  clicar(botao);
  ASSERT_TRUE(teste::esperarAte(
      [&] { return teste::mostraAviso(janela, "Comprovante indisponível. Emissor de recibos fora do ar."); }));
  EXPECT_EQ(teste::janelaChamada("admin-comprovante"), nullptr);
  EXPECT_EQ(linhas("admin-faturas-lista").size(), 10u);
}

TEST_F(AbasDeRegistros, LinhasDeConversaEEventoLeemOQueFalta) {
  registros.linha(Lista::conversas, {{"id", "c1"}, {"mensagens", 3}, {"modelo", "   "}, {"pasta", "Trabalho"},
                                     {"atualizado_em", 0}, {"fixada", true}});
  registros.linha(Lista::historico, {{"categoria", "plano"}, {"titulo", "Troca de plano"}, {"estado", " Não lido "},
                                     {"ator", "  ana@tamsel.com "}, {"detalhe", "   "}});
  abrir(Lista::conversas);
  auto l = linhas("admin-conversas-lista");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(teste::textoDe(teste::achar(l[0], "admin-conversa-titulo")), "Sem título");
  EXPECT_EQ(teste::textoDe(teste::achar(l[0], "admin-conversa-subtitulo")), "— · 3 mensagens · Trabalho");
  EXPECT_NE(teste::achar(l[0], "admin-conversa-fixada"), nullptr);
  gtk_widget_destroy(aba);

  abrir(Lista::historico);
  l = linhas("admin-historico-lista");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(teste::textoDe(teste::achar(l[0], "admin-evento-categoria")), "Conta");
  EXPECT_EQ(teste::textoDe(teste::achar(l[0], "admin-evento-estado")), "Não lido");
  EXPECT_EQ(teste::textoDe(teste::achar(l[0], "admin-evento-ator")), "Responsável: ana@tamsel.com");
  EXPECT_EQ(teste::achar(l[0], "admin-evento-detalhe"), nullptr);
  teste::fotografar(janela, "ZEREZI_FOTOS", "historico.png");
}

TEST_F(AbasDeRegistros, LarguraDecideOQueFicaLadoALado) {
  registros.linha(Lista::historico, {{"categoria", "aviso"}, {"titulo", "Aviso enviado"}, {"criado_em", 1'700'000'000},
                                     {"detalhe", "Uma linha longa de detalhe que pode ocupar várias linhas."}});
  abrir(Lista::historico);
  GtkWidget* buscaEFiltro = gtk_widget_get_parent(gtk_widget_get_parent(w("admin-historico-busca")));
  auto orientacao = [](GtkWidget* x) { return gtk_orientable_get_orientation(GTK_ORIENTABLE(x)); };
  const struct {
    int largura;
    GtkOrientation busca;
    GtkOrientation evento;
    int linhasDoDetalhe;
  } casos[] = {
      {1000, GTK_ORIENTATION_HORIZONTAL, GTK_ORIENTATION_HORIZONTAL, 2},
      {560, GTK_ORIENTATION_VERTICAL, GTK_ORIENTATION_HORIZONTAL, 2},
      {420, GTK_ORIENTATION_VERTICAL, GTK_ORIENTATION_VERTICAL, 4},
      {1000, GTK_ORIENTATION_HORIZONTAL, GTK_ORIENTATION_HORIZONTAL, 2},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.largura);
    gtk_window_resize(GTK_WINDOW(janela), c.largura, 800);
    EXPECT_TRUE(teste::esperarAte([&] {
      return orientacao(buscaEFiltro) == c.busca && orientacao(w("admin-evento-topo")) == c.evento &&
             gtk_label_get_lines(GTK_LABEL(w("admin-evento-detalhe"))) == c.linhasDoDetalhe;
    }));
  }
  // Side by side, the drop-down keeps its own width.
  int largura = 0;
  gtk_widget_get_size_request(w("admin-historico-filtro"), &largura, nullptr);
  EXPECT_EQ(largura, 210);
}

TEST_F(AbasDeRegistros, ControlesTemNomeParaLeitorDeTela) {
  registros.exemplos();
  for (const Aba& a : kAbas) {
    abrir(a.lista);
    EXPECT_EQ(teste::controlesMalNomeados(aba), std::vector<std::string>{}) << a.nome;
    gtk_widget_destroy(aba);
    aba = nullptr;
  }
}

TEST_F(AbasDeRegistros, ControlesTemNomeNosIdiomas) {
  registros.exemplos();
  for (const Aba& a : kAbas) {
    SCOPED_TRACE(a.nome);
    teste::NomesNosIdiomas nomes;
    abrir(a.lista);
    EXPECT_EQ(nomes.malNomeados(aba), std::vector<std::string>{});
    gtk_widget_destroy(aba);
    {
      teste::NoIdioma ingles("en");
      abrir(a.lista);
      EXPECT_EQ(nomes.malNomeados(aba), std::vector<std::string>{});
      gtk_widget_destroy(aba);
    }
    aba = nullptr;
  }
}

} // namespace
} // namespace teste_abas_de_registros
