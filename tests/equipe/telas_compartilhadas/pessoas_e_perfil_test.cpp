// The people screen and the profile panel of a shared conversation over the
// stand-in team service, signed in as Ana (the conversation's owner) or Bia.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/midias_da_conversa.hpp"
#include "equipe/telas/perfil_da_conversa.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/equipe/painel_da_conversa/apoio_painel.hpp"
#include "tests/equipe/pagina/apoio_pagina.hpp"

namespace {

using nlohmann::json;
using zerezi::PessoasDaConversa;

class PessoasEPerfil : public teste_pagina::ComEquipes {
protected:
  void SetUp() override {
    ComEquipes::SetUp();
    equipes->pessoa("u-dani", "Dani", "dani@x.com");
    equipe = equipes->criarEquipe("u-ana", "Time");
    equipes->membro(equipe, "u-bia");
    equipes->membro(equipe, "u-caio");
    equipes->membro(equipe, "u-dani");
    sala = equipes->criarSala(equipe, "ia", "Plano do trimestre", "u-ana", {"u-ana", "u-bia"});
  }
  void TearDown() override {
    for (const char* nome : {"pessoas-da-conversa", "perfil-da-conversa", "pessoas-escolher", "equipe-confirmacao"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
    ComEquipes::TearDown();
  }

  // Signs in as Bia, with her own key.
  void comoBia() {
    conta = "u-bia";
    zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-bia"; });
    zerezi::EquipeApi::esquecer();
  }
  json mapaDaSala() {
    auto pedido = zerezi::EquipeApi::pedir("GET", zerezi::caminhoCodificado({"sala", sala}), nullptr,
                                           zerezi::Consulta{{"desde", "0"}, {"espera", "0"}});
    return base::rodar(std::move(pedido)).value("sala", json::object());
  }
  std::vector<json> corposEnviados() {
    std::vector<json> r;
    for (const auto& p : pedidos("POST", "/sala/" + sala + "/pessoas")) r.push_back(json::parse(p.corpo));
    return r;
  }
  PessoasDaConversa* abrirPessoas() {
    PessoasDaConversa* p = PessoasDaConversa::abrir(pagina, sala, mapaDaSala());
    EXPECT_NE(p, nullptr);
    teste::esperarAte([&] { return p && gtk_widget_get_mapped(p->janela()) && p->carregada(); });
    return p;
  }
  static std::vector<std::string> idsNaTela(const PessoasDaConversa& p) {
    std::vector<std::string> r;
    for (const auto& x : p.dados()["pessoas"]) r.push_back(x.value("id", ""));
    return r;
  }

  std::string equipe;
  std::string sala;
};

TEST_F(PessoasEPerfil, CadaMudancaEnviaSeuCorpoEATelaMostraAResposta) {
  PessoasDaConversa* p = abrirPessoas();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(idsNaTela(*p), (std::vector<std::string>{"u-ana", "u-bia"}));
  EXPECT_NE(teste::achar(p->janela(), "pessoas-linha-u-bia"), nullptr);

  struct Passo {
    std::function<base::Tarefa<void>()> mudar;
    json corpo;
    std::vector<std::string> pessoas;
  };
  const Passo passos[] = {
      {[p] { return p->adicionar({"u-caio"}); }, {{"entrar", {"u-caio"}}}, {"u-ana", "u-bia", "u-caio"}},
      {[p] { return p->trocar("u-caio", "u-dani"); },
       {{"trocar", {{"de", "u-caio"}, {"para", "u-dani"}}}},
       {"u-ana", "u-bia", "u-dani"}},
      {[p] { return p->tirar("u-dani"); }, {{"tirar", {"u-dani"}}}, {"u-ana", "u-bia"}},
      {[p] { return p->todaAEquipe(true); }, {{"todos", true}}, {"u-ana", "u-bia", "u-caio", "u-dani"}},
      {[p] { return p->todaAEquipe(false); }, {{"tirar", json::array()}}, {"u-ana"}},
      {[p] { return p->adicionar({"u-bia"}); }, {{"entrar", {"u-bia"}}}, {"u-ana", "u-bia"}},
      {[p] { return p->passarPara("u-bia"); }, {{"dono", "u-bia"}}, {"u-ana", "u-bia"}},
  };
  std::size_t n = 0;
  for (const auto& passo : passos) {
    base::rodar(passo.mudar());
    const auto corpos = corposEnviados();
    ASSERT_EQ(corpos.size(), ++n);
    EXPECT_EQ(corpos.back(), passo.corpo);
    EXPECT_EQ(idsNaTela(*p), passo.pessoas) << passo.corpo.dump();
    EXPECT_FALSE(p->ocupada());
  }
  EXPECT_EQ(p->dados().value("dono", ""), "u-bia");
  for (const auto& id : {"u-ana", "u-bia"})
    EXPECT_NE(teste::achar(p->janela(), std::string("pessoas-linha-") + id), nullptr);
  EXPECT_FALSE(mostra("Essa pessoa não está na equipe."));
}

TEST_F(PessoasEPerfil, OcupadaDuranteOPedidoEOSwitchDaEquipeMandaOCorpo) {
  PessoasDaConversa* p = abrirPessoas();
  ASSERT_NE(p, nullptr);
  servico.reterRespostas("POST", "/zu/equipe/sala/" + sala + "/pessoas");
  GtkWidget* todos = teste::achar(p->janela(), "pessoas-toda-equipe");
  ASSERT_NE(todos, nullptr);
  gtk_switch_set_active(GTK_SWITCH(todos), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_TRUE(p->ocupada());
  EXPECT_TRUE(gtk_widget_get_visible(teste::achar(p->janela(), "pessoas-ocupada")));
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return !p->ocupada(); }));
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(p->janela(), "pessoas-ocupada")));
  EXPECT_EQ(corposEnviados().back(), (json{{"todos", true}}));
  // The switch stays as the change left it.
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(teste::achar(p->janela(), "pessoas-toda-equipe"))));
}

TEST_F(PessoasEPerfil, AdicionarETrocarOferecemSoOsMembrosDeFora) {
  PessoasDaConversa* p = abrirPessoas();
  ASSERT_NE(p, nullptr);
  struct Caso {
    std::string menu; // the person menu's entry, or none for "Adicionar pessoas"
    std::string escolhido;
    json corpo;
  };
  const Caso casos[] = {
      {"", "u-caio", {{"entrar", {"u-caio"}}}},
      {"pessoas-menu-substituir", "u-dani", {{"trocar", {{"de", "u-caio"}, {"para", "u-dani"}}}}},
  };
  for (const auto& c : casos) {
    if (c.menu.empty()) {
      clicar(p->janela(), "pessoas-adicionar");
    } else {
      clicar(p->janela(), "pessoas-menu-u-caio");
      GtkWidget* item = nullptr;
      ASSERT_TRUE(teste::esperarAte([&] { return (item = teste::acharNasJanelas(c.menu)) != nullptr; }));
      gtk_button_clicked(GTK_BUTTON(item));
    }
    GtkWidget* escolha = dialogo("pessoas-escolher");
    ASSERT_NE(escolha, nullptr) << c.escolhido;
    // Who is already in is not offered.
    for (const auto& id : idsNaTela(*p)) EXPECT_EQ(teste::achar(escolha, "pessoas-escolher-" + id), nullptr) << id;
    clicar(escolha, "pessoas-escolher-" + c.escolhido);
    if (c.menu.empty()) clicar(escolha, "pessoas-escolher-ok");
    ASSERT_TRUE(teste::esperarAte([&] { return !corposEnviados().empty() && corposEnviados().back() == c.corpo; }))
        << c.escolhido;
    ASSERT_TRUE(teste::esperarAte([&] { return !p->ocupada(); }));
  }
  EXPECT_EQ(idsNaTela(*p), (std::vector<std::string>{"u-ana", "u-bia", "u-dani"}));
}

TEST_F(PessoasEPerfil, QuemSeTiraDaConversaVeATelaFechar) {
  comoBia();
  PessoasDaConversa* p = abrirPessoas();
  ASSERT_NE(p, nullptr);
  std::weak_ptr<PessoasDaConversa> fraca = p->weak_from_this();
  base::disparar(p->tirar("u-bia"), "sair");
  ASSERT_TRUE(teste::esperarAte([&] { return fraca.expired(); }));
  EXPECT_EQ(teste::janelaChamada("pessoas-da-conversa"), nullptr);
  EXPECT_EQ(corposEnviados().back(), (json{{"tirar", {"u-bia"}}}));
}

TEST_F(PessoasEPerfil, UmaRecusaDoServicoMostraOAvisoEDeixaAsPessoasComoEstavam) {
  comoBia();
  PessoasDaConversa* p = abrirPessoas();
  ASSERT_NE(p, nullptr);
  const json antes = p->dados();
  base::rodar(p->tirar("u-ana"));
  EXPECT_EQ(p->dados(), antes);
  EXPECT_FALSE(p->ocupada());
  EXPECT_TRUE(teste::esperarAte([&] { return !teste::todos(p->janela(), [](GtkWidget* w) {
                                                return g_strcmp0(gtk_widget_get_name(w), "aviso_texto") == 0 &&
                                                       teste::textoDe(w).starts_with("Só o dono");
                                              }).empty(); }));
}

TEST_F(PessoasEPerfil, DepoisDeTrocarDeContaNadaESenviado) {
  PessoasDaConversa* p = abrirPessoas();
  ASSERT_NE(p, nullptr);
  conta = "u-bia";
  EXPECT_FALSE(p->_mesmaConta());
  base::rodar(p->passarPara("u-bia"));
  base::rodar(p->_mudar({{"todos", true}}));
  EXPECT_TRUE(corposEnviados().empty());
  EXPECT_FALSE(p->ocupada());
}

// ---- the profile panel ----

using teste_painel::Resultado;
using teste_painel::esperarPerfil;

TEST_F(PessoasEPerfil, OPerfilMostraPessoasEMidiasEFecharNaoDaResultado) {
  zerezi::MidiasDaConversa midias;
  midias.imagens = {{{"nome", "grafico.png"}, {"tipo", "image/png"}}};
  midias.arquivos = {{{"nome", "plano.pdf"}, {"tipo", "application/pdf"}}};
  midias.links = {"https://exemplo.com/a", "https://exemplo.com/b"};
  auto r = std::make_shared<Resultado>();
  base::disparar(esperarPerfil(r, zerezi::mostrarPerfilDaConversa(pagina, midias, {}, mapaDaSala())), "perfil");
  GtkWidget* painel = dialogo("perfil-da-conversa");
  ASSERT_NE(painel, nullptr);
  int largura = 0, altura = 0;
  gtk_window_get_default_size(GTK_WINDOW(painel), &largura, &altura);
  EXPECT_LE(largura, 680);
  EXPECT_LE(altura, 720);
  EXPECT_EQ(teste::textoDe(teste::achar(painel, "painel-dados-nome")), "Plano do trimestre");
  for (const char* nome : {"equipe-perfil", "perfil-pessoa-u-ana", "perfil-pessoa-u-bia", "painel-secao-midias",
                           "perfil-imagem-0", "perfil-arquivo-0", "perfil-link-1"})
    EXPECT_NE(teste::achar(painel, nome), nullptr) << nome;
  EXPECT_EQ(teste::achar(painel, "perfil-sem-midias"), nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(teste::achar(teste::achar(painel, "painel-secao-midias"),
                                                         "secao-do-painel-titulo"))),
               "Mídia, arquivos e links · 4");

  GdkEvent* tecla = gdk_event_new(GDK_KEY_PRESS);
  tecla->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(painel)));
  tecla->key.keyval = GDK_KEY_Escape;
  gtk_main_do_event(tecla);
  gdk_event_free(tecla);
  ASSERT_TRUE(teste::esperarAte([&] { return r->fim; }));
  EXPECT_FALSE(r->valor.has_value());
  EXPECT_TRUE(pedidos("POST", "/sala/" + sala + "/pessoas").empty());
}

// A press on `alvo`'s own window, from the pointer.
void apertarEm(GtkWidget* alvo) { teste::apertarNaJanela(gtk_widget_get_window(alvo), 4, 4); }

TEST_F(PessoasEPerfil, UmCliqueNaJanelaDeTrasFechaOPerfilEOFocoQueVoltaNao) {
  auto r = std::make_shared<Resultado>();
  base::disparar(esperarPerfil(r, zerezi::mostrarPerfilDaConversa(pagina, {}, {}, mapaDaSala())), "perfil");
  GtkWidget* painel = dialogo("perfil-da-conversa");
  ASSERT_NE(painel, nullptr);
  // Focus that comes back to the window (a question over the panel closed,
  // another program's window went) leaves the panel open.
  g_object_notify(G_OBJECT(janela), "is-active");
  apertarEm(painel);
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_FALSE(r->fim);
  EXPECT_EQ(teste::janelaChamada("perfil-da-conversa"), painel);

  apertarEm(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return r->fim; }));
  EXPECT_FALSE(r->valor.has_value());
  EXPECT_EQ(teste::janelaChamada("perfil-da-conversa"), nullptr);
}

TEST_F(PessoasEPerfil, SairPeloPerfilDaSaiuEODonoNaoTemComoSair) {
  const std::string restrita =
      equipes->criarSala(equipe, "ia", "Só nós", "u-ana", {"u-ana", "u-bia"}, {{"restrita", true}});
  sala = restrita;
  {
    auto r = std::make_shared<Resultado>();
    base::disparar(esperarPerfil(r, zerezi::mostrarPerfilDaConversa(pagina, {}, {}, mapaDaSala())), "perfil");
    GtkWidget* painel = dialogo("perfil-da-conversa");
    ASSERT_NE(painel, nullptr);
    EXPECT_NE(teste::achar(painel, "perfil-sem-midias"), nullptr);
    // The owner of a restricted AI room keeps it.
    EXPECT_EQ(teste::achar(painel, "painel-sair"), nullptr);
    gtk_widget_destroy(painel);
    ASSERT_TRUE(teste::esperarAte([&] { return r->fim; }));
    EXPECT_FALSE(r->valor.has_value());
  }
  comoBia();
  auto r = std::make_shared<Resultado>();
  base::disparar(esperarPerfil(r, zerezi::mostrarPerfilDaConversa(pagina, {}, {}, mapaDaSala())), "perfil");
  GtkWidget* painel = dialogo("perfil-da-conversa");
  ASSERT_NE(painel, nullptr);
  clicar(painel, "painel-sair");
  GtkWidget* pergunta = dialogo("equipe-confirmacao");
  ASSERT_NE(pergunta, nullptr);
  clicar(pergunta, "equipe-confirmar");
  ASSERT_TRUE(teste::esperarAte([&] { return r->fim; }));
  EXPECT_EQ(r->valor, std::optional<std::string>("saiu"));
  EXPECT_EQ(pedidos("POST", "/sala/" + sala + "/sair").size(), 1u);
}

TEST_F(PessoasEPerfil, UmaSalaSemConversaLocalAvisaENaoSaiDaTela) {
  base::rodar(zerezi::abrirChatCompartilhado(pagina, "0123456789abcdef0123456789abcdef"));
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Não foi possível abrir a conversa compartilhada."); }));
  EXPECT_TRUE(gtk_widget_get_mapped(pagina));
}

} // namespace
