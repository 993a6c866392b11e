// The main road of a team channel on screen: Ana opens it from Messages,
// writes to Bia with a mention, Bia (played through the stand-in team
// service with her own key) answers and reads it, so Ana's tick turns to
// read; Ana drops a file into the composer and sends it, reacts to Bia's
// message from its menu, and leaves the channel from the room's menu.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/avisos_da_equipe.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "equipe/telas/sala/sala_page.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/equipe/fake/pedidos_ao_servico.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace estrada_da_sala_teste {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class EstradaDaSala : public teste::TurnosTeste {
protected:
  static void SetUpTestSuite() {
    barramento = teste::subirBarramentoPrivado();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  static void TearDownTestSuite() { teste::descerBarramentoPrivado(barramento); }

  void SetUp() override {
    TurnosTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    base::rodar(store->setContaLocal("ana@exemplo.com"));
    adicionarProvedorDaConta(servico.endereco(), "chave-ana");
    lerContaDoEstado();
    zerezi::boot::darContaAEquipe(*estado);
    zerezi::EquipeApi::esquecer();
    entrarComo("conta-ana", "Ana", "ana@exemplo.com");

    servico.atenderMensagens({"chave-ana"}).contas = "[]";
    zerezi::MensagensApi::usar([this]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      co_return zerezi::MensagensApi::Credencial{servico.endereco(), "chave-ana"};
    });
    base::rodar(zerezi::MensagensEstado::instance().carregar());

    equipes.conta("chave-ana", "conta-ana", "Ana Souza", "ana@exemplo.com");
    equipes.conta("chave-bia", "conta-bia", "Bia Reis", "bia@exemplo.com");
    equipes.escalaDasEsperas(0.05);
    equipe = equipes.criarEquipe("conta-bia", "Time");
    equipes.membro(equipe, "conta-ana");
    // A channel of some of the team, so a member may leave it.
    sala = equipes.criarSala(equipe, "canal", "# geral", "conta-bia", {"conta-ana", "conta-bia"}, {{"restrita", true}});

    zerezi::boot::ligarChatDaSala(*estado);
    zerezi::usarEstadoDasSalas(estado.get());
    auto& caixa = zerezi::CaixaDaEquipe::instance();
    caixa.usar(zerezi::avisos_da_equipe::ganchosDoApp(*estado));
    caixa.ligar();
    base::rodar(zerezi::EquipeEstado::instance().carregar());

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1400, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pilha->empilhar(zerezi::MensagensPage(*estado));
    gtk_widget_show_all(janela);
  }

  void TearDown() override {
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      if (GTK_WIDGET(l->data) != janela && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(janelas);
    zerezi::ChatCompartilhado::instance().reiniciarParaTeste();
    zerezi::CaixaDaEquipe::instance().parar();
    zerezi::CaixaDaEquipe::instance().usar({});
    teste::girar(50ms);
    zerezi::Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    pilha.reset();
    teste::girar(30ms);
    zerezi::filasDoEstado(*estado).desligarChatCompartilhado();
    zerezi::MensagensEstado::instance().parar();
    zerezi::MensagensEstado::instance().instalar({});
    teste::esvaziar();
    base::rodar(zerezi::BancoMensagens::fechar());
    zerezi::MensagensApi::esquecer();
    zerezi::MensagensApi::usar({});
    zerezi::usarEstadoDasSalas(nullptr);
    zerezi::EquipeEstado::instance().limpar();
    zerezi::EquipeEstado::instance().usar({});
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    TurnosTeste::TearDown();
  }

  GtkWidget* naTela(const std::string& nome) const {
    GtkWidget* w = teste::achar(janela, nome);
    return w && gtk_widget_get_mapped(w) ? w : nullptr;
  }
  GtkWidget* esperar(const std::string& nome) const {
    GtkWidget* w = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (w = naTela(nome)) != nullptr; }, 30s)) << nome;
    return w;
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = esperar(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  // Presses `botao` (or runs `gesto`) until its menu shows, then picks the entry named `chave`.
  void escolherNoMenu(GtkWidget* botao, const std::string& chave, std::function<void()> gesto = {},
                      GtkWidget* ancora = nullptr) {
    ASSERT_NE(botao, nullptr) << chave;
    if (!gesto) gesto = [botao] { gtk_button_clicked(GTK_BUTTON(botao)); };
    GtkWidget* menu = teste::menuAbertoPor(ancora ? ancora : botao, gesto);
    ASSERT_TRUE(menu) << "no menu for " << chave;
    GtkWidget* item = teste::achar(menu, chave);
    ASSERT_TRUE(item) << chave;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
  }
  // What Ana's app sent to `caminho`, in order (Bia's own requests left out).
  std::vector<json> corpos(const std::string& metodo, const std::string& caminho) const {
    std::vector<json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == "/zu/equipe" + caminho &&
          p.cabecalho("Authorization").value_or("") == "Bearer chave-ana")
        r.push_back(p.corpo.empty() ? json() : json::parse(p.corpo));
    return r;
  }
  // The newest message of the room written by `autor`.
  json ultimaDe(const std::string& autor) {
    json r;
    for (const auto& m : equipes.mensagensDaSala(sala))
      if (m.value("autor_id", "") == autor) r = m;
    return r;
  }
  // A mapped widget named `nome` in a window other than the main one.
  GtkWidget* emDialogo(const std::string& nome) const {
    GtkWidget* r = nullptr;
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l && !r; l = l->next)
      if (GTK_WIDGET(l->data) != janela && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
        r = teste::achar(GTK_WIDGET(l->data), nome);
    g_list_free(janelas);
    return r;
  }
  zerezi::EstadoDaSala* estadoDaSala() { return zerezi::estadoDaSalaPage(naTela("sala-page-" + sala)); }

  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes{servico};
  std::string equipe;
  std::string sala;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  static inline GTestDBus* barramento = nullptr;
};

TEST_F(EstradaDaSala, EscreveComMencaoRecebeRespostaVeOTiqueLidoSoltaArquivoReageESai) {
  // Opened from the Messages list, beside it on a wide window.
  GtkWidget* linha = esperar("mensagens-equipe-" + sala);
  ASSERT_NE(linha, nullptr);
  g_signal_emit_by_name(esperar("mensagens-lista"), "row-activated", linha);
  ASSERT_NE(esperar("sala-page-" + sala), nullptr);
  ASSERT_NE(esperar("sala-linha-" + sala), nullptr);
  EXPECT_EQ(teste::textoDe(esperar("equipe-sala-titulo")), "# geral");
  EXPECT_EQ(naTela("equipe-sala-voltar"), nullptr);
  EXPECT_NE(esperar("equipe-canal-membros"), nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(naTela("sala-page-" + sala)).empty())
      << testing::PrintToString(teste::controlesMalNomeados(naTela("sala-page-" + sala)));

  // A mention from the picker, then the text; Enter-free: the send button.
  ASSERT_TRUE(teste::esperarAte([&] { return estadoDaSala() && !estadoDaSala()->_membros.empty(); }, 30s));
  escolherNoMenu(esperar("equipe-mencionar"), "equipe-mencionar-conta-bia");
  GtkWidget* campo = esperar("equipe-compositor");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(campo) == "@Bia "; })) << teste::textoDe(campo);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(b, &fim);
  gtk_text_buffer_insert(b, &fim, "pode revisar a vitrine?", -1);
  clicar("equipe-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return !corpos("POST", "/sala/" + sala + "/mensagens").empty(); }, 30s));
  const json enviado = corpos("POST", "/sala/" + sala + "/mensagens").back();
  EXPECT_EQ(enviado.value("texto", ""), "@Bia pode revisar a vitrine?");
  EXPECT_EQ(enviado.value("mencoes", json::array()), json::array({"conta-bia"}));
  ASSERT_TRUE(teste::esperarAte([&] { return !ultimaDe("conta-ana").is_null(); }, 30s));
  const json minha = ultimaDe("conta-ana");
  const std::string minhaId = minha.value("id", "");
  ASSERT_NE(esperar("equipe-msg-" + minhaId), nullptr);
  EXPECT_TRUE(teste::textoDe(campo).empty());

  // Bia answers from her own device and reads the room.
  const auto resposta = pedidos_ao_servico::pedir(servico.endereco(), "chave-bia", "POST",
                                                  "/sala/" + sala + "/mensagens",
                                                  json{{"texto", "Posso sim, Ana!"}, {"cid", "bia-1"}});
  ASSERT_EQ(resposta.status, 200u) << resposta.bruto;
  const std::string delaId = ultimaDe("conta-bia").value("id", "");
  ASSERT_FALSE(delaId.empty());
  ASSERT_NE(esperar("equipe-msg-" + delaId), nullptr);
  const auto vista = pedidos_ao_servico::pedir(servico.endereco(), "chave-bia", "POST", "/sala/" + sala + "/vista",
                                               json{{"ordem", ultimaDe("conta-bia").value("ordem", 0)}});
  ASSERT_EQ(vista.status, 200u) << vista.bruto;
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* m = naTela("equipe-msg-" + minhaId);
    return m && teste::achar(m, "tique-lida") != nullptr;
  }, 30s));
  GtkWidget* visto = esperar("equipe-visto");
  ASSERT_NE(visto, nullptr);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(visto), "Lida por Bia");

  // A file dropped on the composer waits, then goes with the next send.
  const std::string arquivo = raiz_ + "/vitrine.txt";
  std::ofstream(arquivo) << "vitrine de verão";
  GtkWidget* zona = teste::achar(naTela("sala-page-" + sala), "soltar-arquivos");
  ASSERT_NE(zona, nullptr);
  {
    GtkClipboard* selecao = gtk_clipboard_get(gdk_atom_intern_static_string("ESTRADA_DA_SALA"));
    GtkTargetEntry alvo{const_cast<gchar*>("text/uri-list"), 0, 0};
    auto* uris = new std::vector<std::string>{"file://" + arquivo};
    ASSERT_TRUE(gtk_clipboard_set_with_data(
        selecao, &alvo, 1,
        +[](GtkClipboard*, GtkSelectionData* dados, guint, gpointer d) {
          auto* lista = static_cast<std::vector<std::string>*>(d);
          std::vector<gchar*> v;
          for (auto& u : *lista) v.push_back(u.data());
          v.push_back(nullptr);
          gtk_selection_data_set_uris(dados, v.data());
        },
        +[](GtkClipboard*, gpointer d) { delete static_cast<std::vector<std::string>*>(d); }, uris));
    GtkSelectionData* dados = gtk_clipboard_wait_for_contents(selecao, gdk_atom_intern_static_string(alvo.target));
    gtk_clipboard_clear(selecao);
    ASSERT_TRUE(dados);
    g_signal_emit_by_name(zona, "drag-data-received", nullptr, 0, 0, dados, 0u, guint(GDK_CURRENT_TIME));
    gtk_selection_data_free(dados);
  }
  ASSERT_NE(esperar("equipe-anexo-espera-0"), nullptr);
  clicar("equipe-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return corpos("POST", "/sala/" + sala + "/mensagens").size() == 2; }, 30s));
  const json comArquivo = corpos("POST", "/sala/" + sala + "/mensagens").back();
  ASSERT_EQ(comArquivo.value("anexos", json::array()).size(), 1u) << comArquivo.dump();
  EXPECT_EQ(comArquivo["anexos"][0].value("nome", ""), "vitrine.txt");
  ASSERT_TRUE(teste::esperarAte([&] { return naTela("equipe-anexo-espera-0") == nullptr; }, 30s));

  // A reaction from Bia's message's menu (the Menu key on the bubble).
  GtkWidget* dela = esperar("equipe-msg-" + delaId);
  ASSERT_NE(dela, nullptr);
  GtkWidget* toque = teste::achar(dela, "conversa-balao-acoes");
  ASSERT_NE(toque, nullptr);
  GtkWidget* pagina = naTela("sala-page-" + sala);
  escolherNoMenu(
      toque, "equipe-reagir-👍",
      [toque] {
        gboolean tratado = FALSE;
        g_signal_emit_by_name(toque, "popup-menu", &tratado);
      },
      pagina);
  ASSERT_TRUE(teste::esperarAte([&] { return !corpos("POST", "/mensagem/" + delaId + "/reacao").empty(); }, 30s));
  EXPECT_EQ(corpos("POST", "/mensagem/" + delaId + "/reacao").back(), (json{{"emoji", "👍"}}));
  EXPECT_TRUE(teste::esperarAte([&] {
    GtkWidget* m = naTela("equipe-msg-" + delaId);
    return m && teste::achar(m, "equipe-reacao-👍") != nullptr;
  }, 30s));

  // Leaving from the room's menu closes the page beside the list.
  escolherNoMenu(esperar("equipe-sala-acoes"), "conversa-menu-sair", {}, pagina);
  GtkWidget* confirmar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (confirmar = emDialogo("equipe-confirmar")) != nullptr; }, 30s));
  gtk_button_clicked(GTK_BUTTON(confirmar));
  ASSERT_TRUE(teste::esperarAte([&] { return !corpos("POST", "/sala/" + sala + "/sair").empty(); }, 30s));
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("sala-page-" + sala) == nullptr; }, 30s));
}

} // namespace
} // namespace estrada_da_sala_teste
