// The create-team wizard: its rules, the bodies it sends, and the whole
// creation on screen against the stand-in team service.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/telas/criar_equipe.hpp"
#include "equipe/telas/criar_equipe_regras.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using nlohmann::json;
namespace ce = zerezi::criar_equipe;

TEST(RegrasDaNovaEquipe, NomeSementeEEnderecos) {
  struct Nome {
    const char* nome;
    bool ok;
    const char* semente;
  };
  for (const Nome& c : {Nome{"a", false, "a"}, Nome{"  a  ", false, "  a  "}, Nome{"  ab ", true, "  ab "},
                        Nome{"", false, "equipe"}, Nome{"   ", false, "equipe"}, Nome{"Loja", true, "Loja"}}) {
    EXPECT_EQ(ce::nomeOk(c.nome), c.ok) << "[" << c.nome << "]";
    EXPECT_EQ(ce::semente(c.nome), c.semente) << "[" << c.nome << "]";
  }

  struct Endereco {
    const char* texto;
    std::optional<std::string> aceito;
  };
  for (const Endereco& c :
       {Endereco{"ana@x.com", "ana@x.com"}, Endereco{"  Ana@X.Com ", "ana@x.com"}, Endereco{"a.b@c.d.e", "a.b@c.d.e"},
        Endereco{"ana", std::nullopt}, Endereco{"ana@x", std::nullopt}, Endereco{"ana@.com", std::nullopt},
        Endereco{"ana@x.", std::nullopt}, Endereco{"@x.com", std::nullopt}, Endereco{"a@b@x.com", std::nullopt},
        Endereco{"a na@x.com", std::nullopt}, Endereco{"", std::nullopt}})
    EXPECT_EQ(ce::enderecoDoConvidado(c.texto), c.aceito) << "[" << c.texto << "]";

  std::vector<std::string> emails;
  EXPECT_TRUE(ce::adicionarEmail(emails, "ana@x.com"));
  EXPECT_TRUE(ce::adicionarEmail(emails, " ANA@x.com"));
  EXPECT_TRUE(ce::adicionarEmail(emails, "bia@x.com"));
  EXPECT_FALSE(ce::adicionarEmail(emails, "bia"));
  EXPECT_EQ(emails, (std::vector<std::string>{"ana@x.com", "bia@x.com"}));
}

TEST(RegrasDaNovaEquipe, AvisoFinal) {
  zerezi::Idioma::aplicar("pt");
  struct Caso {
    ce::Criada criada;
    bool link;
    const char* aviso;
  };
  const Caso casos[] = {
      {{}, false, "Equipe criada."},
      {{.falhas = {"b@x.com"}, .enviados = 1},
       false,
       "Equipe criada. 1 convite(s) enviado(s). Não consegui convidar: b@x.com"},
      {{.falhas = {"a@x.com", "b@x.com"}}, false, "Equipe criada. Não consegui convidar: a@x.com, b@x.com"},
      {{.enviados = 2}, true, "Equipe criada. 2 convite(s) enviado(s). Link copiado."},
      {{}, true, "Equipe criada. Link copiado."},
  };
  for (const Caso& c : casos) EXPECT_EQ(ce::avisoDaCriacao(c.criada, c.link), c.aviso);
}

TEST(RegrasDaNovaEquipe, CorpoLevaSoOQueFoiDado) {
  EXPECT_EQ(ce::corpoDaEquipe({.nome = "  Loja Centro ", .descricao = "   "}), json({{"nome", "Loja Centro"}}));
  const json tudo = ce::corpoDaEquipe(
      {.nome = "Loja", .descricao = "  Vendas do centro\n", .cor = "#2563EB", .logo = std::string("\x89PNG", 4)});
  EXPECT_EQ(tudo["nome"], "Loja");
  EXPECT_EQ(tudo["descricao"], "Vendas do centro");
  EXPECT_EQ(tudo["cor"], "#2563EB");
  EXPECT_EQ(tudo["foto"], zerezi::logoParaEnviar(std::string("\x89PNG", 4)));
}

// The wizard over a page of a window, signed in as Ana on the stand-in team
// service; the file chooser hands over a picture the test made.
class NovaEquipeNaTela : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    equipes = std::make_unique<fakes::EquipesNaConta>(servico);
    // Ana's own address is already in any team she makes: inviting it fails.
    equipes->conta("chave-ana", "u-ana", "Ana", "b@x.com");
    endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      return zerezi::ContaEmUso{endereco, contaAtual, "conta-zerezi"};
    });
    zerezi::EquipeApi::usarChave([](std::string) -> base::Tarefa<std::string> { co_return "chave-ana"; });
    gchar* feita = g_dir_make_tmp("nova-equipe-XXXXXX", nullptr);
    ASSERT_NE(feita, nullptr);
    pasta = feita;
    g_free(feita);
    imagem = pasta + "/logo.png";
    std::ofstream(imagem, std::ios::binary) << teste::pngDeUmaCor(800, 600, 0x2563EBFF);
    zerezi::logo_da_equipe::escolhaDeArquivo() = [this](GtkWidget*) -> base::Tarefa<std::optional<std::string>> {
      co_return imagem;
    };

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 800);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
    teste::girar(std::chrono::milliseconds(20));
  }

  void TearDown() override {
    for (const char* nome : {"equipe-recorte-dialogo", "equipe-nova-dialogo"})
      while (GtkWidget* d = teste::janelaChamada(nome)) gtk_widget_destroy(d);
    teste::esperarAte([this] { return !resultado || resultado->fim; });
    zerezi::Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    pilha.reset();
    teste::esvaziar();
    zerezi::logo_da_equipe::escolhaDeArquivo() = {};
    g_remove(imagem.c_str());
    g_rmdir(pasta.c_str());
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  struct Resultado {
    bool fim = false;
    std::optional<std::string> id;
  };
  static base::Tarefa<void> esperar(std::shared_ptr<Resultado> r, GtkWidget* contexto) {
    r->id = co_await zerezi::abrirCriarEquipe(contexto);
    r->fim = true;
  }

  // Opens the wizard and answers its content.
  GtkWidget* abrir() {
    resultado = std::make_shared<Resultado>();
    base::disparar(esperar(resultado, pagina), "abrir o assistente");
    GtkWidget* d = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (d = teste::janelaChamada("equipe-nova-dialogo")) != nullptr; }));
    return d ? teste::achar(d, "equipe-nova") : nullptr;
  }
  GtkWidget* w(const char* nome) const {
    GtkWidget* r = teste::achar(dialogo(), nome);
    EXPECT_NE(r, nullptr) << nome;
    return r;
  }
  static GtkWidget* dialogo() { return teste::janelaChamada("equipe-nova-dialogo"); }
  void clicar(const char* nome) const {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(gtk_widget_is_sensitive(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  void escrever(const char* campo, const char* texto) const { gtk_entry_set_text(GTK_ENTRY(w(campo)), texto); }
  std::string passo() const {
    GtkWidget* primeiro = w("passo-0");
    return primeiro ? gtk_stack_get_visible_child_name(GTK_STACK(gtk_widget_get_parent(primeiro))) : "";
  }
  std::string erro() const {
    GtkWidget* l = w("equipe-nova-erro");
    return gtk_widget_get_visible(l) ? teste::textoDe(l) : std::string();
  }
  // Name, then step 1, then step 2.
  void irAosConvites(const char* nome) {
    escrever("equipe-campo-nome", nome);
    clicar("equipe-proximo");
    clicar("equipe-proximo");
    ASSERT_EQ(passo(), "passo-2");
  }
  std::vector<fakes::PedidoAoServico> pedidos(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }
  static void escape() {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(dialogo())));
    e->key.keyval = GDK_KEY_Escape;
    gtk_widget_event(dialogo(), e);
    gdk_event_free(e);
  }
  bool fechou() const {
    return teste::esperarAte([this] { return resultado->fim; }, std::chrono::seconds(30));
  }

  fakes::ServicoDeConta servico;
  std::unique_ptr<fakes::EquipesNaConta> equipes;
  std::string endereco;
  std::string contaAtual = "u-ana";
  std::string pasta;
  std::string imagem;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  GtkWidget* pagina = nullptr;
  std::shared_ptr<Resultado> resultado;
};

TEST_F(NovaEquipeNaTela, OBotaoPrincipalSegueONomeEOsPassos) {
  GtkWidget* raiz = abrir();
  ASSERT_NE(raiz, nullptr);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialogo())), w("equipe-campo-nome"));
  struct Caso {
    const char* nome;
    bool ativo;
  };
  for (const Caso& c : {Caso{"a", false}, Caso{"  a  ", false}, Caso{"  ab  ", true}, Caso{"", false}}) {
    escrever("equipe-campo-nome", c.nome);
    EXPECT_EQ(gtk_widget_is_sensitive(w("equipe-proximo")), c.ativo) << "[" << c.nome << "]";
    // Enter in the name goes on only with a good name.
    g_signal_emit_by_name(w("equipe-campo-nome"), "activate");
    EXPECT_EQ(passo(), c.ativo ? "passo-1" : "passo-0") << "[" << c.nome << "]";
    if (c.ativo) clicar("equipe-voltar");
  }
  EXPECT_FALSE(gtk_widget_get_visible(w("equipe-voltar")));

  // The fields keep to their limits, however the text arrives.
  escrever("equipe-campo-nome", std::string(70, 'n').c_str());
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(w("equipe-campo-nome")))).size(), 60u);
  EXPECT_EQ(teste::textoDe(w("equipe-campo-nome-contador")), "60/60");
  GtkTextBuffer* descricao = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("equipe-campo-descricao")));
  gtk_text_buffer_set_text(descricao, std::string(290, 'd').c_str(), -1);
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(descricao, &fim);
  gtk_text_buffer_insert(descricao, &fim, std::string(20, 'e').c_str(), -1);
  EXPECT_EQ(gtk_text_buffer_get_char_count(descricao), 300);

  irAosConvites("  ab  ");
  EXPECT_TRUE(gtk_widget_is_sensitive(w("equipe-criar")));
  EXPECT_TRUE(gtk_widget_get_visible(w("equipe-convidar-depois")));
  gtk_switch_set_active(GTK_SWITCH(w("equipe-criar-com-link")), TRUE);
  EXPECT_FALSE(gtk_widget_get_visible(w("equipe-convidar-depois")));
  gtk_switch_set_active(GTK_SWITCH(w("equipe-criar-com-link")), FALSE);

  // Back to the name: emptying it disables the button on every step.
  clicar("equipe-voltar");
  clicar("equipe-voltar");
  escrever("equipe-campo-nome", " ");
  EXPECT_FALSE(gtk_widget_is_sensitive(w("equipe-proximo")));

  clicar("equipe-nova-fechar");
  ASSERT_TRUE(fechou());
  EXPECT_EQ(resultado->id, std::nullopt);
  EXPECT_TRUE(pedidos("POST", "/zu/equipe").empty());
}

TEST_F(NovaEquipeNaTela, CriaConvidaCopiaOLinkEAvisaUmaVez) {
  abrir();
  // A description of blanks only is none.
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("equipe-campo-descricao"))), "  \n ", -1);
  irAosConvites("  Loja Centro  ");
  for (const char* e : {"a@x.com", "A@X.com ", "c@x.com"}) {
    escrever("equipe-campo-convidado", e);
    clicar("equipe-adicionar-convidado");
  }
  EXPECT_EQ(teste::todos(w("equipe-convidados"),
                         [](GtkWidget* x) { return g_str_has_prefix(gtk_widget_get_name(x), "equipe-convidado-"); })
                .size(),
            2u);
  gtk_button_clicked(GTK_BUTTON(teste::achar(w("equipe-convidado-c@x.com"), "equipe-remover-convidado")));
  EXPECT_EQ(teste::achar(dialogo(), "equipe-convidado-c@x.com"), nullptr);

  // A typo stops with the error line and keeps the text.
  escrever("equipe-campo-convidado", "b@x");
  clicar("equipe-adicionar-convidado");
  EXPECT_EQ(erro(), "Informe um e-mail válido.");
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(w("equipe-campo-convidado"))), std::string("b@x"));
  // The address still in the field goes out with the others.
  escrever("equipe-campo-convidado", "b@x.com");
  gtk_switch_set_active(GTK_SWITCH(w("equipe-criar-com-link")), TRUE);
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "antes", -1);
  clicar("equipe-criar");
  EXPECT_FALSE(gtk_widget_is_sensitive(w("equipe-nova-fechar")));
  ASSERT_TRUE(fechou());

  ASSERT_EQ(equipes->equipes().size(), 1u);
  const std::string id = equipes->equipes()[0];
  EXPECT_EQ(resultado->id, id);
  const auto criacao = pedidos("POST", "/zu/equipe");
  ASSERT_EQ(criacao.size(), 1u);
  EXPECT_EQ(json::parse(criacao[0].corpo), json({{"nome", "Loja Centro"}}));
  std::vector<json> convites;
  for (const auto& p : pedidos("POST", "/zu/equipe/" + id + "/convites")) convites.push_back(json::parse(p.corpo));
  EXPECT_EQ(convites,
            (std::vector<json>{{{"email", "a@x.com"}}, {{"email", "b@x.com"}}, {{"link", true}, {"horas", 72}}}));
  std::string link;
  for (const json& c : equipes->convites(id))
    if (c.value("tipo", "") == "link") link = c.value("link", "");
  ASSERT_FALSE(link.empty());
  gchar* copiado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  EXPECT_EQ(copiado ? std::string(copiado) : std::string(), link);
  g_free(copiado);
  EXPECT_TRUE(teste::esperarAte([this] {
    return teste::mostraAviso(janela,
                              "Equipe criada. 1 convite(s) enviado(s). Não consegui convidar: b@x.com Link copiado.");
  }));
}

TEST_F(NovaEquipeNaTela, UmEnderecoInvalidoNoCampoNaoEnviaNada) {
  abrir();
  irAosConvites("Loja");
  escrever("equipe-campo-convidado", "  nao-e-email ");
  clicar("equipe-criar");
  EXPECT_EQ(erro(), "Informe um e-mail válido.");
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_TRUE(pedidos("POST", "/zu/equipe").empty());
  EXPECT_TRUE(gtk_widget_is_sensitive(w("equipe-criar")));
}

TEST_F(NovaEquipeNaTela, UmaCriacaoQueFalhaMostraOErroEOutroToqueTentaDeNovo) {
  abrir();
  irAosConvites("Loja");
  escrever("equipe-campo-convidado", "a@x.com");
  clicar("equipe-adicionar-convidado");
  equipes->falhar("POST", "", 503, json{{"error", {{"type", "fora"}, {"message", "Serviço em manutenção."}}}}.dump());
  clicar("equipe-criar");
  ASSERT_TRUE(teste::esperarAte([this] { return !erro().empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(erro(), "Serviço em manutenção.");
  EXPECT_TRUE(equipes->equipes().empty());
  EXPECT_EQ(passo(), "passo-2");
  EXPECT_FALSE(resultado->fim);

  clicar("equipe-criar");
  ASSERT_TRUE(fechou());
  EXPECT_EQ(pedidos("POST", "/zu/equipe").size(), 2u);
  ASSERT_EQ(equipes->equipes().size(), 1u);
  EXPECT_EQ(resultado->id, equipes->equipes()[0]);
  EXPECT_TRUE(
      teste::esperarAte([this] { return teste::mostraAviso(janela, "Equipe criada. 1 convite(s) enviado(s)."); }));
}

TEST_F(NovaEquipeNaTela, EnquantoCriaNadaFechaNemComecaDeNovo) {
  abrir();
  irAosConvites("Loja");
  servico.reterRespostas("POST", "/zu/equipe");
  clicar("equipe-criar");
  ASSERT_TRUE(teste::esperarAte([this] { return servico.respostasRetidas() == 1; }));
  for (const char* nome : {"equipe-criar", "equipe-voltar", "equipe-nova-fechar"})
    EXPECT_FALSE(gtk_widget_is_sensitive(w(nome))) << nome;
  gtk_button_clicked(GTK_BUTTON(w("equipe-criar")));
  escape();
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_NE(dialogo(), nullptr) << "Escape waits for the creation";
  EXPECT_EQ(pedidos("POST", "/zu/equipe").size(), 1u);

  servico.soltarRespostas();
  ASSERT_TRUE(fechou());
  EXPECT_EQ(equipes->equipes().size(), 1u);
  ASSERT_TRUE(resultado->id.has_value());
}

TEST_F(NovaEquipeNaTela, CadaControleTemNomeEmCadaIdioma) {
  teste::NomesNosIdiomas nomes;
  for (const char* idioma : {"pt", "en", "ja"}) {
    SCOPED_TRACE(idioma);
    teste::NoIdioma no(idioma);
    GtkWidget* raiz = abrir();
    ASSERT_NE(raiz, nullptr);
    // Every step at once, hidden ones too, and a chip with its remove button.
    escrever("equipe-campo-convidado", "ana@x.com");
    clicar("equipe-adicionar-convidado");
    std::vector<std::string> mal = nomes.malNomeados(raiz);
    // A palette swatch reads its colour text ("#2563EB") in every language.
    std::erase_if(mal, [](const std::string& m) { return m.starts_with("equipe-cor-#"); });
    EXPECT_EQ(mal, std::vector<std::string>{});
    clicar("equipe-nova-fechar");
    ASSERT_TRUE(fechou());
  }
}

TEST_F(NovaEquipeNaTela, EscapeFechaSemCriar) {
  abrir();
  escrever("equipe-campo-nome", "Loja");
  escape();
  ASSERT_TRUE(fechou());
  EXPECT_EQ(resultado->id, std::nullopt);
}

TEST_F(NovaEquipeNaTela, OutraContaDuranteACriacaoFechaSemAvisar) {
  equipes->conta("chave-bia", "u-bia", "Bia", "bia@x.com");
  abrir();
  irAosConvites("Loja");
  escrever("equipe-campo-convidado", "c@x.com");
  servico.reterRespostas("POST", "/zu/equipe");
  clicar("equipe-criar");
  ASSERT_TRUE(teste::esperarAte([this] { return servico.respostasRetidas() == 1; }));
  contaAtual = "u-bia";
  servico.soltarRespostas();
  ASSERT_TRUE(fechou());
  EXPECT_EQ(resultado->id, std::nullopt);
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_TRUE(pedidos("POST", "/zu/equipe/" + equipes->equipes().at(0) + "/convites").empty())
      << "nothing more is sent for the account that left";
  EXPECT_FALSE(teste::mostraAviso(janela, "Equipe criada."));
}

TEST_F(NovaEquipeNaTela, LogoECorVaoNoCorpo) {
  abrir();
  escrever("equipe-campo-nome", "Loja");
  clicar("equipe-proximo");
  EXPECT_EQ(teste::achar(dialogo(), "equipe-tirar-logo") &&
                gtk_widget_get_visible(teste::achar(dialogo(), "equipe-tirar-logo")),
            false);
  clicar("equipe-enviar-logo");
  GtkWidget* recorte = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (recorte = teste::janelaChamada("equipe-recorte-dialogo")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(recorte, "equipe-recorte-pronto")));
  ASSERT_TRUE(teste::esperarAte([this] { return gtk_widget_get_visible(w("equipe-tirar-logo")); }));
  GtkWidget* trocar = w("equipe-enviar-logo");
  EXPECT_EQ(atk_object_get_name(gtk_widget_get_accessible(trocar)), std::string("Trocar logo"));
  gtk_widget_grab_focus(w("equipe-cor-#2563EB"));
  clicar("equipe-cor-#2563EB");
  // The chooser is drawn again with the choice, and the keyboard stays on it.
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialogo())), w("equipe-cor-#2563EB"));
  clicar("equipe-proximo");
  clicar("equipe-criar");
  ASSERT_TRUE(fechou());
  ASSERT_EQ(equipes->equipes().size(), 1u);
  const auto criacao = pedidos("POST", "/zu/equipe");
  ASSERT_EQ(criacao.size(), 1u);
  const json corpo = json::parse(criacao[0].corpo);
  EXPECT_EQ(corpo.value("cor", ""), "#2563EB");
  EXPECT_EQ(corpo["foto"].value("tipo", ""), "image/png");
  const auto lida = equipes->lerLogo(equipes->equipes()[0]);
  ASSERT_TRUE(lida.has_value());
  EXPECT_EQ(lida->formato, "PNG");
  EXPECT_EQ(lida->largura, 512);
  EXPECT_EQ(lida->altura, 512);
  EXPECT_TRUE(teste::esperarAte([this] { return teste::mostraAviso(janela, "Equipe criada."); }))
      << "nobody invited and no link: the notice says only that";
}

} // namespace
