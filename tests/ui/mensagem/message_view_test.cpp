#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/markdown/documento_markdown.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "data/registros/web_source.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/corpo/coluna_ancorada.hpp"
#include "ui/mensagem/corpo/pedaco_markdown.hpp"
#include "ui/mensagem/corpo/texto_assentado.hpp"
#include "ui/mensagem/message_view.hpp"
#include "ui/vista/ajudas_gtk.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

std::string textoDaVista(GtkWidget* w) {
  if (!w || !GTK_IS_TEXT_VIEW(w)) return textoDe(w);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
  GtkTextIter a, z;
  gtk_text_buffer_get_bounds(b, &a, &z);
  char* s = gtk_text_buffer_get_text(b, &a, &z, FALSE);
  std::string r = s;
  g_free(s);
  return r;
}

// Every text the view shows, labels and text views, in widget order.
std::string todoOTexto(GtkWidget* raiz) {
  std::string r;
  for (GtkWidget* w : teste::todos(raiz, [](GtkWidget* w) { return GTK_IS_LABEL(w) || GTK_IS_TEXT_VIEW(w); }))
    r += textoDaVista(w) + "\n";
  return r;
}

struct VistaDaMensagem : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 700, 500);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    teste::EstadoTeste::TearDown();
  }
  Message mensagem(const std::string& papel, const std::string& texto, const std::string& status = "completed") {
    Message m("m" + std::to_string(++n), "c1", papel, {ContentPart::text(texto)}, 1000, 46000);
    m.status = status;
    return m;
  }
  EntradasDaMensagem entradas(const Message& m) {
    EntradasDaMensagem e;
    e.message = &m;
    e.aoAgir = [this](const std::string& c) { codigos.push_back(c); };
    return e;
  }
  GtkWidget* mostrar(const EntradasDaMensagem& e) {
    GtkWidget* v = MessageView(*estado, e);
    gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
    teste::girar(5ms);
    return v;
  }
  // A streaming answer drawn at once in a scrolled list filling the window.
  GtkWidget* respostaRolavel(const EntradasDaResposta& e, GtkWidget*& rolagem) {
    GtkWidget* r = RespostaTransmitida(e);
    definirSemAnimacaoDaResposta(r, true);
    rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(rolagem), r);
    gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);
    gtk_widget_show_all(janela);
    return r;
  }
  void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  std::vector<std::string> codigos;
  int n = 0;
};

TEST_F(VistaDaMensagem, UmaMensagemDeCadaPapel) {
  Message usuario = mensagem("user", "Olá, tudo bem?");
  GtkWidget* u = mostrar(entradas(usuario));
  EXPECT_EQ(textoDe(achar(u, "bolha-do-usuario")), "Olá, tudo bem?");
  EXPECT_NE(achar(u, "editar-mensagem"), nullptr);
  clicar(u, "editar-mensagem");

  Message naFila = mensagem("user", "depois", "queued");
  GtkWidget* f = mostrar(entradas(naFila));
  EXPECT_NE(achar(f, "copiar-mensagem"), nullptr);
  EXPECT_EQ(achar(f, "editar-mensagem"), nullptr);
  EXPECT_EQ(achar(f, "mais-da-mensagem"), nullptr);

  Message interna = mensagem("user", "<zerezi_contexto_interno tipo=\"x\">\nsegredo\n</zerezi_contexto_interno>");
  GtkWidget* i = mostrar(entradas(interna));
  EXPECT_EQ(achar(i, "bolha-do-usuario"), nullptr);
  EXPECT_EQ(todoOTexto(i).find("segredo"), std::string::npos);

  Message resposta = mensagem("assistant", "**Pronto**: feito.");
  GtkWidget* r = mostrar(entradas(resposta));
  EXPECT_EQ(textoDe(achar(r, "modelo-da-mensagem")), "Assistente");
  EXPECT_NE(todoOTexto(r).find("Pronto: feito."), std::string::npos);
  EXPECT_NE(achar(r, "gostei"), nullptr);
  EXPECT_NE(textoDe(achar(r, "meta-da-mensagem")).find(" · em 45,0s"), std::string::npos);
  EXPECT_NE(achar(r, "conteudo-" + resposta.id()), nullptr);
  clicar(r, "regenerar");

  Message cancelada = mensagem("assistant", "meio", "cancelled");
  GtkWidget* c = mostrar(entradas(cancelada));
  EXPECT_NE(achar(c, "interrompido"), nullptr);
  EXPECT_EQ(achar(c, "gostei"), nullptr);
  EXPECT_NE(achar(c, "regenerar"), nullptr);

  Message falhou = mensagem("assistant", "", "failed");
  falhou.error = "";
  GtkWidget* fa = mostrar(entradas(falhou));
  EXPECT_EQ(textoDe(achar(fa, "texto-da-falha")), nucleo(*estado).erroParaTela(falhou.error));

  Message sistema = mensagem("system", "aviso do sistema");
  GtkWidget* s = mostrar(entradas(sistema));
  EXPECT_EQ(textoDe(achar(s, "modelo-da-mensagem")), "Assistente");

  Message bloqueada = mensagem("system", "", "blocked");
  bloqueada.error = "internet_indisponivel";
  clicar(mostrar(entradas(bloqueada)), "botao-internet");
  bloqueada.error = "internet_desligada";
  clicar(mostrar(entradas(bloqueada)), "botao-internet");

  Message resumo = mensagem("summary", "o que houve antes");
  EXPECT_NE(achar(mostrar(entradas(resumo)), "resumo-da-conversa"), nullptr);

  Message parada = mensagem("assistant", "texto que não aparece");
  parada.execucao = ExecucaoDaTarefa{};
  parada.execucao->etapa = "aguardando_continuacao";
  GtkWidget* p = mostrar(entradas(parada));
  EXPECT_EQ(todoOTexto(p).find("texto que não aparece"), std::string::npos);
  clicar(p, "continuar-sem-acao");

  EXPECT_EQ(codigos, (std::vector<std::string>{"edit", "regenerate", "configurar_internet", "ativar_internet",
                                                "continuar_sem_acao"}));
}

std::string respostaLonga() {
  std::string s;
  for (int i = 0; i < 40; ++i) {
    s += "Parágrafo " + std::to_string(i) + " com [um link](https://exemplo.com/" + std::to_string(i) +
         ") e texto bastante para encher a linha.\n\n";
    if (i % 10 == 5) s += "| a | b |\n|---|---|\n| " + std::to_string(i) + " | x |\n\n";
    if (i % 10 == 8) s += "```python\nprint(" + std::to_string(i) + ")\n```\n\n";
  }
  return s;
}

// While the answer streams only its tail is parsed and drawn again: the
// header, every settled piece and the widgets inside it stay the same
// objects, and each update parses one piece at most besides the tail.
TEST_F(VistaDaMensagem, RespostaAoVivoSoMudaACauda) {
  const std::string tudo = respostaLonga();
  Message m = mensagem("assistant", "", "streaming");
  EntradasDaMensagem e = entradas(m);
  e.transmitindo = true;
  GtkWidget* v = mostrar(e);
  GtkWidget* cabecalho = achar(v, "cabecalho-da-resposta");
  ASSERT_NE(cabecalho, nullptr);
  EXPECT_NE(achar(v, "resposta-em-andamento"), nullptr);
  EXPECT_EQ(textoDe(achar(v, "frase-do-estado")), "lendo sua mensagem...");
  GtkWidget* estadoVivo = achar(v, "estado-da-resposta");
  GtkWidget* corpo = nullptr;
  std::map<std::string, GtkWidget*> pedacosVistos;
  std::size_t atualizacoes = 0;
  const std::size_t analisesAntes = markdown::contagemDeAnalises();
  for (std::size_t fim = 16; fim < tudo.size(); fim += 16) {
    m.parts = {ContentPart::text(tudo.substr(0, fim))};
    atualizarMessageView(v, e);
    ++atualizacoes;
    if (!corpo) {
      corpo = achar(v, "resposta-transmitida");
      if (corpo) definirSemAnimacaoDaResposta(corpo, true);
    }
    ASSERT_EQ(achar(v, "cabecalho-da-resposta"), cabecalho);
    ASSERT_EQ(achar(v, "estado-da-resposta"), estadoVivo);
    ASSERT_EQ(textoDe(achar(v, "frase-do-estado")), "digitando...");
    for (auto& [chave, w] : pedacosVistos) ASSERT_EQ(achar(v, chave), w) << chave << " at " << fim;
    for (int i = 0;; ++i) {
      const std::string chave = "markdown:" + m.id() + ":resposta:assentado-" + std::to_string(i) + ":false:false";
      GtkWidget* w = achar(v, chave);
      if (!w) break;
      pedacosVistos.emplace(chave, w);
    }
  }
  ASSERT_NE(corpo, nullptr);
  EXPECT_GE(pedacosVistos.size(), 20u);
  const std::size_t analises = markdown::contagemDeAnalises() - analisesAntes;
  EXPECT_LE(analises, atualizacoes + pedacosVistos.size());
  EXPECT_EQ(achar(v, "acoes-da-mensagem"), nullptr);

  // The end of the stream: the actions row comes, the settled pieces stay.
  m.parts = {ContentPart::text(tudo)};
  m.status = "completed";
  atualizarMessageView(v, e);
  EXPECT_NE(achar(v, "acoes-da-mensagem"), nullptr);
  EXPECT_EQ(achar(v, "resposta-em-andamento"), nullptr);
  EXPECT_EQ(achar(v, "estado-da-resposta"), nullptr);
  for (auto& [chave, w] : pedacosVistos) EXPECT_EQ(achar(v, chave), w) << chave;
  const std::string mostrado = todoOTexto(v);
  EXPECT_NE(mostrado.find("Parágrafo 39 com um link e texto"), std::string::npos);
  EXPECT_EQ(mostrado.find("](https://"), std::string::npos);
  EXPECT_EQ(teste::todos(v, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "visualizar-tabela-chat"; }).size(),
            4u);
  EXPECT_EQ(achar(v, "codigo-em-transmissao"), nullptr);

  // Drawn again with the same text, nothing is parsed again.
  const std::size_t depois = markdown::contagemDeAnalises();
  atualizarMessageView(v, e);
  EXPECT_EQ(markdown::contagemDeAnalises(), depois);
}

// A fence still open shows its code as it grows, edited in place: a closing
// fence arriving a backtick at a time takes back the backticks it showed, a
// line that only looked like one does not, and characters of several bytes
// are never split. Each step shows exactly the code the parser reads.
TEST_F(VistaDaMensagem, CodigoAoVivoMostraOQueACercaTemAteAqui) {
  const std::string tudo = "Antes.\n\n```python\nprint('ação ü 😀')\nx = 1  # ``não fecha``\n``\nfim = 2\n```\n\nDepois.";
  auto contexto = std::make_shared<ContextoDoMarkdown>();
  contexto->identidade = "m3:resposta";
  VistaDoPedaco pedaco(contexto, "cauda");
  gtk_box_pack_start(GTK_BOX(caixa), pedaco.widget(), FALSE, FALSE, 0);
  GtkWidget* vista = nullptr;
  std::set<std::string> vistos;
  for (std::size_t fim = 1; fim <= tudo.size(); ++fim) {
    if (fim < tudo.size() && (static_cast<unsigned char>(tudo[fim]) & 0xC0) == 0x80) continue;
    const std::string parte = tudo.substr(0, fim);
    std::map<std::string, int> contagens;
    pedaco.mostrar(parte, true, contagens);
    const auto doc = markdown::analisar(parte);
    GtkWidget* codigo = achar(pedaco.widget(), "codigo-em-transmissao");
    if (doc.blocos.empty() || doc.blocos.back().tipo != markdown::Bloco::Tipo::codigo) {
      ASSERT_EQ(codigo, nullptr) << parte;
      continue;
    }
    ASSERT_NE(codigo, nullptr) << parte;
    // One view for the whole fence: it is edited, not made again.
    if (!vista) vista = codigo;
    ASSERT_EQ(codigo, vista) << parte;
    ASSERT_EQ(textoDaVista(codigo), doc.blocos.back().conteudo) << parte;
    vistos.insert(doc.blocos.back().conteudo);
  }
  EXPECT_NE(vista, nullptr);
  EXPECT_TRUE(vistos.count("print('ação ü 😀')\nx = 1  # ``não fecha``\n``"));
  EXPECT_TRUE(std::any_of(vistos.begin(), vistos.end(), [](const std::string& c) {
    return c.starts_with("print('ação ü 😀')\nx = 1  # ``não fecha``\n``\nfim = 2") && !c.ends_with('`');
  }));
  EXPECT_EQ(achar(pedaco.widget(), "codigo-em-transmissao"), nullptr);
}

// A screen reader hears the answer as it streams through a polite live
// region holding the settled pieces alone: the region only grows, one piece
// at a time, and the tail redrawn at every delta stays outside it.
TEST_F(VistaDaMensagem, ARespostaAssentadaEUmaRegiaoVivaQueSoCresce) {
  const std::string tudo = respostaLonga();
  EntradasDaResposta e;
  e.identidade = "m1:resposta";
  e.transmitindo = true;
  GtkWidget* r = RespostaTransmitida(e);
  definirSemAnimacaoDaResposta(r, true);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  GtkWidget* regiao = achar(r, "resposta-assentada");
  ASSERT_NE(regiao, nullptr);

  std::map<std::string, std::string> atributos;
  AtkAttributeSet* lista = atk_object_get_attributes(gtk_widget_get_accessible(regiao));
  for (GSList* l = lista; l; l = l->next) {
    auto* a = static_cast<AtkAttribute*>(l->data);
    atributos[a->name] = a->value;
  }
  atk_attribute_set_free(lista);
  EXPECT_EQ(atributos["live"], "polite");
  EXPECT_EQ(atributos["container-live"], "polite");
  EXPECT_EQ(atributos["atomic"], "false");
  EXPECT_EQ(atributos["relevant"], "additions");

  int adicoes = 0;
  std::set<AtkObject*> grupos;
  auto vigiarGrupos = [&] {
    for (GtkWidget* g : teste::todos(regiao, [](GtkWidget* w) {
           return std::string(gtk_widget_get_name(w)) == "grupo-de-pedacos";
         })) {
      // A group is a window of its own holding the box the pieces join.
      if (GTK_IS_BIN(g)) g = gtk_bin_get_child(GTK_BIN(g));
      AtkObject* o = gtk_widget_get_accessible(g);
      if (!grupos.insert(o).second) continue;
      g_signal_connect(o, "children-changed::add", G_CALLBACK(+[](AtkObject*, guint, gpointer, gpointer d) {
                         ++*static_cast<int*>(d);
                       }),
                       &adicoes);
    }
  };
  auto caudaNaRegiao = [&] {
    return !teste::todos(regiao, [](GtkWidget* w) {
              return std::string(gtk_widget_get_name(w)).find(":cauda:") != std::string::npos;
            }).empty();
  };
  std::string anterior;
  int mudancas = 0, passos = 0;
  for (std::size_t fim = 16; fim < tudo.size(); fim += 16, ++passos) {
    e.texto = tudo.substr(0, fim);
    atualizarRespostaTransmitida(r, e);
    vigiarGrupos();
    ASSERT_FALSE(caudaNaRegiao()) << "at " << fim;
    const std::string agora = todoOTexto(regiao);
    ASSERT_EQ(agora.rfind(anterior, 0), 0u) << "the region only grows, at " << fim;
    if (agora != anterior) ++mudancas;
    anterior = agora;
  }
  ASSERT_GE(passos, 200);
  const int assentados = int(teste::todos(regiao, [](GtkWidget* w) {
                               return std::string(gtk_widget_get_name(w)).find(":assentado-") != std::string::npos;
                             }).size());
  EXPECT_GE(assentados, 20);
  EXPECT_LE(mudancas, assentados) << "once per settled piece, not per delta";
  // A group is watched once it exists: the piece that made it came before.
  EXPECT_GE(adicoes, assentados - int(grupos.size()));
  EXPECT_LE(adicoes, assentados);

  // Inside the region, a settled line's accessible has the region above it.
  GtkWidget* rotulo = nullptr;
  for (GtkWidget* w : teste::todos(regiao, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) {
    rotulo = w;
    break;
  }
  ASSERT_NE(rotulo, nullptr);
  bool dentro = false;
  for (AtkObject* o = gtk_widget_get_accessible(rotulo); o && !dentro; o = atk_object_get_parent(o))
    dentro = o == gtk_widget_get_accessible(regiao);
  EXPECT_TRUE(dentro);
}

// The top of `w` in `ancestral`, from the allocations alone: each is
// relative to the nearest ancestor with a window of its own.
int topoNaAlocacao(GtkWidget* w, GtkWidget* ancestral) {
  const auto topo = [](GtkWidget* x) {
    GtkAllocation a;
    gtk_widget_get_allocation(x, &a);
    return a.y;
  };
  int y = 0;
  for (GtkWidget* p = w; p && p != ancestral; p = gtk_widget_get_parent(p))
    if (p == w || gtk_widget_get_has_window(p)) y += topo(p);
  return gtk_widget_get_has_window(ancestral) ? y : y - topo(ancestral);
}

// Hundreds of settled pieces span many groups and boxes of groups: the
// region still reads in the answer's order, and a new answer starts clean.
TEST_F(VistaDaMensagem, MuitosGruposDePedacosLeemNaOrdemDaResposta) {
  auto paragrafos = [](int de, int ate) {
    std::string s;
    for (int i = de; i < ate; ++i) s += "Parágrafo " + std::to_string(i) + ".\n\n";
    return s;
  };
  // The region's lines from top to bottom, as laid out: pieces far from the
  // view rest unrealized, so their place is read from the allocations.
  auto linhas = [](GtkWidget* regiao) {
    std::vector<std::pair<int, std::string>> porAltura;
    for (GtkWidget* w : teste::todos(regiao, [](GtkWidget* w) { return GTK_IS_LABEL(w) || GTK_IS_TEXT_VIEW(w); })) {
      if (gtk_widget_get_allocated_width(w) <= 1) continue;
      const int y = topoNaAlocacao(w, regiao);
      std::istringstream in(textoDaVista(w));
      for (std::string l; std::getline(in, l);)
        if (!l.empty()) porAltura.emplace_back(y, l);
    }
    std::stable_sort(porAltura.begin(), porAltura.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> r;
    for (auto& [y, l] : porAltura) r.push_back(std::move(l));
    return r;
  };
  EntradasDaResposta e;
  e.identidade = "m1:resposta";
  e.transmitindo = true;
  GtkWidget* rolagem = nullptr;
  GtkWidget* r = respostaRolavel(e, rolagem);
  GtkWidget* regiao = achar(r, "resposta-assentada");
  ASSERT_NE(regiao, nullptr);
  constexpr int kTotal = 1100; // past two boxes of 16 groups of 32
  // A paragraph a delta: each settles as a piece of its own.
  e.texto.clear();
  for (int i = 0; i < kTotal; ++i) {
    e.texto += paragrafos(i, i + 1);
    atualizarRespostaTransmitida(r, e);
    if (i % 100 == 0) teste::girar(std::chrono::milliseconds(1));
  }
  // Laid out, the pieces read in order. A thousand pieces streamed one a
  // delta take about half a minute to settle into their boxes even on an idle
  // machine, so the wait is long: how fast belongs to the benches.
  auto emOrdem = [&](std::size_t minimo) {
    const std::vector<std::string> l = linhas(regiao);
    if (l.size() < minimo) return false;
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i] != "Parágrafo " + std::to_string(i) + ".") return false;
    return true;
  };
  EXPECT_TRUE(teste::esperarAte([&] { return emOrdem(kTotal - 1); }, std::chrono::seconds(120)));

  e.identidade = "m2:resposta";
  e.texto = paragrafos(0, 3);
  atualizarRespostaTransmitida(r, e);
  EXPECT_LE(linhas(regiao).size(), 3u) << "the first answer's pieces are gone";
  for (int i = 3; i < 600; ++i) {
    e.texto += paragrafos(i, i + 1);
    atualizarRespostaTransmitida(r, e);
  }
  EXPECT_TRUE(teste::esperarAte([&] { return emOrdem(599); }, std::chrono::seconds(120)));
}

namespace {

int janelasSob(GdkWindow* w) {
  int n = 1;
  for (GList* l = gdk_window_peek_children(w); l; l = l->next) n += janelasSob(GDK_WINDOW(l->data));
  return n;
}

} // namespace

// Every frame walks each window of the toplevel: settled pieces far from the
// view rest unrealized, so the windows stay as many at 600 pieces as at 200,
// the heights stay, and a piece scrolled to (or holding the focus) is drawn.
TEST_F(VistaDaMensagem, PedacosLongeDaVistaRepousamSemMudarDeAltura) {
  auto secoes = [](int de, int ate) {
    std::string s;
    for (int i = de; i < ate; ++i)
      s += "Parágrafo " + std::to_string(i) + " com texto bastante para passar do mínimo de um pedaço, que é de "
           "quatrocentas unidades: mais uma frase, e outra, e ainda outra, até que a linha quebre duas vezes ou "
           "três na largura da janela de teste, como numa resposta de verdade.\n\n```cpp\nint x" +
           std::to_string(i) + " = " + std::to_string(i) + ";\n```\n\n";
    return s;
  };
  EntradasDaResposta e;
  e.identidade = "m1:resposta";
  e.transmitindo = true;
  GtkWidget* rolagem = nullptr;
  GtkWidget* r = respostaRolavel(e, rolagem);
  GtkAdjustment* ajuste = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  auto pecas = [r] {
    return teste::todos(r, [](GtkWidget* w) {
      return std::string(gtk_widget_get_name(w)).find(":assentado-") != std::string::npos;
    });
  };
  auto crescerAte = [&](int secoesAte, int de) {
    for (int i = de; i < secoesAte; ++i) {
      e.texto += secoes(i, i + 1);
      atualizarRespostaTransmitida(r, e);
      if (i % 20 == 0) teste::girar(std::chrono::milliseconds(1));
    }
    // Settled: every piece laid out and the heights the same in two looks.
    double antes = -1;
    ASSERT_TRUE(teste::esperarAte([&] {
      teste::girar(std::chrono::milliseconds(50));
      const auto ps = pecas();
      if (ps.size() + 2 < std::size_t(secoesAte) || gtk_widget_get_allocated_width(ps.back()) <= 1) return false;
      const double agora = gtk_adjustment_get_upper(ajuste);
      const bool quieto = agora == antes;
      antes = agora;
      return quieto;
    }, std::chrono::seconds(60)));
  };
  crescerAte(200, 0);
  const int janelasCom200 = janelasSob(gtk_widget_get_window(janela));
  crescerAte(600, 200);
  EXPECT_TRUE(teste::esperarAte([&] { return janelasSob(gtk_widget_get_window(janela)) <= janelasCom200 + 20; }))
      << janelasSob(gtk_widget_get_window(janela)) << " windows at 600 pieces, " << janelasCom200 << " at 200";
  const auto ps = pecas();
  ASSERT_GE(ps.size(), 500u);
  EXPECT_TRUE(gtk_widget_get_realized(ps.front())) << "in view";
  EXPECT_FALSE(gtk_widget_get_realized(ps[ps.size() / 2])) << "far from the view";

  // Resting keeps every height: reading to the end finds each piece below
  // the last, drawn when it is in view, and the first now rests.
  const double altura = gtk_adjustment_get_upper(ajuste);
  GtkWidget* texto = teste::todos(ps.front(), [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); }).front();
  gtk_widget_grab_focus(texto);
  ASSERT_TRUE(teste::esperarAte([&] {
    gtk_adjustment_set_value(ajuste, gtk_adjustment_get_upper(ajuste) / 2);
    return gtk_widget_get_mapped(ps[ps.size() / 2]);
  }));
  ASSERT_TRUE(teste::esperarAte([&] {
    gtk_adjustment_set_value(ajuste, gtk_adjustment_get_upper(ajuste) - gtk_adjustment_get_page_size(ajuste));
    return gtk_widget_get_mapped(ps[ps.size() - 2]) && !gtk_widget_get_realized(ps[ps.size() / 2]);
  }));
  EXPECT_EQ(gtk_adjustment_get_upper(ajuste), altura);
  EXPECT_TRUE(gtk_widget_get_realized(ps.front())) << "holds the focus";
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(janela)), texto);
  EXPECT_NE(textoDaVista(texto).find("Parágrafo 0 "), std::string::npos);
  for (std::size_t i = 1; i < ps.size(); ++i)
    ASSERT_LT(topoNaAlocacao(ps[i - 1], r), topoNaAlocacao(ps[i], r)) << i;
}

// An answer opened whole makes its blocks as they scroll in; those left
// far behind rest as settled pieces do: reading it through keeps the windows
// as many as a few screens hold, the heights stay, and the start is drawn
// again when scrolled back to.
TEST_F(VistaDaMensagem, UmaRespostaAbertaInteiraRepousaOsBlocosDeixadosParaTras) {
  std::string texto;
  constexpr int kSecoes = 240;
  for (int i = 0; i < kSecoes; ++i)
    texto += "Parágrafo " + std::to_string(i) + " com texto bastante para ocupar uma linha inteira da janela.\n\n"
             "```cpp\nint x" + std::to_string(i) + " = " + std::to_string(i) + ";\n```\n\n";
  EntradasDaResposta e{.texto = texto, .identidade = "m20:resposta"};
  GtkWidget* rolagem = nullptr;
  GtkWidget* r = respostaRolavel(e, rolagem);
  GtkAdjustment* ajuste = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  auto paragrafos = [r] {
    return teste::todos(r, [](GtkWidget* w) {
      return GTK_IS_TEXT_VIEW(w) && std::string(gtk_widget_get_name(w)) == "texto-da-resposta";
    });
  };
  ASSERT_TRUE(teste::esperarAte([&] { return !paragrafos().empty(); }));
  teste::girar(300ms);
  ASSERT_LT(paragrafos().size(), std::size_t(kSecoes) / 2) << "made as they scroll in";
  const int janelasNoInicio = janelasSob(gtk_widget_get_window(janela));
  GtkWidget* primeiro = paragrafos().front();
  int maisJanelas = 0;
  // A screen at a time to the end, every block made.
  ASSERT_TRUE(teste::esperarAte([&] {
    const double fim = gtk_adjustment_get_upper(ajuste) - gtk_adjustment_get_page_size(ajuste);
    gtk_adjustment_set_value(ajuste, std::min(fim, gtk_adjustment_get_value(ajuste) +
                                                       gtk_adjustment_get_page_size(ajuste)));
    teste::girar(30ms);
    teste::esvaziar();
    maisJanelas = std::max(maisJanelas, janelasSob(gtk_widget_get_window(janela)));
    return paragrafos().size() == std::size_t(kSecoes) && gtk_adjustment_get_value(ajuste) >= fim - 0.5 &&
           fim == gtk_adjustment_get_upper(ajuste) - gtk_adjustment_get_page_size(ajuste);
  }, std::chrono::seconds(60)));
  teste::girar(200ms);
  EXPECT_LE(maisJanelas, 2 * janelasNoInicio + 20) << janelasNoInicio << " windows at the start";
  EXPECT_FALSE(gtk_widget_get_realized(primeiro)) << "far behind the view";
  EXPECT_TRUE(gtk_widget_get_mapped(paragrafos().back())) << "in view";
  const double altura = gtk_adjustment_get_upper(ajuste);
  const auto ps = paragrafos();
  for (std::size_t i = 1; i < ps.size(); ++i)
    ASSERT_LT(topoNaAlocacao(ps[i - 1], r), topoNaAlocacao(ps[i], r)) << i;
  ASSERT_TRUE(teste::esperarAte([&] {
    gtk_adjustment_set_value(ajuste, 0);
    return gtk_widget_get_mapped(primeiro) && !gtk_widget_get_realized(ps.back());
  }));
  EXPECT_EQ(gtk_adjustment_get_upper(ajuste), altura);
  EXPECT_NE(textoDaVista(primeiro).find("Parágrafo 0 "), std::string::npos);
}

TEST_F(VistaDaMensagem, RevelacaoSuaveEDesligadaPelaPlataforma) {
  EntradasDaResposta e;
  e.identidade = "m1:resposta";
  e.transmitindo = true;
  e.texto = std::string(3000, 'a');
  GtkWidget* r = RespostaTransmitida(e);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  EXPECT_TRUE(respostaRevelando(r));
  teste::girar(100ms);
  const std::size_t parcial = todoOTexto(r).size();
  EXPECT_GT(parcial, 1u);
  EXPECT_LT(parcial, 3000u);
  // A shorter text for the same answer is a step back: nothing is lost.
  e.texto = std::string(10, 'a');
  atualizarRespostaTransmitida(r, e);
  definirSemAnimacaoDaResposta(r, true);
  EXPECT_FALSE(respostaRevelando(r));
  EXPECT_NE(todoOTexto(r).find(std::string(3000, 'a')), std::string::npos);
}

TEST_F(VistaDaMensagem, ImagemDaWebSoDepoisDoPedido) {
  fakes::ProvedorDeIa servidor;
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 4);
  gdk_pixbuf_fill(p, 0xff0000ff);
  gchar* png = nullptr;
  gsize tamanho = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(p, &png, &tamanho, "png", nullptr, nullptr));
  g_object_unref(p);
  auto roteiro = fakes::RoteiroDaResposta::inteira(200, std::string(png, tamanho));
  roteiro.cabecalhos = {{"Content-Type", "image/png"}};
  g_free(png);
  servidor.responder("GET", "/a.png", roteiro);

  Message m = mensagem("assistant", "Veja ![gráfico](" + servidor.endereco() + "/a.png) e ![senha](/etc/passwd)");
  GtkWidget* v = mostrar(entradas(m));
  teste::girar(100ms);
  EXPECT_TRUE(servidor.pedidos().empty());
  EXPECT_EQ(textoDe(achar(v, "imagem-externa-host")).find("127.0.0.1") != std::string::npos, true);
  EXPECT_NE(achar(v, "imagem-recusada"), nullptr);
  EXPECT_EQ(achar(v, "imagem-da-resposta"), nullptr);
  clicar(v, "carregar-imagem");
  ASSERT_TRUE(teste::esperarAte([&] { return achar(v, "imagem-da-resposta") != nullptr; }));
  EXPECT_EQ(servidor.pedidos().size(), 1u);
}

TEST_F(VistaDaMensagem, ImagemDoAplicativoELidaNumTrabalhador) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 4);
  gdk_pixbuf_fill(p, 0x00ff00ff);
  const std::string caminho = pastaDoApp() + "/local.png";
  ASSERT_TRUE(gdk_pixbuf_save(p, caminho.c_str(), "png", nullptr, nullptr));
  g_object_unref(p);

  GtkWidget* v = mostrar(entradas(mensagem("assistant", "Aqui: ![local](" + caminho + ")")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(v, "imagem-da-resposta") != nullptr; }));
  EXPECT_EQ(achar(v, "imagem-falhou"), nullptr);
}

TEST_F(VistaDaMensagem, ImagemMarcadaComoSensivelSoAparecePedida) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 40);
  gdk_pixbuf_fill(p, 0x0000ffff);
  const std::string caminho = pastaDoApp() + "/sensivel.png";
  ASSERT_TRUE(gdk_pixbuf_save(p, caminho.c_str(), "png", nullptr, nullptr));
  g_object_unref(p);
  gchar* uri = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
  const std::string marcada = std::string(uri) + "#zerezi-sensitive";
  g_free(uri);

  GtkWidget* v = mostrar(entradas(mensagem("assistant", "Aqui: ![foto](" + marcada + ")")));
  ASSERT_TRUE(teste::esperarAte([&] { return achar(v, "imagem-sensivel-desfocada") != nullptr; }));
  EXPECT_EQ(achar(v, "imagem-da-resposta"), nullptr);
  EXPECT_EQ(achar(v, "imagem-falhou"), nullptr);
  clicar(v, "revelar-imagem-da-resposta");
  ASSERT_TRUE(teste::esperarAte([&] { return achar(v, "imagem-da-resposta") != nullptr; }));
  EXPECT_EQ(achar(v, "imagem-sensivel-desfocada"), nullptr);
}

TEST_F(VistaDaMensagem, MenuDoTextoTrazAsAcoesDaMensagem) {
  Message m = mensagem("assistant", "Um texto para citar.");
  GtkWidget* v = mostrar(entradas(m));
  GtkWidget* texto = achar(v, "texto-da-resposta");
  ASSERT_NE(texto, nullptr);
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  g_signal_emit_by_name(texto, "populate-popup", menu);
  gtk_menu_item_activate(GTK_MENU_ITEM(achar(menu, "selecao-citar")));
  gtk_menu_item_activate(GTK_MENU_ITEM(achar(menu, "selecao-criar-tarefa")));
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  EXPECT_EQ(codigos, (std::vector<std::string>{"citar", "criar_tarefa"}));
}

TEST_F(VistaDaMensagem, RespostaVisualDeVariasMensagens) {
  Message primeira = mensagem("assistant", "um");
  Message meio = mensagem("assistant", "dois");
  Message ultima = mensagem("assistant", "três");
  EntradasDaMensagem a = entradas(primeira), b = entradas(meio), c = entradas(ultima);
  a.fechaResposta = b.fechaResposta = false;
  b.continuaResposta = c.continuaResposta = true;
  c.textoDaResposta = "um\n\ndois\n\ntrês";
  GtkWidget* va = mostrar(a);
  GtkWidget* vb = mostrar(b);
  GtkWidget* vc = mostrar(c);
  EXPECT_NE(achar(va, "cabecalho-da-resposta"), nullptr);
  EXPECT_EQ(achar(vb, "cabecalho-da-resposta"), nullptr);
  EXPECT_EQ(achar(vc, "cabecalho-da-resposta"), nullptr);
  EXPECT_EQ(achar(va, "acoes-da-mensagem"), nullptr);
  EXPECT_EQ(achar(vb, "acoes-da-mensagem"), nullptr);
  clicar(vc, "copiar-mensagem");
  char* copiado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(copiado, nullptr);
  EXPECT_STREQ(copiado, "um\n\ndois\n\ntrês");
  g_free(copiado);
}

TEST_F(VistaDaMensagem, BlocosDeTextoIguaisSalvamComSuaOcorrencia) {
  std::vector<std::tuple<std::string, std::string, int>> salvos;
  EntradasDaResposta e;
  e.identidade = "m9:resposta";
  e.texto = "```text\nigual\n```\n\nmeio\n\n```text\nigual\n```";
  e.aoSalvarTextoEditavel = [&](std::string antes, std::string novo, int i) -> base::Tarefa<bool> {
    salvos.emplace_back(antes, novo, i);
    co_return true;
  };
  GtkWidget* r = RespostaTransmitida(e);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  auto blocos = teste::todos(r, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "bloco-texto-editavel"; });
  ASSERT_EQ(blocos.size(), 2u);
  EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(blocos[0]), "chave")), "texto-editavel:m9:resposta:0");
  EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(blocos[1]), "chave")), "texto-editavel:m9:resposta:1");
  clicar(blocos[1], "editar-bloco-texto");
  GtkWidget* campo = achar(blocos[1], "campo-bloco-texto");
  ASSERT_NE(campo, nullptr);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), "outro", -1);
  clicar(blocos[1], "salvar-bloco-texto");
  ASSERT_TRUE(teste::esperarAte([&] { return !salvos.empty(); }));
  EXPECT_EQ(salvos[0], std::make_tuple(std::string("igual"), std::string("outro"), 1));
  ASSERT_TRUE(teste::esperarAte([&] { return textoDe(achar(blocos[1], "texto-bloco-texto")) == "outro"; }));
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(blocos[1], "desfazer-bloco-texto")));
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(blocos[1], "refazer-bloco-texto")));
}

TEST_F(VistaDaMensagem, RespostaLongaAbertaInteiraChegaEmPartesNaOrdemEComAsOcorrencias) {
  // Opened from the history the answer is one piece: its first blocks at
  // once, the rest over the next frames, in order, and an editable block far
  // down keeps its occurrence among those of the same text.
  std::string texto;
  constexpr int kSecoes = 40;
  for (int i = 0; i < kSecoes; ++i) texto += "Parágrafo " + std::to_string(i) + ".\n\n```text\nigual\n```\n\n";
  EntradasDaResposta e;
  e.identidade = "m7:resposta";
  e.texto = texto;
  e.aoSalvarTextoEditavel = [](std::string, std::string, int) -> base::Tarefa<bool> { co_return true; };
  GtkWidget* r = RespostaTransmitida(e);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  // Not all at once; then every one, in order, each with its occurrence.
  auto chegamEmOrdem = [&](GtkWidget* raiz, const std::string& identidade) {
    auto editaveis = [raiz] {
      return teste::todos(raiz, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "bloco-texto-editavel"; });
    };
    EXPECT_LT(editaveis().size(), std::size_t(kSecoes)) << identidade << ": not every block is made at once";
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return editaveis().size() == std::size_t(kSecoes); })) << identidade;
    const auto blocos = editaveis();
    for (int i = 0; i < kSecoes; ++i)
      EXPECT_EQ(std::string(static_cast<const char*>(g_object_get_data(G_OBJECT(blocos[std::size_t(i)]), "chave"))),
                "texto-editavel:" + identidade + ":" + std::to_string(i));
  };
  chegamEmOrdem(r, "m7:resposta");
  const auto textos = teste::todos(r, [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w) && std::string(gtk_widget_get_name(w)) == "texto-da-resposta"; });
  ASSERT_EQ(textos.size(), std::size_t(kSecoes));
  for (int i = 0; i < kSecoes; ++i) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(textos[std::size_t(i)]));
    GtkTextIter a, z;
    gtk_text_buffer_get_bounds(b, &a, &z);
    gchar* t = gtk_text_buffer_get_text(b, &a, &z, FALSE);
    EXPECT_EQ(std::string(t), "Parágrafo " + std::to_string(i) + ".");
    g_free(t);
  }

  // Drawn again before the rest has come: the blocks still waiting keep
  // their places and occurrences, and come with the new end.
  GtkWidget* outra = RespostaTransmitida(EntradasDaResposta{.texto = texto, .identidade = "m8:resposta"});
  gtk_box_pack_start(GTK_BOX(caixa), outra, FALSE, FALSE, 0);
  atualizarRespostaTransmitida(outra, EntradasDaResposta{.texto = texto + "Fim.", .identidade = "m8:resposta"});
  chegamEmOrdem(outra, "m8:resposta");
  EXPECT_NE(todoOTexto(outra).find("Fim."), std::string::npos);
}

TEST_F(VistaDaMensagem, UmaRespostaAbertaInteiraEntraNaJanelaPoucosBlocosPorQuadro) {
  // The blocks made out of the window join it a box of two at a time, in a
  // frame of its own: a frame styles and lays out every block joining it,
  // and a box of sixteen held one for 40-55 ms.
  std::string texto;
  constexpr int kSecoes = 40;
  for (int i = 0; i < kSecoes; ++i) texto += "Parágrafo " + std::to_string(i) + ".\n\n```cpp\nint x = " + std::to_string(i) + ";\n```\n\n";
  GtkWidget* r = RespostaTransmitida(EntradasDaResposta{.texto = texto, .identidade = "m10:resposta"});
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  // Paragraphs in the window after each frame.
  struct NaJanela {
    GtkWidget* resposta;
    std::vector<std::size_t> porQuadro;
    std::size_t agora() const {
      return teste::todos(resposta, [](GtkWidget* w) {
               return GTK_IS_TEXT_VIEW(w) && gtk_widget_get_mapped(w) &&
                      std::string(gtk_widget_get_name(w)) == "texto-da-resposta";
             })
          .size();
    }
  } naJanela{r, {}};
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  ASSERT_NE(relogio, nullptr);
  const gulong aoPintar = g_signal_connect_after(relogio, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer d) {
                                                   auto& n = *static_cast<NaJanela*>(d);
                                                   n.porQuadro.push_back(n.agora());
                                                 }),
                                                 &naJanela);
  gtk_widget_show_all(janela);
  const bool todos = teste::esperarAte([&] { return naJanela.agora() == std::size_t(kSecoes); });
  g_signal_handler_disconnect(relogio, aoPintar);
  ASSERT_TRUE(todos);
  const auto& n = naJanela.porQuadro;
  std::size_t maior = 0;
  // Past the first frame, which shows the blocks made at once.
  for (std::size_t i = 1; i < n.size(); ++i)
    if (n[i - 1] > 0) maior = std::max(maior, n[i] - std::min(n[i], n[i - 1]));
  EXPECT_LE(maior, 2u);
}

namespace {

// Counts each widget's allocations from when it is watched.
struct Alocacoes {
  std::map<GtkWidget*, int> vezes;
  void vigiar(GtkWidget* w) {
    vezes[w] = 0;
    g_signal_connect(w, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle*, gpointer d) {
                       ++static_cast<Alocacoes*>(d)->vezes[w];
                     }),
                     this);
  }
  int total() const {
    int n = 0;
    for (const auto& [w, k] : vezes) n += k;
    return n;
  }
  void soltar() {
    for (const auto& [w, k] : vezes) g_signal_handlers_disconnect_by_data(w, this);
  }
};

int topoNaJanela(GtkWidget* w) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(w, gtk_widget_get_toplevel(w), 0, 0, &x, &y);
  return y;
}

} // namespace

TEST_F(VistaDaMensagem, AColunaAncoradaCresceEmCimaEMoveSeInteiraSemAlocarDeNovoOQueTem) {
  GtkWidget* grade = gtk_grid_new();
  gtk_orientable_set_orientation(GTK_ORIENTABLE(grade), GTK_ORIENTATION_VERTICAL);
  gtk_grid_set_column_homogeneous(GTK_GRID(grade), TRUE);
  auto paragrafo = [](const char* texto) {
    GtkWidget* t = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(t), GTK_WRAP_WORD_CHAR);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(t)), texto, -1);
    gtk_widget_show(t);
    return t;
  };
  std::vector<GtkWidget*> blocos;
  for (int i = 0; i < 6; ++i) {
    blocos.push_back(paragrafo(("bloco " + std::to_string(i)).c_str()));
    gtk_grid_attach(GTK_GRID(grade), blocos.back(), 0, 10 + i, 1, 1);
  }
  GtkWidget* coluna = ColunaAncorada(grade);
  // The room held above the blocks is the column's own.
  GtkWidget* peca = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(peca, -1, 400);
  gtk_box_pack_end(GTK_BOX(peca), coluna, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), peca, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  teste::girar(100ms);
  ASSERT_GT(gtk_widget_get_allocated_height(blocos.back()), 1);
  // At the bottom of the room.
  EXPECT_EQ(topoNaJanela(blocos.back()) + gtk_widget_get_allocated_height(blocos.back()),
            topoNaJanela(peca) + gtk_widget_get_allocated_height(peca));

  std::vector<int> antes;
  for (GtkWidget* b : blocos) antes.push_back(topoNaJanela(b));
  Alocacoes a;
  for (GtkWidget* b : blocos) a.vigiar(b);
  // Blocks put above: those there stay where they are, not allocated again.
  for (int i = 0; i < 3; ++i) gtk_grid_attach(GTK_GRID(grade), paragrafo("acima"), 0, 9 - i, 1, 1);
  teste::girar(100ms);
  for (std::size_t i = 0; i < blocos.size(); ++i) EXPECT_EQ(topoNaJanela(blocos[i]), antes[i]) << i;
  EXPECT_EQ(a.total(), 0);

  // The room let go: the blocks move up as one, still not allocated again.
  const int altura = gtk_widget_get_allocated_height(grade);
  const int descida = gtk_widget_get_allocated_height(peca) - altura;
  ASSERT_GT(descida, 0);
  gtk_widget_set_size_request(peca, -1, -1);
  teste::girar(100ms);
  EXPECT_EQ(gtk_widget_get_allocated_height(peca), altura);
  for (std::size_t i = 0; i < blocos.size(); ++i) EXPECT_EQ(topoNaJanela(blocos[i]), antes[i] - descida) << i;
  EXPECT_EQ(a.total(), 0);
  a.soltar();
}

TEST_F(VistaDaMensagem, UmaRespostaAbertaDoFimSoltaOEspacoAcimaSemAlocarDeNovoOsBlocos) {
  // Opened at its end, a long answer holds room above for the blocks still
  // to come; once all are made the room goes and the blocks move up as one.
  // Allocating each again cost a long answer a frame of 55-114 ms.
  std::string texto;
  constexpr int kSecoes = 40;
  for (int i = 0; i < kSecoes; ++i)
    texto += "Parágrafo " + std::to_string(i) + ".\n\n```cpp\nint x = " + std::to_string(i) + ";\n```\n\n";
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(rolagem, -1, 300);
  gtk::marcarQueSegueOFim(rolagem, true);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);
  GtkWidget* r = RespostaTransmitida(EntradasDaResposta{.texto = texto, .identidade = "m12:resposta"});
  gtk_container_add(GTK_CONTAINER(rolagem), r);
  auto paragrafos = [r] {
    return teste::todos(r, [](GtkWidget* w) {
      return GTK_IS_TEXT_VIEW(w) && std::string(gtk_widget_get_name(w)) == "texto-da-resposta";
    });
  };
  // Two blocks before the first frame: the first code blocks of a session
  // load their grammar, and six held that frame 90 ms.
  EXPECT_LE(paragrafos().size() + teste::todos(r, [](GtkWidget* w) {
                                    return std::string(gtk_widget_get_name(w)) == "bloco_de_codigo";
                                  }).size(),
            2u);
  gtk_widget_show_all(janela);
  const auto pecas = teste::todos(r, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)).starts_with("markdown:"); });
  ASSERT_EQ(pecas.size(), 1u);
  GtkWidget* peca = pecas[0];
  // When the room goes, every block laid out until then is watched.
  Alocacoes a;
  bool soltou = false;
  std::function<void()> aoSoltar = [&] {
    if (soltou) return;
    int altura = 0;
    gtk_widget_get_size_request(peca, nullptr, &altura);
    if (altura > 0) return;
    soltou = true;
    for (GtkWidget* p : paragrafos())
      if (gtk_widget_get_allocated_width(p) > 1) a.vigiar(p);
  };
  const gulong aviso = g_signal_connect_swapped(peca, "notify::height-request", G_CALLBACK(+[](gpointer d) {
                                                  (*static_cast<std::function<void()>*>(d))();
                                                }),
                                                &aoSoltar);
  GtkAdjustment* ajuste = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  // Read up to the start, as a person would.
  ASSERT_TRUE(teste::esperarAte([&] {
    gtk_adjustment_set_value(ajuste, 0);
    return paragrafos().size() == std::size_t(kSecoes) && soltou;
  }));
  teste::girar(100ms);
  g_signal_handler_disconnect(peca, aviso);
  a.soltar();
  ASSERT_GT(a.vezes.size(), std::size_t(kSecoes / 2));
  EXPECT_EQ(a.total(), 0);
  // In order, the last at the bottom; those far from the view rest, so
  // their place is read from the allocations.
  const auto ps = paragrafos();
  for (std::size_t i = 1; i < ps.size(); ++i) EXPECT_LT(topoNaAlocacao(ps[i - 1], r), topoNaAlocacao(ps[i], r)) << i;
}

TEST_F(VistaDaMensagem, UmaRespostaMuitoLongaAbertaInteiraELidaForaDoLacoEChegaSoADaUltimaVez) {
  // Past 48 KB the whole answer is read on a worker: the view comes empty
  // and its blocks once the text is read, editable occurrences counted after
  // the settled pieces as ever; a text drawn again before the read lands
  // shows only the later one, and a view gone meanwhile is left alone.
  auto texto = [](const std::string& palavra) {
    std::string t;
    for (int i = 0; t.size() < 60 * 1024; ++i)
      t += palavra + " " + std::to_string(i) + " com texto bastante para encher a linha de uma resposta.\n\n";
    return t;
  };
  auto paragrafos = [](GtkWidget* raiz) {
    return teste::todos(raiz, [](GtkWidget* w) {
      return GTK_IS_TEXT_VIEW(w) && std::string(gtk_widget_get_name(w)) == "texto-da-resposta";
    });
  };
  GtkWidget* r = RespostaTransmitida(EntradasDaResposta{.texto = texto("Antes"), .identidade = "m10:resposta"});
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  EXPECT_TRUE(paragrafos(r).empty()) << "read off the main loop";
  atualizarRespostaTransmitida(r, EntradasDaResposta{.texto = texto("Depois"), .identidade = "m10:resposta"});
  ASSERT_TRUE(teste::esperarAte([&] { return !paragrafos(r).empty(); }));
  teste::girar(std::chrono::milliseconds(200));
  const std::string visto = todoOTexto(r);
  EXPECT_NE(visto.find("Depois 0 com texto"), std::string::npos);
  EXPECT_EQ(visto.find("Antes"), std::string::npos) << "the earlier read is dropped";

  // A long tail of a streamed answer (a list with no blank line, so nothing
  // of it settles) is read so when the answer ends: its editable block keeps
  // its occurrence among the same text's in the pieces settled before it.
  EntradasDaResposta e;
  e.identidade = "m11:resposta";
  e.transmitindo = true;
  e.aoSalvarTextoEditavel = [](std::string, std::string, int) -> base::Tarefa<bool> { co_return true; };
  GtkWidget* s = RespostaTransmitida(e);
  definirSemAnimacaoDaResposta(s, true);
  gtk_box_pack_start(GTK_BOX(caixa), s, FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  e.texto = "```text\nigual\n```\n\nUm parágrafo.\n\n";
  atualizarRespostaTransmitida(s, e);
  for (int i = 0; e.texto.size() < 60 * 1024; ++i)
    e.texto += "- item " + std::to_string(i) + " de uma lista longa sem linha em branco entre os itens\n";
  e.texto += "```text\nigual\n```\n";
  atualizarRespostaTransmitida(s, e);
  e.transmitindo = false;
  atualizarRespostaTransmitida(s, e);
  auto editaveis = [s] {
    return teste::todos(s, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "bloco-texto-editavel"; });
  };
  EXPECT_EQ(editaveis().size(), 1u) << "the tail's last block comes once it is read";
  ASSERT_TRUE(teste::esperarAte([&] { return editaveis().size() == 2; }));
  EXPECT_EQ(std::string(static_cast<const char*>(g_object_get_data(G_OBJECT(editaveis()[1]), "chave"))),
            "texto-editavel:m11:resposta:1");

  GtkWidget* fugaz = RespostaTransmitida(EntradasDaResposta{.texto = texto("Fugaz"), .identidade = "m12:resposta"});
  gtk_box_pack_start(GTK_BOX(caixa), fugaz, FALSE, FALSE, 0);
  gtk_widget_destroy(fugaz);
  teste::girar(std::chrono::milliseconds(300));
}

TEST_F(VistaDaMensagem, UmPedacoFeitoForaDaJanelaTemNelaAAlturaQuePede) {
  // Its paragraphs were laid out before their font was theirs: once in the
  // window, with nothing else moving, each stands as tall as it asks.
  auto contexto = std::make_shared<ContextoDoMarkdown>();
  contexto->identidade = "m13:resposta";
  VistaDoPedaco pedaco(contexto, "0");
  std::map<std::string, int> contagens;
  pedaco.mostrar("Um parágrafo.\n\nOutro parágrafo, com mais texto.\n\nO último.\n", false, contagens);
  teste::girar(100ms);
  gtk_box_pack_start(GTK_BOX(caixa), pedaco.widget(), FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  teste::girar(300ms);
  const auto ps = teste::todos(pedaco.widget(), [](GtkWidget* w) {
    return GTK_IS_TEXT_VIEW(w) && std::string(gtk_widget_get_name(w)) == "texto-da-resposta";
  });
  ASSERT_FALSE(ps.empty());
  for (GtkWidget* p : ps) {
    int minima = 0;
    gtk_widget_get_preferred_height_for_width(p, gtk_widget_get_allocated_width(p), &minima, nullptr);
    EXPECT_EQ(gtk_widget_get_allocated_height(p), minima);
  }
}

TEST_F(VistaDaMensagem, UmPedacoQueEntraNaJanelaJaSePintaNaAlturaQuePede) {
  // The height mended after an allocation counts in the frame that made it:
  // the first paint that shows the paragraphs shows them at their height.
  gtk_widget_show_all(janela);
  teste::girar(200ms);
  auto contexto = std::make_shared<ContextoDoMarkdown>();
  contexto->identidade = "m14:resposta";
  VistaDoPedaco pedaco(contexto, "0");
  std::map<std::string, int> contagens;
  pedaco.mostrar("Um parágrafo.\n\nOutro parágrafo, com mais texto, longo o bastante para quebrar a linha "
                 "numa janela de setecentos pixels de largura, e ainda mais um pouco.\n\nO último.\n",
                 false, contagens);
  struct Primeira {
    GtkWidget* raiz;
    std::vector<std::pair<int, int>> alturas;
  } primeira{pedaco.widget()};
  auto aoPintar = +[](GdkFrameClock*, gpointer d) {
    auto& p = *static_cast<Primeira*>(d);
    if (!p.alturas.empty()) return;
    for (GtkWidget* w : teste::todos(p.raiz, [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); })) {
      if (!gtk_widget_get_mapped(w) || gtk_widget_get_allocated_width(w) <= 1) continue;
      int minima = 0;
      gtk_widget_get_preferred_height_for_width(w, gtk_widget_get_allocated_width(w), &minima, nullptr);
      p.alturas.emplace_back(gtk_widget_get_allocated_height(w), minima);
    }
  };
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  const gulong id = g_signal_connect(relogio, "paint", G_CALLBACK(aoPintar), &primeira);
  gtk_box_pack_start(GTK_BOX(caixa), pedaco.widget(), FALSE, FALSE, 0);
  gtk_widget_show_all(pedaco.widget());
  teste::girar(300ms);
  g_signal_handler_disconnect(relogio, id);
  ASSERT_FALSE(primeira.alturas.empty());
  for (const auto& [dada, pedida] : primeira.alturas) EXPECT_EQ(dada, pedida);
}

TEST_F(VistaDaMensagem, UmPedacoLongoGuardaOEspacoEntreBlocosAoCrescerEEncolher) {
  // Sections of one paragraph and one code block, all alike: the paragraphs
  // are evenly spaced wherever the blocks sit, and a piece drawn smaller
  // takes the height a piece drawn that size at once takes.
  auto texto = [](int secoes) {
    std::string t;
    for (int i = 0; i < secoes; ++i) t += "Parágrafo " + std::to_string(i) + ".\n\n```python\nx = 0\n```\n\n";
    return t;
  };
  auto contexto = std::make_shared<ContextoDoMarkdown>();
  contexto->identidade = "m9:resposta";
  VistaDoPedaco pedaco(contexto, "0");
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(rolagem, 600, 400);
  GtkWidget* pedacos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), pedacos);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pedacos), pedaco.widget(), FALSE, FALSE, 0);
  gtk_widget_show_all(janela);
  auto altura = [](GtkWidget* w) {
    int minima = 0, natural = 0;
    gtk_widget_get_preferred_height_for_width(w, 600, &minima, &natural);
    return natural;
  };
  auto paragrafosDe = [](GtkWidget* raiz) {
    return teste::todos(raiz, [](GtkWidget* w) {
      return GTK_IS_TEXT_VIEW(w) && std::string(gtk_widget_get_name(w)) == "texto-da-resposta";
    });
  };
  // Blocks past a screen below the view wait until it comes near them.
  GtkAdjustment* ajuste = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  auto rolandoAte = [&](GtkWidget* w, int secoes) {
    return teste::esperarAte(
        [&] {
          gtk_adjustment_set_value(ajuste, gtk_adjustment_get_upper(ajuste));
          return paragrafosDe(w).size() == std::size_t(secoes);
        },
        30s);
  };
  // 140 sections are 280 blocks: more than one box of boxes.
  for (const int secoes : {40, 10, 140, 17}) {
    std::map<std::string, int> contagens;
    pedaco.mostrar(texto(secoes), false, contagens);
    ASSERT_TRUE(rolandoAte(pedaco.widget(), secoes)) << secoes;
    teste::girar(100ms);
    const auto ps = paragrafosDe(pedaco.widget());
    // Blocks far from the view rest: their places come from the allocations.
    std::vector<int> ys;
    for (GtkWidget* p : ps) ys.push_back(topoNaAlocacao(p, pedaco.widget()));
    for (std::size_t i = 2; i < ys.size(); ++i) ASSERT_EQ(ys[i] - ys[i - 1], ys[1] - ys[0]) << secoes << " at " << i;

    VistaDoPedaco inteiro(contexto, "1");
    gtk_box_pack_start(GTK_BOX(pedacos), inteiro.widget(), FALSE, FALSE, 0);
    std::map<std::string, int> outras;
    inteiro.mostrar(texto(secoes), false, outras);
    ASSERT_TRUE(rolandoAte(inteiro.widget(), secoes)) << secoes;
    teste::girar(100ms);
    EXPECT_EQ(altura(pedaco.widget()), altura(inteiro.widget())) << secoes;
  }
}

TEST_F(VistaDaMensagem, NovaIdentidadeRecomecaARevelacao) {
  std::string longo;
  for (int i = 0; i < 20; ++i) longo += "Linha de texto número " + std::to_string(i) + " com bastante conteúdo aqui.\n\n";
  EntradasDaResposta e;
  e.identidade = "m1:resposta";
  e.texto = longo;
  GtkWidget* r = RespostaTransmitida(e);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  EXPECT_NE(todoOTexto(r).find("número 19"), std::string::npos);
  e.identidade = "m2:resposta";
  e.transmitindo = true;
  e.texto = "novo começo";
  atualizarRespostaTransmitida(r, e);
  EXPECT_EQ(todoOTexto(r).find("número"), std::string::npos);
  EXPECT_TRUE(respostaRevelando(r));
  ASSERT_TRUE(teste::esperarAte([&] { return todoOTexto(r).find("novo começo") != std::string::npos; }));
}

TEST_F(VistaDaMensagem, RecusaDaContaDizQuandoACotaVolta) {
  Message m = mensagem("assistant", "", "failed");
  m.error = "daily_limit_reached: Você usou a cota de hoje. Ela volta amanhã.";
  GtkWidget* v = mostrar(entradas(m));
  GtkWidget* caminho = achar(v, "caminho-da-recusa");
  ASSERT_NE(caminho, nullptr);
  EXPECT_NE(todoOTexto(caminho).find("meia-noite"), std::string::npos);
  m.error = "outra falha qualquer";
  EXPECT_EQ(achar(mostrar(entradas(m)), "caminho-da-recusa"), nullptr);
}

TEST_F(VistaDaMensagem, MensagensDeUmChatCompartilhado) {
  Message daAna = mensagem("user", "oi, time");
  daAna.definirAutor({{"id", "u2"}, {"sid", "s1"}, {"nome", "Ana"}, {"encaminhada", true}});
  GtkWidget* a = mostrar(entradas(daAna));
  ASSERT_NE(achar(a, "mensagem-de-u2"), nullptr);
  EXPECT_EQ(textoDe(achar(a, "autor-da-mensagem")), "Ana");
  EXPECT_EQ(textoDe(achar(a, "texto-da-conversa")), "oi, time");
  EXPECT_NE(todoOTexto(a).find("Encaminhada"), std::string::npos);
  EXPECT_EQ(achar(a, "bolha-do-usuario"), nullptr);
  // Another member's file is there to open in the viewer.
  EXPECT_EQ(achar(a, "ficha-doc"), nullptr);
  ContentPart::Campos doc;
  doc.type = "doc";
  doc.path = "/tmp/plano.pdf";
  doc.nome = "plano.pdf";
  daAna.parts.insert(daAna.parts.begin() + 1, ContentPart(doc));
  GtkWidget* comArquivo = mostrar(entradas(daAna));
  ASSERT_NE(achar(comArquivo, "ficha-doc"), nullptr);
  EXPECT_NE(textoDe(achar(comArquivo, "ficha-doc")).find("plano.pdf"), std::string::npos);

  Message aviso = mensagem("system", "Ana entrou na sala");
  aviso.definirAutor({{"aviso", true}});
  EXPECT_EQ(textoDe(achar(mostrar(entradas(aviso)), "aviso-compartilhado")), "Ana entrou na sala");

  // A room without authors on its messages: someone, and the team's AI.
  ZuAccount eu;
  eu.id = "eu";
  sincronizacaoDaConta(*estado).conta = eu;
  ChatCompartilhado& chat = ChatCompartilhado::instance();
  chat._vincular("c1", "sala-1");
  Message semAutor = mensagem("user", "quem sou eu");
  semAutor.error = "falhou";
  GtkWidget* s = mostrar(entradas(semAutor));
  EXPECT_EQ(textoDe(achar(s, "autor-da-mensagem")), "Alguém");
  EXPECT_NE(achar(s, "falha-compartilhada"), nullptr);
  Message daIa = mensagem("assistant", "", "streaming");
  EntradasDaMensagem e = entradas(daIa);
  e.transmitindo = true;
  e.aoParar = [this] { codigos.push_back("parou"); };
  GtkWidget* ia = mostrar(e);
  EXPECT_EQ(textoDe(achar(ia, "autor-da-mensagem")), "IA da equipe");
  EXPECT_NE(achar(ia, "pontos-da-conversa"), nullptr);
  clicar(ia, "parar-resposta");
  daIa.parts = {ContentPart::text("**resposta** da IA")};
  atualizarMessageView(ia, e);
  EXPECT_TRUE(teste::esperarAte([&] { return todoOTexto(ia).find("resposta da IA") != std::string::npos; }));
  // The pictures the answering member's tools made come with the answer.
  Message comGrafico = mensagem("assistant", "o gráfico");
  comGrafico.definirAutor({{"ia", true}, {"sid", "s9"}});
  comGrafico.acoes = {AcaoDaIa::fromJson(nlohmann::ordered_json{
      {"id", "a1"},
      {"ferramenta", "grafico"},
      {"rotulo", "Gráfico"},
      {"ok", true},
      {"midias", {{{"fonte", "/tmp/grafico.png"}, {"mime", "image/png"}, {"nome", "grafico.png"}}}}})};
  EXPECT_NE(achar(mostrar(entradas(comGrafico)), "miniaturas-da-acao"), nullptr);
  chat.salas.erase("c1");
  // The process's service outlives the test: the next ones' "c1" is no room.
  chat._desvincular("c1");
  EXPECT_EQ(codigos, (std::vector<std::string>{"parou"}));
}

TEST_F(VistaDaMensagem, BlocoDeTextoSemAcaoDeSalvarSoCopia) {
  Message m = mensagem("assistant", "Sugestão:\n\n```mensagem\nOi, Ana!\n```\n\n```js\nx()\n```");
  GtkWidget* v = mostrar(entradas(m));
  GtkWidget* bloco = achar(v, "bloco-texto-editavel");
  ASSERT_NE(bloco, nullptr);
  EXPECT_EQ(textoDe(achar(bloco, "texto-bloco-texto")), "Oi, Ana!");
  EXPECT_NE(achar(bloco, "copiar-bloco-texto"), nullptr);
  EXPECT_EQ(achar(bloco, "editar-bloco-texto"), nullptr);
  EXPECT_EQ(achar(bloco, "desfazer-bloco-texto"), nullptr);
  EXPECT_NE(achar(v, "bloco_de_codigo"), nullptr);
}

TEST_F(VistaDaMensagem, FontesDeUmaRespostaProntaViramCartoes) {
  Message m = mensagem("assistant", "Segundo a fonte [1], sim.");
  m.sources = {WebSource("Guia", "https://exemplo.com/guia"), WebSource("Outro", "https://outro.org/a")};
  EntradasDaMensagem e = entradas(m);
  GtkWidget* v = mostrar(e);
  EXPECT_NE(achar(v, "fontes-cartoes-pequenos"), nullptr);
  e.tamanhoDosCartoesDeFontes = "medium";
  GtkWidget* medios = mostrar(e);
  EXPECT_NE(achar(medios, "fontes-cartoes-medios"), nullptr);
  e.mostrarCartoesDeFontes = false;
  EXPECT_EQ(achar(mostrar(e), "fontes-cartoes-medios"), nullptr) << "the setting turns them off";

  // Not while the answer is still being written.
  Message viva = mensagem("assistant", "Segundo", "streaming");
  viva.sources = m.sources;
  EntradasDaMensagem ev = entradas(viva);
  ev.transmitindo = true;
  EXPECT_EQ(achar(mostrar(ev), "fontes-cartoes-pequenos"), nullptr);
}

} // namespace

TEST_F(VistaDaMensagem, OCorpoAparecePorEsmaecimentoQuandoGanhaTexto) {
  EntradasDaResposta e;
  e.identidade = "m1:resposta";
  e.transmitindo = true;
  GtkWidget* r = RespostaTransmitida(e);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  gtk_widget_show(r);
  teste::girar(50ms);
  EXPECT_EQ(gtk_widget_get_opacity(r), 0.0);

  e.transmitindo = false;
  e.texto = "Olá";
  atualizarRespostaTransmitida(r, e);
  bool meioCaminho = false;
  ASSERT_TRUE(teste::esperarAte([&] {
    const double o = gtk_widget_get_opacity(r);
    meioCaminho = meioCaminho || (o > 0.0 && o < 1.0);
    return o == 1.0;
  }, 2000ms));
  EXPECT_TRUE(meioCaminho) << "the body fades in rather than appearing at once";

  // Without animations the body shows at once.
  EntradasDaResposta outra;
  outra.identidade = "m2:resposta";
  outra.transmitindo = true;
  GtkWidget* r2 = RespostaTransmitida(outra);
  gtk_box_pack_start(GTK_BOX(caixa), r2, FALSE, FALSE, 0);
  gtk_widget_show(r2);
  definirSemAnimacaoDaResposta(r2, true);
  teste::girar(30ms);
  outra.transmitindo = false;
  outra.texto = "Oi";
  atualizarRespostaTransmitida(r2, outra);
  EXPECT_EQ(gtk_widget_get_opacity(r2), 1.0);
}
