// The team settings tab on screen against the stand-in team service: what
// each role may touch, the one-key changes it sends, the ceiling that must
// be a whole number, and leaving or deleting the team.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "equipe/telas/linha_de_ajuste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/equipe/ajustes_uso/apoio.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/equipe/logo_da_equipe.hpp"

namespace teste_ajustes_uso {
namespace ajustes_na_tela_teste {

class AjustesNaTela : public AbaNaTela {
protected:
  GtkWidget* mostrarAjustes() { return mostrar(&zerezi::AbaAjustesDaEquipe, "ajustes-corpo"); }
  // The bodies of the PATCH requests on the team, in order.
  std::vector<json> mudancas() const {
    std::vector<json> r;
    for (const auto& p : pedidos("PATCH", "/" + loja)) r.push_back(json::parse(p.corpo));
    return r;
  }
  // Waits for the n-th change and answers its body.
  json mudanca(std::size_t n) const {
    EXPECT_TRUE(esperarPedidos("PATCH", "/" + loja, n));
    const auto m = mudancas();
    return m.size() >= n ? m[n - 1] : json();
  }
  std::string valorDe(const std::string& linha) const { return teste::textoDe(teste::achar(w(linha), "ajuste-valor")); }
  std::string subtituloDe(const std::string& linha) const {
    return teste::textoDe(teste::achar(w(linha), "ajuste-subtitulo"));
  }
  // Taps a setting row and picks the drop-down's entry for `valor`.
  void escolher(const std::string& linha, const std::string& valor) {
    rolarAte(w(linha));
    clicar(linha);
    GtkWidget* opcao = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (opcao = teste::acharNasJanelas("ajuste-opcao-" + valor)) != nullptr; }))
        << valor;
    gtk_button_clicked(GTK_BUTTON(opcao));
  }
  // Waits for the tab to be drawn again after a change.
  bool redesenhou(const std::function<bool()>& pronto) const {
    return teste::esperarAte(pronto, std::chrono::seconds(30));
  }
};

TEST_F(AjustesNaTela, CadaPapelVeOQuePodeMudar) {
  equipes->equipe(loja)["equipe_paga"] = true;
  equipes->equipe(loja)["teto_membro_tokens"] = 50000;
  struct Caso {
    const char* quem;
    bool identidade, pagamento, permissoes, apagar;
  };
  for (const Caso& c : {Caso{"u3", false, false, false, false}, Caso{"u2", true, false, true, false},
                        Caso{"u1", true, true, true, true}}) {
    SCOPED_TRACE(c.quem);
    entrarComo(c.quem);
    mostrarAjustes();
    for (const char* nome : {"equipe-trocar-logo", "equipe-ajuste-nome", "equipe-ajuste-descricao", "equipe-cor-auto"})
      EXPECT_EQ(tem(nome), c.identidade) << nome;
    EXPECT_EQ(gtk_widget_is_sensitive(w("equipe-paga")), c.pagamento);
    EXPECT_EQ(subtituloDe("equipe-teto"), "50000");
    EXPECT_EQ(GTK_IS_BUTTON(w("equipe-teto")), c.pagamento);
    EXPECT_EQ(GTK_IS_BUTTON(w("equipe-ponte")), c.pagamento);
    for (const char* chave : {"cria_canal", "cria_grupo", "compartilha"}) {
      GtkWidget* linha = w(std::string("equipe-permissao-") + chave);
      EXPECT_EQ(GTK_IS_BUTTON(linha), c.permissoes) << chave;
      EXPECT_EQ(teste::textoDe(teste::achar(linha, "ajuste-valor")), "Só admins") << chave;
    }
    EXPECT_TRUE(GTK_IS_BUTTON(w("equipe-ajuste-notificacoes")));
    EXPECT_TRUE(GTK_IS_BUTTON(w("equipe-sair")));
    EXPECT_EQ(tem("equipe-apagar"), c.apagar);
    teste::fotografar(janela, "ZEREZI_FOTO_DAS_ABAS_DA_EQUIPE", std::string("ajustes-") + c.quem + ".png");
    rolarAte(w("equipe-sair"));
    teste::fotografar(janela, "ZEREZI_FOTO_DAS_ABAS_DA_EQUIPE", std::string("ajustes-") + c.quem + "-fim.png");
    EXPECT_TRUE(teste::controlesMalNomeados(aba).empty()) << testing::PrintToString(teste::controlesMalNomeados(aba));
    gtk_widget_destroy(aba);
    aba = nullptr;
  }
}

TEST_F(AjustesNaTela, OTecladoLevaARolagemAteOControle) {
  mostrarAjustes();
  GtkWidget* rolagem = gtk_widget_get_ancestor(w("ajustes-corpo"), GTK_TYPE_SCROLLED_WINDOW);
  ASSERT_NE(rolagem, nullptr);
  GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  ASSERT_GT(gtk_adjustment_get_upper(v), gtk_adjustment_get_page_size(v)) << "the tab fits: nothing to scroll";
  EXPECT_EQ(gtk_adjustment_get_value(v), 0);
  gtk_widget_grab_focus(w("equipe-apagar"));
  teste::girar(std::chrono::milliseconds(60));
  EXPECT_GT(gtk_adjustment_get_value(v), 0);
}

TEST_F(AjustesNaTela, ControlesNomeadosEmIngles) {
  teste::NoIdioma ingles("en");
  mostrarAjustes();
  EXPECT_EQ(teste::textoDe(teste::achar(w("equipe-sair"), "ajuste-titulo")), "Leave the team");
  EXPECT_TRUE(teste::controlesMalNomeados(aba).empty()) << testing::PrintToString(teste::controlesMalNomeados(aba));
}

TEST_F(AjustesNaTela, UmMembroSilenciaAEquipeSoParaSi) {
  entrarComo("u3");
  mostrarAjustes();
  EXPECT_EQ(valorDe("equipe-ajuste-notificacoes"), "Ativas");
  EXPECT_FALSE(tem("equipe-silenciada-ate"));
  escolher("equipe-ajuste-notificacoes", "168");
  EXPECT_EQ(mudanca(1), json({{"silenciar_horas", 168}}));
  ASSERT_TRUE(redesenhou([&] { return valorDe("equipe-ajuste-notificacoes") == "1 semana"; }));
  EXPECT_NE(teste::textoDe(w("equipe-silenciada-ate")).rfind("Silenciada até ", 0), std::string::npos);

  escolher("equipe-ajuste-notificacoes", "-1");
  EXPECT_EQ(mudanca(2), json({{"silenciar_horas", -1}}));
  ASSERT_TRUE(redesenhou([&] { return valorDe("equipe-ajuste-notificacoes") == "Sempre"; }));
  EXPECT_FALSE(tem("equipe-silenciada-ate"));
}

TEST_F(AjustesNaTela, PermissaoMandaSoAChaveMudadaECancelarNaoManda) {
  equipes->equipe(loja)["permissoes"] = {{"cria_grupo", "todos"}};
  entrarComo("u2");
  mostrarAjustes();
  EXPECT_EQ(valorDe("equipe-permissao-cria_grupo"), "Todos");

  rolarAte(w("equipe-permissao-cria_canal"));
  clicar("equipe-permissao-cria_canal");
  GtkWidget* cancelar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (cancelar = teste::acharNasJanelas("ajuste-cancelar")) != nullptr; }));
  GtkWidget* atual = teste::acharNasJanelas("ajuste-opcao-admins");
  ASSERT_NE(atual, nullptr);
  EXPECT_NE(teste::achar(atual, "ajuste-opcao-marcada"), nullptr);
  EXPECT_EQ(teste::achar(teste::acharNasJanelas("ajuste-opcao-todos"), "ajuste-opcao-marcada"), nullptr);
  gtk_button_clicked(GTK_BUTTON(cancelar));
  deixarCorrer();
  EXPECT_TRUE(mudancas().empty());

  escolher("equipe-permissao-cria_canal", "todos");
  EXPECT_EQ(mudanca(1), json({{"permissoes", {{"cria_canal", "todos"}}}}));
  ASSERT_TRUE(redesenhou([&] { return valorDe("equipe-permissao-cria_canal") == "Todos"; }));
  EXPECT_EQ(valorDe("equipe-permissao-cria_grupo"), "Todos");
}

TEST_F(AjustesNaTela, NomeDeUmaLetraNaoVaiDeDuasVai) {
  mostrarAjustes();
  for (const char* nome : {" A ", "  ", " Ab "}) {
    clicar("equipe-ajuste-nome");
    GtkWidget* d = dialogo("equipe-renomear");
    ASSERT_NE(d, nullptr);
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "dialogo-campo")), nome);
    clicarEm(d, "dialogo-botao-confirmar");
    deixarCorrer();
  }
  EXPECT_EQ(mudanca(1), json({{"nome", "Ab"}}));
  EXPECT_EQ(mudancas().size(), 1u);
  ASSERT_TRUE(redesenhou([&] { return teste::textoDe(w("equipe-ajustes-nome")) == "Ab"; }));
}

TEST_F(AjustesNaTela, DescricaoVaiAparadaEVaziaTiraADescricao) {
  mostrarAjustes();
  for (const char* texto : {"  Vendas do centro \n", "   "}) {
    clicar("equipe-ajuste-descricao");
    GtkWidget* d = dialogo("equipe-descrever");
    ASSERT_NE(d, nullptr);
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "dialogo-campo")), texto);
    clicarEm(d, "dialogo-botao-confirmar");
    deixarCorrer();
  }
  EXPECT_EQ(mudanca(1), json({{"descricao", "Vendas do centro"}}));
  EXPECT_EQ(mudanca(2), json({{"descricao", ""}}));
  ASSERT_TRUE(redesenhou([&] { return teste::textoDe(w("equipe-ajustes-descricao")) == "Sem descrição"; }));
  EXPECT_EQ(subtituloDe("equipe-ajuste-descricao"), "Adicionar descrição");
}

TEST_F(AjustesNaTela, OInterruptorDePagarMostraOTetoEVoltaSeOServicoRecusa) {
  mostrarAjustes();
  EXPECT_FALSE(tem("equipe-teto"));
  gtk_switch_set_active(GTK_SWITCH(w("equipe-paga")), TRUE);
  EXPECT_EQ(mudanca(1), json({{"equipe_paga", true}}));
  ASSERT_TRUE(redesenhou([&] { return tem("equipe-teto"); }));
  EXPECT_EQ(subtituloDe("equipe-teto"), "Sem teto");

  equipes->falhar("PATCH", "/" + loja, 500, R"({"error":{"type":"erro","message":"O serviço caiu."}})");
  gtk_switch_set_active(GTK_SWITCH(w("equipe-paga")), FALSE);
  ASSERT_TRUE(esperarPedidos("PATCH", "/" + loja, 2));
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "O serviço caiu."); }));
  ASSERT_TRUE(redesenhou([&] { return gtk_switch_get_active(GTK_SWITCH(w("equipe-paga"))); }));
  EXPECT_TRUE(tem("equipe-teto"));
}

// A ceiling typed with a separator, letters or a sign stays in its dialog
// with a message; only a whole number goes, and nothing else is changed.
TEST_F(AjustesNaTela, TetoSoAceitaNumeroInteiro) {
  equipes->equipe(loja)["equipe_paga"] = true;
  equipes->equipe(loja)["teto_membro_tokens"] = 50000;
  mostrarAjustes();
  clicar("equipe-teto");
  GtkWidget* d = dialogo("equipe-teto");
  ASSERT_NE(d, nullptr);
  GtkWidget* campo = teste::achar(d, "equipe-teto-campo");
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(campo))), "50000");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), campo);
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(d, "equipe-teto-erro")));
  for (const char* texto : {"100.000", "100,000", "dez mil", "-5", ""}) {
    gtk_entry_set_text(GTK_ENTRY(campo), texto);
    clicarEm(d, "equipe-teto-salvar");
    deixarCorrer();
    EXPECT_TRUE(gtk_widget_get_visible(d)) << texto;
    EXPECT_TRUE(gtk_widget_get_visible(teste::achar(d, "equipe-teto-erro"))) << texto;
  }
  EXPECT_TRUE(mudancas().empty());
  // Enter takes the same road as the button.
  gtk_entry_set_text(GTK_ENTRY(campo), " 120000 ");
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(d, "equipe-teto-erro")));
  g_signal_emit_by_name(campo, "activate");
  EXPECT_EQ(mudanca(1), json({{"teto_membro_tokens", 120000}}));
  ASSERT_TRUE(redesenhou([&] { return subtituloDe("equipe-teto") == "120000"; }));

  clicar("equipe-teto");
  d = dialogo("equipe-teto");
  ASSERT_NE(d, nullptr);
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "equipe-teto-campo")), "0");
  clicarEm(d, "dialogo-botao-cancelar");
  deixarCorrer();
  EXPECT_EQ(mudancas().size(), 1u);
}

TEST_F(AjustesNaTela, QuemAIAConsultaEntreOsMembros) {
  mostrarAjustes();
  EXPECT_EQ(valorDe("equipe-ponte"), "Escolher pessoa");
  escolher("equipe-ponte", "u2");
  EXPECT_EQ(mudanca(1), json({{"ponte_user_id", "u2"}}));
  ASSERT_TRUE(redesenhou([&] { return valorDe("equipe-ponte") == "Bia"; }));
}

TEST_F(AjustesNaTela, ApagarSoComONomeExato) {
  mostrarAjustes();
  clicar("equipe-apagar");
  GtkWidget* d = dialogo("equipe-apagar-dialogo");
  ASSERT_NE(d, nullptr);
  GtkWidget* campo = teste::achar(d, "equipe-apagar-confirmar-nome");
  GtkWidget* botao = teste::achar(d, "equipe-apagar-de-vez");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), campo);
  struct Caso {
    const char* texto;
    bool ativo;
  };
  for (const Caso& c : {Caso{"", false}, Caso{"loja centro", false}, Caso{"Loja Centr", false},
                        Caso{"Loja  Centro", false}, Caso{"  Loja Centro \t", true}, Caso{"Loja Centro", true}}) {
    gtk_entry_set_text(GTK_ENTRY(campo), c.texto);
    EXPECT_EQ(gtk_widget_is_sensitive(botao), c.ativo) << "[" << c.texto << "]";
  }
  gtk_button_clicked(GTK_BUTTON(botao));
  ASSERT_TRUE(esperarPedidos("DELETE", "/" + loja, 1));
  EXPECT_TRUE(teste::esperarAte([&] { return !equipes->existe(loja); }));
  deixarCorrer();
  // The team is gone as asked: no failure is shown for it.
  EXPECT_TRUE(teste::todos(janela, [](GtkWidget* x) {
                return g_strcmp0(gtk_widget_get_name(x), "aviso_texto") == 0 && gtk_widget_get_mapped(x);
              }).empty());
}

TEST_F(AjustesNaTela, ODonoComOutrosPassaAPosseAntes) {
  mostrarAjustes();
  EXPECT_EQ(subtituloDe("equipe-sair"), "Antes, passe a posse para outra pessoa.");
  clicar("equipe-sair");
  GtkWidget* d = dialogo("equipe-passe-a-posse");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-texto")),
            "Você é o dono. Em Membros, escolha alguém e use \"Passar a posse\"; depois você pode sair.");
  clicarEm(d, "equipe-entendi");
  deixarCorrer();
  EXPECT_TRUE(pedidos("POST", "/" + loja + "/sair").empty());
  EXPECT_TRUE(equipes->existe(loja));
}

TEST_F(AjustesNaTela, SairDepoisDeConfirmar) {
  struct Caso {
    const char* quem;
    bool sozinho;
    const char* texto;
  };
  for (const Caso& c :
       {Caso{"u3", false, "Você deixa de ver as conversas da equipe. O que você escreveu continua para quem ficou."},
        Caso{"u1", true, "Você é a única pessoa: sair apaga a equipe."}}) {
    SCOPED_TRACE(c.quem);
    if (c.sozinho) loja = equipes->criarEquipe("u1", "Só eu");
    entrarComo(c.quem);
    mostrarAjustes();
    EXPECT_EQ(subtituloDe("equipe-sair"), "Você deixa de ver as conversas da equipe.");
    // Cancelled first, then confirmed.
    for (const char* botao : {"dialogo-botao-cancelar", "equipe-confirmar"}) {
      clicar("equipe-sair");
      GtkWidget* d = dialogo("equipe-confirmacao");
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-texto")), c.texto);
      clicarEm(d, botao);
      deixarCorrer();
    }
    ASSERT_TRUE(esperarPedidos("POST", "/" + loja + "/sair", 1));
    EXPECT_EQ(pedidos("POST", "/" + loja + "/sair").size(), 1u);
    EXPECT_TRUE(teste::esperarAte(
        [&] { return c.sozinho ? !equipes->existe(loja) : equipes->membroDa(loja, "u3") == nullptr; }));
    deixarCorrer();
    EXPECT_TRUE(teste::todos(janela, [](GtkWidget* x) {
                  return g_strcmp0(gtk_widget_get_name(x), "aviso_texto") == 0 && gtk_widget_get_mapped(x);
                }).empty());
    gtk_widget_destroy(aba);
    aba = nullptr;
  }
}

TEST_F(AjustesNaTela, LogoTrocadaETiradaECorEscolhida) {
  gchar* pasta = g_dir_make_tmp("ajustes-logo-XXXXXX", nullptr);
  ASSERT_NE(pasta, nullptr);
  const std::string imagem = std::string(pasta) + "/logo.png";
  std::ofstream(imagem, std::ios::binary) << teste::pngDeUmaCor(300, 200, 0x16A34AFF);
  zerezi::logo_da_equipe::escolhaDeArquivo() = [imagem](GtkWidget*) -> base::Tarefa<std::optional<std::string>> {
    co_return imagem;
  };
  entrarComo("u2");
  mostrarAjustes();
  EXPECT_FALSE(tem("equipe-tirar-logo"));
  clicar("equipe-trocar-logo");
  GtkWidget* recorte = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (recorte = teste::janelaChamada("equipe-recorte-dialogo")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(recorte, "equipe-recorte-pronto")));
  const json enviada = mudanca(1);
  ASSERT_EQ(enviada.size(), 1u);
  EXPECT_EQ(enviada["foto"]["tipo"], "image/png");
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, "Logo atualizada."); }));
  EXPECT_TRUE(equipes->logo(loja).has_value());
  ASSERT_TRUE(redesenhou([&] { return tem("equipe-tirar-logo"); }));

  clicar("equipe-tirar-logo");
  EXPECT_EQ(mudanca(2), json({{"foto", nullptr}}));
  ASSERT_TRUE(redesenhou([&] { return !tem("equipe-tirar-logo"); }));

  // The chooser is drawn again with the choice, and the keyboard stays on it.
  gtk_widget_grab_focus(w("equipe-cor-#2563EB"));
  clicar("equipe-cor-#2563EB");
  EXPECT_EQ(mudanca(3), json({{"cor", "#2563EB"}}));
  ASSERT_TRUE(redesenhou([&] { return equipes->equipe(loja).value("cor", "") == "#2563EB"; }));
  deixarCorrer();
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(janela)), w("equipe-cor-#2563EB"));

  zerezi::logo_da_equipe::escolhaDeArquivo() = {};
  g_remove(imagem.c_str());
  g_rmdir(pasta);
  g_free(pasta);
}

TEST_F(AjustesNaTela, EscolhaFeitaDepoisDeTrocarDeContaNaoVai) {
  entrarComo("u3");
  mostrarAjustes();
  rolarAte(w("equipe-ajuste-notificacoes"));
  clicar("equipe-ajuste-notificacoes");
  GtkWidget* opcao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (opcao = teste::acharNasJanelas("ajuste-opcao-8")) != nullptr; }));
  entrarComo("u2");
  gtk_button_clicked(GTK_BUTTON(opcao));
  deixarCorrer();
  EXPECT_TRUE(mudancas().empty());
}

// Wide, label and value share a line with the chevron; narrow, the value
// goes under the label and the chevron away.
TEST_F(AjustesNaTela, LinhaDeAjusteSegueALargura) {
  struct Caso {
    int largura;
    bool larga;
  };
  for (const Caso& c : {Caso{300, false}, Caso{500, true}}) {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(caixa, c.largura, -1);
    gtk_widget_set_halign(caixa, GTK_ALIGN_START);
    GtkWidget* linha = zerezi::LinhaDeAjuste(
        {.chave = "linha", .rotulo = "Rótulo", .valor = "Valor", .descricao = "Descrição", .aoTocar = [](GtkWidget*) {
         }});
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pagina), caixa, FALSE, FALSE, 0);
    gtk_widget_show_all(caixa);
    teste::girar(std::chrono::milliseconds(80));
    GtkWidget* valor = teste::achar(linha, "ajuste-valor");
    int topo = -1;
    gtk_container_child_get(GTK_CONTAINER(gtk_widget_get_parent(valor)), valor, "top-attach", &topo, nullptr);
    EXPECT_EQ(topo, c.larga ? 0 : 1) << c.largura;
    GtkWidget* chevron = teste::todos(linha, [](GtkWidget* x) { return GTK_IS_IMAGE(x); }).at(0);
    EXPECT_EQ(gtk_widget_get_visible(chevron), c.larga) << c.largura;
    EXPECT_NE(teste::achar(linha, "ajuste-descricao"), nullptr);
    EXPECT_TRUE(GTK_IS_BUTTON(linha) && gtk_widget_get_can_focus(linha));
    gtk_widget_destroy(caixa);
  }
}

} // namespace ajustes_na_tela_teste
} // namespace teste_ajustes_uso
