// What a room message's bubble shows for whose it is, the kind of room and
// the message's state, and the receipt state of own messages.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include <nlohmann/json.hpp>

#include "equipe/telas/sala/balao_da_sala.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace balao_da_sala_teste {
namespace {

using nlohmann::json;

class BalaoDaSala : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

bool tem(GtkWidget* raiz, const std::string& nome) { return teste::achar(raiz, nome) != nullptr; }

TEST_F(BalaoDaSala, AutorFotoTiqueEEstadoConformeAMensagemEASala) {
  struct Caso {
    const char* oque;
    json mensagem;
    bool variasPessoas;
    bool autor, foto, tique, apagada, reacoes, nota;
  };
  const json base{{"id", "m1"}, {"autor_id", "u2"}, {"autor_nome", "Bia Reis"}, {"texto", "oi"}, {"ordem", 3}};
  auto com = [&](json extra) {
    json m = base;
    m.update(extra);
    return m;
  };
  const Caso casos[] = {
      {"minha", com({{"autor_id", "eu"}}), true, false, false, true, false, false, false},
      {"de outra num canal", base, true, true, true, false, false, false, false},
      {"de outra numa direta", base, false, false, false, false, false, false, false},
      {"da IA numa direta", com({{"tipo", "ia"}, {"autor_id", "ia"}}), false, true, true, false, false, false, false},
      {"apagada com reações", com({{"apagada", true}, {"reacoes", {{"👍", {"u3"}}}}}), true, true, true, false, true, false,
       false},
      {"com reações", com({{"reacoes", {{"👍", {"u3", "eu"}}}}}), true, true, true, false, false, true, false},
      {"recusada", com({{"estado", "recusado"}}), true, true, true, false, false, false, true},
      {"com erro", com({{"estado", "erro"}}), true, true, true, false, false, false, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oque);
    zerezi::MensagemDaSala m(c.mensagem);
    zerezi::EntradasDoBalaoDaSala e;
    e.mensagem = &m;
    e.eu = "eu";
    e.minha = m.autorId() == "eu";
    e.variasPessoas = c.variasPessoas;
    if (e.minha) e.tique = zerezi::EstadoDoTique::enviado;
    GtkWidget* b = g_object_ref_sink(zerezi::BalaoDaSala(e));
    EXPECT_STREQ(gtk_widget_get_name(b), "equipe-msg-m1");
    EXPECT_EQ(tem(b, "conversa-autor"), c.autor);
    EXPECT_EQ(tem(b, "equipe-foto-m1"), c.foto);
    EXPECT_EQ(tem(b, "tique-enviado"), c.tique);
    EXPECT_EQ(tem(b, "equipe-msg-apagada"), c.apagada);
    EXPECT_EQ(tem(b, "equipe-msg-reacoes"), c.reacoes);
    EXPECT_EQ(tem(b, "equipe-msg-nota"), c.nota);
    if (c.reacoes) {
      EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(teste::achar(b, "equipe-reacao-👍")),
                                              "equipe-reacao-minha"));
    }
    gtk_widget_destroy(b);
    g_object_unref(b);
  }
}

TEST_F(BalaoDaSala, CitacaoAvisoDaSalaEQuemViu) {
  zerezi::MensagemDaSala citada(json{{"id", "c"}, {"autor_id", "eu"}, {"texto", "antes"}, {"apagada", true}});
  zerezi::MensagemDaSala m(json{{"id", "m"}, {"autor_id", "eu"}, {"texto", "depois"}, {"responde_a", "c"}});
  zerezi::EntradasDoBalaoDaSala e;
  e.mensagem = &m;
  e.eu = "eu";
  e.minha = true;
  e.citada = &citada;
  e.vistoPor = {json{{"id", "u2"}, {"nome", "Bia Reis"}}, json{{"id", "u3"}, {"nome", "Caio"}}};
  GtkWidget* b = g_object_ref_sink(zerezi::BalaoDaSala(e));
  GtkWidget* cit = teste::achar(b, "equipe-msg-citada");
  ASSERT_NE(cit, nullptr);
  std::string textos;
  for (GtkWidget* l : teste::todos(cit, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) textos += teste::textoDe(l) + "|";
  EXPECT_EQ(textos, "Você|Mensagem apagada|");
  GtkWidget* visto = teste::achar(b, "equipe-visto");
  ASSERT_NE(visto, nullptr);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(visto), "Lida por Bia, Caio");
  gtk_widget_destroy(b);
  g_object_unref(b);

  // A notice of the room: a line, no bubble and no menu.
  zerezi::MensagemDaSala aviso(json{{"id", "s"}, {"tipo", "sistema"}, {"texto", "Bia criou o canal."}});
  e = {};
  e.mensagem = &aviso;
  GtkWidget* s = g_object_ref_sink(zerezi::BalaoDaSala(e));
  EXPECT_TRUE(GTK_IS_LABEL(s));
  EXPECT_EQ(teste::achar(s, "conversa-balao-acoes"), nullptr);
  gtk_widget_destroy(s);
  g_object_unref(s);
}

TEST_F(BalaoDaSala, OTiqueDaPendenteEDaDoServico) {
  const std::vector<std::string> outros{"u2", "u3"};
  const json leituras{{"u2", {{"vista", 5}, {"entregue", 5}}}, {"u3", {{"vista", 5}, {"entregue", 5}}}};
  struct Caso {
    json mensagem;
    zerezi::EstadoDoTique esperado;
  };
  const Caso casos[] = {
      {{{"id", "p"}, {"_local", true}, {"estado", "falhou"}}, zerezi::EstadoDoTique::falhou},
      {{{"id", "p"}, {"_local", true}, {"estado", "enviado"}}, zerezi::EstadoDoTique::enviado},
      {{{"id", "p"}, {"_local", true}}, zerezi::EstadoDoTique::enviando},
      {{{"id", "m"}, {"ordem", 5}}, zerezi::EstadoDoTique::lida},
      {{{"id", "m"}, {"ordem", 6}}, zerezi::EstadoDoTique::enviado},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::tiqueDaSala(zerezi::MensagemDaSala(c.mensagem), leituras, outros), c.esperado) << c.mensagem.dump();
}

} // namespace
} // namespace balao_da_sala_teste
