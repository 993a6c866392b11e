// The invitations on the members tab: the pending rows and their controls at
// each window width, copy, resend and cancel, and the link and e-mail
// dialogs with what they send (or do not).
#include "tests/equipe/membros/apoio_membros.hpp"

namespace teste_membros {

using namespace std::chrono_literals;

class ConvitesNaTela : public MembrosNaTela {
protected:
  void SetUp() override {
    MembrosNaTela::SetUp();
    membro("adm", "Bia", "admin");
    porEmail = equipes->convidar(equipe, "dono", "caio@exemplo.org").value("id", "");
    porLink = equipes->criarLink(equipe, "dono", 24, 5).value("id", "");
  }
  std::string linha(const std::string& id) const { return "equipe-convite-pendente-" + id; }

  std::string porEmail, porLink;
};

TEST_F(ConvitesNaTela, OsControlesSeguemALarguraDaJanela) {
  struct Caso {
    int largura;
    bool menu;
  } casos[] = {{600, false}, {599, true}};
  for (const auto& c : casos) {
    abrir(c.largura);
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == c.largura; }));
    teste::esvaziar();
    SCOPED_TRACE(c.largura);
    EXPECT_EQ(achar("convite-mais-" + porEmail) != nullptr, c.menu);
    EXPECT_EQ(achar("convite-copiar-" + porEmail) != nullptr, !c.menu);
    EXPECT_EQ(achar("convite-reenviar-" + porEmail) != nullptr, !c.menu);
    EXPECT_EQ(achar("convite-cancelar-" + porLink) != nullptr, !c.menu);
    EXPECT_EQ(achar("convite-reenviar-" + porLink), nullptr) << "a link is never resent";
  }
  // The narrow menu offers the same, resending only for e-mail.
  GtkWidget* mais = achar("convite-mais-" + porLink);
  ASSERT_NE(mais, nullptr);
  gtk_button_clicked(GTK_BUTTON(mais));
  GtkWidget* menu = menuDe(mais);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rotulosDe(menu), (std::vector<std::string>{"Copiar link", "Cancelar convite"}));
  fecharMenu(menu);
}

TEST_F(ConvitesNaTela, OCartaoMostraOsConvitesComSeusDetalhes) {
  abrir();
  EXPECT_EQ(textoEm("equipe-cartao-convites", "cartao-de-secao-titulo"), "Convites pendentes · 2");
  EXPECT_EQ(textoEm(linha(porEmail), "convite-titulo"), "caio@exemplo.org");
  EXPECT_EQ(textoEm(linha(porLink), "convite-titulo"), "Link de convite");
  const auto detalhes = textoEm(linha(porLink), "convite-detalhes");
  EXPECT_NE(detalhes.find("usado 0 de 5"), std::string::npos) << detalhes;
  EXPECT_NE(detalhes.find("por Ana Dono"), std::string::npos) << detalhes;
  // The tile counts them too.
  const auto figuras = teste::todos(achar("equipe-numeros"), [](GtkWidget* w) {
    return g_strcmp0(gtk_widget_get_name(w), "equipe-numero-figura") == 0;
  });
  ASSERT_EQ(figuras.size(), 3u);
  EXPECT_EQ(teste::textoDe(figuras[2]), "2");
}

// Every control a screen reader meets reads in the interface's language,
// on the tab and in both dialogs.
TEST_F(ConvitesNaTela, TodoControleTemNomeLegivel) {
  for (int largura : {1000, 599}) {
    abrir(largura);
    EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{}) << largura;
  }
  clicarEm(janela, "equipe-criar-link");
  GtkWidget* d = dialogo("equipe-dialogo-link");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  clicarEm(d, "dialogo-botao-cancelar");
  clicarEm(janela, "equipe-convidar-email");
  d = dialogo("equipe-dialogo-email");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
  clicarEm(d, "dialogo-botao-cancelar");
}

TEST_F(ConvitesNaTela, CadaControleTemNomeNosIdiomas) {
  teste::NomesNosIdiomas nomes;
  abrir();
  EXPECT_EQ(nomes.malNomeados(janela), std::vector<std::string>{});
  for (const char* idioma : {"en", "es", "ja"}) {
    teste::NoIdioma no(idioma);
    abrir();
    EXPECT_EQ(nomes.malNomeados(janela), std::vector<std::string>{}) << idioma;
  }
}

TEST_F(ConvitesNaTela, CopiarReenviarECancelar) {
  abrir();
  clicarEm(janela, "convite-copiar-" + porLink);
  EXPECT_TRUE(mostra("Link copiado."));
  EXPECT_EQ(areaDeTransferencia(), equipes->convites(equipe)[1].value("link", ""));

  clicarEm(janela, "convite-reenviar-" + porEmail);
  EXPECT_TRUE(mostra("Convite reenviado."));
  EXPECT_EQ(quantos("POST", "/" + equipe + "/convites/" + porEmail + "/reenviar"), 1u);

  const auto cargas = quantos("GET", "/" + equipe + "/convites");
  clicarEm(janela, "convite-cancelar-" + porLink);
  EXPECT_TRUE(mostra("Convite cancelado.")) << "no confirmation first";
  EXPECT_EQ(quantos("DELETE", "/" + equipe + "/convites/" + porLink), 1u);
  EXPECT_TRUE(teste::esperarAte([&] { return achar(linha(porLink)) == nullptr; }));
  EXPECT_GT(quantos("GET", "/" + equipe + "/convites"), cargas);
  EXPECT_EQ(textoEm("equipe-cartao-convites", "cartao-de-secao-titulo"), "Convites pendentes · 1");
}

TEST_F(ConvitesNaTela, OMenuDeContextoDeUmConvite) {
  abrir();
  GtkWidget* l = achar(linha(porEmail));
  ASSERT_NE(l, nullptr);
  gtk_widget_grab_focus(l);
  GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
  e->key.keyval = GDK_KEY_F10;
  e->key.state = GDK_SHIFT_MASK;
  gboolean tratado = FALSE;
  g_signal_emit_by_name(l, "key-press-event", e, &tratado);
  gdk_event_free(e);
  GtkWidget* menu = menuAberto();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rotulosDe(menu), (std::vector<std::string>{"Reenviar", "Copiar link", "Cancelar convite"}));
  escolher(menu, "Reenviar");
  EXPECT_TRUE(mostra("Convite reenviado."));
}

TEST_F(ConvitesNaTela, OLinkDeUmAdminQueNaoEDonoEntraComoMembro) {
  conta = "adm";
  abrir();
  clicarEm(janela, "equipe-criar-link");
  GtkWidget* d = dialogo("equipe-dialogo-link");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::achar(d, "equipe-link-papel-admin"), nullptr) << "only the owner picks the role";
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(d, "equipe-link-horas-72"))));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(d, "equipe-link-usos-0"))));
  clicarEm(d, "equipe-link-horas-1");
  clicarEm(d, "equipe-gerar-link");
  EXPECT_EQ(corpoDe("POST", "/" + equipe + "/convites", 1),
            (json{{"link", true}, {"horas", 1}, {"max_usos", 0}, {"papel", "membro"}}));
  EXPECT_TRUE(mostra("Link copiado. Quem abrir entra na equipe."));
  EXPECT_EQ(areaDeTransferencia(), equipes->convites(equipe).back().value("link", ""));
  EXPECT_TRUE(teste::esperarAte(
      [&] { return textoEm("equipe-cartao-convites", "cartao-de-secao-titulo") == "Convites pendentes · 3"; }));
}

TEST_F(ConvitesNaTela, ODonoEscolheValidadeUsosEPapel) {
  abrir();
  clicarEm(janela, "equipe-criar-link");
  GtkWidget* d = dialogo("equipe-dialogo-link");
  ASSERT_NE(d, nullptr);
  clicarEm(d, "equipe-link-horas-168");
  clicarEm(d, "equipe-link-usos-5");
  clicarEm(d, "equipe-link-papel-admin");
  clicarEm(d, "equipe-gerar-link");
  EXPECT_EQ(corpoDe("POST", "/" + equipe + "/convites", 1),
            (json{{"link", true}, {"horas", 168}, {"max_usos", 5}, {"papel", "admin"}}));
}

TEST_F(ConvitesNaTela, UmLinkRecusadoAvisaENaoCopia) {
  abrir();
  GtkClipboard* c = gtk_widget_get_clipboard(janela, GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(c, "antes", -1);
  equipes->falhar("POST", "/" + equipe + "/convites", 409, R"({"error":{"message":"Limite de links."}})");
  clicarEm(janela, "equipe-criar-link");
  clicarEm(dialogo("equipe-dialogo-link"), "equipe-gerar-link");
  EXPECT_TRUE(mostra("Limite de links."));
  EXPECT_EQ(areaDeTransferencia(), "antes");
}

TEST_F(ConvitesNaTela, CancelarOsDialogosNaoEnviaNada) {
  abrir();
  clicarEm(janela, "equipe-criar-link");
  clicarEm(dialogo("equipe-dialogo-link"), "dialogo-botao-cancelar");
  clicarEm(janela, "equipe-convidar-email");
  clicarEm(dialogo("equipe-dialogo-email"), "dialogo-botao-cancelar");
  // Only blanks in the address: confirmed, but nothing to send.
  clicarEm(janela, "equipe-convidar-email");
  GtkWidget* d = dialogo("equipe-dialogo-email");
  ASSERT_NE(d, nullptr);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "equipe-campo-email")), "   ");
  clicarEm(d, "equipe-enviar-convite");
  teste::girar(300ms);
  EXPECT_EQ(quantos("POST", "/" + equipe + "/convites"), 0u);
}

TEST_F(ConvitesNaTela, OConviteNoEnterLevaOEnderecoAparado) {
  struct Caso {
    std::string quem;
    bool escolheAdmin;
    std::string papel;
  } casos[] = {{"dono", true, "admin"}, {"adm", false, "membro"}};
  std::size_t vez = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quem);
    conta = c.quem;
    abrir();
    clicarEm(janela, "equipe-convidar-email");
    GtkWidget* d = dialogo("equipe-dialogo-email");
    ASSERT_NE(d, nullptr);
    GtkWidget* campo = teste::achar(d, "equipe-campo-email");
    EXPECT_TRUE(gtk_widget_is_focus(campo));
    EXPECT_EQ(teste::achar(d, "equipe-convite-papel-admin") != nullptr, c.escolheAdmin);
    if (c.escolheAdmin) clicarEm(d, "equipe-convite-papel-admin");
    const std::string email = "nova" + std::to_string(vez) + "@exemplo.org";
    gtk_entry_set_text(GTK_ENTRY(campo), ("  " + email + " ").c_str());
    g_signal_emit_by_name(campo, "activate");
    EXPECT_EQ(corpoDe("POST", "/" + equipe + "/convites", ++vez), (json{{"email", email}, {"papel", c.papel}}));
    EXPECT_TRUE(mostra("Convite enviado."));
    EXPECT_TRUE(teste::esperarAte([&] {
      return teste::todos(janela, [&](GtkWidget* w) { return GTK_IS_LABEL(w) && teste::textoDe(w) == email; }).size() ==
             1;
    }));
  }
}

} // namespace teste_membros
