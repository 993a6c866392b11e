// The people screen of a room over the stand-in team service: where it
// opens, what a personal group allows, the pickers, the person menu and the
// invitations from outside.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fluxo.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "tests/equipe/painel_da_conversa/apoio_painel.hpp"

namespace {

using nlohmann::json;
using zerezi::PessoasDaConversa;

class Pessoas : public teste_painel::ComSala {
protected:
  // Opens the screen as the app does; the screen once its first load ended.
  PessoasDaConversa* abrir(const std::string& sala) {
    base::disparar(zerezi::abrirPessoasDaConversa(pagina, mapaDe(sala)), "pessoas");
    PessoasDaConversa* p = nullptr;
    teste::esperarAte([&] {
      p = PessoasDaConversa::de(teste::janelaChamada("pessoas-da-conversa"));
      if (!p) p = PessoasDaConversa::de(w("pessoas-da-conversa"));
      return p && p->carregada() && !p->ocupada();
    });
    return p;
  }
  GtkWidget* em(PessoasDaConversa* p, const std::string& nome) { return teste::achar(p->janela(), nome); }
  bool ativo(PessoasDaConversa* p, const std::string& nome) {
    GtkWidget* x = em(p, nome);
    return x && gtk_widget_is_sensitive(x);
  }
  void clicarEm(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = teste::achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void escolherNoMenu(PessoasDaConversa* p, const std::string& pessoa, const std::string& item) {
    clicarEm(p->janela(), "pessoas-menu-" + pessoa);
    GtkWidget* b = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (b = teste::acharNasJanelas(item)) != nullptr; })) << item;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  // Notices hang inside the screen when it is a dialog.
  bool avisou(PessoasDaConversa* p, const std::string& texto) {
    return teste::esperarAte([&] { return p->janela() && (teste::mostraAviso(p->janela(), texto) || mostra(texto)); });
  }
  bool esperarMudanca(PessoasDaConversa* p, const std::string& sala, std::size_t n) {
    return teste::esperarAte([&] { return corpos("POST", "/sala/" + sala + "/pessoas").size() == n && !p->ocupada(); });
  }
};

TEST_F(Pessoas, AbreComoPaginaAbaixoDe700EComoDialogoDaiEmDiante) {
  const std::string sala = equipes->criarSala(equipe, "grupo", "Projeto", "u-ana", {"u-ana", "u-bia"});
  for (const int largura : {699, 700}) {
    gtk_window_resize(GTK_WINDOW(janela), largura, 760);
    ASSERT_TRUE(teste::esperarAte([&] {
      int l = 0;
      gtk_window_get_size(GTK_WINDOW(janela), &l, nullptr);
      return l == largura;
    }));
    PessoasDaConversa* p = abrir(sala);
    ASSERT_NE(p, nullptr) << largura;
    EXPECT_EQ(GTK_IS_WINDOW(p->janela()), largura >= 700) << largura;
    EXPECT_EQ(gtk_widget_get_toplevel(p->janela()) == janela, largura < 700) << largura;
    if (largura < 700) {
      // Its back button pops it off the navigator.
      clicarEm(p->janela(), "pessoas-voltar");
      ASSERT_TRUE(teste::esperarAte([&] { return w("pessoas-da-conversa") == nullptr; }));
    } else {
      int l = 0, a = 0;
      gtk_window_get_size(GTK_WINDOW(p->janela()), &l, &a);
      EXPECT_LE(l, 480);
      EXPECT_LE(a, 640);
      gtk_widget_destroy(p->janela());
    }
  }
}

TEST_F(Pessoas, UmGrupoPessoalCheioNaoDeixaAdicionarNemConvidar) {
  const std::string sala = equipes->criarSala(equipe, "ia", "Plano", "u-ana", {"u-ana", "u-bia", "u-caio"},
                                              {{"pessoal", true}, {"compartilhamento_ativo", true}});
  const json convite = equipes->convidar(equipe, "u-ana", "fora@x.com");
  PessoasDaConversa* p = abrir(sala);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->_cabem(), 0);
  EXPECT_EQ(teste::textoDe(em(p, "pessoas-resumo")), "3/4 pessoas · cada pedido usa o limite de quem pediu");
  for (const char* nome : {"pessoas-adicionar", "pessoas-convidar-email", "pessoas-convidar-link"})
    EXPECT_FALSE(ativo(p, nome)) << nome;
  EXPECT_NE(textos(em(p, "pessoas-adicionar")).find("Cabem mais 0."), std::string::npos);
  EXPECT_TRUE(ativo(p, "pessoas-parar-compartilhar"));
  EXPECT_EQ(em(p, "pessoas-toda-equipe"), nullptr);
  EXPECT_EQ(em(p, "pessoas-remover-equipe"), nullptr);

  // Cancelling the invitation frees a seat.
  const std::string id = convite.value("id", convite.contains("convite") ? convite["convite"].value("id", "") : "");
  ASSERT_FALSE(id.empty()) << convite.dump();
  clicarEm(p->janela(), "pessoas-cancelar-convite-" + id);
  ASSERT_TRUE(teste::esperarAte([&] { return p->_cabem() == 1; }));
  EXPECT_EQ(pedidos("DELETE", "/" + equipe + "/convites/" + id).size(), 1u);
  EXPECT_TRUE(ativo(p, "pessoas-convidar-email"));
  EXPECT_NE(textos(em(p, "pessoas-adicionar")).find("Cabem mais 1."), std::string::npos);

  clicarEm(p->janela(), "pessoas-convidar-link");
  ASSERT_TRUE(avisou(p, "Link copiado. Vale por 3 dias."));
  EXPECT_EQ(corpos("POST", "/" + equipe + "/convites").back(), (json{{"link", true}, {"horas", 72}}));
  gchar* copiado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  EXPECT_TRUE(copiado && g_str_has_prefix(copiado, "https://convite.invalid/")) << (copiado ? copiado : "");
  g_free(copiado);

  // Only spaces send nothing; a real address goes trimmed and the record reloads.
  for (const char* digitado : {"   ", "  nova@x.com "}) {
    const auto antes = corpos("POST", "/" + equipe + "/convites").size();
    clicarEm(p->janela(), "pessoas-convidar-email");
    GtkWidget* d = dialogo("pessoas-convidar-dialogo");
    ASSERT_NE(d, nullptr);
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "pessoas-email")), digitado);
    gtk_widget_activate(teste::achar(d, "pessoas-email"));
    ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("pessoas-convidar-dialogo") == nullptr; }));
    teste::girar(std::chrono::milliseconds(50));
    if (std::string(digitado) == "   ") {
      EXPECT_EQ(corpos("POST", "/" + equipe + "/convites").size(), antes);
      continue;
    }
    ASSERT_TRUE(avisou(p, "Convite enviado."));
    ASSERT_TRUE(teste::esperarAte([&] { return p->_cabem() == 0; }));
    EXPECT_EQ(corpos("POST", "/" + equipe + "/convites").back(), (json{{"email", "nova@x.com"}}));
    EXPECT_FALSE(ativo(p, "pessoas-adicionar"));
  }
}

TEST_F(Pessoas, NumaSalaDaEquipeOEscolhidoNaoTemLimiteEVaiNaOrdemMarcada) {
  const std::string sala = equipes->criarSala(equipe, "ia", "Plano", "u-ana", {"u-ana", "u-bia"});
  PessoasDaConversa* p = abrir(sala);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->_cabem(), 999);
  EXPECT_EQ(textos(em(p, "pessoas-adicionar")), "Adicionar pessoas");
  EXPECT_EQ(teste::textoDe(em(p, "pessoas-resumo")), "2 pessoas · só elas veem esta conversa");
  EXPECT_NE(em(p, "pessoas-toda-equipe"), nullptr);
  EXPECT_NE(em(p, "pessoas-remover-equipe"), nullptr);
  clicarEm(p->janela(), "pessoas-adicionar");
  GtkWidget* d = dialogo("pessoas-escolher");
  ASSERT_NE(d, nullptr);
  // Who is in is not offered.
  EXPECT_EQ(teste::achar(d, "pessoas-escolher-u-bia"), nullptr);
  for (const char* id : {"u-dani", "u-caio"}) gtk_button_clicked(GTK_BUTTON(teste::achar(d, std::string("pessoas-escolher-") + id)));
  clicarEm(d, "pessoas-escolher-ok");
  ASSERT_TRUE(esperarMudanca(p, sala, 1));
  EXPECT_EQ(corpos("POST", "/sala/" + sala + "/pessoas").back(), (json{{"entrar", {"u-dani", "u-caio"}}}));
  EXPECT_NE(em(p, "pessoas-linha-u-dani"), nullptr);

  // The whole team on through the switch, as one change.
  gtk_switch_set_active(GTK_SWITCH(em(p, "pessoas-toda-equipe")), TRUE);
  ASSERT_TRUE(esperarMudanca(p, sala, 2));
  EXPECT_EQ(corpos("POST", "/sala/" + sala + "/pessoas").back(), (json{{"todos", true}}));
  EXPECT_EQ(teste::textoDe(em(p, "pessoas-resumo")), "A equipe toda vê esta conversa.");
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(em(p, "pessoas-toda-equipe"))));

  // With everyone in, nobody is left to add.
  clicarEm(p->janela(), "pessoas-adicionar");
  EXPECT_TRUE(avisou(p, "Todo mundo da equipe já está nesta conversa."));
}

TEST_F(Pessoas, OMenuDeCadaPessoaSegueQuemEDonoEQuemSouEu) {
  // Ana manages as the team's owner, but Bia owns the conversation.
  const std::string sala = equipes->criarSala(equipe, "ia", "Plano", "u-bia", {"u-ana", "u-bia", "u-caio"});
  PessoasDaConversa* p = abrir(sala);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(em(p, "pessoas-menu-u-bia"), nullptr);
  EXPECT_EQ(textos(em(p, "pessoas-linha-u-bia")), "Bia|Dono da conversa");
  EXPECT_EQ(textos(em(p, "pessoas-linha-u-caio")), "Caio|Membro");
  EXPECT_EQ(textos(em(p, "pessoas-linha-u-ana")), "Você|Dono da equipe");
  clicarEm(p->janela(), "pessoas-menu-u-ana");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::acharNasJanelas("pessoas-menu-posse") != nullptr; }));
  EXPECT_NE(teste::acharNasJanelas("pessoas-menu-substituir"), nullptr);
  EXPECT_EQ(teste::acharNasJanelas("pessoas-menu-remover"), nullptr);
  gtk_widget_destroy(gtk_widget_get_ancestor(teste::acharNasJanelas("pessoas-menu-posse"), GTK_TYPE_POPOVER));

  struct Passo {
    std::string item;
    std::string confirmar; // the dialog's button, or the picker's row
    json corpo;
  };
  const Passo passos[] = {
      {"pessoas-menu-substituir", "pessoas-escolher-u-dani", {{"trocar", {{"de", "u-caio"}, {"para", "u-dani"}}}}},
      {"pessoas-menu-remover", "equipe-confirmar", {{"tirar", {"u-dani"}}}},
  };
  std::string quem = "u-caio";
  std::size_t n = 0;
  for (const auto& passo : passos) {
    escolherNoMenu(p, quem, passo.item);
    GtkWidget* d = dialogo(passo.confirmar == "equipe-confirmar" ? "equipe-confirmacao" : "pessoas-escolher");
    ASSERT_NE(d, nullptr) << passo.item;
    clicarEm(d, passo.confirmar);
    ASSERT_TRUE(esperarMudanca(p, sala, ++n)) << passo.item;
    EXPECT_EQ(corpos("POST", "/sala/" + sala + "/pessoas").back(), passo.corpo);
    quem = "u-dani";
  }
  EXPECT_EQ(em(p, "pessoas-linha-u-dani"), nullptr);
  // Refused at the question: nothing is sent.
  escolherNoMenu(p, "u-ana", "pessoas-menu-posse");
  GtkWidget* d = dialogo("equipe-confirmacao");
  ASSERT_NE(d, nullptr);
  gtk_widget_destroy(d);
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_EQ(corpos("POST", "/sala/" + sala + "/pessoas").size(), n);
}

TEST_F(Pessoas, UmGrupoNuncaTemOInterruptorDaEquipeEUmaFalhaAoCarregarAparece) {
  const std::string grupo = equipes->criarSala(equipe, "grupo", "Projeto", "u-ana", {"u-ana", "u-bia"});
  PessoasDaConversa* p = abrir(grupo);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->podeGerenciar());
  EXPECT_EQ(em(p, "pessoas-toda-equipe"), nullptr);
  gtk_widget_destroy(p->janela());

  servico.responder("GET", "/zu/equipe/sala/" + grupo + "/pessoas",
                    fakes::RespostaDoServico{500, R"({"error":{"message":"O serviço caiu."}})"});
  base::disparar(zerezi::abrirPessoasDaConversa(pagina, mapaDe(grupo)), "pessoas");
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* j = teste::janelaChamada("pessoas-da-conversa");
    GtkWidget* e = j ? teste::achar(j, "pessoas-erro") : nullptr;
    return e && !teste::textoDe(e).empty();
  }));
}

} // namespace
