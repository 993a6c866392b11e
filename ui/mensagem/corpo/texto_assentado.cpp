#include "ui/mensagem/corpo/texto_assentado.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <memory>

#include "base/texto.hpp"
#include "core/markdown/citacoes.hpp"
#include "core/markdown/texto_assentado.hpp"
#include "ui/mensagem/corpo/citacoes.hpp"
#include "ui/mensagem/corpo/pedaco_markdown.hpp"
#include "ui/mensagem/corpo/repouso_dos_longes.hpp"
#include "ui/mensagem/corpo/selecao_segura.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/vista/regiao_viva.hpp"

namespace zerezi {
namespace {

constexpr guint kIntervaloDaRevelacao = 30; // ms

struct Resposta {
  EntradasDaResposta e; // texto left empty: the stable text is kept below
  std::shared_ptr<ContextoDoMarkdown> contexto;
  std::string textoEstavel;
  std::size_t visiveis = 0; // bytes of textoEstavel revealed
  // textoEstavel was replaced, not extended, since the last build: the
  // settled pieces are checked against it once.
  bool textoTrocado = true;
  guint temporizador = 0;
  bool semAnimacao = false;
  TextoAssentadoDaResposta assentado;
  GtkWidget* raiz = nullptr;
  // The settled pieces sit in a live region that screen readers read as it
  // grows; the tail, redrawn at every delta, waits outside it until it settles.
  GtkWidget* regiao = nullptr;
  GtkWidget* lugarDaCauda = nullptr;
  // Settled pieces in groups, so that the tail growing re-measures a few
  // groups and not every piece of a long answer; the groups in boxes of
  // their own, kGruposPorCaixa each. Each box of groups sits beside the one
  // that holds the boxes after it (`restos`), never beside the later boxes
  // themselves.
  std::vector<GtkWidget*> grupos;
  std::vector<GtkWidget*> caixasDeGrupos;
  std::vector<GtkWidget*> restos;
  std::vector<std::unique_ptr<VistaDoPedaco>> pedacos;
  // Settled pieces far from the view rest unrealized.
  std::unique_ptr<RepousoDosLonges> repouso;
  std::unique_ptr<VistaDoPedaco> cauda;
  std::map<std::string, int> contagensAssentadas;
  // The sources of a finished answer's own bibliography, drawn as a row of
  // chips in its place.
  GtkWidget* bibliografia = nullptr;
  std::vector<WebSource> fontesDoTexto;
  gulong aoMudarAnimacoes = 0;
  // The body's fade between empty and with content; the tick callback goes
  // with the widget, before this record does.
  double opacidadeAlvo = -1;
  double opacidadeInicial = 0;
  gint64 inicioDoEsmaecer = -1;
  guint esmaecendo = 0;

  ~Resposta() {
    if (temporizador) g_source_remove(temporizador);
    repouso.reset();
    cauda.reset();
    pedacos.clear();
    if (aoMudarAnimacoes) g_signal_handler_disconnect(gtk_settings_get_default(), aoMudarAnimacoes);
  }
};

Resposta* respostaAssentadaDe(GtkWidget* w) {
  return static_cast<Resposta*>(g_object_get_data(G_OBJECT(w), "resposta"));
}

std::size_t emLimiteDeCaractere(const std::string& s, std::size_t n) {
  n = std::min(n, s.size());
  while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Without a multi-byte character still cut at the end: its last bytes
// come with the next delta.
std::size_t semCaractereIncompleto(const std::string& s) {
  std::size_t i = s.size();
  for (std::size_t k = 0; k < 4 && i > 0; ++k) {
    const auto c = static_cast<unsigned char>(s[i - 1]);
    if ((c & 0xC0) != 0x80) {
      const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
      return s.size() - (i - 1) < n ? i - 1 : s.size();
    }
    --i;
  }
  return s.size();
}

constexpr std::size_t kPedacosPorGrupo = 32;
// A box that gains a child restyles all of its children, and each of them
// everything inside it: 190 groups side by side made the frame after a new
// one 25-35 ms at 200 KB. So groups come kGruposPorCaixa to a box, and a new
// box goes into a box of its own with the box that will hold the next one:
// boxes of groups side by side made the frame after each new one 11-22 ms
// at 60-180 KB, restyling every settled piece.
constexpr std::size_t kGruposPorCaixa = 16;

void reiniciarVistas(Resposta& r) {
  r.cauda.reset();
  r.pedacos.clear();
  r.contagensAssentadas.clear();
  // The first box and the first holder hold all the others.
  if (!r.caixasDeGrupos.empty()) gtk_widget_destroy(r.caixasDeGrupos.front());
  if (!r.restos.empty()) gtk_widget_destroy(r.restos.front());
  r.caixasDeGrupos.clear();
  r.restos.clear();
  r.grupos.clear();
}

// The group piece `i` lives in. Each group has a window of its own, under
// which the windows of its pieces' text views, labels and scrolled code live:
// the toolkit's window work (invalidating, adding and removing a window) then
// walks a few groups and the pieces of one, not every piece of a long answer.
GtkWidget* grupoDo(Resposta& r, std::size_t i) {
  while (r.grupos.size() <= i / kPedacosPorGrupo) {
    GtkWidget* janela = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(janela), TRUE);
    gtk_widget_set_name(janela, "grupo-de-pedacos");
    GtkWidget* g = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), g);
    if (r.grupos.size() % kGruposPorCaixa == 0) {
      GtkWidget* onde = r.restos.empty() ? r.regiao : r.restos.back();
      GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      GtkWidget* resto = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_box_pack_start(GTK_BOX(onde), caixa, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(onde), resto, FALSE, FALSE, 0);
      gtk_widget_show(caixa);
      gtk_widget_show(resto);
      r.caixasDeGrupos.push_back(caixa);
      r.restos.push_back(resto);
    }
    gtk_box_pack_start(GTK_BOX(r.caixasDeGrupos.back()), janela, FALSE, FALSE, 0);
    gtk_widget_show_all(janela);
    r.grupos.push_back(janela);
  }
  return gtk_bin_get_child(GTK_BIN(r.grupos[i / kPedacosPorGrupo]));
}

// A settled piece joins its group through the container's add, which tells
// the accessibility layer (a box's own packing does not).
void entrarNaRegiao(Resposta& r, std::size_t i, GtkWidget* pedaco) {
  GtkWidget* grupo = grupoDo(r, i);
  gtk_container_add(GTK_CONTAINER(grupo), pedaco);
  gtk_container_child_set(GTK_CONTAINER(grupo), pedaco, "expand", FALSE, "fill", FALSE, nullptr);
}

// The tail moves realized, its windows handed to the group's: unrealizing
// it tore each window down through a scan of one handler per window of the
// whole answer (12-16 ms a settled piece past 100 KB). The toolkit's
// reparent still goes through the container's add.
void moverParaARegiao(Resposta& r, std::size_t i, GtkWidget* pedaco) {
  GtkWidget* grupo = grupoDo(r, i);
  if (gtk_widget_get_realized(pedaco) && gtk_widget_get_realized(grupo)) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_reparent(pedaco, grupo);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_container_child_set(GTK_CONTAINER(grupo), pedaco, "expand", FALSE, "fill", FALSE, nullptr);
    return;
  }
  g_object_ref(pedaco);
  gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(pedaco)), pedaco);
  entrarNaRegiao(r, i, pedaco);
  g_object_unref(pedaco);
}

constexpr double kEsmaecerUs = 140000;

gboolean aoEsmaecer(GtkWidget* w, GdkFrameClock* relogio, gpointer d) {
  auto& r = *static_cast<Resposta*>(d);
  const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
  if (r.inicioDoEsmaecer < 0) r.inicioDoEsmaecer = agora;
  const double t = std::min(1.0, static_cast<double>(agora - r.inicioDoEsmaecer) / kEsmaecerUs);
  const double curva = 1 - (1 - t) * (1 - t) * (1 - t); // ease-out
  gtk_widget_set_opacity(w, r.opacidadeInicial + (r.opacidadeAlvo - r.opacidadeInicial) * curva);
  if (t < 1) return G_SOURCE_CONTINUE;
  r.esmaecendo = 0;
  return G_SOURCE_REMOVE;
}

// Opacity 1 with content and 0 without, over 140 ms; at once the first time,
// without animations or off screen.
void esmaecer(Resposta& r, double alvo) {
  if (alvo == r.opacidadeAlvo) return;
  const bool primeira = r.opacidadeAlvo < 0;
  r.opacidadeAlvo = alvo;
  if (primeira || r.semAnimacao || !gtk_widget_get_mapped(r.raiz)) {
    if (r.esmaecendo) gtk_widget_remove_tick_callback(r.raiz, r.esmaecendo);
    r.esmaecendo = 0;
    gtk_widget_set_opacity(r.raiz, alvo);
    return;
  }
  r.opacidadeInicial = gtk_widget_get_opacity(r.raiz);
  r.inicioDoEsmaecer = -1;
  if (!r.esmaecendo) r.esmaecendo = gtk_widget_add_tick_callback(r.raiz, aoEsmaecer, &r, nullptr);
}

void construir(Resposta& r) {
  const bool tudo = r.semAnimacao || !r.e.transmitindo;
  const std::size_t n = tudo ? semCaractereIncompleto(r.textoEstavel) : emLimiteDeCaractere(r.textoEstavel, r.visiveis);
  std::string_view revelado = std::string_view(r.textoEstavel).substr(0, n);
  // Only once the answer is complete, and only without structured sources.
  std::pair<std::vector<WebSource>, std::string> bibliografia;
  bool soAcrescido = !r.textoTrocado;
  r.textoTrocado = false;
  if (!r.e.transmitindo && r.e.fontes.empty()) {
    bibliografia = separarBibliografiaTextual(revelado);
    if (!bibliografia.first.empty()) {
      revelado = bibliografia.second;
      // Not a prefix of the stable text: this build and the next one check
      // the settled pieces.
      soAcrescido = false;
      r.textoTrocado = true;
    }
  }
  if (bibliografia.first != r.fontesDoTexto) {
    if (r.bibliografia) gtk_widget_destroy(r.bibliografia);
    r.bibliografia = nullptr;
    r.fontesDoTexto = bibliografia.first;
    if (!r.fontesDoTexto.empty()) {
      r.bibliografia = BibliografiaTextual(r.fontesDoTexto);
      gtk_box_pack_end(GTK_BOX(r.raiz), r.bibliografia, FALSE, FALSE, 0);
    }
  }
  const std::size_t antes = r.assentado.pedacos().size();
  r.assentado.atualizar(revelado, r.e.transmitindo, soAcrescido);
  const auto& pedacos = r.assentado.pedacos();
  if (pedacos.size() < antes || pedacos.size() < r.pedacos.size()) reiniciarVistas(r);
  for (std::size_t i = r.pedacos.size(); i < pedacos.size(); ++i) {
    const std::string chave = "assentado-" + std::to_string(i);
    std::unique_ptr<VistaDoPedaco> v;
    // The tail has drawn most of the new piece already: it becomes that
    // piece, so settling costs the redraw of its last paragraph only. It
    // moves into the live region: one addition per settled piece.
    if (r.cauda) {
      v = std::move(r.cauda);
      v->definirChave(chave);
      moverParaARegiao(r, i, v->widget());
    } else {
      v = std::make_unique<VistaDoPedaco>(r.contexto, chave);
      entrarNaRegiao(r, i, v->widget());
    }
    v->mostrar(pedacos[i], false, r.contagensAssentadas);
    r.pedacos.push_back(std::move(v));
    r.repouso->agendar();
  }
  const std::string& cauda = r.assentado.cauda();
  if (cauda.empty()) {
    r.cauda.reset();
  } else {
    if (!r.cauda) {
      r.cauda = std::make_unique<VistaDoPedaco>(r.contexto, "cauda");
      gtk_box_pack_start(GTK_BOX(r.lugarDaCauda), r.cauda->widget(), FALSE, FALSE, 0);
    }
    if (r.e.transmitindo) {
      auto contagens = r.contagensAssentadas;
      r.cauda->mostrar(cauda, true, contagens);
    } else {
      // Nothing comes after the tail of a finished answer: a long one (the
      // whole answer, opened from the history) is read off the main loop.
      r.cauda->mostrarLendoForaDoLaco(cauda, r.contagensAssentadas);
    }
  }
  const bool comConteudo = n > 0;
  esmaecer(r, comConteudo ? 1.0 : 0.0);
  gtk_widget_set_size_request(r.raiz, -1, comConteudo ? -1 : 1);
}

gboolean aoRevelar(gpointer d) {
  auto& r = *static_cast<Resposta*>(d);
  if (!r.e.transmitindo || r.semAnimacao) {
    r.temporizador = 0;
    return G_SOURCE_REMOVE;
  }
  if (r.visiveis >= r.textoEstavel.size()) {
    r.temporizador = 0;
    return G_SOURCE_REMOVE;
  }
  // The backlog only: the step never needs the length of the whole text.
  const std::size_t atraso = base::comprimentoUtf16(std::string_view(r.textoEstavel).substr(r.visiveis));
  r.visiveis = avancarUtf16(r.textoEstavel, r.visiveis, proximoTamanhoDaTranscricao(0, atraso));
  construir(r);
  return G_SOURCE_CONTINUE;
}

void sincronizar(Resposta& r) {
  if (!r.e.transmitindo || r.semAnimacao) {
    if (r.temporizador) g_source_remove(r.temporizador);
    r.temporizador = 0;
    r.visiveis = r.textoEstavel.size();
  } else if (r.visiveis < r.textoEstavel.size() && !r.temporizador) {
    r.temporizador = g_timeout_add(kIntervaloDaRevelacao, aoRevelar, &r);
  }
}

void aplicarContexto(Resposta& r, const EntradasDaResposta& e) {
  auto& c = *r.contexto;
  c.identidade = e.identidade;
  c.conversaId = e.conversaId;
  c.escuro = e.escuro;
  c.compacto = e.compacto;
  c.linksComoEtiqueta = e.linksComoEtiqueta;
  c.fontes = e.fontes;
  c.aoSalvarTextoEditavel = e.aoSalvarTextoEditavel;
  c.aoAgir = e.aoAgir;
}

} // namespace

GtkWidget* RespostaTransmitida(const EntradasDaResposta& e) {
  instalarEstiloDaMensagem();
  auto* r = new Resposta;
  r->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(r->raiz, "resposta-transmitida");
  adicionarClasse(r->raiz, "resposta-transmitida");
  gtk_widget_set_halign(r->raiz, GTK_ALIGN_FILL);
  r->regiao = gtk::regiaoViva();
  gtk_widget_set_name(r->regiao, "resposta-assentada");
  gtk_box_pack_start(GTK_BOX(r->raiz), r->regiao, FALSE, FALSE, 0);
  gtk_widget_show(r->regiao);
  r->lugarDaCauda = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(r->lugarDaCauda, "resposta-cauda");
  gtk_box_pack_start(GTK_BOX(r->raiz), r->lugarDaCauda, FALSE, FALSE, 0);
  gtk_widget_show(r->lugarDaCauda);
  SelecaoSegura(r->raiz);
  // A delta cost more the longer the answer with every settled piece
  // realized (1.3-1.5x CPU per second from the first quarter of 44 KB to
  // the last).
  r->repouso = std::make_unique<RepousoDosLonges>(r->raiz, [r](std::vector<GtkWidget*>& partes) {
    for (const auto& p : r->pedacos) partes.push_back(p->widget());
  });
  r->contexto = std::make_shared<ContextoDoMarkdown>();
  r->e = e;
  r->e.texto.clear();
  aplicarContexto(*r, e);
  r->textoEstavel = e.texto;
  r->visiveis = e.transmitindo ? 0 : e.texto.size();
  gboolean animacoes = TRUE;
  g_object_get(gtk_settings_get_default(), "gtk-enable-animations", &animacoes, nullptr);
  r->semAnimacao = !animacoes;
  r->aoMudarAnimacoes = g_signal_connect(gtk_settings_get_default(), "notify::gtk-enable-animations",
                                         G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
                                           gboolean a = TRUE;
                                           g_object_get(s, "gtk-enable-animations", &a, nullptr);
                                           definirSemAnimacaoDaResposta(static_cast<Resposta*>(d)->raiz, !a);
                                         }),
                                         r);
  g_object_set_data_full(G_OBJECT(r->raiz), "resposta", r, [](gpointer d) { delete static_cast<Resposta*>(d); });
  g_signal_connect(r->raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     Resposta* r = respostaAssentadaDe(w);
                     if (!r) return;
                     if (r->temporizador) g_source_remove(r->temporizador);
                     r->temporizador = 0;
                     r->repouso->parar();
                   }),
                   nullptr);
  sincronizar(*r);
  construir(*r);
  gtk_widget_show(r->raiz);
  return r->raiz;
}

void atualizarRespostaTransmitida(GtkWidget* vista, const EntradasDaResposta& e) {
  atualizarRespostaTransmitida(vista, e, e.texto);
}

void atualizarRespostaTransmitida(GtkWidget* vista, const EntradasDaResposta& e, std::string_view texto) {
  Resposta* r = respostaAssentadaDe(vista);
  if (!r) return;
  const bool novaIdentidade = e.identidade != r->e.identidade;
  const bool outraForma = e.compacto != r->e.compacto || e.linksComoEtiqueta != r->e.linksComoEtiqueta ||
                          e.escuro != r->e.escuro || e.fontes != r->e.fontes ||
                          bool(e.aoSalvarTextoEditavel) != bool(r->e.aoSalvarTextoEditavel);
  if (novaIdentidade) {
    r->assentado.limpar();
    reiniciarVistas(*r);
    r->textoEstavel.assign(texto);
    r->textoTrocado = true;
    r->visiveis = e.transmitindo ? 0 : texto.size();
  } else if (texto.size() >= r->textoEstavel.size()) {
    // A shorter text is a step back of the stream: the longer one stays.
    if (texto.starts_with(r->textoEstavel)) {
      r->textoEstavel.append(texto.substr(r->textoEstavel.size()));
    } else {
      r->textoEstavel.assign(texto);
      r->textoTrocado = true;
    }
  }
  if (outraForma && !novaIdentidade) reiniciarVistas(*r);
  r->e.transmitindo = e.transmitindo;
  r->e.escuro = e.escuro;
  r->e.conversaId = e.conversaId;
  r->e.identidade = e.identidade;
  if (r->e.fontes != e.fontes) r->e.fontes = e.fontes;
  r->e.compacto = e.compacto;
  r->e.linksComoEtiqueta = e.linksComoEtiqueta;
  r->e.aoSalvarTextoEditavel = e.aoSalvarTextoEditavel;
  r->e.aoAgir = e.aoAgir;
  aplicarContexto(*r, e);
  sincronizar(*r);
  construir(*r);
}

void definirSemAnimacaoDaResposta(GtkWidget* vista, bool semAnimacao) {
  Resposta* r = respostaAssentadaDe(vista);
  if (!r || r->semAnimacao == semAnimacao) return;
  r->semAnimacao = semAnimacao;
  sincronizar(*r);
  construir(*r);
}

bool respostaRevelando(GtkWidget* vista) {
  Resposta* r = respostaAssentadaDe(vista);
  return r && r->temporizador != 0;
}

} // namespace zerezi
