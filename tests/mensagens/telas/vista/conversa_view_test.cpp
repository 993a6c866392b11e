// The conversation view over a real store and the fake account service:
// reading pages, the unread marker, custody, the pinned strip, the message
// and conversation actions, and a notice's buttons opening the conversation.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/banco/sqlite.hpp"
#include "data/log_local.hpp"
#include "inicio/arranque_privado.hpp"
#include "mensagens/estado/acoes_conversa_textos.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens_acoes.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/fakes/servidor_de_avisos.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/mensagens/telas/vista/controle_de_teste.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace vista_conversa_teste {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::t;
namespace cm = zerezi::conversa_mensagens;

using teste::agora;

class VistaDaConversa : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "v"; }

  void antesDeFecharAJanela() override { fecharDialogos(); }
  void depoisDeFecharAJanela() override {
    zerezi::Notificacoes::instance().aoTocar = nullptr;
    zerezi::Notificacoes::instance().aoAgir = nullptr;
  }

  void guardarConversa(const std::string& id, const std::string& nome, std::int64_t naoLidas,
                       const std::string& fixada = "") {
    zerezi::ConversaMsg c;
    c.contaId = "whatsapp:1";
    c.id = id;
    c.ultimoEm = agora() - 30;
    c.ultimaEntradaEm = agora() - 30; // the 24-hour window is open
    c.naoLidas = naoLidas;
    c.nomePerfil = nome;
    c.fixadaLocal = fixada;
    base::rodar(banco()->gravarConversa(c));
  }

  // `n` messages "<prefix>0"… oldest first, the customer's on even numbers.
  void guardarFio(const std::string& conversa, int n, const std::string& prefixo = "m") {
    const std::int64_t t0 = agora() - 100000;
    for (int i = 0; i < n; ++i)
      guardarMensagem(conversa, prefixo + std::to_string(i), t0 + i * 10, i % 2 == 1, "texto " + std::to_string(i));
  }

  GtkWidget* abrir(const std::string& conversa, zerezi::OpcoesDaConversaView o = {}) {
    o.fonteDaConta = &nucleo(*estado);
    GtkWidget* v = zerezi::ConversaMensagensView("whatsapp:1", conversa, std::move(o));
    GtkWidget* sobre = gtk_overlay_new(); // the notices' place
    gtk_container_add(GTK_CONTAINER(sobre), v);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
    return v;
  }

  // Ids of the thread's rows on screen, oldest first.
  std::vector<std::string> naTela() const {
    std::vector<std::string> r;
    for (GtkWidget* b : teste::todos(janela, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)).starts_with("linha-"); }))
      r.push_back(std::string(gtk_widget_get_name(b)).substr(6));
    return r;
  }
  // A dialog's widget, in whichever window it opened.
  static GtkWidget* noDialogo(const std::string& nome) {
    GList* ts = gtk_window_list_toplevels();
    GtkWidget* r = nullptr;
    for (GList* l = ts; l && !r; l = l->next)
      if (gtk_widget_get_visible(GTK_WIDGET(l->data))) r = teste::achar(GTK_WIDGET(l->data), nome);
    g_list_free(ts);
    return r;
  }
  static void clicar(GtkWidget* b) {
    ASSERT_TRUE(b);
    gtk_button_clicked(GTK_BUTTON(b));
  }
  static void fecharDialogos() {
    GList* ts = gtk_window_list_toplevels();
    for (GList* l = ts; l; l = l->next)
      if (GTK_IS_DIALOG(l->data)) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(ts);
  }
  std::vector<fakes::PedidoAoServico> pedidosTerminadosEm(const std::string& fim) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho.ends_with(fim)) r.push_back(p);
    return r;
  }
};

TEST_F(VistaDaConversa, ReadsTheNewestPageThenOlderOnesWithTheUnreadMarkerKept) {
  guardarFio("c1", 100);
  guardarConversa("c1", "Ana", 3);
  abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 80; }, 30s)) << naTela().size();
  EXPECT_EQ(naTela().front(), "m20");
  EXPECT_EQ(naTela().back(), "m99");
  ASSERT_TRUE(visivel("mensagens-anteriores"));
  // Three unread among the customer's m98, m96, m94…: the marker stands before m94.
  ASSERT_TRUE(w("linha-m94"));
  EXPECT_TRUE(teste::achar(w("linha-m94"), "conversa-nao-lidas"));
  EXPECT_EQ(teste::todos(janela, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "conversa-nao-lidas"; }).size(), 1u);
  // Opened, the conversation is read; the marker stays where it was.
  ASSERT_TRUE(teste::esperarAte([&] {
    auto c = base::rodar(banco()->conversa("whatsapp:1", "c1"));
    return c && c->naoLidas == 0;
  }, 30s));
  teste::esvaziar();
  EXPECT_TRUE(teste::achar(w("linha-m94"), "conversa-nao-lidas"));

  // The older page holds the last 20: no more to ask for.
  clicar(w("mensagens-anteriores"));
  ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 100; }, 30s));
  EXPECT_EQ(naTela().front(), "m0");
  EXPECT_FALSE(w("mensagens-anteriores"));

  // A new message: the reread keeps everything loaded and adds it.
  guardarMensagem("c1", "m100", agora(), false, "novo");
  mensagens().avisarMudanca();
  ASSERT_TRUE(teste::esperarAte([&] { return !naTela().empty() && naTela().back() == "m100"; }, 30s));
  EXPECT_EQ(naTela().size(), 101u);
  EXPECT_EQ(naTela().front(), "m0");
}

TEST_F(VistaDaConversa, TheHeaderTellsWhoItIsOnceTheFirstReadLandsWithNothingElseChanging) {
  // Already read: opening writes nothing, so no notice of the inbox follows the read.
  guardarFio("c1", 3);
  guardarConversa("c1", "Ana", 0);
  abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 3; }, 30s));
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-conversa-nome") != nullptr; }, 30s));
  EXPECT_TRUE(teste::esperarAte([&] { return teste::textoDe(w("mensagens-conversa-nome")) == "Ana"; }, 30s))
      << teste::textoDe(w("mensagens-conversa-nome"));
}

TEST_F(VistaDaConversa, OnlyAFullFirstPageOffersOlderMessages) {
  for (const auto& [n, botao] : {std::pair{79, false}, std::pair{80, true}}) {
    SCOPED_TRACE(n);
    const std::string id = "c" + std::to_string(n);
    guardarFio(id, n, id + "-");
    guardarConversa(id, "Ana", 0);
    if (GtkWidget* antes = gtk_bin_get_child(GTK_BIN(janela))) gtk_widget_destroy(antes);
    abrir(id);
    ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == static_cast<std::size_t>(n); }, 30s)) << naTela().size();
    EXPECT_EQ(w("mensagens-anteriores") != nullptr, botao);
    EXPECT_FALSE(w("conversa-nao-lidas")) << "nothing unread, no marker";
  }
}

TEST_F(VistaDaConversa, AnotherAccountLeavesNothingOfTheConversationOnScreen) {
  guardarFio("c1", 4);
  guardarConversa("c1", "Ana", 0, "m1");
  GtkWidget* v = abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 4 && visivel("mensagens-fixada-local"); }, 30s));
  EXPECT_FALSE(visivel("mensagens-conversa-sem-sessao"));

  // A guarded dialog open meanwhile empties itself and still closes.
  clicar(w("mensagens-fixada-abrir"));
  ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-fixada-texto") != nullptr; }, 30s));

  conta += "-outra";
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-conversa-sem-sessao"); }, 30s));
  ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-fixada-texto") == nullptr; }, 30s));
  ASSERT_TRUE(noDialogo("mensagens-dialogo-fixada"));
  clicar(noDialogo("mensagens-fixada-fechar"));
  ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-dialogo-fixada") == nullptr; }, 30s));
  EXPECT_EQ(teste::textoDe(w("mensagens-conversa-sem-sessao")), t("Nenhuma mensagem neste aparelho ainda."));
  EXPECT_TRUE(naTela().empty());
  EXPECT_FALSE(w("mensagens-fixada-local"));
  auto c = zerezi::contextoDaConversaView(v);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->mensagens.empty());
  EXPECT_FALSE(c->conversa);
  EXPECT_FALSE(c->sessaoAtual());
  // It does not follow the new account.
  mensagens().avisarMudanca();
  teste::esvaziar();
  EXPECT_TRUE(naTela().empty());
}

zerezi::MensagemMsg mensagemDeTeste(const std::string& id, const std::string& texto) {
  zerezi::MensagemMsg m;
  m.contaId = "whatsapp:1";
  m.conversaId = "c1";
  m.id = id;
  m.ts = agora();
  m.texto = texto;
  m.origem = "webhook";
  return m;
}

TEST_F(VistaDaConversa, AReadThatEndsAfterCustodyIsLostShowsNothing) {
  struct Caso {
    const char* nome;
    std::function<void(ControleDeTeste&)> perder;
  } casos[] = {
      {"no longer current", [](ControleDeTeste& c) { c.atualAgora = false; }},
      {"the inbox is of another kind now",
       [](ControleDeTeste& c) { c.contaAtual = zerezi::ContaMensageiro(json{{"id", "whatsapp:1"}, {"canal", "telegram"}, {"papel", "dono"}}); }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ControleDeTeste controle("whatsapp:1", "c1");
    controle.contaAtual = zerezi::ContaMensageiro(json{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}});
    controle.leitura.revisao = 1;
    controle.leitura.mensagens = {mensagemDeTeste("x1", "segredo da conta antiga")};
    controle.reter();
    zerezi::OpcoesDaConversaView o;
    o.controle = &controle;
    GtkWidget* v = zerezi::ConversaMensagensView("whatsapp:1", "c1", o);
    gtk_container_add(GTK_CONTAINER(janela), v);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return controle.leituras == 1; }, 30s));
    EXPECT_EQ(controle.limites, std::vector<int>{80});
    EXPECT_TRUE(visivel("mensagens-carregando"));
    caso.perder(controle);
    controle.mudar();
    controle.liberar();
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-conversa-sem-sessao"); }, 30s));
    teste::esvaziar();
    EXPECT_TRUE(naTela().empty());
    EXPECT_TRUE(zerezi::contextoDaConversaView(v)->mensagens.empty());
    gtk_widget_destroy(v);
    teste::esvaziar();
  }
  // A controller of another conversation is refused.
  ControleDeTeste outra("whatsapp:1", "c2");
  zerezi::OpcoesDaConversaView o;
  o.controle = &outra;
  EXPECT_THROW(zerezi::ConversaMensagensView("whatsapp:1", "c1", o), std::invalid_argument);
}

TEST_F(VistaDaConversa, ThePinnedStripShowsOpensAndUnpins) {
  guardarFio("c1", 3);
  guardarConversa("c1", "Ana", 0, "m1");
  GtkWidget* v = abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-fixada-local"); }, 30s));
  EXPECT_EQ(teste::textoDe(w("mensagens-fixada-titulo")), "Fixada neste aparelho");
  EXPECT_EQ(teste::textoDe(w("mensagens-fixada-previa")), "texto 1");
  for (const auto& falta : teste::controlesMalNomeados(janela)) ADD_FAILURE() << falta;

  // Tapped: the whole preview in a dialog that closes with "Fechar".
  clicar(w("mensagens-fixada-abrir"));
  ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-fixada-texto") != nullptr; }, 30s));
  EXPECT_EQ(teste::textoDe(noDialogo("mensagens-fixada-texto")), "texto 1");
  clicar(noDialogo("mensagens-fixada-fechar"));
  ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-fixada-texto") == nullptr; }, 30s));

  // The close button unpins, on this device only.
  clicar(w("mensagens-fixada-desafixar"));
  ASSERT_TRUE(teste::esperarAte([&] { return !w("mensagens-fixada-local"); }, 30s));
  EXPECT_EQ(base::rodar(banco()->conversa("whatsapp:1", "c1"))->fixadaLocal, "");

  // Pinning another message, then the same one again, which unpins it.
  auto c = zerezi::contextoDaConversaView(v);
  const zerezi::MensagemMsg m2 = c->mensagens.at(2);
  c->fixar(m2);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(w("mensagens-fixada-previa")) == "texto 2"; }, 30s));
  c->fixar(m2);
  ASSERT_TRUE(teste::esperarAte([&] { return !w("mensagens-fixada-local"); }, 30s));
  // A message of another conversation is not this view's to pin.
  zerezi::MensagemMsg alheia = m2;
  alheia.conversaId = "c2";
  c->fixar(alheia);
  teste::esvaziar();
  EXPECT_FALSE(w("mensagens-fixada-local"));
  EXPECT_EQ(base::rodar(banco()->conversa("whatsapp:1", "c1"))->fixadaLocal, "");
}

TEST_F(VistaDaConversa, AReactionGoesThroughThePickerUnderTheBusyMark) {
  caixa->contas = json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"},
                                {"recursos_mensagens", {"reagir"}}}}).dump();
  base::rodar(mensagens().carregar());
  guardarFio("c1", 2, "wamid.");
  guardarConversa("c1", "Ana", 0);
  GtkWidget* v = abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 2; }, 30s));
  auto c = zerezi::contextoDaConversaView(v);
  const zerezi::MensagemMsg m0 = c->mensagens.at(0);

  // Dismissed: nothing is sent and nothing stays busy.
  base::disparar(cm::reagir(c, m0, w("msg-wamid.0"), std::nullopt), "reagir");
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-reacao-0") != nullptr; }, 30s));
  GtkWidget* seletor = gtk_widget_get_ancestor(w("mensagens-reacao-0"), GTK_TYPE_POPOVER);
  ASSERT_TRUE(seletor);
  EXPECT_EQ(teste::textoDe(w("mensagens-reacao-6")), t("Remover"));
  gtk_popover_popdown(GTK_POPOVER(seletor));
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-reacao-0") == nullptr; }, 30s));
  EXPECT_FALSE(c->ocupada);
  EXPECT_TRUE(pedidosTerminadosEm("/reacao").empty());

  // Chosen: the reaction reaches the service and the view says so.
  base::disparar(cm::reagir(c, m0, w("msg-wamid.0"), std::nullopt), "reagir");
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-reacao-1") != nullptr; }, 30s));
  clicar(w("mensagens-reacao-1"));
  ASSERT_TRUE(teste::esperarAte([&] { return !pedidosTerminadosEm("/conversa/c1/reacao").empty(); }, 30s)) << [&] {
    std::string r;
    for (const auto& p : servico.pedidos()) r += p.metodo + " " + p.caminho + "\n";
    return r;
  }();
  const json corpo = json::parse(pedidosTerminadosEm("/conversa/c1/reacao").back().corpo);
  EXPECT_EQ(corpo.value("emoji", ""), "\u2764\uFE0F");
  EXPECT_EQ(corpo.value("alvo", ""), "wamid.0");
  ASSERT_TRUE(teste::esperarAte([&] { return avisou(zerezi::acoes_conversa_textos::textoAcaoMensagem("Reação enviada.")); }, 30s));
  EXPECT_FALSE(c->ocupada);
}

TEST_F(VistaDaConversa, AForwardAsksWhereThenConfirmsThenSendsACopy) {
  guardarFio("c1", 2);
  guardarConversa("c1", "Ana", 0);
  guardarConversa("c2", "Bia", 0);
  GtkWidget* v = abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 2; }, 30s));
  auto c = zerezi::contextoDaConversaView(v);
  const zerezi::MensagemMsg m0 = c->mensagens.at(0);
  const auto textos = [&] { return pedidosTerminadosEm("/conversa/c2/texto").size(); };

  // Dismissing the list, then the confirmation, sends nothing.
  for (const char* recusa : {"mensagens-encaminhar-cancelar", "mensagens-encaminhar-nao"}) {
    SCOPED_TRACE(recusa);
    base::disparar(cm::encaminhar(c, m0), "encaminhar");
    ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-encaminhar-destino-0") != nullptr; }, 30s));
    EXPECT_EQ(teste::textoDe(noDialogo("mensagens-encaminhar-destino-0")), "Bia · whatsapp")
        << "as the controller names its origin";
    EXPECT_FALSE(noDialogo("mensagens-encaminhar-destino-1")) << "never the conversation itself";
    if (std::string(recusa) == "mensagens-encaminhar-nao") {
      clicar(noDialogo("mensagens-encaminhar-destino-0"));
      ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-encaminhar-previa") != nullptr; }, 30s));
    }
    clicar(noDialogo(recusa));
    teste::esvaziar();
    EXPECT_FALSE(c->ocupada);
    EXPECT_EQ(textos(), 0u);
  }

  base::disparar(cm::encaminhar(c, m0), "encaminhar");
  ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-encaminhar-destino-0") != nullptr; }, 30s));
  clicar(noDialogo("mensagens-encaminhar-destino-0"));
  ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-encaminhar-previa") != nullptr; }, 30s));
  EXPECT_EQ(teste::textoDe(noDialogo("mensagens-encaminhar-previa")), "Bia\n\ntexto 0");
  clicar(noDialogo("mensagens-encaminhar-sim"));
  ASSERT_TRUE(teste::esperarAte([&] { return textos() == 1; }, 30s));
  EXPECT_EQ(json::parse(pedidosTerminadosEm("/conversa/c2/texto").back().corpo).value("texto", ""), "texto 0");
  ASSERT_TRUE(teste::esperarAte([&] { return avisou(zerezi::acoes_conversa_textos::textoAcaoMensagem("Cópia enviada.")); }, 30s));
  EXPECT_FALSE(c->ocupada);
}

TEST_F(VistaDaConversa, TypedLabelsGoTrimmedInTheirOrder) {
  guardarFio("c1", 1);
  guardarConversa("c1", "Ana", 0);
  GtkWidget* v = abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 1; }, 30s));
  auto c = zerezi::contextoDaConversaView(v);
  ASSERT_TRUE(c->editarEtiquetas);

  // Cancelled: nothing goes.
  c->editarEtiquetas();
  ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-etiquetas-campo") != nullptr; }, 30s));
  clicar(noDialogo("mensagens-etiquetas-cancelar"));
  teste::esvaziar();
  EXPECT_TRUE(pedidosTerminadosEm("/etiquetas").empty());

  c->editarEtiquetas();
  ASSERT_TRUE(teste::esperarAte([&] { return noDialogo("mensagens-etiquetas-campo") != nullptr; }, 30s));
  gtk_entry_set_text(GTK_ENTRY(noDialogo("mensagens-etiquetas-campo")), " vip , ,orçamento,vip ");
  clicar(noDialogo("mensagens-etiquetas-salvar"));
  ASSERT_TRUE(teste::esperarAte([&] { return !pedidosTerminadosEm("/conversa/c1/etiquetas").empty(); }, 30s));
  const json corpo = json::parse(pedidosTerminadosEm("/conversa/c1/etiquetas").back().corpo);
  EXPECT_EQ(corpo.value("etiquetas", json::array()), (json{"vip", "orçamento", "vip"}));
}

TEST_F(VistaDaConversa, ABusyActionKeepsOthersOutAndAFailureBecomesANotice) {
  guardarFio("c1", 1);
  guardarConversa("c1", "Ana", 0);
  GtkWidget* v = abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 1; }, 30s));
  auto c = zerezi::contextoDaConversaView(v);
  auto porta = std::make_shared<base::Sinal>();
  int primeira = 0, segunda = 0;
  c->executarAcaoSite([porta, &primeira]() -> base::Tarefa<void> {
    ++primeira;
    auto espera = porta->esperar();
    co_await espera;
  });
  ASSERT_TRUE(teste::esperarAte([&] { return primeira == 1; }, 30s));
  EXPECT_TRUE(c->ocupada);
  c->executarAcaoSite([&segunda]() -> base::Tarefa<void> {
    ++segunda;
    co_return;
  });
  // Forwards and reactions wait too.
  base::disparar(cm::encaminhar(c, c->mensagens.at(0)), "encaminhar");
  teste::esvaziar();
  EXPECT_EQ(segunda, 0);
  EXPECT_FALSE(noDialogo("mensagens-dialogo-encaminhar"));
  porta->disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return !c->ocupada; }, 30s));

  c->executarAcaoSite([]() -> base::Tarefa<void> {
    throw zerezi::ErroDeEstadoConversa("Não foi possível salvar");
    co_return;
  });
  ASSERT_TRUE(teste::esperarAte([&] { return avisou("Não foi possível salvar"); }, 30s));
  EXPECT_FALSE(c->ocupada);

  // Handing back goes through the same runner to the service.
  c->devolver();
  ASSERT_TRUE(teste::esperarAte([&] { return !pedidosTerminadosEm("/conversa/c1/devolver").empty(); }, 30s));
}

TEST_F(VistaDaConversa, ATakeOverAskedByANoticeWaitsForTheInboxListAndNeedsAReplyRole) {
  for (const char* papel : {"ver", "dono"}) {
    SCOPED_TRACE(papel);
    const std::string id = std::string("c-") + papel;
    // The inbox list is not loaded yet when the view opens.
    caixa->contas = "[]";
    base::rodar(mensagens().carregar());
    guardarFio(id, 1, id + "-");
    guardarConversa(id, "Ana", 0);
    caixa->contas = json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", papel}}}).dump();
    if (GtkWidget* antes = gtk_bin_get_child(GTK_BIN(janela))) gtk_widget_destroy(antes);
    zerezi::OpcoesDaConversaView o;
    o.acaoInicial = "assumir";
    abrir(id, o);
    ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 1; }, 30s)) << "the list came and the thread with it";
    const std::string assumir = "/conversa/" + id + "/assumir";
    if (std::string(papel) == "dono") {
      ASSERT_TRUE(teste::esperarAte([&] { return !pedidosTerminadosEm(assumir).empty(); }, 30s));
    } else {
      teste::esvaziar();
      EXPECT_TRUE(pedidosTerminadosEm(assumir).empty()) << "a viewer only reads";
    }
  }
}

// The view's end saves the draft once more through its own controller,
// which lasts until that save is done.
TEST_F(VistaDaConversa, ClosingTheViewKeepsWhatWasTyped) {
  guardarFio("c1", 1);
  guardarConversa("c1", "Ana", 0);
  GtkWidget* v = abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela().size() == 1 && w("mensagens-campo"); }, 30s));
  ASSERT_TRUE(GTK_IS_TEXT_VIEW(w("mensagens-campo")));
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("mensagens-campo"))), "ainda escrevendo", -1);
  std::weak_ptr<zerezi::ContextoConversaMensagens> contexto = zerezi::contextoDaConversaView(v);
  gtk_widget_destroy(v);
  ASSERT_TRUE(teste::esperarAte([&] {
    auto c = base::rodar(banco()->conversa("whatsapp:1", "c1"));
    return c && c->rascunho == "ainda escrevendo";
  }, 30s));
  EXPECT_TRUE(teste::esperarAte([&] { return contexto.expired(); }, 30s)) << "nothing holds the view's parts afterwards";
}

// A closing save that fails is recorded in the local log, and the text
// waits in memory: the conversation's next view puts it back and saves it
// again over the draft it was to replace.
TEST_F(VistaDaConversa, AFailedClosingDraftSaveIsRecordedAndTriedAgainByTheNextView) {
  guardarFio("c1", 1);
  guardarConversa("c1", "Ana", 0);
  base::rodar(banco()->guardarRascunho("whatsapp:1", "c1", "rascunho antigo"));
  auto campo = [&] { return w("mensagens-campo"); };
  auto textoDoCampo = [&] {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo()));
    GtkTextIter a, z;
    gtk_text_buffer_get_bounds(b, &a, &z);
    gchar* t = gtk_text_buffer_get_text(b, &a, &z, FALSE);
    std::string r = t;
    g_free(t);
    return r;
  };
  auto guardado = [&] { return base::rodar(banco()->conversa("whatsapp:1", "c1"))->rascunho; };
  // The store refuses every change of a conversation until the trigger goes.
  auto recusar = [&](bool sim) {
    zerezi::sqlite::Conexao c(banco()->caminho(), zerezi::sqlite::Modo::leituraEEscrita);
    c.executar(sim ? "CREATE TRIGGER teste_recusa BEFORE UPDATE ON conversas BEGIN SELECT RAISE(ABORT, 'recusado'); END"
                   : "DROP TRIGGER teste_recusa");
  };
  // The view goes with the notices' place it stands in.
  auto fechar = [&] { gtk_widget_destroy(gtk_bin_get_child(GTK_BIN(janela))); };
  auto falhas = [&] {
    base::rodar(zerezi::LogLocal::instance().esvaziar());
    gchar* texto = nullptr;
    std::size_t n = 0;
    if (g_file_get_contents((pastaDoApp() + "/logs/zerezi.jsonl").c_str(), &texto, nullptr, nullptr))
      for (std::string_view resto = texto; resto.find(R"("mensagens_rascunho_fechamento_falhou")") != resto.npos; ++n)
        resto.remove_prefix(resto.find(R"("mensagens_rascunho_fechamento_falhou")") + 1);
    g_free(texto);
    return n;
  };

  abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return campo() && textoDoCampo() == "rascunho antigo"; }, 30s));
  recusar(true);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo())), "resposta que não salvou", -1);
  fechar();
  ASSERT_TRUE(teste::esperarAte([&] { return falhas() == 1; }, 30s)) << "the failure is recorded";
  EXPECT_EQ(guardado(), "rascunho antigo");

  // The next view of the conversation shows the text again and saves it.
  recusar(false);
  abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return guardado() == "resposta que não salvou"; }, 30s));
  ASSERT_TRUE(teste::esperarAte([&] { return campo() != nullptr; }, 30s));
  teste::esvaziar();
  EXPECT_EQ(textoDoCampo(), "resposta que não salvou") << "the older stored draft does not take its place";
  fechar();

  // Saved at last: nothing waits any more, and nothing more is recorded.
  abrir("c1");
  ASSERT_TRUE(teste::esperarAte([&] { return campo() && textoDoCampo() == "resposta que não salvou"; }, 30s));
  fechar();
  teste::esvaziar();
  EXPECT_EQ(falhas(), 1u);
}

// The inbox's notice carries "Responder" and "Assumir"; each opens its
// conversation on the Messages page and carries the action out there.
TEST_F(VistaDaConversa, ANoticesButtonsOpenTheConversationToAnswerOrTakeOver) {
  servico.atenderFilaDeMensagens();
  teste::VistaDeTeste vista(false);
  fakes::ServidorDeAvisos avisos(g_test_dbus_get_bus_address(barramento));
  ASSERT_TRUE(base::rodar(zerezi::Notificacoes::instance().iniciar("Chat Zerezi IA")));
  nucleo(*estado).emPrimeiroPlano = false;
  gtk_container_add(GTK_CONTAINER(janela), zerezi::MensagensPage(*estado));
  gtk_widget_show_all(janela);
  zerezi::arranque::ligarMensagens(*estado);
  ASSERT_TRUE(teste::esperarAte([&] { return servico.esperasNaFila() == 1; }, 30s));
  const std::string aparelho = mensagens().aparelho();
  std::string publica;
  ASSERT_TRUE(zerezi::CriptoMensagens::deTexto(servico.chavePublicaNaFila(aparelho), publica));
  const json evento = {{"t", "msg"},      {"conta", "whatsapp:1"}, {"conversa", "c7"}, {"id", "m70"},
                       {"ts", agora()},   {"minha", false},        {"texto", "oi"},    {"nome", "Ana Cliente"},
                       {"origem", "webhook"}};
  servico.empurrarNaFila(aparelho, json{{"envelope", zerezi::CriptoMensagens::selarEnvelope(aparelho, publica, evento.dump())}}.dump());
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos.avisos().empty(); }, 30s));
  const auto aviso = avisos.avisos().back();
  EXPECT_EQ(aviso.acoes, (std::vector<std::string>{"default", "", "responder", "Responder", "assumir", "Assumir"}));

  avisos.emitirAcao(aviso.id, "assumir");
  ASSERT_TRUE(teste::esperarAte([&] { return !pedidosTerminadosEm("/conversa/c7/assumir").empty(); }, 30s));
  ASSERT_TRUE(w("mensagens-conversa-view"));

  avisos.emitirAcao(aviso.id, "responder");
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* campo = w("mensagens-campo");
    return campo && gtk_widget_is_focus(campo);
  }, 30s));
  EXPECT_EQ(pedidosTerminadosEm("/conversa/c7/assumir").size(), 1u) << "answering takes nothing over";
}

} // namespace
} // namespace vista_conversa_teste
