#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/acoes_lateral/apoio_acoes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/moldura/acoes_da_lateral/menu_conversa.hpp"
#include "ui/moldura/acoes_da_lateral/mover_para_pasta.hpp"
#include "ui/moldura/barra_de_titulo/menu_da_conversa.hpp"
#include "ui/moldura/lateral/ganchos_da_lateral.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

const std::vector<std::string> kSete = {"lado", "pin", "pasta", "rename", "arquivar", "exportar", "delete"};

class AcoesDaConversa : public teste::AcoesTeste {
protected:
  void TearDown() override {
    escolhaDeOndeSalvar() = salvarOriginal_;
    AcoesTeste::TearDown();
  }
  void abrirMenu(const std::string& id) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(janela), &x, &y);
    GanchosDaLateral::instance().menuDaConversa(linha, id, {true, x + 40.0, y + 40.0});
  }
  void escolherNaConversa(const std::string& id, const std::string& valor) {
    abrirMenu(id);
    escolher("menu-com-secoes", "menu-conversa-item-" + valor);
  }
  std::optional<Conversation> lida(const std::string& id) { return base::rodar(db->getConversation(id)); }
  void salvarEm(std::optional<std::string> caminho) {
    escolhaDeOndeSalvar() = [caminho](GtkWidget*, std::string sugestao,
                                      std::function<void(std::optional<std::string>)> pronto) {
      EXPECT_EQ(sugestao, "zerezi-conversa.md");
      pronto(caminho);
    };
  }
  void mensagem(const std::string& conversa, const std::string& role, const std::string& texto, int n) {
    Message m(NucleoDoEstado::newId(), conversa, role, {ContentPart::text(texto)}, 1000 + n, 1000 + n);
    base::rodar(db->upsertMessage(m));
  }

  EscolhaDeOndeSalvar salvarOriginal_ = escolhaDeOndeSalvar();
};

TEST_F(AcoesDaConversa, SemContaOMenuTemSeteItensEAConversaDeOutraContaNemAbre) {
  auto c = gravarConversaComMensagem("Minha", 1000);
  recarregar();
  abrirMenu(c.id());
  GtkWidget* menu = esperarAberto("menu-com-secoes");
  ASSERT_NE(menu, nullptr);
  for (const auto& v : kSete) EXPECT_NE(achar(menu, "menu-conversa-item-" + v), nullptr) << v;
  EXPECT_EQ(achar(menu, "menu-conversa-item-nuvem"), nullptr);
  EXPECT_EQ(achar(menu, "menu-conversa-item-pessoas"), nullptr);
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  teste::girar(50ms);

  auto alheia = gravarConversaComMensagem("Alheia", 2000);
  alheia.conta = "outra@exemplo.com";
  base::rodar(db->upsertConversation(alheia));
  abrirMenu(alheia.id());
  teste::girar(200ms);
  EXPECT_EQ(aberto("menu-com-secoes"), nullptr);
}

TEST_F(AcoesDaConversa, UmaTrocaDeContaComOMenuAbertoEncerraSemNada) {
  auto c = gravarConversaComMensagem("Minha", 1000);
  recarregar();
  abrirMenu(c.id());
  ASSERT_NE(esperarAberto("menu-com-secoes"), nullptr);
  base::rodar(store->setContaLocal("outra@exemplo.com"));
  escolher("menu-com-secoes", "menu-conversa-item-rename");
  teste::girar(150ms);
  EXPECT_EQ(aberto("dialogo-renomear-conversa"), nullptr);
}

TEST_F(AcoesDaConversa, RenomearDaLateral) {
  auto c = gravarConversaComMensagem("Antigo", 1000);
  recarregar();
  for (auto [digitado, titulo] : {std::pair{"Novo nome", "Novo nome"}, std::pair{"   ", "Sem título"}}) {
    escolherNaConversa(c.id(), "rename");
    GtkWidget* d = esperarAberto("dialogo-renomear-conversa");
    ASSERT_NE(d, nullptr);
    responder("dialogo-renomear-conversa", "confirmar", digitado);
    EXPECT_TRUE(teste::esperarAte([&] { return lida(c.id())->title == titulo; })) << digitado;
  }
}

TEST_F(AcoesDaConversa, ApagarPerguntaConformeASincronia) {
  auto local = gravarConversaComMensagem("Local", 1000);
  local.sincroniza = false;
  base::rodar(db->upsertConversation(local));
  auto nuvem = gravarConversaComMensagem("Nuvem", 2000);
  recarregar();

  escolherNaConversa(local.id(), "delete");
  EXPECT_EQ(textoDoDialogo("dialogo-apagar-conversa"), "Isso remove as mensagens deste aparelho.");
  EXPECT_EQ(teste::textoDe(achar(aberto("dialogo-apagar-conversa"), "dialogo-botao-apagar")), "Apagar");
  responder("dialogo-apagar-conversa", "apagar");
  EXPECT_TRUE(teste::esperarAte([&] { return !lida(local.id()); }));

  // A synced one asks to delete everywhere; without the account to confirm
  // it, nothing is deleted and the reason shows.
  escolherNaConversa(nuvem.id(), "delete");
  EXPECT_EQ(textoDoDialogo("dialogo-apagar-conversa"),
            "Esta conversa está sincronizada. Ao apagar, ela será removida da sua conta e dos outros aparelhos para "
            "não voltar na próxima sincronização.");
  EXPECT_EQ(teste::textoDe(achar(aberto("dialogo-apagar-conversa"), "dialogo-botao-apagar")),
            "Apagar em todos os aparelhos");
  responder("dialogo-apagar-conversa", "apagar");
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Não apaguei"); }));
  EXPECT_TRUE(lida(nuvem.id()).has_value());

  escolherNaConversa(nuvem.id(), "delete");
  responder("dialogo-apagar-conversa", "cancelar");
  teste::girar(100ms);
  EXPECT_TRUE(lida(nuvem.id()).has_value());
}

TEST_F(AcoesDaConversa, ExportaEmMarkdownOuAvisaAFalha) {
  auto c = gravarConversa("Teste", 1000);
  mensagem(c.id(), "user", "Pergunta", 1);
  mensagem(c.id(), "system", "regras", 2);
  mensagem(c.id(), "assistant", "Resposta", 3);
  recarregar();
  const std::string destino = raiz_ + "/saida.md";
  salvarEm(destino);
  escolherNaConversa(c.id(), "exportar");
  ASSERT_TRUE(teste::esperarAte([&] { return std::filesystem::exists(destino); }));
  std::stringstream lido;
  lido << std::ifstream(destino).rdbuf();
  EXPECT_EQ(lido.str(), "# Teste\n\n## Você\n\nPergunta\n\n## Zerezi\n\nResposta\n\n");
  struct stat st{};
  ASSERT_EQ(stat(destino.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0111, 0u) << "never executable";

  salvarEm(std::nullopt);
  base::rodar(acoes::exportarConversa(*estado, lateral, c.id()));
  EXPECT_FALSE(avisou("Não foi possível concluir"));

  salvarEm(raiz_ + "/nao/existe/saida.md");
  base::rodar(acoes::exportarConversa(*estado, lateral, c.id()));
  EXPECT_TRUE(avisou("Não foi possível concluir esta ação. Tente de novo."));
}

TEST_F(AcoesDaConversa, MoverParaUmaPastaNovaComONomeDeUmaQueExiste) {
  auto c = gravarConversaComMensagem("Solta", 1000);
  recarregar();
  escolherNaConversa(c.id(), "pasta");
  GtkWidget* painel = esperarAberto("mover-sem-pasta");
  ASSERT_NE(painel, nullptr);
  EXPECT_NE(aberto("mover-nova-pasta"), nullptr);
  EXPECT_NE(achar(painel, "marca"), nullptr) << "no folder is the current one";
  gtk_button_clicked(GTK_BUTTON(aberto("mover-nova-pasta")));
  responder("dialogo-nova-pasta", "confirmar", "Notas");
  EXPECT_TRUE(teste::esperarAte([&] { return lida(c.id())->projeto == "Notas"; }));
  EXPECT_EQ(store->pastas(), std::vector<std::string>{"Notas"});

  // The same name again changes nothing in the list of folders.
  auto outra = gravarConversaComMensagem("Outra", 2000);
  recarregar();
  escolherNaConversa(outra.id(), "pasta");
  ASSERT_NE(esperarAberto("mover-pasta-Notas"), nullptr);
  gtk_button_clicked(GTK_BUTTON(aberto("mover-nova-pasta")));
  responder("dialogo-nova-pasta", "confirmar", " Notas ");
  EXPECT_TRUE(teste::esperarAte([&] { return lida(outra.id())->projeto == "Notas"; }));
  EXPECT_EQ(store->pastas(), std::vector<std::string>{"Notas"});
}

TEST_F(AcoesDaConversa, UmaConversaDeUmaPastaQueNaoEstaAbertaNaoSeMove) {
  base::rodar(store->setPastas({"A", "B"}));
  auto c = gravarConversaComMensagem("Presa", 1000, "A");
  recarregar();
  escolherNaConversa(c.id(), "pasta");
  ASSERT_NE(esperarAberto("mover-pasta-B"), nullptr);
  EXPECT_NE(achar(aberto("mover-pasta-A"), "marca"), nullptr);
  gtk_button_clicked(GTK_BUTTON(aberto("mover-pasta-B")));
  teste::girar(150ms);
  EXPECT_EQ(lida(c.id())->projeto, "A");

  // Dropped on another folder's header: the same refusal.
  GanchosDaLateral::instance().moverParaPasta(c.id(), "");
  teste::girar(150ms);
  EXPECT_EQ(lida(c.id())->projeto, "A");

  // A new folder is still created.
  escolherNaConversa(c.id(), "pasta");
  gtk_button_clicked(GTK_BUTTON(esperarAberto("mover-nova-pasta")));
  responder("dialogo-nova-pasta", "confirmar", "C");
  EXPECT_TRUE(teste::esperarAte([&] { return store->pastas().size() == 3; }));
  teste::girar(50ms);
  EXPECT_EQ(lida(c.id())->projeto, "A");
}

TEST_F(AcoesDaConversa, ArrastarParaUmaPastaMoveAConversaSolta) {
  base::rodar(store->setPastas({"Notas"}));
  auto c = gravarConversaComMensagem("Solta", 1000);
  recarregar();
  GanchosDaLateral::instance().moverParaPasta(c.id(), "Notas");
  EXPECT_TRUE(teste::esperarAte([&] { return lida(c.id())->projeto == "Notas"; }));
}

TEST_F(AcoesDaConversa, MandarParaANuvemTiraOIdDoServidor) {
  auto c = gravarRemota("Antiga", "r-1", 3);
  c.sincroniza = false;
  base::rodar(db->upsertConversation(c));
  mensagem(c.id(), "user", "Oi", 1);
  recarregar();
  base::disparar(acoes::alternarNuvem(*estado, lateral, c.id()), "nuvem");
  GtkWidget* d = esperarAberto("dialogo-nuvem");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(achar(d, "dialogo-titulo")), "Mandar para a nuvem?");
  EXPECT_EQ(teste::textoDe(achar(d, "dialogo-botao-confirmar")), "Mandar");
  responder("dialogo-nuvem", "confirmar");
  EXPECT_TRUE(teste::esperarAte([&] { return lida(c.id())->sincroniza; }));
  EXPECT_FALSE(lida(c.id())->remoteId.has_value());
  EXPECT_EQ(lida(c.id())->syncState, "local");

  // Not in the list: taken as syncing.
  EXPECT_TRUE(acoes::sincroniza(*estado, "nao-listada"));
  base::disparar(acoes::alternarNuvem(*estado, lateral, "nao-listada"), "nuvem");
  d = esperarAberto("dialogo-nuvem");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(achar(d, "dialogo-titulo")), "Tirar da nuvem?");
  responder("dialogo-nuvem", "cancelar");
}

class MenuDoCabecalho : public teste::AcoesTeste {};

TEST_F(MenuDoCabecalho, SemConversaSoOsAvisosEADicaComAContagem) {
  int avisos = 0;
  auto* m = MenuDaConversa::criar({.aoAvisos = [&] { ++avisos; }, .estado = estado.get()});
  gtk_box_pack_start(GTK_BOX(lateral), m->widget(), FALSE, FALSE, 0);
  m->mostrar(std::nullopt, false, 12);
  EXPECT_STREQ(gtk_widget_get_name(m->widget()), "menu-conversa-nova");
  EXPECT_STREQ(gtk_widget_get_tooltip_text(m->widget()), "Mais opções da conversa · Meus avisos (12)");
  GtkWidget* item = achar(m->popover(), "menu-conversa-item-avisos");
  ASSERT_NE(item, nullptr);
  gchar* texto = nullptr;
  g_object_get(item, "text", &texto, nullptr);
  EXPECT_STREQ(texto, "Meus avisos (12)");
  g_free(texto);
  EXPECT_EQ(achar(m->popover(), "menu-conversa-item-nome"), nullptr);
  gtk_button_clicked(GTK_BUTTON(m->widget()));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(m->popover()); }));
  gtk_button_clicked(GTK_BUTTON(item));
  EXPECT_TRUE(teste::esperarAte([&] { return avisos == 1; }));

  m->mostrar(std::nullopt, false, 0);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(m->widget()), "Mais opções da conversa");
  EXPECT_FALSE(gtk_widget_get_visible(achar(m->widget(), "menu-conversa-nao-lido")));
}

TEST_F(MenuDoCabecalho, CopiaAConversaERenomearEmBrancoNaoMuda) {
  auto c = gravarConversa("Título", 1000);
  Message a(NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("Oi")}, 1001, 1001);
  Message b(NucleoDoEstado::newId(), c.id(), "assistant", {ContentPart::text("Olá")}, 1002, 1002);
  base::rodar(db->upsertMessage(a));
  base::rodar(db->upsertMessage(b));
  auto* m = MenuDaConversa::criar({.estado = estado.get()});
  gtk_box_pack_start(GTK_BOX(lateral), m->widget(), FALSE, FALSE, 0);
  gtk_widget_show(m->widget());
  m->mostrar(c.id(), false, 0);
  for (const char* v : {"nome", "pin", "lado", "copiar"})
    EXPECT_NE(achar(m->popover(), std::string("menu-conversa-item-") + v), nullptr) << v;
  EXPECT_EQ(achar(m->popover(), "menu-conversa-item-share"), nullptr);
  EXPECT_EQ(achar(m->popover(), "menu-conversa-item-avisos"), nullptr);

  gtk_button_clicked(GTK_BUTTON(m->widget()));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(m->popover()); }));
  // What an earlier test copied must not pass for this copy, which lands later.
  GtkClipboard* area = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(area, "", 0);
  gtk_button_clicked(GTK_BUTTON(achar(m->popover(), "menu-conversa-item-copiar")));
  std::string copiado;
  EXPECT_TRUE(teste::esperarAte([&] {
    gchar* t = gtk_clipboard_wait_for_text(area);
    copiado = t ? t : "";
    g_free(t);
    return !copiado.empty();
  }));
  EXPECT_EQ(copiado, "Você\nOi\n\n---\n\nZerezi\nOlá");

  gtk_button_clicked(GTK_BUTTON(achar(m->popover(), "menu-conversa-item-nome")));
  GtkWidget* d = esperarAberto("dialogo-renomear-conversa");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(achar(d, "dialogo-campo"))), "Título");
  responder("dialogo-renomear-conversa", "confirmar", "  ");
  teste::girar(100ms);
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->title, "Título");
}

} // namespace

namespace {

TEST_F(MenuDoCabecalho, NovoChatLateralAbreAoLadoSemTrocarAConversaPrincipal) {
  auto c = gravarConversaComMensagem("Principal", 1000, "");
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id()));
  auto& area = AreaTrabalho::instance();
  while (!area.mosaico().empty()) area.fecharDoMosaico(area.mosaico().front());
  auto* m = MenuDaConversa::criar({.estado = estado.get()});
  gtk_box_pack_start(GTK_BOX(lateral), m->widget(), FALSE, FALSE, 0);
  m->mostrar(c.id(), false, 0);
  gtk_button_clicked(GTK_BUTTON(m->widget()));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(m->popover()); }));
  gtk_button_clicked(GTK_BUTTON(achar(m->popover(), "menu-conversa-item-lado")));
  ASSERT_TRUE(teste::esperarAte([&] { return area.mosaico().size() == 1; }));
  EXPECT_NE(area.mosaico().front(), c.id());
  ASSERT_TRUE(nucleo(*estado).current.has_value());
  EXPECT_EQ(nucleo(*estado).current->id(), c.id());
  area.fecharDoMosaico(area.mosaico().front());
}

} // namespace
