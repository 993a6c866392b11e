// The team's page on screen: what it opens on, the invitations it shows and
// joins, the header's figures and layout, and the team conversations it and
// the Messages page create.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/telas/equipe_page.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "tests/equipe/pagina/apoio_pagina.hpp"

namespace pagina_da_equipe_teste {
namespace {

using nlohmann::json;
using teste_pagina::ComEquipes;

class PaginaDaEquipe : public ComEquipes {
protected:
  // The page pushed on the root navigator, once loaded.
  GtkWidget* abrir(const std::string& equipeId = {}, const std::string& convite = {}) {
    zerezi::abrirConfiguracoesDaEquipe(equipeId, convite);
    EXPECT_TRUE(teste::esperarAte([&] { return w("equipe-page") && !w("equipe-carregando"); }));
    return w("equipe-page");
  }
  std::string abaVisivel() const {
    GtkWidget* s = w("equipe-conteudo-das-abas");
    const char* n = s ? gtk_stack_get_visible_child_name(GTK_STACK(s)) : nullptr;
    return n ? n : "";
  }
  bool mostraEquipe(const std::string& id) const { return w("equipe-abas-" + id) != nullptr; }
  std::string texto(const std::string& nome) const {
    GtkWidget* l = w(nome);
    return l && gtk_widget_is_visible(l) ? teste::textoDe(l) : std::string();
  }
};

TEST_F(PaginaDaEquipe, AbreNaEquipeEscolhidaOuNaPrimeiraQuandoElaNaoEhDaPessoa) {
  const std::string loja = equipes->criarEquipe("u-ana", "Loja");
  const std::string time = equipes->criarEquipe("u-ana", "Time");
  struct Caso {
    std::string pedida;
    std::string mostrada;
  };
  for (const Caso& c : {Caso{time, time}, Caso{std::string(32, 'f'), loja}, Caso{"", loja}}) {
    SCOPED_TRACE(c.pedida);
    preferencia.reset();
    zerezi::EquipeEstado::instance().definirEquipes({});
    GtkWidget* p = abrir(c.pedida);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(teste::esperarAte([&] { return mostraEquipe(c.mostrada); }));
    EXPECT_EQ(abaVisivel(), "membros");
    EXPECT_TRUE(visivel("membros-" + c.mostrada));
    EXPECT_TRUE(teste::controlesMalNomeados(p).empty()) << testing::PrintToString(teste::controlesMalNomeados(p));
    pilha->desempilhar();
    teste::girar(std::chrono::milliseconds(20));
  }
}

TEST_F(PaginaDaEquipe, SemEquipeConvidaACriarOuEntrarEMostraOsConvites) {
  const std::string loja = equipes->criarEquipe("u-bia", "Loja da Bia");
  const json convite = equipes->convidar(loja, "u-bia", "ana@x.com");
  ASSERT_NE(abrir(), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("equipe-nova"); }));
  EXPECT_TRUE(visivel("equipe-tenho-convite"));
  const std::string cartao = "equipe-convite-" + convite["id"].get<std::string>();
  ASSERT_TRUE(visivel(cartao));
  std::vector<std::string> textos;
  for (GtkWidget* l : teste::todos(w(cartao), [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
    textos.push_back(teste::textoDe(l));
  EXPECT_NE(std::find(textos.begin(), textos.end(), "Convite: Loja da Bia"), textos.end());
  EXPECT_NE(std::find(textos.begin(), textos.end(), "De Bia"), textos.end());

  // Accepting the card joins the team, which the page then shows on "Membros".
  clicar(w(cartao), "equipe-convite-aceitar-" + convite["id"].get<std::string>());
  ASSERT_TRUE(teste::esperarAte([&] { return mostraEquipe(loja); }));
  EXPECT_EQ(abaVisivel(), "membros");
  EXPECT_FALSE(w(cartao));
  EXPECT_EQ(pedidos("POST", "/convite/aceitar").size(), 1u);
}

TEST_F(PaginaDaEquipe, UmConviteNaAberturaPerguntaEAgoraNaoNaoEnviaNada) {
  const std::string minha = equipes->criarEquipe("u-ana", "Minha");
  const std::string loja = equipes->criarEquipe("u-bia", "Loja");
  const std::string token = equipes->criarLink(loja, "u-bia")["token"];
  ASSERT_NE(abrir({}, token), nullptr);
  GtkWidget* d = dialogo("equipe-convite-dialogo");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "equipe-convite-texto")), "Bia convidou você para a equipe \"Loja\".");
  ASSERT_EQ(pedidos("GET", "/convite").size(), 1u);
  EXPECT_EQ(fakes::camposDaConsulta(pedidos("GET", "/convite")[0].consulta)["token"], token);
  clicar(d, "equipe-convite-agora-nao");
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_TRUE(pedidos("POST", "/convite/aceitar").empty());
  EXPECT_TRUE(mostraEquipe(minha));
  EXPECT_FALSE(mostra("Você entrou na equipe."));
}

TEST_F(PaginaDaEquipe, AceitarOConviteDaAberturaDeixaAEquipeAtivaEmMembros) {
  equipes->criarEquipe("u-ana", "Minha");
  const std::string loja = equipes->criarEquipe("u-bia", "Loja");
  const std::string token = equipes->criarLink(loja, "u-bia")["token"];
  ASSERT_NE(abrir({}, token), nullptr);
  GtkWidget* d = dialogo("equipe-convite-dialogo");
  ASSERT_NE(d, nullptr);
  clicar(d, "equipe-aceitar-convite");
  ASSERT_TRUE(teste::esperarAte([&] { return mostraEquipe(loja); }));
  EXPECT_EQ(abaVisivel(), "membros");
  EXPECT_EQ(zerezi::EquipeEstado::instance().ativa()->id, loja);
  ASSERT_EQ(pedidos("POST", "/convite/aceitar").size(), 1u);
  EXPECT_EQ(json::parse(pedidos("POST", "/convite/aceitar")[0].corpo), json({{"token", token}}));
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Você entrou na equipe."); }));
}

TEST_F(PaginaDaEquipe, EntrarComConviteSoPerguntaComUmTextoESemOsEspacos) {
  const std::string loja = equipes->criarEquipe("u-bia", "Loja");
  const std::string token = equipes->criarLink(loja, "u-bia")["token"];
  ASSERT_NE(abrir(), nullptr);
  struct Caso {
    std::string digitado;
    std::size_t perguntas;
  };
  for (const Caso& c : {Caso{"   ", 0}, Caso{"", 0}, Caso{"  " + token + "\t ", 1}}) {
    SCOPED_TRACE("[" + c.digitado + "]");
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("equipe-tenho-convite"); }));
    clicar(janela, "equipe-tenho-convite");
    GtkWidget* d = dialogo("equipe-entrar-com-convite");
    ASSERT_NE(d, nullptr);
    GtkWidget* campo = teste::achar(d, "equipe-campo-convite");
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), campo);
    gtk_entry_set_text(GTK_ENTRY(campo), c.digitado.c_str());
    clicar(d, "equipe-continuar-convite");
    teste::girar(std::chrono::milliseconds(200));
    ASSERT_EQ(pedidos("GET", "/convite").size(), c.perguntas);
  }
  EXPECT_EQ(fakes::camposDaConsulta(pedidos("GET", "/convite")[0].consulta)["token"], token);
  EXPECT_NE(dialogo("equipe-convite-dialogo"), nullptr);
}

TEST_F(PaginaDaEquipe, UmaRecusaDoServicoViraAvisoEAPaginaFicaComoEstava) {
  const std::string minha = equipes->criarEquipe("u-ana", "Minha");
  ASSERT_NE(abrir({}, "token-que-nao-existe-0000"), nullptr);
  EXPECT_TRUE(teste::esperarAte([&] { return pedidos("GET", "/convite").size() == 1; }));
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_FALSE(teste::janelaChamada("equipe-convite-dialogo"));
  EXPECT_TRUE(mostraEquipe(minha));
}

zerezi::ResumoEquipe resumo(const std::string& id, std::int64_t membros, std::int64_t online,
                            const std::string& papel = "membro") {
  zerezi::ResumoEquipe e;
  e.id = id;
  e.nome = "Loja";
  e.membros = membros;
  e.online = online;
  e.papel = papel;
  e.descricao = "Vendas do centro";
  return e;
}

TEST_F(PaginaDaEquipe, OResumoContaOsMembrosEQuemEstaOnlineNaCaixa) {
  const std::string id = equipes->criarEquipe("u-ana", "Loja");
  ASSERT_NE(abrir(), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return mostraEquipe(id); }));
  const json pessoas = json::array({{{"id", "u-ana"}, {"online", true}},
                                    {{"id", "u-bia"}, {"online", true}},
                                    {{"id", "u-caio"}, {"online", false}}});
  struct Caso {
    const char* nome;
    std::int64_t membros;
    std::int64_t online;
    std::vector<json> conversas;
    std::string textoMembros;
    std::string textoOnline; // "" when no count shows
  };
  const Caso casos[] = {
      {"um membro", 1, 1, {}, "1 membro", ""},
      {"só o próprio online", 3, 1, {}, "3 membros", ""},
      {"sem ninguém na caixa, o total menos um", 5, 3, {}, "5 membros", "2 online"},
      {"a caixa conta os outros, uma vez cada",
       5,
       1,
       {{{"id", "s1"}, {"equipe_id", id}, {"pessoas", pessoas}},
        {{"id", "s2"}, {"equipe_id", id}, {"contato", {{"id", "u-caio"}, {"online", true}}}},
        {{"id", "s3"}, {"equipe_id", id}, {"contato", {{"id", "ia"}, {"online", true}}}},
        {{"id", "s4"}, {"equipe_id", "outra"}, {"contato", {{"id", "u-duda"}, {"online", true}}}},
        {{"id", "s5"}, {"equipe_id", id}, {"pessoas", json::array({{{"id", "u-bia"}, {"online", true}}})}}},
       "5 membros",
       "2 online"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    std::vector<zerezi::ConversaDaCaixa> conversas;
    for (const auto& j : c.conversas) conversas.emplace_back(j);
    zerezi::CaixaDaEquipe::instance().definirConversas(std::move(conversas));
    zerezi::EquipeEstado::instance().definirEquipes({resumo(id, c.membros, c.online)});
    EXPECT_TRUE(teste::esperarAte([&] {
      return texto("equipe-resumo-membros") == c.textoMembros && texto("equipe-resumo-online") == c.textoOnline;
    })) << texto("equipe-resumo-membros")
        << " | " << texto("equipe-resumo-online");
  }
}

TEST_F(PaginaDaEquipe, JanelaEstreitaEscondeADescricaoELogoLevaAosAjustes) {
  const std::string id = equipes->criarEquipe("u-ana", "Loja");
  ASSERT_NE(abrir(), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return mostraEquipe(id); }));
  struct Caso {
    std::string papel;
    std::string dica;
    bool selo;
  };
  for (const Caso& c : {Caso{"membro", "Loja", false}, Caso{"admin", "Logo e ajustes da equipe", true}}) {
    SCOPED_TRACE(c.papel);
    zerezi::EquipeEstado::instance().definirEquipes({resumo(id, 2, 0, c.papel)});
    ASSERT_TRUE(teste::esperarAte([&] {
      GtkWidget* logo = w("equipe-logo");
      const char* d = logo ? gtk_widget_get_tooltip_text(logo) : nullptr;
      const bool ok = d && c.dica == d;
      g_free(const_cast<char*>(d));
      return ok;
    }));
    EXPECT_EQ(
        !teste::todos(w("equipe-resumo"), [](GtkWidget* x) { return GTK_IS_LABEL(x) && teste::textoDe(x) == "Admin"; })
             .empty(),
        c.selo);
    clicar(janela, "equipe-guia-membros");
    ASSERT_EQ(abaVisivel(), "membros");
    clicar(janela, "equipe-logo");
    EXPECT_EQ(abaVisivel(), "ajustes");
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("equipe-guia-ajustes"))));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w("equipe-guia-membros"))));
  }
  EXPECT_TRUE(visivel("equipe-descricao"));
  auto ladoDoLogo = [&] {
    GtkWidget* l = teste::achar(w("equipe-logo"), "logo-da-equipe");
    int lado = 0;
    if (l) gtk_widget_get_size_request(l, &lado, nullptr);
    return lado;
  };
  EXPECT_EQ(ladoDoLogo(), 44);
  gtk_window_resize(GTK_WINDOW(janela), 560, 700);
  EXPECT_TRUE(teste::esperarAte([&] { return !w("equipe-descricao") && ladoDoLogo() == 38; })) << ladoDoLogo();
  // Same team: the tab chosen stays.
  EXPECT_EQ(abaVisivel(), "ajustes");
}

TEST_F(PaginaDaEquipe, OSeletorTrocaDeEquipeERecomecaEmMembros) {
  const std::string loja = equipes->criarEquipe("u-ana", "Loja");
  const std::string time = equipes->criarEquipe("u-ana", "Time");
  ASSERT_NE(abrir(), nullptr);
  ASSERT_TRUE(teste::esperarAte([&] { return mostraEquipe(loja); }));
  clicar(janela, "equipe-guia-uso");
  clicar(janela, "equipe-seletor");
  ASSERT_TRUE(teste::esperarAte([] { return teste::acharNasJanelas("equipe-opcao-nova") != nullptr; }));
  for (const char* chave : {"equipe-opcao-nova", "equipe-opcao-link"})
    EXPECT_NE(teste::acharNasJanelas(chave), nullptr) << chave;
  GtkWidget* outra = teste::acharNasJanelas("equipe-opcao-" + time);
  ASSERT_NE(outra, nullptr);
  gtk_button_clicked(GTK_BUTTON(outra));
  ASSERT_TRUE(teste::esperarAte([&] { return mostraEquipe(time); }));
  EXPECT_EQ(abaVisivel(), "membros");
  EXPECT_EQ(preferencia, time);
}

// ---- team conversations ----

class ConversasDaEquipe : public PaginaDaEquipe {
protected:
  void SetUp() override {
    PaginaDaEquipe::SetUp();
    id = equipes->criarEquipe("u-ana", "Loja");
    equipes->membro(id, "u-bia");
    equipes->membro(id, "u-caio");
    equipe.id = id;
    equipe.nome = "Loja";
    equipe.papel = "dono";
  }
  // Starts the creation from the test page; the anchor is the page itself.
  void criar(const std::string& tipo) {
    fim = std::make_shared<bool>(false);
    base::disparar(correr(fim, zerezi::criarConversaDaEquipe(pagina, equipe, tipo, pagina)), "criar sala");
  }
  static base::Tarefa<void> correr(std::shared_ptr<bool> fim, base::Tarefa<void> t) {
    co_await std::move(t);
    *fim = true;
  }
  std::vector<json> corposCriados() const {
    std::vector<json> r;
    for (const auto& p : pedidos("POST", "/" + id + "/salas")) r.push_back(json::parse(p.corpo));
    return r;
  }
  bool terminou() const {
    return teste::esperarAte([this] { return *fim; });
  }

  std::string id;
  zerezi::ResumoEquipe equipe;
  std::shared_ptr<bool> fim;
};

TEST_F(ConversasDaEquipe, OsTiposOferecidosSeguemAsRegrasDaEquipe) {
  struct Caso {
    const char* papel;
    std::map<std::string, std::string> permissoes;
    std::vector<std::string> tipos;
  };
  const Caso casos[] = {
      {"membro", {}, {"direta", "grupo", "ia"}},
      {"membro", {{"cria_canal", "todos"}}, {"direta", "grupo", "canal", "ia"}},
      {"membro", {{"cria_grupo", "admins"}, {"compartilha", "admins"}}, {"direta"}},
      {"admin", {{"cria_grupo", "admins"}, {"compartilha", "admins"}}, {"direta", "grupo", "canal", "ia"}},
      {"dono", {{"cria_canal", "admins"}}, {"direta", "grupo", "canal", "ia"}},
  };
  for (const Caso& c : casos) {
    zerezi::ResumoEquipe e;
    e.papel = c.papel;
    e.permissoes = c.permissoes;
    EXPECT_EQ(zerezi::tiposDaNovaConversa(e), c.tipos) << c.papel << " " << testing::PrintToString(c.permissoes);
  }
}

TEST_F(ConversasDaEquipe, ConversaDiretaComAIaDaEquipeMandaComIa) {
  criar("direta");
  GtkWidget* ia = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (ia = teste::acharNasJanelas("equipe-pessoa-ia")) != nullptr; }));
  // Every member is offered, the person herself too.
  for (const char* pessoa : {"equipe-pessoa-u-ana", "equipe-pessoa-u-bia", "equipe-pessoa-u-caio"})
    EXPECT_NE(teste::acharNasJanelas(pessoa), nullptr) << pessoa;
  const auto geracao = zerezi::CaixaDaEquipe::instance().geracaoDaEspera();
  gtk_button_clicked(GTK_BUTTON(ia));
  ASSERT_TRUE(terminou());
  ASSERT_EQ(corposCriados().size(), 1u);
  EXPECT_EQ(corposCriados()[0], json({{"tipo", "direta"}, {"com", "ia"}}));
  EXPECT_EQ(zerezi::CaixaDaEquipe::instance().geracaoDaEspera(), geracao + 1);
}

TEST_F(ConversasDaEquipe, UmGrupoSoEhCriadoComNomeEAlguemMarcado) {
  struct Caso {
    const char* nome;
    std::vector<std::string> marcados;
    bool cria;
  };
  for (const Caso& c :
       {Caso{"Vendas", {}, false}, Caso{"   ", {"u-bia"}, false}, Caso{"  Vendas ", {"u-caio", "u-bia"}, true}}) {
    SCOPED_TRACE(c.nome);
    criar("grupo");
    GtkWidget* d = dialogo("equipe-novo-grupo");
    ASSERT_NE(d, nullptr);
    GtkWidget* campo = teste::achar(d, "equipe-campo-grupo");
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), campo);
    // The person herself is not offered.
    EXPECT_EQ(teste::achar(d, "equipe-grupo-membro-u-ana"), nullptr);
    gtk_entry_set_text(GTK_ENTRY(campo), c.nome);
    for (const auto& m : c.marcados) {
      GtkWidget* tique = teste::achar(d, "equipe-grupo-membro-" + m);
      ASSERT_NE(tique, nullptr) << m;
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(tique), TRUE);
    }
    if (c.cria) {
      // Unticking takes a member out; ticking again puts her at the end.
      GtkWidget* caio = teste::achar(d, "equipe-grupo-membro-u-caio");
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(caio), FALSE);
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(caio), TRUE);
    }
    clicar(d, "equipe-criar-grupo");
    ASSERT_TRUE(terminou());
  }
  ASSERT_EQ(corposCriados().size(), 1u);
  EXPECT_EQ(corposCriados()[0], json({{"tipo", "grupo"}, {"nome", "Vendas"}, {"membros", {"u-bia", "u-caio"}}}));
}

TEST_F(ConversasDaEquipe, CanalEConversaDeIaLevamONomeSemEspacos) {
  struct Caso {
    const char* tipo;
    const char* digitado;
    json corpo; // null: nothing sent
  };
  const Caso casos[] = {
      {"canal", "  geral  ", {{"tipo", "canal"}, {"nome", "geral"}}},
      {"canal", "   ", nullptr},
      {"ia", " Campanha de maio ", {{"tipo", "ia"}, {"titulo", "Campanha de maio"}}},
      {"cliente", "Outra", {{"tipo", "ia"}, {"titulo", "Outra"}}},
  };
  std::vector<json> esperados;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    criar(c.tipo);
    GtkWidget* d = dialogo("equipe-nova-sala");
    ASSERT_NE(d, nullptr);
    GtkWidget* campo = teste::achar(d, "equipe-campo-sala");
    ASSERT_NE(campo, nullptr);
    gtk_entry_set_text(GTK_ENTRY(campo), c.digitado);
    // Enter in the field creates, like the button.
    gtk_widget_activate(campo);
    ASSERT_TRUE(terminou());
    if (!c.corpo.is_null()) esperados.push_back(c.corpo);
    EXPECT_EQ(corposCriados(), esperados);
  }
}

TEST_F(ConversasDaEquipe, OTipoDaSalaVemDaCaixaDoServicoOuEhDePessoas) {
  zerezi::CaixaDaEquipe::instance().definirConversas(
      {zerezi::ConversaDaCaixa(json{{"id", "na-caixa"}, {"tipo", "ia"}, {"equipe_id", id}})});
  equipes->salas(id).push_back({{"id", std::string(32, 'a')}, {"tipo", "ia"}, {"nome", "IA"}, {"equipe_id", id}});
  equipes->salas(id).push_back({{"id", std::string(32, 'b')}, {"tipo", "canal"}, {"nome", "geral"}, {"equipe_id", id}});
  struct Caso {
    std::string sala;
    bool ia;
    std::size_t pedidos;
  };
  for (const Caso& c : {Caso{"na-caixa", true, 0}, Caso{std::string(32, 'a'), true, 1},
                        Caso{std::string(32, 'b'), false, 1}, Caso{std::string(32, 'c'), false, 1}}) {
    SCOPED_TRACE(c.sala);
    const auto antes = pedidos("GET", "/sala/" + c.sala).size();
    EXPECT_EQ(base::rodar(zerezi::ehConversaDeIa(c.sala)), c.ia);
    EXPECT_EQ(pedidos("GET", "/sala/" + c.sala).size() - antes, c.pedidos);
  }
}

TEST_F(ConversasDaEquipe, UmaFalhaAoCriarViraAvisoENadaAbre) {
  equipes->falhar("POST", "/" + id + "/salas", 403,
                  R"({"error":{"type":"sem_permissao","message":"Só o dono ou um admin pode fazer isso."}})");
  criar("canal");
  GtkWidget* d = dialogo("equipe-nova-sala");
  ASSERT_NE(d, nullptr);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "equipe-campo-sala")), "geral");
  clicar(d, "equipe-criar-sala");
  ASSERT_TRUE(terminou());
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Só o dono ou um admin pode fazer isso."); }));
}

TEST_F(ConversasDaEquipe, AConversaDiretaComUmMembroNaoAbreAposSairDaConta) {
  GtkWidget* tela = pagina;
  auto feito = std::make_shared<bool>(false);
  base::disparar(correr(feito, zerezi::conversaDiretaNaEquipe(tela, id, "u-bia")), "conversa direta");
  ASSERT_TRUE(teste::esperarAte([&] { return *feito; }));
  ASSERT_EQ(corposCriados().size(), 1u);
  EXPECT_EQ(corposCriados()[0], json({{"tipo", "direta"}, {"com", "u-bia"}}));

  // Signed out: the request is not sent and nothing is shown but the state's text.
  conta.clear();
  *feito = false;
  base::disparar(correr(feito, zerezi::conversaDiretaNaEquipe(tela, id, "u-bia")), "conversa direta");
  ASSERT_TRUE(teste::esperarAte([&] { return *feito; }));
  EXPECT_EQ(corposCriados().size(), 1u);
}

} // namespace
} // namespace pagina_da_equipe_teste
