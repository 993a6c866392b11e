#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/relatos_apontados.hpp"
#include "tests/fakes/relatos_no_servico.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/entrada_desktop/enter_envia.hpp"
#include "vexo/chat.hpp"
#include "vexo/nucleo/api.hpp"
#include "vexo/nucleo/sessao.hpp"
#include "vexo/nucleo/textos.hpp"

using nlohmann::json;
using zerezi::VexoAnexo;

namespace {

const std::string kTokenDoChat(43, 'k');

class ChatDoRelato : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    apontados.emplace(servico);
    sessao = std::make_shared<zerezi::VexoSessao>(estado, [this] { return identidade; });
  }

  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::esvaziar();
    apontados.reset();
  }

  void abrir(std::optional<std::string> capacidade = kTokenDoChat, zerezi::ImagemDaCaptura captura = nullptr,
             std::string idioma = "pt") {
    std::weak_ptr<zerezi::VexoSessao> fraca = sessao;
    zerezi::EntradasDoVexoChat e;
    e.api = std::make_shared<const zerezi::VexoApi>(
        std::nullopt,
        [fraca] {
          auto s = fraca.lock();
          return s && s->valida();
        },
        capacidade);
    e.ambiente = {"1.2.0+5", "Debian GNU/Linux 12", "Linux desktop", idioma};
    e.traduzir = traduzir;
    e.anexar = [this](GtkWidget*) -> base::Tarefa<std::optional<VexoAnexo>> {
      std::optional<VexoAnexo> a;
      if (!escolhas.empty()) {
        a = escolhas.front();
        escolhas.pop_front();
      }
      co_return a;
    };
    e.captura = captura;
    e.envolverCompositor = [this](zerezi::CamposDoCompositorDoRelato c) {
      compositor = c;
      return c.child;
    };
    e.teclado = [](GtkWidget* campo, std::function<void()> enviar) {
      return zerezi::EnterEnvia(campo, std::move(enviar));
    };
    e.sessao = sessao;
    e.aposCriar = [this] { ++criados; };
    e.fechar = [this] { ++fechamentos; };
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 420, 760);
    painel = zerezi::VexoChat(std::move(e));
    gtk_container_add(GTK_CONTAINER(janela), painel);
    gtk_widget_show_all(janela);
    teste::esvaziar();
  }

  GtkWidget* w(const char* nome) { return teste::achar(painel, nome); }
  bool visivel(const char* nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x);
  }
  bool ativo(const char* nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_sensitive(x);
  }
  void clicar(const char* nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    ASSERT_TRUE(gtk_widget_is_sensitive(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void escrever(const std::string& texto) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("vexo:campo"))), texto.c_str(), -1);
  }
  // A plain Enter in the field, as the person presses it.
  void enter() {
    GtkWidget* campo = w("vexo:campo");
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(campo)));
    e->key.keyval = GDK_KEY_Return;
    gtk_widget_event(campo, e);
    gdk_event_free(e);
  }
  bool livre() { return !visivel("vexo:ocupado"); }
  std::string erro() { return visivel("vexo:erro") ? teste::textoDe(w("vexo:erro")) : std::string(); }
  std::string tr(const char* chave) { return zerezi::VexoTextos("pt").t(chave); }
  std::vector<std::string> bolhas(const char* nome) {
    std::vector<std::string> r;
    for (GtkWidget* b :
         teste::todos(painel, [nome](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == nome; }))
      r.push_back(teste::textoDe(b));
    return r;
  }
  std::vector<fakes::PedidoAoServico> pedidos(const std::string& caminho, const std::string& metodo = "POST") {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho == caminho && p.metodo == metodo) r.push_back(p);
    return r;
  }
  void consentir() {
    clicar("vexo:aceitar");
    ASSERT_TRUE(teste::esperarAte([&] { return !visivel("vexo:consentimento"); }));
  }
  // Sends `texto` and waits for Vexo's answer.
  void conversar(const std::string& texto) {
    const auto antes = bolhas("vexo:bolha-vexo").size();
    escrever(texto);
    clicar("vexo:enviar");
    ASSERT_TRUE(teste::esperarAte([&] { return bolhas("vexo:bolha-vexo").size() > antes && livre(); }));
  }

  fakes::ServicoDeConta servico{fakes::ServicoDeConta::ComTls{}};
  fakes::RelatosNoServico relatos{servico};
  std::optional<fakes::RelatosApontadosPara> apontados;
  base::Ouvivel estado;
  zerezi::IdentidadeDoRelato identidade{std::nullopt, "local", std::nullopt, 0};
  std::shared_ptr<zerezi::VexoSessao> sessao;
  std::deque<VexoAnexo> escolhas;
  std::optional<zerezi::CamposDoCompositorDoRelato> compositor;
  std::function<std::optional<std::string>(std::string_view)> traduzir;
  int criados = 0;
  int fechamentos = 0;
  GtkWidget* janela = nullptr;
  GtkWidget* painel = nullptr;
};

VexoAnexo anexoDeTeste(std::size_t tamanho, const char* nome = "foto.jpg") {
  return VexoAnexo(nome, "image/jpeg", std::string(tamanho, 'x'));
}

TEST_F(ChatDoRelato, AntesDoConsentimentoNadaSaiEMeusRelatosFunciona) {
  abrir();
  EXPECT_EQ(bolhas("vexo:bolha-vexo"), std::vector<std::string>{tr("ola")});
  for (const char* n : {"vexo:campo", "vexo:enviar", "vexo:anexar"}) EXPECT_FALSE(ativo(n)) << n;
  // A send forced past the disabled button does nothing either.
  escrever("a janela trava");
  enter();
  teste::esvaziar();
  EXPECT_TRUE(pedidos("/relato-intake").empty());

  relatos.relatosDe(kTokenDoChat) = json::array({{{"id", "rl-9"}, {"titulo", "Botão some"}, {"estado", "recebido"}}});
  clicar("vexo:meus");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vexo:relato"); }));
  EXPECT_TRUE(visivel("vexo:voltar"));
  EXPECT_TRUE(pedidos("/relato-intake").empty());
}

TEST_F(ChatDoRelato, RecusarMostraARecusaEAutorizarDepoisAbreOCompositor) {
  abrir();
  clicar("vexo:recusar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vexo:recusou"); }));
  EXPECT_EQ(teste::textoDe(w("vexo:recusou")), tr("consentimento_recusado"));
  EXPECT_FALSE(ativo("vexo:campo"));
  consentir();
  EXPECT_FALSE(visivel("vexo:recusou"));
  for (const char* n : {"vexo:campo", "vexo:enviar", "vexo:anexar"}) EXPECT_TRUE(ativo(n)) << n;
}

TEST_F(ChatDoRelato, UmaRespostaQueFalhouVoltaAoEnviarComOCampoVazio) {
  relatos.roteiro({{.reply = "", .status = 500}});
  abrir();
  consentir();
  escrever("  o app fecha sozinho  ");
  enter();
  ASSERT_TRUE(teste::esperarAte([&] { return erro() == tr("erro"); }));
  EXPECT_TRUE(livre());
  EXPECT_EQ(bolhas("vexo:bolha-pessoa"), std::vector<std::string>{"o app fecha sozinho"});
  ASSERT_EQ(pedidos("/relato-intake").size(), 1u);

  clicar("vexo:enviar"); // nothing typed: the owed answer is asked again
  ASSERT_TRUE(teste::esperarAte([&] { return bolhas("vexo:bolha-vexo").size() == 2 && livre(); }));
  EXPECT_EQ(erro(), "");
  EXPECT_EQ(bolhas("vexo:bolha-pessoa").size(), 1u);
  const auto enviados = pedidos("/relato-intake");
  ASSERT_EQ(enviados.size(), 2u);
  EXPECT_EQ(json::parse(enviados[0].corpo)["messages"], json::parse(enviados[1].corpo)["messages"]);
  const json primeiro = json::parse(enviados[0].corpo)["messages"];
  EXPECT_EQ(primeiro, json::parse(R"([{"role":"assistant","content":")" + tr("ola") +
                                  R"("},{"role":"user","content":"o app fecha sozinho"}])"));

  // With nothing owed, an empty send asks nothing.
  clicar("vexo:enviar");
  teste::esvaziar();
  EXPECT_EQ(pedidos("/relato-intake").size(), 2u);
}

TEST_F(ChatDoRelato, PropostaRegistroERecibo) {
  abrir();
  consentir();
  conversar("O botão de enviar some");
  EXPECT_FALSE(visivel("vexo:registrar"));
  conversar("Acontece quando a janela é estreita");
  ASSERT_TRUE(visivel("vexo:registrar"));
  EXPECT_EQ(teste::textoDe(w("vexo:proposta-titulo")), "O botão de enviar some");

  // Typing again hides the proposal until the next answer.
  escrever("e também com o tema escuro");
  clicar("vexo:enviar");
  EXPECT_FALSE(visivel("vexo:registrar"));
  ASSERT_TRUE(teste::esperarAte([&] { return livre() && visivel("vexo:registrar"); }));

  escolhas.push_back(anexoDeTeste(1000));
  clicar("vexo:anexar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vexo:anexo"); }));
  EXPECT_EQ(teste::textoDe(w("vexo:anexo-nome")), "foto.jpg");
  teste::fotografar(janela, "ZEREZI_FOTOS", "vexo-proposta.png");

  clicar("vexo:registrar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vexo:recibo"); }));
  teste::fotografar(janela, "ZEREZI_FOTOS", "vexo-recibo.png");
  EXPECT_EQ(teste::textoDe(w("vexo:recibo")), tr("criado") + " #rl-1");
  EXPECT_FALSE(visivel("vexo:rodape"));
  EXPECT_EQ(criados, 1);
  const auto criacao = pedidos("/relato-criar");
  ASSERT_EQ(criacao.size(), 1u);
  const json corpo = json::parse(criacao[0].corpo);
  EXPECT_EQ(corpo["descricao"],
            "O botão de enviar some\nAcontece quando a janela é estreita\ne também com o tema escuro");
  EXPECT_EQ(corpo["capacidade"], kTokenDoChat);
  EXPECT_EQ(corpo["anexos"].size(), 1u);
  EXPECT_EQ(corpo["versao"], "1.2.0+5");
}

TEST_F(ChatDoRelato, UmRegistroQueFalhouRepeteComAMesmaChave) {
  int tentativas = 0;
  servico.responder("POST", "/relato-criar", [&](const fakes::PedidoAoServico&) {
    if (++tentativas == 1) return fakes::RespostaDoServico{503, R"({"ok":false})"};
    return fakes::RespostaDoServico{200, R"({"ok":true,"id":"rl-7"})"};
  });
  relatos.roteiro({{.reply = "Entendi. Registro?", .ready = true, .ticket = {{"titulo", "Sem som"}}}});
  abrir();
  consentir();
  conversar("Sem som nas chamadas");
  clicar("vexo:registrar");
  ASSERT_TRUE(teste::esperarAte([&] { return erro() == tr("erro"); }));
  // The composer stays locked and the proposal stays to try again.
  EXPECT_FALSE(ativo("vexo:campo"));
  EXPECT_FALSE(ativo("vexo:anexar"));
  EXPECT_TRUE(ativo("vexo:registrar"));
  clicar("vexo:registrar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vexo:recibo"); }));
  EXPECT_EQ(
      teste::todos(painel, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "vexo:recibo"; }).size(),
      1u);
  // Filed without a summary: the proposal's title stands under the number.
  EXPECT_EQ(teste::textoDe(w("vexo:recibo")), tr("criado") + " #rl-7");
  EXPECT_EQ(teste::textoDe(w("vexo:recibo-resumo")), "Sem som");
  EXPECT_EQ(criados, 1);
  const auto criacao = pedidos("/relato-criar");
  ASSERT_EQ(criacao.size(), 2u);
  const auto chave = criacao[0].cabecalho("Idempotency-Key");
  ASSERT_TRUE(chave.has_value());
  EXPECT_EQ(chave->size(), 48u);
  EXPECT_EQ(criacao[1].cabecalho("Idempotency-Key"), chave);
  EXPECT_EQ(json::parse(criacao[1].corpo)["chave_idempotencia"], *chave);
}

TEST_F(ChatDoRelato, OsLimitesDosAnexosRecusamOQueNaoCabe) {
  abrir();
  consentir();
  for (int i = 0; i < 4; ++i) {
    escolhas.push_back(anexoDeTeste(100));
    clicar("vexo:anexar");
    ASSERT_TRUE(teste::esperarAte([&] { return livre() && bolhas("vexo:anexo-nome").size() == std::size_t(i + 1); }));
  }
  escolhas.push_back(anexoDeTeste(100));
  clicar("vexo:anexar");
  ASSERT_TRUE(teste::esperarAte([&] { return erro() == tr("anexo_invalido"); }));
  EXPECT_EQ(bolhas("vexo:anexo-nome").size(), 4u);

  // Removing one makes room; the next action clears the error.
  clicar("vexo:remover");
  EXPECT_EQ(bolhas("vexo:anexo-nome").size(), 3u);
  escolhas.push_back(anexoDeTeste(100));
  clicar("vexo:anexar");
  ASSERT_TRUE(teste::esperarAte([&] { return livre() && bolhas("vexo:anexo-nome").size() == 4u; }));
  EXPECT_EQ(erro(), "");
}

TEST_F(ChatDoRelato, ColarAnexosQueNaoCabemNaoAcrescentaNenhum) {
  abrir();
  ASSERT_TRUE(compositor.has_value());
  EXPECT_FALSE(compositor->habilitado()) << "no paste before consent";
  consentir();
  EXPECT_TRUE(compositor->habilitado());
  for (int i = 0; i < 2; ++i) {
    escolhas.push_back(anexoDeTeste(100));
    clicar("vexo:anexar");
    ASSERT_TRUE(teste::esperarAte([&] { return livre() && bolhas("vexo:anexo-nome").size() == std::size_t(i + 1); }));
  }
  auto colar = [this](int quantos) {
    bool fim = false;
    base::disparar(
        [](zerezi::CamposDoCompositorDoRelato c, int n, bool* f) -> base::Tarefa<void> {
          auto t = c.prepararAnexos([n]() -> base::Tarefa<std::vector<VexoAnexo>> {
            co_return std::vector<VexoAnexo>(std::size_t(n), anexoDeTeste(100, "colado.jpg"));
          });
          co_await std::move(t);
          *f = true;
        }(*compositor, quantos, &fim),
        "colar");
    return teste::esperarAte([&] { return fim; });
  };
  ASSERT_TRUE(colar(3));
  EXPECT_EQ(erro(), tr("anexo_invalido"));
  EXPECT_EQ(bolhas("vexo:anexo-nome").size(), 2u) << "none of the three is added";
  ASSERT_TRUE(colar(2));
  EXPECT_EQ(erro(), "");
  EXPECT_EQ(bolhas("vexo:anexo-nome"), (std::vector<std::string>{"foto.jpg", "foto.jpg", "colado.jpg", "colado.jpg"}));
}

TEST_F(ChatDoRelato, TrocarDeContaTrancaOPainel) {
  relatos.roteiro({{.reply = "Conte mais", .ready = true, .ticket = {{"titulo", "Trava"}}}});
  abrir();
  consentir();
  conversar("trava ao abrir");
  escolhas.push_back(anexoDeTeste(100));
  clicar("vexo:anexar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vexo:anexo"); }));

  identidade.conta = "alguem";
  estado.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return erro() == tr("conta_alterada"); }));
  EXPECT_TRUE(bolhas("vexo:bolha-vexo").empty());
  EXPECT_TRUE(bolhas("vexo:bolha-pessoa").empty());
  for (const char* n : {"vexo:rodape", "vexo:consentimento", "vexo:registrar", "vexo:anexo"})
    EXPECT_FALSE(visivel(n)) << n;
  EXPECT_FALSE(ativo("vexo:meus"));
  // Back to the first account: still locked. Closing still works.
  identidade.conta.reset();
  estado.notifyListeners();
  teste::esvaziar();
  EXPECT_EQ(erro(), tr("conta_alterada"));
  clicar("vexo:fechar");
  EXPECT_EQ(fechamentos, 1);
}

TEST_F(ChatDoRelato, UmaRespostaQueChegaDepoisDaTrocaDeContaEDescartada) {
  relatos.roteiro({{.reply = "Tarde demais"}});
  abrir();
  consentir();
  escrever("demora");
  // The answer is on its way while the account changes.
  servico.responder(
      "POST", "/relato-intake",
      fakes::RespostaDoServico{200, R"({"ok":true,"reply":"Tarde demais"})", {}, std::chrono::milliseconds(300)});
  clicar("vexo:enviar");
  ASSERT_TRUE(visivel("vexo:ocupado"));
  identidade.geracao = 1;
  estado.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return pedidos("/relato-intake").size() == 1u; }));
  teste::girar(std::chrono::milliseconds(500));
  EXPECT_EQ(erro(), tr("conta_alterada"));
  EXPECT_TRUE(bolhas("vexo:bolha-vexo").empty());
}

TEST_F(ChatDoRelato, MeusRelatosMostraCadaEstadoOuAListaVazia) {
  relatos.relatosDe(kTokenDoChat) = json::array({
      {{"id", "rl-1"}, {"titulo", "Tela branca"}, {"estado", "publicado"}, {"versao", "1.3.0"}},
      {{"id", "rl-2"}, {"titulo", "Ideia de atalho"}, {"estado", "rejeitado"}, {"retorno", "Fora do escopo."}},
      {{"id", "rl-3"}, {"titulo", "Som baixo"}, {"estado", "corrigindo"}},
  });
  abrir();
  clicar("vexo:meus");
  ASSERT_TRUE(teste::esperarAte([&] { return bolhas("vexo:relato-titulo").size() == 3u; }));
  EXPECT_EQ(bolhas("vexo:relato-titulo"), (std::vector<std::string>{"Tela branca", "Ideia de atalho", "Som baixo"}));
  EXPECT_EQ(
      bolhas("vexo:relato-subtitulo"),
      (std::vector<std::string>{"#rl-1 · " + tr("publicado") + " 1.3.0",
                                "#rl-2 · " + tr("rejeitado") + "\nFora do escopo.", "#rl-3 · " + tr("corrigindo")}));
  EXPECT_FALSE(visivel("vexo:rodape"));
  EXPECT_EQ(pedidos("/relato-criar", "GET").size(), 1u) << "the protocol probe comes first";

  clicar("vexo:voltar");
  EXPECT_TRUE(visivel("vexo:consentimento"));
  relatos.relatosDe(kTokenDoChat) = json::array();
  clicar("vexo:meus");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vexo:vazio"); }));
  EXPECT_EQ(teste::textoDe(w("vexo:vazio")), tr("vazio"));
}

TEST_F(ChatDoRelato, SemContaNemTokenAListaPedeEntrar) {
  abrir(std::nullopt);
  clicar("vexo:meus");
  ASSERT_TRUE(teste::esperarAte([&] { return erro() == tr("entrar"); }));
  EXPECT_TRUE(visivel("vexo:voltar"));
  EXPECT_FALSE(visivel("vexo:relato"));
}

TEST_F(ChatDoRelato, OsTextosSeguemALinguaEATabelaAssinadaVence) {
  abrir(kTokenDoChat, nullptr, "ja");
  EXPECT_EQ(teste::textoDe(w("vexo:titulo")), "Vexo · 報告窓口");
  EXPECT_EQ(teste::textoDe(w("vexo:aceitar")), "送信を許可する");
  gtk_widget_destroy(std::exchange(janela, nullptr));

  // Spanish has no built-in table: English, except what a signed table gives.
  traduzir = [](std::string_view chave) -> std::optional<std::string> {
    if (chave == "consentimento_aceitar") return std::string("Autorizar envío");
    return std::nullopt;
  };
  abrir(kTokenDoChat, nullptr, "es");
  EXPECT_EQ(teste::textoDe(w("vexo:aceitar")), "Autorizar envío");
  EXPECT_EQ(teste::textoDe(w("vexo:recusar")), "Do not authorize");
  EXPECT_EQ(bolhas("vexo:bolha-vexo"), std::vector<std::string>{zerezi::VexoTextos("en").t("ola")});
}

TEST_F(ChatDoRelato, CadaControleTemNomeAcessivel) {
  abrir();
  consentir();
  escolhas.push_back(anexoDeTeste(100));
  clicar("vexo:anexar");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("vexo:anexo"); }));
  EXPECT_EQ(teste::controlesMalNomeados(painel), std::vector<std::string>{});
  AtkObject* campo = gtk_widget_get_accessible(w("vexo:campo"));
  EXPECT_EQ(std::string(atk_object_get_name(campo)), tr("campo"));
}

} // namespace
