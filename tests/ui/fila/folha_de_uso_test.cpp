#include "ui/chat/compositor/folha_de_uso.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/compositor/medidor_da_conversa.hpp"
#include "ui/uso/limites_de_uso.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct Folha : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    for (GtkWidget* w : criados) gtk_widget_destroy(w);
    teste::girar(20ms);
    teste::EstadoTeste::TearDown();
  }
  GtkWidget* guardar(GtkWidget* w) {
    g_object_ref_sink(w);
    criados.push_back(w);
    return w;
  }
  std::string valorDe(GtkWidget* raiz, const char* linha) { return teste::textoDe(achar(achar(raiz, linha), "valor")); }
  void casa(bool admin = false) {
    ProviderProfile p("casa");
    p.builtin = true;
    provedoresEMotores(*estado).providers = {p};
    if (admin) {
      ZuAccount conta;
      conta.role = "admin";
      sincronizacaoDaConta(*estado).conta = conta;
    }
  }
  std::vector<GtkWidget*> criados;
};

TEST_F(Folha, AProviderOfTheUsersOwnKeyLeavesUsageToTheProvider) {
  ProviderProfile p("proprio");
  provedoresEMotores(*estado).providers = {p};
  GtkWidget* f = guardar(FolhaDeUso(*estado, EntradasDaFolhaDeUso{}, {}));
  EXPECT_EQ(teste::textoDe(achar(f, "titulo-dos-limites")), "Uso e limites · Via API");
  GtkWidget* bloco = achar(f, "limites-via-api");
  ASSERT_TRUE(bloco);
  auto valores = teste::todos(bloco, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "valor"; });
  ASSERT_EQ(valores.size(), 3u);
  EXPECT_EQ(teste::textoDe(valores[0]), "Não informado");
  EXPECT_EQ(teste::textoDe(valores[1]), "No provedor");
  EXPECT_EQ(teste::textoDe(valores[2]), "No provedor");
  EXPECT_FALSE(achar(f, "linha-de-credito"));
  EXPECT_FALSE(achar(f, "ver-detalhamento"));
}

TEST_F(Folha, WithoutAnOpenConversationTheMetersNumbersAreShown) {
  casa();
  nucleo(*estado).current.reset();
  GtkWidget* f = guardar(FolhaDeUso(
      *estado, EntradasDaFolhaDeUso{.reserva = UsoContexto{.fracao = 1, .janela = 1000, .total = 1500}}, {}));
  EXPECT_EQ(teste::textoDe(achar(f, "contexto-cabecalho")), "1,5k / 1000 (100%)");
  EXPECT_EQ(valorDe(f, "contexto-mensagens"), "1,5k");
  EXPECT_EQ(valorDe(f, "contexto-livre"), "0");
}

TEST_F(Folha, TheMakersServiceWithoutAnAccountAsksToSignInAndCannotOpenTheDetail) {
  casa();
  GtkWidget* f = guardar(FolhaDeUso(*estado, EntradasDaFolhaDeUso{}, {}));
  EXPECT_EQ(teste::textoDe(achar(f, "titulo-dos-limites")), "Limites de uso do plano");
  EXPECT_TRUE(achar(f, "limites-sem-conta"));
  EXPECT_TRUE(achar(f, "linha-de-credito"));
  ASSERT_TRUE(achar(f, "ver-detalhamento"));
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(f, "ver-detalhamento")));
}

TEST_F(Folha, AnAdministratorHasNoCounters) {
  casa(true);
  GtkWidget* f = guardar(FolhaDeUso(*estado, EntradasDaFolhaDeUso{}, {}));
  EXPECT_EQ(teste::textoDe(achar(f, "titulo-dos-limites")), "Limites de uso do plano · Administrador");
  EXPECT_TRUE(achar(f, "limites-administrador"));
  EXPECT_EQ(teste::textoDe(achar(f, "saldo")), "Não utilizado");
}

TEST_F(Folha, ThePlansRowsWithTheirResetAndTheCredits) {
  casa();
  const nlohmann::json uso = {
      {"hoje", {{"respostas", 95}, {"limite", 100}, {"tokens", 10}, {"limite_tokens", 0}}},
      {"semana", {{"respostas", 300}, {"limite", 700}}},
      {"reinicia", {{"dia_em", 3725}}},
      {"creditos", {{"saldo_centavos", -1250}}},
  };
  GtkWidget* l = guardar(LimitesDeUso(*estado, EntradasDosLimites{.uso = &uso}));
  ASSERT_TRUE(achar(l, "limites-do-plano"));
  EXPECT_EQ(valorDe(l, "faixa-respostas"), "95 / 100");
  EXPECT_EQ(valorDe(l, "faixa-tokens"), "10 / 0");
  EXPECT_EQ(gtk_level_bar_get_value(GTK_LEVEL_BAR(achar(achar(l, "faixa-tokens"), "barra"))), 0.0);
  EXPECT_EQ(teste::textoDe(achar(achar(l, "faixa-respostas"), "reinicia")), "Reinicia em 1h 2min");
  EXPECT_FALSE(achar(achar(l, "faixa-semana"), "reinicia"));
  EXPECT_EQ(teste::textoDe(achar(l, "saldo")), "-R$ 12,50");
  EXPECT_TRUE(achar(l, "cota-no-fim"));

  const nlohmann::json ilimitado = {{"ilimitado", true}, {"hoje", {{"respostas", 99}, {"limite", 100}}}};
  GtkWidget* livre = guardar(LimitesDeUso(*estado, EntradasDosLimites{.uso = &ilimitado}));
  EXPECT_TRUE(achar(livre, "limites-ilimitado"));
  EXPECT_FALSE(achar(livre, "cota-no-fim"));
}

TEST_F(Folha, ALiveAnswerOfTheMeasuredConversationIsCountedOnce) {
  ProviderProfile p("proprio");
  provedoresEMotores(*estado).providers = {p};
  Conversation c(NucleoDoEstado::newId(), "", "", "m", "t", 1, 1);
  nucleo(*estado).current = c;
  nucleo(*estado).messages = {
      Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text(std::string(34, 'a'))}, 2, 2)};
  auto& sessao = motorDeTurnos(*estado)._sessaoDe(c.id());
  sessao.viva = std::make_unique<Message>(NucleoDoEstado::newId(), c.id(), "assistant",
                                          std::vector<ContentPart>{ContentPart::text(std::string(34, 'b'))}, 3, 3);
  GtkWidget* f = guardar(FolhaDeUso(*estado, EntradasDaFolhaDeUso{}, {}));
  EXPECT_EQ(valorDe(f, "contexto-mensagens"), "20");
  nucleo(*estado).messages.push_back(*sessao.viva);
  GtkWidget* g = guardar(FolhaDeUso(*estado, EntradasDaFolhaDeUso{}, {}));
  EXPECT_EQ(valorDe(g, "contexto-mensagens"), "20");
}

} // namespace

namespace {

struct Medidor : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
};

TEST_F(Medidor, TheFaceFollowsTheProviderTheWindowAndTheConversation) {
  Conversation c(NucleoDoEstado::newId(), "", "", "zerezi-1", "t", 1, 1);
  nucleo(*estado).current = c;
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* medidor = MedidorDaConversa(*estado, [this]() -> std::optional<std::string> {
    if (!nucleo(*estado).current) return std::nullopt;
    return nucleo(*estado).current->id();
  });
  gtk_container_add(GTK_CONTAINER(janela), medidor);
  gtk_widget_show_all(janela);
  auto face = [&] { return teste::textoDe(achar(medidor, "medidor-rotulo")); };
  EXPECT_FALSE(gtk_widget_get_visible(medidor)) << "no provider, no meter";

  ProviderProfile proprio("proprio");
  provedoresEMotores(*estado).providers = {proprio};
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return face() == "API"; }));
  EXPECT_TRUE(gtk_widget_get_visible(medidor));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(medidor), "Uso do contexto");

  ProviderProfile casa("casa");
  casa.builtin = true;
  casa.model = "zerezi-1";
  provedoresEMotores(*estado).providers = {casa};
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return face() == "—"; })) << face();

  // A known window: the share of it, which follows the conversation.
  casa.modelInfo = nlohmann::ordered_json{{"zerezi-1", {{"context_window", 100000}}}};
  provedoresEMotores(*estado).providers = {casa};
  auto cheio = [&] {
    return gtk_style_context_has_class(gtk_widget_get_style_context(achar(medidor, "medidor-rotulo")), "medidor-cheio");
  };
  // 170000 / 3.4 = 50000 tokens, half the window; the system text's couple of
  // hundred tokens do not move the rounding.
  nucleo(*estado).messages = {Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text(std::string(170000, 'a'))}, 2, 2)};
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return face() == "50%"; })) << face();
  EXPECT_FALSE(cheio());
  // 800000 / 3.4 is past the whole window: full, and no more than that.
  nucleo(*estado).messages = {Message(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text(std::string(800000, 'a'))}, 3, 3)};
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return face() == "100%"; })) << face();
  EXPECT_TRUE(cheio());
  gtk_widget_destroy(janela);
  teste::girar(20ms);
}

// The face for each state of provider, model and figure: label, colour class
// of the label and icon.
TEST_F(Medidor, EachStateShowsItsLabelColourAndIcon) {
  Conversation aberta(NucleoDoEstado::newId(), "", "", "zerezi-1", "t", 1, 1);
  Conversation outra(NucleoDoEstado::newId(), "", "", "zerezi-1", "u", 1, 1);
  nucleo(*estado).current = aberta;
  std::string medida = aberta.id();
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* medidor = MedidorDaConversa(*estado, [&medida]() -> std::optional<std::string> { return medida; });
  gtk_container_add(GTK_CONTAINER(janela), medidor);
  gtk_widget_show_all(janela);
  auto cor = [&] {
    GtkStyleContext* e = gtk_widget_get_style_context(achar(medidor, "medidor-rotulo"));
    if (gtk_style_context_has_class(e, "medidor-cheio")) return "ambar";
    if (gtk_style_context_has_class(e, "medidor-acento")) return "acento";
    return gtk_style_context_has_class(e, "dim-label") ? "secundaria" : "?";
  };
  auto icone = [&] {
    const gchar* nome = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(achar(medidor, "medidor-icone")), &nome, nullptr);
    return std::string(nome ? nome : "");
  };

  // The newest answer reported this many tokens of a 100000 window.
  auto resposta = [&](const Conversation& c, std::int64_t tokens) {
    Message m(NucleoDoEstado::newId(), c.id(), "assistant", {ContentPart::text("ok")}, 3, 3);
    m.registrarTokensContexto(tokens);
    return m;
  };
  struct Caso {
    const char* nome;
    bool proprio;     // the person's own endpoint
    bool comJanela;
    std::string modelo;
    std::int64_t tokens;
    bool compactando;
    bool daOutra;     // the meter measures a conversation that is not the open one
    const char* rotulo;
    const char* cor;
    const char* icone;
  };
  const Caso casos[] = {
      // Windows are catalogued only for the maker's models: an own key never has a share.
      {"own key, whatever the estimate", true, true, "zerezi-1", 90000, true, false, "API", "secundaria",
       "dialog-password-symbolic"},
      {"no catalogued window", false, false, "zerezi-1", 90000, false, false, "—", "secundaria", "dialog-question-symbolic"},
      {"0.846 rounds up to amber", false, true, "zerezi-1", 84600, false, false, "85%", "ambar", "dialog-question-symbolic"},
      {"0.844 stays secondary", false, true, "zerezi-1", 84400, false, false, "84%", "secundaria", "dialog-question-symbolic"},
      {"compacting the open one", false, true, "zerezi-1", 90000, true, false, "resumindo", "acento", "dialog-question-symbolic"},
      {"another conversation, no messages", false, true, "zerezi-1", 90000, true, true, "0%", "secundaria", "dialog-question-symbolic"},
      {"self-managed model", false, true, "zerezi-zu", 90000, false, false, "automático", "acento", "view-list-tree-symbolic"},
  };
  for (const auto& c : casos) {
    ProviderProfile p(c.proprio ? "proprio" : "casa");
    p.builtin = !c.proprio;
    p.model = c.modelo;
    if (c.comJanela) p.modelInfo = nlohmann::ordered_json{{c.modelo, {{"context_window", 100000}}}};
    provedoresEMotores(*estado).providers = {p};
    aberta.model = c.modelo;
    outra.model = c.modelo;
    nucleo(*estado).current = aberta;
    listaDeConversas(*estado).conversations = {aberta, outra};
    nucleo(*estado).messages = {resposta(aberta, c.tokens)};
    usoDoContexto(*estado).compactando = c.compactando;
    medida = c.daOutra ? outra.id() : aberta.id();
    nucleo(*estado).notifyListeners();
    EXPECT_TRUE(teste::esperarAte([&] { return teste::textoDe(achar(medidor, "medidor-rotulo")) == c.rotulo; }))
        << c.nome << ": " << teste::textoDe(achar(medidor, "medidor-rotulo"));
    EXPECT_STREQ(cor(), c.cor) << c.nome;
    EXPECT_EQ(icone(), c.icone) << c.nome;
  }
  usoDoContexto(*estado).compactando = false;
  gtk_widget_destroy(janela);
  teste::girar(20ms);
}

} // namespace
