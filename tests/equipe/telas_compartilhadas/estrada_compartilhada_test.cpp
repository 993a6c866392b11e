// The main road of an AI chat shared with a team, on screen: the room in
// Messages and the sidebar, opened, a prompt that waits in the room's queue
// with its place shown, its turn answered here and streamed into the room,
// another member typing and answering, reading one's prompt (its tick turns
// to read), the room's details and its people from the header. Ana owns the conversation; Bia is played through the stand-in
// team service; the answer comes from the stand-in AI provider.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/registros/provider_profile.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/avisos_da_equipe.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "equipe/telas/tiques_do_compartilhado.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/equipe/apoio/equipe_na_tela.hpp"
#include "tests/equipe/fake/pedidos_ao_servico.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/mensagem/tique_da_mensagem.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class EstradaCompartilhada : public teste::EquipeNaTela {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    entrarComoAna("Ana", "Bia");
    equipe = equipes.criarEquipe("conta-ana", "Time");
    equipes.membro(equipe, "conta-bia");
    conversa = gravarConversaComMensagem("Plano do trimestre", zerezi::NucleoDoEstado::nowMs());
    sala = equipes.criarSala(equipe, "ia", "Plano do trimestre", "conta-ana", {}, {{"origem", conversa.id()}});
    ligarAEquipe();
    auto& chat = zerezi::ChatCompartilhado::instance();
    chat.registrarOrigem(conversa.id(), sala);
    base::disparar(chat.ligar(), "ligar o chat compartilhado");
    pagina = zerezi::ChatPage(*estado);
    abrirJanela(1280, 860, pagina);
    base::rodar(zerezi::listaDeConversas(*estado).refreshConversations());
  }

  std::string textoDe(const std::string& nome) const { return teste::textoDe(naTela(nome)); }
  bool mostraNaConversa(const std::string& texto) const {
    for (const auto& m : zerezi::nucleo(*estado).messages)
      if (m.text() == texto) return true;
    return false;
  }
  zerezi::PaginaDoChat* chat() const { return zerezi::PaginaDoChat::de(pagina); }

  // A picture of the window into the test's folder, to look at after a run.
  void fotografar(GtkWidget* qual, const std::string& nome) {
    GdkWindow* w = gtk_widget_get_window(qual);
    ASSERT_NE(w, nullptr);
    GdkPixbuf* pb = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
    ASSERT_NE(pb, nullptr);
    const std::string arquivo = raiz_ + "/" + nome;
    EXPECT_TRUE(gdk_pixbuf_save(pb, arquivo.c_str(), "png", nullptr, nullptr)) << arquivo;
    g_object_unref(pb);
  }

  zerezi::Conversation conversa{"", "", "", "", "", 0, 0};
  GtkWidget* pagina = nullptr;
};

TEST_F(EstradaCompartilhada, DaCaixaAoPerfilComAVezEARespostaDeOutraPessoa) {
  // The room in the sidebar, marked as shared, and in Messages.
  GtkWidget* marca = esperar("compartilhada");
  ASSERT_NE(marca, nullptr);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(marca)), "Compartilhada com a equipe");
  GtkWidget* mensagens = esperar("trilho-mensagens");
  ASSERT_NE(mensagens, nullptr);
  gtk_button_clicked(GTK_BUTTON(mensagens));
  GtkWidget* linha = esperar("mensagens-equipe-" + sala);
  ASSERT_NE(linha, nullptr);

  // Opened from there: back on the chat, in its own conversation, with the room's buttons.
  GtkWidget* lista = esperar("mensagens-lista");
  ASSERT_NE(lista, nullptr);
  g_signal_emit_by_name(lista, "row-activated", linha);
  ASSERT_TRUE(teste::esperarAte([&] {
    return zerezi::nucleo(*estado).current && zerezi::nucleo(*estado).current->id() == conversa.id();
  }));
  ASSERT_NE(esperar("compartilhado-perfil"), nullptr);
  ASSERT_NE(esperar("chat-compartilhado-pessoas"), nullptr);

  // A prompt waits in the room's queue with its place shown.
  equipes.segurarVez(sala, true);
  std::vector<std::string> pedacos;
  for (const char* p : {"A meta ", "é crescer ", "20% ", "no trimestre."}) pedacos.push_back(fakes::formato::deltaOpenAi(p));
  pedacos.push_back(json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "stop"}}}}}.dump());
  provedor.responder("POST", "/v1/chat/completions",
                     fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(pedacos, true), 400ms));
  chat()->entrada().definirTexto("Qual é a meta do trimestre?");
  base::rodar(chat()->_send());
  // First in the queue with no answer running: the bar tells nothing of a wait.
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.filaDaSala(sala).size() == 1; }));
  EXPECT_EQ(naTela("compartilhado-vez"), nullptr);
  ASSERT_EQ(equipes.filaDaSala(sala).size(), 1u);
  const std::string item = equipes.filaDaSala(sala)[0].id;

  // Its turn: answered here by the person's provider, streamed into the room in pulses.
  equipes.segurarVez(sala, false);
  ASSERT_TRUE(teste::esperarAte([&] { return equipes.itemDaFila(item)->estado == "feito"; }, 30s));
  EXPECT_GE(equipes.itemDaFila(item)->pulsos, 2);
  EXPECT_EQ(equipes.itemDaFila(item)->fim.value("texto", ""), "A meta é crescer 20% no trimestre.");
  ASSERT_TRUE(teste::esperarAte([&] { return mostraNaConversa("A meta é crescer 20% no trimestre."); }, 30s));
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("compartilhado-vez") == nullptr; }));

  // The prompt's tick: sent while Bia has not seen it, read once she has,
  // repainted in place without rebuilding the message.
  std::string daAna, ordemDaAna;
  ASSERT_TRUE(teste::esperarAte([&] {
    for (const auto& m : zerezi::nucleo(*estado).messages)
      if (const auto a = m.autor(); m.text() == "Qual é a meta do trimestre?" && a && !a->sid().empty() &&
                                    a->mapa().contains("ordem")) {
        daAna = m.id();
        ordemDaAna = a->mapa()["ordem"].dump();
      }
    return !daAna.empty();
  }, 30s)) << [&] {
    std::string r;
    for (const auto& m : zerezi::nucleo(*estado).messages)
      r += m.role + " " + m.status + " [" + m.text() + "] " + (m.autor() ? m.autor()->mapa().dump() : "-") + "\n";
    return r;
  }();
  auto tiqueDaAna = [&](const char* estadoDoTique) {
    GtkWidget* l = teste::achar(pagina, "linha-" + daAna);
    GtkWidget* lugar = l ? teste::achar(l, "tique-compartilhado") : nullptr;
    return lugar && teste::achar(lugar, estadoDoTique) != nullptr;
  };
  ASSERT_TRUE(teste::esperarAte([&] { return tiqueDaAna("tique-enviado"); }, 30s));
  GtkWidget* bolhaDaAna = teste::achar(teste::achar(pagina, "linha-" + daAna), "mensagem-compartilhada");
  ASSERT_NE(bolhaDaAna, nullptr);
  g_object_add_weak_pointer(G_OBJECT(bolhaDaAna), reinterpret_cast<gpointer*>(&bolhaDaAna));
  const auto vista = pedidos_ao_servico::pedir(servico.endereco(), "chave-bia", "POST", "/sala/" + sala + "/vista",
                                               json{{"ordem", json::parse(ordemDaAna)}});
  ASSERT_EQ(vista.status, 200u) << vista.bruto;
  EXPECT_TRUE(teste::esperarAte([&] { return tiqueDaAna("tique-lida"); }, 30s));
  EXPECT_NE(bolhaDaAna, nullptr) << "the message was rebuilt for its tick";
  if (bolhaDaAna) g_object_remove_weak_pointer(G_OBJECT(bolhaDaAna), reinterpret_cast<gpointer*>(&bolhaDaAna));

  // Another member types, then answers with a picture and a link.
  equipes.presenca(sala, "conta-bia", true);
  equipes.mudou(sala);
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe("compartilhado-digitando") == "Bia está digitando…"; }, 30s))
      << textoDe("compartilhado-digitando");
  const std::string png = teste::pngDeUmaCor(64, 48, 0x2563EBFF);
  const std::string anexo = equipes.anexar(sala, png, "image/png");
  equipes.postar(sala, "conta-bia",
                 {{"tipo", "texto"},
                  {"texto", "Concordo. O painel está em https://painel.exemplo.com/meta."},
                  {"anexos", json::array({{{"id", anexo}, {"tipo", "image/png"}, {"nome", "grafico.png"}}})}});
  ASSERT_TRUE(teste::esperarAte(
      [&] { return mostraNaConversa("Concordo. O painel está em https://painel.exemplo.com/meta."); }, 30s));

  // Replying to it: the bar names the message, and its cancel button drops the target.
  const zerezi::Message* daBia = nullptr;
  for (const auto& m : zerezi::nucleo(*estado).messages)
    if (m.text().starts_with("Concordo.")) daBia = &m;
  ASSERT_NE(daBia, nullptr);
  // Another member's message stands on the left, not on the person's own side.
  GtkWidget* linhaDaBia = teste::achar(pagina, "linha-" + daBia->id());
  ASSERT_NE(linhaDaBia, nullptr);
  EXPECT_EQ(gtk_widget_get_halign(linhaDaBia), GTK_ALIGN_FILL);
  zerezi::ChatCompartilhado::instance().responderAMensagem(*daBia);
  ASSERT_TRUE(teste::esperarAte([&] { return naTela("compartilhado-resposta") != nullptr; }));
  EXPECT_EQ(textoDe("citacao-autor"), "Bia");
  EXPECT_EQ(textoDe("citacao-texto"), "Concordo. O painel está em https://painel.exemplo.com/meta.");
  gtk_button_clicked(GTK_BUTTON(esperar("compartilhado-cancelar-resposta")));
  EXPECT_TRUE(teste::esperarAte([&] { return naTela("compartilhado-resposta") == nullptr; }));
  EXPECT_EQ(zerezi::ChatCompartilhado::instance().respostaPendente(conversa.id()), "");

  // The header's details button opens the room's details at the window's side.
  GtkWidget* perfil = esperar("compartilhado-perfil");
  ASSERT_NE(perfil, nullptr);
  ASSERT_TRUE(teste::esperarAte([&] {
    for (const auto& m : zerezi::nucleo(*estado).messages)
      if (!m.images().empty()) return true;
    return false;
  }, 30s));
  teste::girar(200ms);
  fotografar(janela, "estrada-do-chat-compartilhado.png");
  gtk_button_clicked(GTK_BUTTON(perfil));
  GtkWidget* folha = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    folha = teste::janelaChamada("dados-compartilhado-" + sala + "-janela");
    return folha && gtk_widget_get_mapped(folha);
  }));
  GtkWidget* painel = teste::achar(folha, "dados-compartilhado-" + sala);
  ASSERT_NE(painel, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(painel, "painel-dados-nome")), "Plano do trimestre");
  teste::girar(200ms);
  fotografar(folha, "dados-do-chat-compartilhado.png");
  gtk_widget_destroy(folha);

  // The people's photos beside the title open the people screen; once the
  // local account changed under it, a change sends nothing.
  gtk_button_clicked(GTK_BUTTON(esperar("chat-compartilhado-pessoas")));
  zerezi::PessoasDaConversa* pessoas = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    pessoas = zerezi::PessoasDaConversa::de(teste::janelaChamada("pessoas-da-conversa"));
    return pessoas != nullptr && pessoas->carregada();
  }));
  EXPECT_NE(teste::achar(pessoas->janela(), "pessoas-linha-conta-bia"), nullptr);
  EXPECT_TRUE(pessoas->_mesmaConta());
  base::rodar(store->setContaLocal("outra@exemplo.com"));
  EXPECT_FALSE(pessoas->_mesmaConta());
  const auto antes = servico.pedidos().size();
  base::rodar(pessoas->tirar("conta-bia"));
  for (std::size_t i = antes; i < servico.pedidos().size(); ++i)
    EXPECT_EQ(servico.pedidos()[i].caminho.find("/pessoas"), std::string::npos);
}

} // namespace
