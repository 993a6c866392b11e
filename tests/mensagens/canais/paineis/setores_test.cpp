#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mensagens/canais/paineis/apoio_paineis.hpp"

namespace teste {
namespace {

using nlohmann::ordered_json;

class PaineisSetores : public PaineisDoChat {
protected:
  void prepararServico() override {
    PaineisDoChat::prepararServico();
    servico.pessoasNasMensagens(std::string("site:") + kChatDosPaineis,
                                R"([{"id": 1, "nome": "Ana", "papel": "dono"},
                                    {"id": "2", "nome": "Bia", "papel": "ver"},
                                    {"id": "3", "nome": "Caio"},
                                    "não é pessoa",
                                    {"id": "4", "nome": "Duda", "papel": "responder"}])",
                                "[]", "dono");
  }
  std::string caminhoDasPessoas() const { return std::string("/zu/mensagens/conta/site:") + kChatDosPaineis + "/pessoas"; }

  static ordered_json setor(const std::string& id, const std::string& nome, ordered_json membros = ordered_json::array()) {
    return {{"id", id}, {"nome", nome}, {"membros", std::move(membros)}, {"modo", "ia"}, {"distribuicao", "rodizio"}};
  }
  std::vector<std::string> nomesDasCaixas(GtkWidget* d) {
    std::vector<std::string> r;
    for (GtkWidget* c : todos(d, [](GtkWidget* x) { return GTK_IS_CHECK_BUTTON(x); }))
      r.push_back(gtk_button_get_label(GTK_BUTTON(c)));
    return r;
  }
  std::vector<std::string> idsDosSetores() {
    std::vector<std::string> r;
    for (const auto& s : bloco("departamentos")) r.push_back(s.value("id", ""));
    return r;
  }
  std::vector<std::string> opcoesDoPadrao() {
    std::vector<std::string> r;
    GtkTreeModel* m = gtk_combo_box_get_model(GTK_COMBO_BOX(w("chat-site-setor-padrao")));
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      gchar* t = nullptr;
      gtk_tree_model_get(m, &it, 0, &t, -1);
      r.push_back(t ? t : "");
      g_free(t);
    }
    return r;
  }
};

TEST_F(PaineisSetores, NovoSetorComPessoasQuePodemResponder) {
  montar();
  clicar("chat-site-setor-novo");
  GtkWidget* d = dialogoAberto("chat-site-setor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(pedidosPara("GET", caminhoDasPessoas()).size(), 1u);
  EXPECT_EQ(nomesDasCaixas(d), (std::vector<std::string>{"Ana", "Caio", "Duda"})) << "view-only people are left out";
  EXPECT_EQ(achar(d, "chat-site-setor-salve"), nullptr);

  digitar(achar(d, "chat-site-setor-nome"), "   ");
  EXPECT_FALSE(confirmar(d, "chat-site-setor-salvar")) << "a blank name keeps the dialog open";
  EXPECT_TRUE(bloco("departamentos").empty());

  digitar(achar(d, "chat-site-setor-nome"), "  Vendas ");
  clicarEm(d, "chat-site-setor-membro-1"); // Caio
  clicarEm(d, "chat-site-setor-membro-0"); // Ana
  clicarEm(d, "chat-site-setor-membro-2"); // Duda, then out again
  clicarEm(d, "chat-site-setor-membro-2");
  const gint64 antes = g_get_real_time();
  ASSERT_TRUE(confirmar(d, "chat-site-setor-salvar"));
  ASSERT_EQ(bloco("departamentos").size(), 1u);
  const auto& s = bloco("departamentos")[0];
  const std::string id = s["id"];
  ASSERT_EQ(id.rfind("setor_", 0), 0u) << id;
  EXPECT_GE(std::stoll(id.substr(6)), antes);
  EXPECT_EQ(s, (ordered_json{{"id", id}, {"nome", "Vendas"}, {"membros", ordered_json::array({"3", "1"})}, {"modo", "misto"},
                             {"distribuicao", "todos"}}));
  EXPECT_EQ(textoDe(achar(w("chat-site-setor-0"), "item-titulo")), "Vendas");
  EXPECT_EQ(textoDe(achar(w("chat-site-setor-0"), "item-subtitulo")), "IA primeiro, depois pessoas");
  EXPECT_EQ(opcoesDoPadrao(), (std::vector<std::string>{"Fila geral", "Vendas"}));
}

TEST_F(PaineisSetores, EditarMantemOIdEOsMembrosEVaiParaOFim) {
  auto a = padrao();
  a["departamentos"] = ordered_json::array({setor("setor_1", "Vendas", ordered_json::array({"9", 1})),
                                            setor("setor_2", "Suporte"), {{"nome", "Sem modo"}, {"id", "setor_3"}}});
  montar(a);
  EXPECT_EQ(textoDe(achar(w("chat-site-setor-2"), "item-subtitulo")), "IA primeiro, depois pessoas");
  clicar("chat-site-setor-0-abrir");
  GtkWidget* d = dialogoAberto("chat-site-setor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(d, "chat-site-setor-nome"))), std::string("Vendas"));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(achar(d, "chat-site-setor-membro-0")))) << "Ana, id 1";
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(achar(d, "chat-site-setor-modo"))), 0) << "Só IA";
  ASSERT_TRUE(confirmar(d, "chat-site-setor-salvar"));
  EXPECT_EQ(idsDosSetores(), (std::vector<std::string>{"setor_2", "setor_3", "setor_1"}));
  const auto& editado = bloco("departamentos")[2];
  EXPECT_EQ(editado["membros"], ordered_json::array({"9", "1"})) << "someone no longer listed stays a member";
  EXPECT_EQ(editado["modo"], "ia");
  EXPECT_EQ(editado["distribuicao"], "rodizio");
  EXPECT_EQ(opcoesDoPadrao(), (std::vector<std::string>{"Fila geral", "Suporte", "Sem modo", "Vendas"}));
}

TEST_F(PaineisSetores, ChatNuncaSalvoAbreSemPedirPessoas) {
  auto a = padrao();
  a["departamentos"] = ordered_json::array({setor("setor_1", "Vendas", ordered_json::array({"7"}))});
  montar(a, false);
  clicar("chat-site-setor-0-abrir");
  GtkWidget* d = dialogoAberto("chat-site-setor");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(pedidosPara("GET", caminhoDasPessoas()).empty());
  EXPECT_NE(achar(d, "chat-site-setor-salve"), nullptr);
  EXPECT_TRUE(nomesDasCaixas(d).empty());
  ASSERT_TRUE(confirmar(d, "chat-site-setor-salvar"));
  EXPECT_EQ(bloco("departamentos")[0]["membros"], ordered_json::array({"7"}));
}

TEST_F(PaineisSetores, FalhaAoCarregarAsPessoasAvisaENaoAbre) {
  montar();
  servico.responder("GET", caminhoDasPessoas(),
                    fakes::RespostaDoServico{503, R"({"error": {"message": "Equipe indisponível agora."}})"});
  clicar("chat-site-setor-novo");
  EXPECT_TRUE(esperarAte([&] { return avisou("Equipe indisponível agora."); }));
  EXPECT_EQ(dialogoVisivel("chat-site-setor"), nullptr);
  EXPECT_TRUE(bloco("departamentos").empty());
}

TEST_F(PaineisSetores, SetorPadraoESemEquipe) {
  auto a = padrao();
  a["departamentos"] = ordered_json::array({setor("setor_1", "Vendas"), setor("setor_2", "Suporte")});
  a["roteamento"]["extra"] = "fica";
  montar(a);
  escolher(w("chat-site-setor-padrao"), 2);
  EXPECT_EQ(bloco("roteamento")["departamento_padrao"], "setor_2");
  escolher(w("chat-site-setor-padrao"), 0);
  EXPECT_EQ(bloco("roteamento")["departamento_padrao"], "") << "the general queue can be chosen again";
  escolher(w("chat-site-setor-padrao"), 2);

  clicar("chat-site-setor-0-remover");
  EXPECT_EQ(bloco("roteamento")["departamento_padrao"], "setor_2") << "another department's removal keeps it";
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(w("chat-site-setor-padrao"))), 1);
  clicar("chat-site-setor-0-remover");
  EXPECT_EQ(bloco("roteamento")["departamento_padrao"], "");
  EXPECT_EQ(opcoesDoPadrao(), (std::vector<std::string>{"Fila geral"}));

  EXPECT_FALSE(visivel("chat-site-roteamento-email"));
  escolher(w("chat-site-sem-equipe"), 2);
  EXPECT_EQ(bloco("roteamento")["sem_equipe"], "email");
  ASSERT_TRUE(visivel("chat-site-roteamento-email"));
  digitar(w("chat-site-roteamento-email"), " time@loja.com ");
  escolher(w("chat-site-sem-equipe"), 1);
  EXPECT_FALSE(visivel("chat-site-roteamento-email"));
  EXPECT_EQ(bloco("roteamento"),
            (ordered_json{{"departamento_padrao", ""}, {"sem_equipe", "recado"}, {"email", "time@loja.com"},
                          {"extra", "fica"}}));
}

} // namespace
} // namespace teste
