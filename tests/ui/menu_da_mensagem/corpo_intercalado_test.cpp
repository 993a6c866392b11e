#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/menu_da_mensagem/janela_com_estado.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/cartoes/cartoes_da_mensagem.hpp"
#include "ui/mensagem/corpo/texto_assentado.hpp"
#include "ui/mensagem/message_view.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

AcaoDaIa acao(const std::string& ferramenta, std::int64_t apos) {
  AcaoDaIa::Campos c;
  c.id = ferramenta;
  c.ferramenta = ferramenta;
  c.rotulo = ferramenta;
  c.aposTexto = apos;
  return AcaoDaIa(c);
}

struct CorpoIntercalado : teste::JanelaComEstado {
  EntradasDaMensagem entradas(const Message& m, std::vector<FerramentaEmCurso> emCurso = {}) {
    EntradasDaMensagem e;
    e.message = &m;
    e.transmitindo = true;
    e.ferramentasEmCurso = std::move(emCurso);
    e.aoAgir = [](const std::string&) {};
    return e;
  }
  static Message resposta(const std::string& texto, std::vector<AcaoDaIa> acoes, const std::string& status = "streaming") {
    Message m("m1", "c1", "assistant", {ContentPart::text(texto)}, 1000, 2000);
    m.status = status;
    m.acoes = std::move(acoes);
    return m;
  }
  // The names of the body's pieces, in order.
  static std::vector<std::string> pecas(GtkWidget* vista) {
    std::vector<std::string> r;
    GtkWidget* corpo = achar(vista, "corpo-intercalado");
    if (!corpo) return r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(corpo));
    for (GList* f = filhos; f; f = f->next) r.push_back(gtk_widget_get_name(GTK_WIDGET(f->data)));
    g_list_free(filhos);
    return r;
  }

};

using Nomes = std::vector<std::string>;

TEST_F(CorpoIntercalado, GruposNoLugarETrechosAssentadosGuardados) {
  Message m = resposta("Antes depois", {acao("a", 6)});
  GtkWidget* v = mostrarVista(entradas(m));
  EXPECT_EQ(pecas(v), (Nomes{"texto-0-6", "ferramentas-0", "texto-cauda-6"}));
  GtkWidget* primeiro = achar(v, "texto-0-6");

  // The model writes on and calls another tool: the settled piece stays.
  m = resposta("Antes depois e mais", {acao("a", 6), acao("b", 12)});
  atualizarMessageView(v, entradas(m, {{19, "Lendo"}}));
  teste::girar(5ms);
  EXPECT_EQ(pecas(v), (Nomes{"texto-0-6", "ferramentas-0", "texto-6-12", "ferramentas-1", "texto-12-19", "ferramentas-2"}));
  EXPECT_EQ(achar(v, "texto-0-6"), primeiro);
  GtkWidget* grupo = achar(v, "ferramentas-0");
  GtkWidget* segundo = achar(v, "texto-6-12");

  m = resposta("Antes depois e mais ainda", {acao("a", 6), acao("b", 12)});
  atualizarMessageView(v, entradas(m, {{19, "Lendo"}}));
  teste::girar(5ms);
  EXPECT_EQ(achar(v, "texto-0-6"), primeiro);
  EXPECT_EQ(achar(v, "ferramentas-0"), grupo);
  EXPECT_EQ(achar(v, "texto-6-12"), segundo);
  EXPECT_EQ(pecas(v).back(), "texto-cauda-19");

  // A change of density draws every piece again.
  auto compacto = entradas(m, {{19, "Lendo"}});
  compacto.densidade = "compact";
  atualizarMessageView(v, compacto);
  teste::girar(5ms);
  EXPECT_NE(achar(v, "texto-0-6"), primeiro);
  EXPECT_NE(achar(v, "ferramentas-0"), grupo);
}

TEST_F(CorpoIntercalado, FerramentasSemLugarVemDepoisDoTexto) {
  Message m = resposta("Tudo pronto.", {acao("a", 0), acao("b", 99)}, "completed");
  auto e = entradas(m);
  e.transmitindo = false;
  GtkWidget* v = mostrarVista(e);
  EXPECT_EQ(pecas(v), (Nomes{"ferramentas-0", "texto-0-12", "ferramentas-1"}));
  EXPECT_NE(achar(achar(v, "ferramentas-0"), "cartao-de-ferramentas"), nullptr);
}

TEST_F(CorpoIntercalado, BlocoIgualDepoisDeUmGrupoSalvaASuaOcorrenciaNaResposta) {
  const std::string antes = "```text\nigual\n```\n\n";
  const std::string texto = antes + "```text\nigual\n```";
  Message m = resposta(texto, {acao("a", std::int64_t(base::comprimentoUtf16(antes)))}, "completed");
  std::vector<int> salvos;
  EntradasDaResposta r;
  r.aoSalvarTextoEditavel = [&](std::string, std::string, int i) -> base::Tarefa<bool> {
    salvos.push_back(i);
    co_return true;
  };
  EntradasDosCartoes c;
  c.mensagem = &m;
  c.estado = estado.get();
  c.tamanhoDoTexto = std::int64_t(base::comprimentoUtf16(texto));
  GtkWidget* corpo = zerezi::CorpoIntercalado(nucleo(*estado).store);
  gtk_box_pack_start(GTK_BOX(caixa), corpo, FALSE, FALSE, 0);
  atualizarCorpoIntercalado(corpo, c, r, texto);
  auto blocos = teste::todos(corpo, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "bloco-texto-editavel"; });
  ASSERT_EQ(blocos.size(), 2u);
  gtk_button_clicked(GTK_BUTTON(achar(blocos[1], "editar-bloco-texto")));
  GtkWidget* campo = achar(blocos[1], "campo-bloco-texto");
  ASSERT_NE(campo, nullptr);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), "outro", -1);
  gtk_button_clicked(GTK_BUTTON(achar(blocos[1], "salvar-bloco-texto")));
  ASSERT_TRUE(teste::esperarAte([&] { return !salvos.empty(); }));
  EXPECT_EQ(salvos, std::vector<int>{1});
}

} // namespace
