// A personal conversation's pins (kept on this computer, per local account)
// and their dialog, and the task a message turns into.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/chat/mensagem/menu_da_mensagem.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/menu_da_mensagem/janela_com_estado.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/operacoes/mensagens_fixadas.hpp"
#include "ui/mensagem/operacoes/tarefa_da_mensagem.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace mensagens_fixadas_test_detalhe {

const char* const kSegredo =
    "<zerezi_contexto_interno tipo=\"x\">\nsegredo\n</zerezi_contexto_interno>\n";

struct MensagensFixadas : teste::JanelaComEstado {
  void SetUp() override {
    JanelaComEstado::SetUp();
    conversa = gravarConversa("Plano", 1000).id();
  }
  void TearDown() override {
    if (GtkWidget* d = dialogo()) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CLOSE);
    teste::girar(20ms);
    JanelaComEstado::TearDown();
  }

  Message gravar(const std::string& papel, const std::string& texto, const std::string& em = "") {
    ++relogio;
    Message m(AppState::newId(), em.empty() ? conversa : em, papel, {ContentPart::text(texto)}, relogio, relogio);
    m.status = "completed";
    base::rodar(db->upsertMessage(m));
    return m;
  }
  bool alternar(const std::string& conversaId, const std::string& id) {
    return base::rodar(alternarMensagemFixada(*estado, conversaId, id));
  }
  std::set<std::string> fixadas() { return store->mensagensFixadas(conversa); }

  // Opens the dialog of `id`; `fim` turns true once the opening ended (at
  // once when nothing opens, on closing otherwise).
  void abrir(const std::string& id) {
    fim = false;
    base::disparar(
        [](GtkWidget* c, AppState* e, std::string id, bool* fim) -> base::Tarefa<void> {
          auto t = abrirMensagensFixadas(c, *e, std::move(id));
          co_await std::move(t);
          *fim = true;
        }(caixa, estado.get(), id, &fim),
        "abrir as fixadas");
  }
  static GtkWidget* dialogo() {
    GtkWidget* d = teste::janelaChamada("dialogo-mensagens-fixadas");
    return d && gtk_widget_get_visible(d) ? d : nullptr;
  }
  // The pinned rows on screen, by message id, in order.
  static std::vector<std::string> linhas() {
    std::vector<std::string> r;
    GtkWidget* d = dialogo();
    if (!d) return r;
    for (GtkWidget* w : teste::todos(d, [](GtkWidget* w) {
           return g_str_has_prefix(gtk_widget_get_name(w), "fixada-");
         }))
      r.push_back(gtk_widget_get_name(w) + std::string("fixada-").size());
    return r;
  }
  static std::string textoDaLinha(const std::string& id) {
    const auto rotulos = teste::todos(teste::achar(dialogo(), "fixada-" + id), [](GtkWidget* w) {
      return GTK_IS_LABEL(w);
    });
    return rotulos.empty() ? "" : teste::textoDe(rotulos[0]);
  }
  static std::string vazio() {
    GtkWidget* d = dialogo();
    GtkWidget* v = d ? teste::achar(d, "fixadas-vazio") : nullptr;
    return v && gtk_widget_get_mapped(v) ? teste::textoDe(v) : "";
  }

  std::string conversa;
  std::int64_t relogio = 1000;
  bool fim = false;
};

using Ids = std::vector<std::string>;

TEST_F(MensagensFixadas, ODialogoListaNaOrdemDaConversaEDesafixa) {
  const Message pergunta = gravar("user", "Qual é a meta?");
  const Message resposta = gravar("assistant", std::string(kSegredo) + "Crescer 20%.");
  gravar("user", "Outra, não fixada");
  const auto revisao = revisaoDasMensagensFixadas().valor();
  // Pinned answer first: the list still follows the conversation.
  ASSERT_TRUE(alternar(conversa, resposta.id()));
  ASSERT_TRUE(alternar(conversa, pergunta.id()));
  EXPECT_EQ(revisaoDasMensagensFixadas().valor(), revisao + 2);

  abrir(conversa);
  ASSERT_TRUE(teste::esperarAte([&] { return linhas().size() == 2; })) << linhas().size();
  EXPECT_EQ(linhas(), (Ids{pergunta.id(), resposta.id()}));
  // Only the public text shows.
  EXPECT_EQ(textoDaLinha(resposta.id()), "Crescer 20%.");

  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo(), "desafixar-" + pergunta.id())));
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == Ids{resposta.id()}; }));
  EXPECT_EQ(fixadas(), std::set<std::string>{resposta.id()});
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo(), "desafixar-" + resposta.id())));
  ASSERT_TRUE(teste::esperarAte([&] { return vazio() == "Nenhuma mensagem fixada."; }));
  EXPECT_TRUE(fixadas().empty());

  gtk_dialog_response(GTK_DIALOG(dialogo()), GTK_RESPONSE_CLOSE);
  EXPECT_TRUE(teste::esperarAte([&] { return fim; }));
}

TEST_F(MensagensFixadas, SoPerguntasERespostasGuardadasNumaConversaPropria) {
  Conversation alheia(AppState::newId(), "outra@exemplo.com", "", "", "De outra conta", 1000, 1000);
  base::rodar(db->upsertConversation(alheia));
  const Message daAlheia = gravar("user", "Oi", alheia.id());
  const Message outraConversa = gravar("user", "Oi", gravarConversa("Outra", 1000).id());
  Message foraDoBanco(AppState::newId(), conversa, "user", {ContentPart::text("Oi")}, 1, 1);
  struct Caso {
    const char* nome;
    std::string conversa;
    std::string id;
  };
  const Caso casos[] = {
      {"do sistema", conversa, gravar("system", "Aviso").id()},
      {"de uma ferramenta", conversa, gravar("tool", "{}").id()},
      {"fora do banco", conversa, foraDoBanco.id()},
      {"guardada em outra conversa", conversa, outraConversa.id()},
      {"conversa de outra conta", alheia.id(), daAlheia.id()},
      {"conversa que não existe", "nao-existe", foraDoBanco.id()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto revisao = revisaoDasMensagensFixadas().valor();
    EXPECT_FALSE(alternar(c.conversa, c.id));
    EXPECT_TRUE(store->mensagensFixadas(c.conversa).empty());
    EXPECT_EQ(revisaoDasMensagensFixadas().valor(), revisao);
  }
}

TEST_F(MensagensFixadas, ODialogoNaoAbreParaConversaAlheiaOuAusente) {
  Conversation alheia(AppState::newId(), "outra@exemplo.com", "", "", "De outra conta", 1000, 1000);
  base::rodar(db->upsertConversation(alheia));
  for (const std::string& id : {alheia.id(), std::string("nao-existe")}) {
    abrir(id);
    ASSERT_TRUE(teste::esperarAte([&] { return fim; })) << id;
    EXPECT_EQ(dialogo(), nullptr) << id;
  }
}

TEST_F(MensagensFixadas, AMensagemApagadaNaoApareceMais) {
  const Message pergunta = gravar("user", "Qual é a meta?");
  ASSERT_TRUE(alternar(conversa, pergunta.id()));
  base::rodar(db->deleteMessage(pergunta.id()));
  abrir(conversa);
  EXPECT_TRUE(teste::esperarAte([&] { return vazio() == "Nenhuma mensagem fixada."; }));
  EXPECT_TRUE(linhas().empty());
}

// Pins are of this computer's local account: another one neither sees them
// in the store nor in the open dialog, and they come back with their account
// and after a restart.
TEST_F(MensagensFixadas, SaoDaContaLocalEFicamDepoisDeReabrir) {
  const Message pergunta = gravar("user", "Qual é a meta?");
  ASSERT_TRUE(alternar(conversa, pergunta.id()));
  abrir(conversa);
  ASSERT_TRUE(teste::esperarAte([&] { return linhas() == Ids{pergunta.id()}; }));
  const std::string conta = estado->contaDasConversas();

  base::rodar(sincronizacaoDaConta(*estado)._trocarDonoLocal("outra@exemplo.com"));
  GtkWidget* conteudo = teste::achar(dialogo(), "conteudo-das-fixadas");
  ASSERT_NE(conteudo, nullptr);
  EXPECT_TRUE(teste::esperarAte(
      [&] { return teste::todos(conteudo, [conteudo](GtkWidget* w) { return w != conteudo; }).empty(); }));
  EXPECT_TRUE(fixadas().empty());
  gtk_dialog_response(GTK_DIALOG(dialogo()), GTK_RESPONSE_CLOSE);
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }));

  base::rodar(store->setContaLocal(conta));
  EXPECT_EQ(fixadas(), std::set<std::string>{pergunta.id()});
  reabrir();
  EXPECT_EQ(fixadas(), std::set<std::string>{pergunta.id()});
}

TEST_F(MensagensFixadas, ATarefaRevisadaSoSaiComTexto) {
  const Message resposta = gravar("assistant", std::string(kSegredo) + "Revise o plano.");
  struct Caso {
    const char* nome;
    const char* digitado; // none: cancelled
    std::optional<std::string> esperado;
  };
  const Caso casos[] = {
      {"aparado", "  Revise o plano até sexta.\n ", "Execute a tarefa a seguir:\n\nRevise o plano até sexta."},
      {"cancelada", nullptr, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::optional<std::optional<std::string>> saiu;
    base::disparar(
        [](GtkWidget* ctx, Message m, std::optional<std::optional<std::string>>* saiu) -> base::Tarefa<void> {
          auto t = prepararTarefaDaMensagem(ctx, m);
          *saiu = co_await std::move(t);
        }(caixa, resposta, &saiu),
        "criar tarefa");
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      d = teste::janelaChamada("dialogo-criar-tarefa");
      return d && gtk_widget_get_mapped(d);
    }));
    GtkWidget* campo = teste::achar(d, "dialogo-campo");
    ASSERT_TRUE(campo && GTK_IS_TEXT_VIEW(campo));
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
    // The field starts with the public text only.
    EXPECT_EQ(teste::textoDe(campo), "Revise o plano.");
    GtkWidget* preparar = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), 1);
    ASSERT_NE(preparar, nullptr);
    gtk_text_buffer_set_text(b, "   \n ", -1);
    EXPECT_FALSE(gtk_widget_get_sensitive(preparar));
    if (c.digitado) {
      gtk_text_buffer_set_text(b, c.digitado, -1);
      EXPECT_TRUE(gtk_widget_get_sensitive(preparar));
      gtk_button_clicked(GTK_BUTTON(preparar));
    } else {
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
    }
    ASSERT_TRUE(teste::esperarAte([&] { return saiu.has_value(); }));
    EXPECT_EQ(*saiu, c.esperado);
  }
}

} // namespace mensagens_fixadas_test_detalhe
