#include "ui/mensagem/corpo/pedaco_markdown.hpp"

#include <gtk/gtk.h>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/markdown/citacoes.hpp"
#include "core/markdown/documento_markdown.hpp"
#include "core/markdown/links_da_conversa.hpp"
#include "core/markdown/links_no_texto.hpp"
#include "core/markdown/texto_editavel.hpp"
#include "data/registros/web_source.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/codigo/codigo_realce.hpp"
#include "ui/mensagem/codigo/formula.hpp"
#include "ui/mensagem/corpo/bloco_de_texto_editavel.hpp"
#include "ui/mensagem/corpo/citacoes.hpp"
#include "ui/mensagem/corpo/coluna_ancorada.hpp"
#include "ui/mensagem/corpo/link_da_conversa.hpp"
#include "ui/mensagem/corpo/repouso_dos_longes.hpp"
#include "ui/mensagem/corpo/selecao_segura.hpp"
#include "ui/mensagem/corpo/tabela_da_conversa.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/midias/imagem_da_resposta.hpp"
#include "ui/vista/ajudas_gtk.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <string_view>
#include <tuple>

namespace zerezi {

using markdown::Bloco;
using markdown::Inline;
using markdown::Paragrafo;

std::string chaveDoMarkdown(const ContextoDoMarkdown& c, const std::string& chave) {
  return "markdown:" + c.identidade + ":" + chave + ":" + (c.compacto ? "true" : "false") + ":" +
         (c.linksComoEtiqueta ? "true" : "false");
}

namespace {

// A run of paragraphs in one text view; a change redraws from the first
// paragraph that differs, so text arriving at the end costs an append.
class VistaDeTexto {
public:
  explicit VistaDeTexto(const ContextoDoMarkdown& c) : c_(c) {
    buffer_ = gtk_text_buffer_new(etiquetasDaResposta(c.compacto));
    vista_ = gtk_text_view_new_with_buffer(buffer_);
    g_object_unref(buffer_);
    gtk_widget_set_name(vista_, "texto-da-resposta");
    adicionarClasse(vista_, "texto-da-resposta");
    if (c.compacto) adicionarClasse(vista_, "compacto");
    gtk::alturaDoTextoEmDia(vista_);
    GtkTextView* v = GTK_TEXT_VIEW(vista_);
    gtk_text_view_set_editable(v, FALSE);
    gtk_text_view_set_cursor_visible(v, FALSE);
    gtk_text_view_set_wrap_mode(v, GTK_WRAP_WORD_CHAR);
    gtk_widget_set_hexpand(vista_, TRUE);
    g_object_set_data(G_OBJECT(vista_), "vista-de-texto", this);
    g_signal_connect(vista_, "button-release-event", G_CALLBACK(aoSoltar), this);
    g_signal_connect(vista_, "populate-popup", G_CALLBACK(aoMontarMenu), this);
    g_signal_connect(vista_, "motion-notify-event", G_CALLBACK(aoMover), this);
    g_signal_connect(vista_, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) { entrarNaSelecaoSegura(w); }), nullptr);
    g_signal_connect(vista_, "unmap", G_CALLBACK(+[](GtkWidget* w, gpointer) { sairDaSelecaoSegura(w); }), nullptr);
    g_signal_connect(vista_, "leave-notify-event", G_CALLBACK(+[](GtkWidget* w, GdkEventCrossing*, gpointer d) -> gboolean {
                       static_cast<VistaDeTexto*>(d)->linkSob_ = -1;
                       esconderPreviaDoLink(w);
                       return FALSE;
                     }),
                     this);
    gtk_widget_show(vista_);
  }

  GtkWidget* widget() const { return vista_; }

  void mostrar(const std::vector<Paragrafo>& novos) {
    std::size_t j = 0;
    while (j < novos.size() && j < paragrafos_.size() && novos[j] == paragrafos_[j]) ++j;
    if (j == novos.size() && j == paragrafos_.size()) return;
    if (j < paragrafos_.size()) {
      GtkTextIter a, z;
      gtk_text_buffer_get_iter_at_offset(buffer_, &a, inicios_[j]);
      gtk_text_buffer_get_end_iter(buffer_, &z);
      gtk_text_buffer_delete(buffer_, &a, &z);
      const int corte = inicios_[j];
      inicios_.resize(j);
      paragrafos_.resize(j);
      std::erase_if(links_, [corte](const Link& l) { return l.inicio >= corte; });
      linkSob_ = -1;
    }
    for (std::size_t k = j; k < novos.size(); ++k) {
      GtkTextIter fim;
      gtk_text_buffer_get_end_iter(buffer_, &fim);
      inicios_.push_back(gtk_text_iter_get_offset(&fim));
      inserir(novos[k], k == 0);
      paragrafos_.push_back(novos[k]);
    }
  }

private:
  struct Link {
    int inicio, fim;
    std::string endereco;
    std::string rotulo;
  };

  void aplicar(int inicio, const std::vector<GtkTextTag*>& etiquetas) {
    GtkTextIter a, z;
    gtk_text_buffer_get_iter_at_offset(buffer_, &a, inicio);
    gtk_text_buffer_get_end_iter(buffer_, &z);
    for (GtkTextTag* e : etiquetas) gtk_text_buffer_apply_tag(buffer_, e, &a, &z);
  }

  GtkTextTag* etiqueta(const char* nome) {
    return gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer_), nome);
  }

  // The "tag" look of links: a quieter colour on a faint box, no underline.
  GtkTextTag* etiquetaDeLinkComoEtiqueta() {
    GtkTextTagTable* tabela = gtk_text_buffer_get_tag_table(buffer_);
    if (GtkTextTag* t = gtk_text_tag_table_lookup(tabela, "link-etiqueta")) return t;
    GtkTextTag* t = gtk_text_tag_new("link-etiqueta");
    GdkRGBA fundo{0.5, 0.5, 0.5, 0.14}, cor{0.45, 0.47, 0.52, 1};
    g_object_set(t, "background-rgba", &fundo, "foreground-rgba", &cor, "weight", PANGO_WEIGHT_MEDIUM, nullptr);
    gtk_text_tag_table_add(tabela, t);
    g_object_unref(t);
    return t;
  }

  int fim() {
    GtkTextIter z;
    gtk_text_buffer_get_end_iter(buffer_, &z);
    return gtk_text_iter_get_offset(&z);
  }

  void texto(const std::string& s, std::vector<GtkTextTag*> etiquetas) {
    const int inicio = fim();
    GtkTextIter z;
    gtk_text_buffer_get_end_iter(buffer_, &z);
    if (g_utf8_validate(s.c_str(), gssize(s.size()), nullptr)) {
      gtk_text_buffer_insert(buffer_, &z, s.c_str(), int(s.size()));
    } else {
      const std::string valido = base::utf8Leniente(s);
      gtk_text_buffer_insert(buffer_, &z, valido.c_str(), int(valido.size()));
    }
    aplicar(inicio, etiquetas);
  }

  void ancorar(GtkWidget* w) {
    GtkTextIter z;
    gtk_text_buffer_get_end_iter(buffer_, &z);
    GtkTextChildAnchor* a = gtk_text_buffer_create_child_anchor(buffer_, &z);
    gtk_text_view_add_child_at_anchor(GTK_TEXT_VIEW(vista_), w, a);
    gtk_widget_show(w);
  }

  void inserir(const Paragrafo& p, bool primeiro) {
    std::vector<GtkTextTag*> base;
    if (p.tipo == Paragrafo::Tipo::titulo)
      base.push_back(etiqueta(("titulo-" + std::to_string(std::clamp(p.nivelDoTitulo, 1, 6))).c_str()));
    else
      base.push_back(etiqueta("paragrafo"));
    if (p.citacao || p.lista) base.push_back(etiquetaDeRecuo(c_.compacto, std::min(p.citacao, 6), std::min(p.lista, 8)));
    if (p.citacao) base.push_back(etiqueta("citacao"));
    if (!primeiro) texto("\n", base);
    if (p.tipo == Paragrafo::Tipo::regua) {
      auto r = base;
      r.push_back(etiqueta("regua"));
      texto("―――――――――――――――", r);
      return;
    }
    if (!p.marcador.empty()) {
      std::string m = p.marcador;
      if (p.tarefa) m += p.tarefa == 2 ? "☑ " : "☐ ";
      texto(m, base);
    }
    for (const auto& in : p.inlines) {
      auto e = base;
      if (in.estilos & markdown::negrito) e.push_back(etiqueta("negrito"));
      if (in.estilos & markdown::italico) e.push_back(etiqueta("italico"));
      if (in.estilos & markdown::riscado) e.push_back(etiqueta("riscado"));
      switch (in.tipo) {
      case Inline::Tipo::quebra:
        texto("\u2028", e);
        break;
      case Inline::Tipo::matematica:
        ancorar(Formula(in.texto, in.emBloco));
        break;
      case Inline::Tipo::imagem:
        ancorar(ImagemDaResposta(in.fonte, in.texto));
        break;
      case Inline::Tipo::codigo:
      case Inline::Tipo::texto: {
        if (in.tipo == Inline::Tipo::codigo) e.push_back(etiqueta("codigo"));
        // Only a safe web address is a live link and a local reference a
        // file chip: any other scheme, and an address with user
        // information, stays text.
        const bool web = !in.link.empty() && uriWebSeguraDaConversa(in.link);
        if (!in.link.empty() && !web && caminhoDaReferencia(in.link)) {
          ancorar(ChipArquivoDaConversa(in.link, in.texto, c_.conversaId));
          break;
        }
        if (!web) {
          texto(in.texto, e);
          break;
        }
        if (const int n = numeroDaCitacao(in.texto, in.link, c_.fontes)) {
          ancorar(FichaDeCitacao(c_.fontes[std::size_t(n - 1)], n, int(c_.fontes.size())));
          break;
        }
        const int inicio = fim();
        e.push_back(c_.linksComoEtiqueta ? etiquetaDeLinkComoEtiqueta() : etiqueta("link"));
        texto(in.texto, e);
        links_.push_back({inicio, fim(), in.link, in.texto});
        break;
      }
      }
    }
  }

  // The platform's entries stay; the message's own follow them.
  static void aoMontarMenu(GtkTextView*, GtkWidget* menu, gpointer d) {
    auto* self = static_cast<VistaDeTexto*>(d);
    if (!self->c_.aoAgir || !GTK_IS_MENU(menu)) return;
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    for (auto [rotulo, codigo, nome] : {std::tuple{t("Citar"), "citar", "selecao-citar"},
                                        std::tuple{t("Criar tarefa"), "criar_tarefa", "selecao-criar-tarefa"}}) {
      GtkWidget* i = gtk_menu_item_new_with_label(rotulo);
      gtk_widget_set_name(i, nome);
      g_object_set_data(G_OBJECT(i), "codigo", const_cast<char*>(codigo));
      g_signal_connect(i, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer d) {
                         auto* self = static_cast<VistaDeTexto*>(d);
                         if (self->c_.aoAgir) self->c_.aoAgir(static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "codigo")));
                       }),
                       self);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), i);
    }
    gtk_widget_show_all(menu);
  }

  const Link* linkEm(GtkWidget* w, double ex, double ey) const {
    int x = 0, y = 0;
    gtk_text_view_window_to_buffer_coords(GTK_TEXT_VIEW(w), GTK_TEXT_WINDOW_WIDGET, int(ex), int(ey), &x, &y);
    GtkTextIter it;
    if (!gtk_text_view_get_iter_at_location(GTK_TEXT_VIEW(w), &it, x, y)) return nullptr;
    const int o = gtk_text_iter_get_offset(&it);
    for (const auto& l : links_)
      if (o >= l.inicio && o < l.fim) return &l;
    return nullptr;
  }

  static gboolean aoSoltar(GtkWidget* w, GdkEventButton* ev, gpointer d) {
    auto* self = static_cast<VistaDeTexto*>(d);
    if (ev->button != 1 || gtk_text_buffer_get_has_selection(self->buffer_)) return FALSE;
    const Link* l = self->linkEm(w, ev->x, ev->y);
    if (!l) return FALSE;
    esconderPreviaDoLink(w);
    abrirLinkDaConversa(w, l->endereco, self->c_.conversaId, l->rotulo);
    return TRUE;
  }

  static gboolean aoMover(GtkWidget* w, GdkEventMotion* ev, gpointer d) {
    auto* self = static_cast<VistaDeTexto*>(d);
    const Link* l = self->linkEm(w, ev->x, ev->y);
    const bool sobre = l != nullptr;
    if ((l ? l->inicio : -1) != self->linkSob_) {
      self->linkSob_ = l ? l->inicio : -1;
      if (l && uriWebSeguraDaConversa(l->endereco)) {
        GtkTextIter it;
        GdkRectangle r;
        gtk_text_buffer_get_iter_at_offset(self->buffer_, &it, l->inicio);
        gtk_text_view_get_iter_location(GTK_TEXT_VIEW(w), &it, &r);
        int x = 0, y = 0;
        gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(w), GTK_TEXT_WINDOW_WIDGET, r.x, r.y, &x, &y);
        agendarPreviaDoLink(w, int(ev->x), y, 1, r.height, *uriWebSeguraDaConversa(l->endereco), l->rotulo);
      } else {
        esconderPreviaDoLink(w);
      }
    }
    if (sobre == self->sobreLink_) return FALSE;
    self->sobreLink_ = sobre;
    GdkWindow* janela = gtk_text_view_get_window(GTK_TEXT_VIEW(w), GTK_TEXT_WINDOW_TEXT);
    GdkCursor* c = gdk_cursor_new_from_name(gtk_widget_get_display(w), sobre ? "pointer" : "text");
    if (janela) gdk_window_set_cursor(janela, c);
    if (c) g_object_unref(c);
    return FALSE;
  }

  const ContextoDoMarkdown& c_;
  GtkTextBuffer* buffer_ = nullptr;
  GtkWidget* vista_ = nullptr;
  std::vector<Paragrafo> paragrafos_;
  std::vector<int> inicios_;
  std::vector<Link> links_;
  bool sobreLink_ = false;
  int linkSob_ = -1; // start of the link under the pointer
};

// The language word of a fence's info string.
std::string linguaDaCerca(const std::string& info) { return info.substr(0, info.find_first_of(" \t")); }

// Code that is still arriving: plain monospace text that only grows.
GtkWidget* codigoEmTransmissao(const std::string& codigo) {
  GtkWidget* v = gtk_text_view_new();
  gtk_widget_set_name(v, "codigo-em-transmissao");
  adicionarClasse(v, "codigo-em-transmissao");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(v), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(v), TRUE);
  gtk::alturaDoTextoEmDia(v);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v), GTK_WRAP_CHAR);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)), codigo.c_str(), int(codigo.size()));
  gtk_widget_show(v);
  return v;
}

// Only what differs from the end of the common start is replaced: a closing
// fence takes back the "``" already shown, and setting the whole text again
// would lay out every line of a long block in one frame.
void crescerCodigo(GtkWidget* v, const std::string& antes, const std::string& agora) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(v));
  std::size_t comum = 0;
  const std::size_t n = std::min(antes.size(), agora.size());
  while (comum < n && antes[comum] == agora[comum]) ++comum;
  // Back to the start of a character: the buffer counts in characters.
  while (comum > 0 && (static_cast<unsigned char>(antes[comum]) & 0xC0) == 0x80) --comum;
  const std::string_view ficou(antes.data(), comum);
  GtkTextIter de, z;
  gtk_text_buffer_get_iter_at_offset(b, &de, int(g_utf8_strlen(ficou.data(), gssize(ficou.size()))));
  gtk_text_buffer_get_end_iter(b, &z);
  if (!gtk_text_iter_equal(&de, &z)) gtk_text_buffer_delete(b, &de, &z);
  gtk_text_buffer_insert(b, &de, agora.c_str() + comum, int(agora.size() - comum));
}

} // namespace

// Blocks a piece drawn whole makes per frame at most, where a frame also
// stops at a full inner box (below).
constexpr std::size_t kBlocosPorQuadro = 6;
// Blocks made as the piece is drawn, before its first frame: the first code
// blocks of a session load their grammar, and six of them held that frame
// 90 ms.
constexpr std::size_t kFeitosDeUmaVez = 2;
// And the time a frame spends making them, past the first: a code block or a
// table costs many paragraphs, and the frame still lays out and paints what
// was made. Reading a screen every tenth of a second stays ahead of it.
constexpr gint64 kTempoDeFazerPorQuadroUs = 5000;
// Blocks per inner box, and inner boxes per middle box. A block joining a
// box restyles its neighbours, and each restyle lists every sibling of it
// and of each box above it (the toolkit's path of a box's child), so a box
// of a thousand blocks cost 200 ms a frame while an answer opened from the
// history filled in. An inner box made out of the window joins it whole, in
// a frame that styles and lays out all its blocks: two of them cost a
// frame 5-10 ms, sixteen cost 40-55. Every box has the same spacing: the
// look is that of one box.
constexpr std::size_t kBlocosPorCaixa = 2;
constexpr std::size_t kCaixasPorMedia = 16;
constexpr int kEspacoEntreBlocos = 4;

namespace {

// A text this long is read on a worker when nothing waits for its counts:
// parsing 200 KB held the main loop 20-30 ms.
constexpr std::size_t kLidoForaDoLaco = 48 * 1024;

markdown::Documento lerMarkdown(std::string_view md, const std::vector<WebSource>& fontes) {
  return markdown::analisar(normalizarLinksMarkdown(markdownComCitacoesInline(md, fontes), true));
}

} // namespace

struct VistaDoPedaco::Impl {
  std::shared_ptr<const ContextoDoMarkdown> c;
  // The piece's widget, holding `grade` (the middle boxes) at its bottom:
  // the room it keeps above for blocks still to come is its own.
  GtkWidget* caixa = nullptr;
  GtkWidget* grade = nullptr;
  GtkWidget* coluna = nullptr; // around `grade`, when made from the end
  // Inner boxes (kBlocosPorCaixa blocks each) and middle boxes
  // (kCaixasPorMedia inner boxes each) by their place; null until a block of
  // theirs is made, so a box in the window never stands empty.
  std::vector<GtkWidget*> caixas;
  std::vector<char> juntas; // the inner box is in its middle box
  std::vector<GtkWidget*> medias;
  std::string fonte;
  bool vivo = false;
  bool desenhado = false;
  struct Vista {
    Bloco bloco;
    GtkWidget* w = nullptr; // none: the block waits to be made
    std::unique_ptr<VistaDeTexto> texto;
    bool provisorio = false; // code drawn as growing text
    bool editavel = false;
    int ocorrencia = 0; // among the editable blocks of the same text, counted in order
  };
  std::vector<Vista> vistas;
  // Each drawing's number: a long text read on a worker is drawn only if no
  // later drawing came meanwhile. `eu` goes null with the view.
  std::uint64_t leitura = 0;
  std::shared_ptr<VistaDoPedaco*> eu;

  // Drawn (or being read) from this text, in this way.
  bool jaDesenhado(std::string_view md, bool comoVivo) const { return desenhado && vivo == comoVivo && md == fonte; }

  // A long piece drawn whole (an answer opened from the history) makes a few
  // blocks at once and the rest a few per frame, outwards from what is in
  // view, and only while the edge they grow from is within a screen of the
  // view: the rest waits until the person scrolls towards it, so opening a
  // long answer lays out what is drawn, not the whole answer. In a list that
  // keeps its end in view (the chat) the blocks come from the last one up.
  std::vector<std::size_t> fila; // waiting blocks in the order they are made
  std::size_t naFila = 0;
  bool doFim = false;
  bool sentidoEscolhido = false;
  guint tique = 0;
  GtkAdjustment* ajuste = nullptr; // of the scrolled list watched while blocks wait
  gulong aoMudarValor = 0, aoMudarLimites = 0;

  // The inner box the waiting blocks fill stays out of the window until it
  // is full: a block joining a box in the window restyles its neighbours
  // and everything inside them (a code block's scrollbars, a text view's
  // whole layout) through paths as deep as the answer; out of it, the
  // blocks' styles are worked out once, as the full box joins.
  GtkWidget* emEspera = nullptr;

  // A piece drawn whole keeps its blocks made: its inner boxes far from the
  // view rest, as the settled pieces of a streamed answer do, so reading
  // through a long one keeps the windows and each frame's walk bounded.
  std::unique_ptr<RepousoDosLonges> repouso;
  bool repousa = false; // the piece was drawn whole

  static std::size_t caixasPara(std::size_t blocos) { return (blocos + kBlocosPorCaixa - 1) / kBlocosPorCaixa; }
  static std::size_t mediasPara(std::size_t caixas) { return (caixas + kCaixasPorMedia - 1) / kCaixasPorMedia; }

  bool caixaCompleta(std::size_t k) const {
    const std::size_t fim = std::min(vistas.size(), (k + 1) * kBlocosPorCaixa);
    for (std::size_t j = k * kBlocosPorCaixa; j < fim; ++j)
      if (!vistas[j].w) return false;
    return true;
  }

  // Block `i`, just made, goes to its place among the blocks made of its inner box.
  void colocar(std::size_t i, bool adiado = false) {
    const std::size_t k = i / kBlocosPorCaixa;
    if (!caixas[k]) {
      caixas[k] = novaCaixa(doFim);
      if (adiado) {
        juntarEmEspera();
        emEspera = GTK_WIDGET(g_object_ref_sink(caixas[k]));
      } else {
        juntar(k);
      }
    }
    int antes = 0;
    for (std::size_t j = k * kBlocosPorCaixa; j < i; ++j) antes += vistas[j].w ? 1 : 0;
    porNaCaixa(caixas[k], vistas[i].w, int(i % kBlocosPorCaixa), antes);
  }

  // The waiting inner box has all its blocks.
  bool esperaCheia() const {
    if (!emEspera) return false;
    for (std::size_t k = 0; k < caixas.size(); ++k)
      if (caixas[k] == emEspera) return caixaCompleta(k);
    return false;
  }

  // Blocks made from the last one up go into grids of one column, each on
  // the row of its place: a child put above the others joins its grid last,
  // where a box keeps its children in the order shown, and a child put
  // before others had every one of them styled again with all inside it.
  // Made from the top down, they go into boxes, which keep the order a
  // screen reader reads them in (a grid lists its children newest first).
  static GtkWidget* novaCaixa(bool deGrade) {
    GtkWidget* c = nullptr;
    if (deGrade) {
      c = gtk_grid_new();
      gtk_orientable_set_orientation(GTK_ORIENTABLE(c), GTK_ORIENTATION_VERTICAL);
      gtk_grid_set_row_spacing(GTK_GRID(c), kEspacoEntreBlocos);
      gtk_grid_set_column_homogeneous(GTK_GRID(c), TRUE);
    } else {
      c = gtk_box_new(GTK_ORIENTATION_VERTICAL, kEspacoEntreBlocos);
    }
    gtk_widget_show(c);
    return c;
  }

  // `filho` goes to row `linha` of a grid, or after the `antes` children of
  // a box that come before it. A grid lists its newest child first, so one
  // put out of turn has the children above it put again after it: the
  // list stays in the order shown.
  static void porNaCaixa(GtkWidget* c, GtkWidget* filho, int linha, int antes) {
    if (!GTK_IS_GRID(c)) {
      gtk_box_pack_start(GTK_BOX(c), filho, FALSE, FALSE, 0);
      gtk_box_reorder_child(GTK_BOX(c), filho, antes);
      return;
    }
    gtk_grid_attach(GTK_GRID(c), filho, 0, linha, 1, 1);
    std::vector<std::pair<int, GtkWidget*>> acima;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(c));
    for (GList* l = filhos; l; l = l->next) {
      int topo = 0;
      gtk_container_child_get(GTK_CONTAINER(c), GTK_WIDGET(l->data), "top-attach", &topo, nullptr);
      if (topo < linha) acima.emplace_back(topo, GTK_WIDGET(l->data));
    }
    g_list_free(filhos);
    std::sort(acima.begin(), acima.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto [topo, w] : acima) {
      g_object_ref(w);
      gtk_container_remove(GTK_CONTAINER(c), w);
      gtk_grid_attach(GTK_GRID(c), w, 0, topo, 1, 1);
      g_object_unref(w);
    }
  }

  // Inner box `k` joins its middle box, made when it is the first of it.
  void juntar(std::size_t k) {
    const std::size_t m = k / kCaixasPorMedia;
    if (!medias[m]) {
      medias[m] = novaCaixa(doFim);
      int antes = 0;
      for (std::size_t j = 0; j < m; ++j) antes += medias[j] ? 1 : 0;
      porNaCaixa(grade, medias[m], int(m), antes);
    }
    int antes = 0;
    for (std::size_t j = m * kCaixasPorMedia; j < k; ++j) antes += juntas[j];
    porNaCaixa(medias[m], caixas[k], int(k % kCaixasPorMedia), antes);
    juntas[k] = 1;
    if (repousa) repouso->agendar();
  }

  // The outer box, of the kind the blocks are made for, once it is empty.
  void refazerGrade() {
    if (grade && GTK_IS_GRID(grade) == doFim) return;
    if (grade) {
      GList* filhos = gtk_container_get_children(GTK_CONTAINER(grade));
      const bool vazia = !filhos;
      g_list_free(filhos);
      if (!vazia) return;
      gtk_widget_destroy(coluna ? coluna : grade);
    }
    grade = novaCaixa(doFim);
    gtk_widget_set_vexpand(grade, FALSE);
    gtk_widget_set_valign(grade, GTK_ALIGN_END);
    if (!doFim) {
      coluna = nullptr;
      gtk_box_pack_end(GTK_BOX(caixa), grade, FALSE, FALSE, 0);
      return;
    }
    // Made from the end, the blocks sit at the bottom of a column that
    // takes the room held above them too: blocks made above move nothing,
    // and the room let go or raised moves the column's window, not every
    // block.
    coluna = ColunaAncorada(grade);
    gtk_widget_show(coluna);
    gtk_box_pack_end(GTK_BOX(caixa), coluna, TRUE, TRUE, 0);
  }

  void juntarEmEspera() {
    if (!emEspera) return;
    GtkWidget* interna = emEspera;
    emEspera = nullptr;
    for (std::size_t k = 0; k < caixas.size(); ++k)
      if (caixas[k] == interna) juntar(k);
    g_object_unref(interna);
  }

  // Boxes fit the blocks there are now: an empty inner box would still take
  // the spacing.
  void podarCaixas() {
    juntarEmEspera();
    const std::size_t precisas = caixasPara(vistas.size());
    for (std::size_t k = 0; k < caixas.size(); ++k) {
      if (!caixas[k]) continue;
      bool algum = false;
      for (std::size_t j = k * kBlocosPorCaixa; j < std::min(vistas.size(), (k + 1) * kBlocosPorCaixa); ++j)
        algum = algum || vistas[j].w;
      if (algum) continue;
      gtk_widget_destroy(caixas[k]);
      caixas[k] = nullptr;
      juntas[k] = 0;
    }
    caixas.resize(precisas, nullptr);
    juntas.resize(precisas, 0);
    for (std::size_t m = 0; m < medias.size(); ++m) {
      if (!medias[m]) continue;
      bool alguma = false;
      for (std::size_t k = m * kCaixasPorMedia; k < std::min(caixas.size(), (m + 1) * kCaixasPorMedia); ++k)
        alguma = alguma || caixas[k];
      if (alguma) continue;
      gtk_widget_destroy(medias[m]);
      medias[m] = nullptr;
    }
    medias.resize(mediasPara(precisas), nullptr);
  }

  GtkWidget* rolagem() const { return gtk_widget_get_ancestor(caixa, GTK_TYPE_SCROLLED_WINDOW); }

  // Where the view is known, the waiting blocks come outwards from it.
  void escolherSentido() {
    GtkWidget* r = rolagem();
    if (!r) return;
    sentidoEscolhido = true;
    doFim = gtk::segueOFim(r);
    if (doFim) {
      // The first blocks made before the piece was placed go back to
      // waiting: the end is what is seen. Every block past the last one
      // waiting is made already.
      std::size_t fimDaCauda = vistas.size();
      while (fimDaCauda > 0 && vistas[fimDaCauda - 1].w) --fimDaCauda;
      bool tirou = false;
      for (std::size_t i = 0; i < fimDaCauda; ++i) {
        if (!vistas[i].w) continue;
        gtk_widget_destroy(vistas[i].w);
        vistas[i].w = nullptr;
        vistas[i].texto.reset();
        tirou = true;
      }
      if (tirou) podarCaixas();
    }
    refazerGrade();
  }

  void montarFila() {
    fila.clear();
    naFila = 0;
    for (std::size_t i = 0; i < vistas.size(); ++i)
      if (!vistas[i].w) fila.push_back(i);
    if (doFim) std::reverse(fila.begin(), fila.end());
  }

  // The made block at the edge the waiting ones grow from, in the window.
  GtkWidget* borda() const {
    GtkWidget* w = nullptr;
    if (doFim) {
      for (std::size_t i = vistas.size(); i > 0 && vistas[i - 1].w; --i)
        if (juntas[(i - 1) / kBlocosPorCaixa]) w = vistas[i - 1].w;
    } else {
      for (std::size_t i = 0; i < vistas.size() && vistas[i].w; ++i)
        if (juntas[i / kBlocosPorCaixa]) w = vistas[i].w;
    }
    return w;
  }

  // The growing edge is within a screen of the view (or the piece is not in
  // a scrolled list, or not laid out yet).
  bool precisaDeMais() const {
    GtkWidget* r = rolagem();
    GtkWidget* b = borda();
    if (!r || !b || !gtk_widget_get_mapped(caixa) || gtk_widget_get_allocated_width(b) <= 1) return true;
    int y = 0;
    if (!topoNaRolagem(b, r, y)) return true;
    const int tela = gtk_widget_get_allocated_height(r);
    if (!doFim) {
      const int fim = y + gtk_widget_get_allocated_height(b);
      return fim > -tela && fim < 2 * tela;
    }
    // From the end: the edge may lie below the view while the view is on the
    // room held above it, which must be filled; only a piece that starts a
    // screen below the view waits.
    int px = 0, py = 0;
    if (gtk_widget_translate_coordinates(caixa, r, 0, 0, &px, &py) && py > 2 * tela) return false;
    return y > -tela;
  }

  // Made from the end, the piece holds the height its waiting blocks are
  // thought to take (a quarter more than the blocks made so far give), so
  // that a block made above moves nothing below it; thought again when
  // what is made comes near it, let go once every block is made.
  int reserva = 0;
  void reservar() {
    if (!doFim) return;
    int feita = 0, feitos = 0, esperando = 0;
    for (std::size_t i = 0; i < vistas.size(); ++i) {
      const Vista& v = vistas[i];
      if (!v.w) {
        ++esperando;
        continue;
      }
      // A resting block keeps its height; one whose box waits out of the
      // window has none yet.
      if (!juntas[i / kBlocosPorCaixa] || gtk_widget_get_allocated_width(v.w) <= 1) continue;
      feita += gtk_widget_get_allocated_height(v.w) + kEspacoEntreBlocos;
      ++feitos;
    }
    if (!feitos || !esperando) return;
    const int porBloco = feita / feitos;
    if (reserva && feita + porBloco * int(4 * kBlocosPorQuadro) < reserva) return;
    reserva = std::max(reserva, feita + int(double(porBloco) * esperando * 1.25));
    gtk_widget_set_size_request(caixa, -1, reserva);
  }
  void soltarReserva() {
    if (!reserva) return;
    reserva = 0;
    gtk_widget_set_size_request(caixa, -1, -1);
  }

  void criarEsperando(std::size_t i, bool adiado = true) {
    Vista& v = vistas[i];
    if (v.w) return;
    std::map<std::string, int> contagem{{v.bloco.conteudo, v.ocorrencia}};
    Vista feita = criar(v.bloco, false, contagem);
    v = std::move(feita);
    colocar(i, adiado);
  }

  void vigiar() {
    if (ajuste) return;
    GtkWidget* r = rolagem();
    if (!r) return;
    ajuste = GTK_ADJUSTMENT(g_object_ref(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(r))));
    auto retomar = +[](GtkAdjustment*, gpointer d) { static_cast<Impl*>(d)->adiar(); };
    aoMudarValor = g_signal_connect(ajuste, "value-changed", G_CALLBACK(retomar), this);
    aoMudarLimites = g_signal_connect(ajuste, "changed", G_CALLBACK(retomar), this);
  }

  void soltarAjuste() {
    if (!ajuste) return;
    g_signal_handler_disconnect(ajuste, aoMudarValor);
    g_signal_handler_disconnect(ajuste, aoMudarLimites);
    g_object_unref(ajuste);
    ajuste = nullptr;
  }

  void pararAdiados() {
    juntarEmEspera();
    if (tique) gtk_widget_remove_tick_callback(caixa, tique);
    tique = 0;
    soltarAjuste();
  }

  void adiar() {
    if (tique || naFila >= fila.size()) return;
    tique = gtk_widget_add_tick_callback(
        caixa,
        +[](GtkWidget*, GdkFrameClock*, gpointer d) -> gboolean {
          auto& p = *static_cast<Impl*>(d);
          if (!p.sentidoEscolhido) {
            p.escolherSentido();
            p.montarFila();
          }
          p.reservar();
          if (!p.precisaDeMais()) {
            // Far enough ahead of the view: back when it moves.
            p.juntarEmEspera();
            p.vigiar();
            p.tique = 0;
            return G_SOURCE_REMOVE;
          }
          // A full inner box joins the window in a frame of its own, which
          // styles and lays out its blocks; the other frames make blocks
          // out of the window.
          if (p.esperaCheia()) {
            p.juntarEmEspera();
          } else {
            const gint64 ate = g_get_monotonic_time() + kTempoDeFazerPorQuadroUs;
            for (std::size_t k = 0; k < kBlocosPorQuadro && p.naFila < p.fila.size() && !p.esperaCheia(); ++k) {
              if (k > 0 && g_get_monotonic_time() >= ate) break;
              p.criarEsperando(p.fila[p.naFila++]);
            }
          }
          // Nothing of the piece would be drawn otherwise.
          if (!p.borda()) p.juntarEmEspera();
          if (p.naFila < p.fila.size() || p.esperaCheia()) return G_SOURCE_CONTINUE;
          p.juntarEmEspera();
          p.tique = 0;
          p.fila.clear();
          p.naFila = 0;
          p.soltarAjuste();
          p.soltarReserva();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }

  Vista criar(const Bloco& b, bool ultimoVivo, std::map<std::string, int>& contagens) {
    Vista v;
    v.bloco = b;
    switch (b.tipo) {
    case Bloco::Tipo::texto:
      v.texto = std::make_unique<VistaDeTexto>(*c);
      v.texto->mostrar(b.paragrafos);
      v.w = v.texto->widget();
      break;
    case Bloco::Tipo::codigo:
      if (linguagemDeTextoEditavel(b.info) && !ultimoVivo) {
        const int i = contagens[b.conteudo]++;
        SalvarTextoEditavel salvar;
        if (c->aoSalvarTextoEditavel) {
          auto f = c->aoSalvarTextoEditavel;
          std::string antes = b.conteudo;
          salvar = [f, antes, i](std::string novo) { return f(antes, std::move(novo), i); };
        }
        v.w = BlocoDeTextoEditavel(b.conteudo, std::move(salvar));
        gtk_widget_set_name(v.w, "bloco-texto-editavel");
        g_object_set_data_full(G_OBJECT(v.w), "chave",
                               g_strdup(("texto-editavel:" + c->identidade + ":" + std::to_string(i)).c_str()), g_free);
        v.editavel = true;
        v.ocorrencia = i;
      } else if (ultimoVivo) {
        v.w = codigoEmTransmissao(b.conteudo);
        v.provisorio = true;
        if (!b.conteudo.empty()) prepararRealce(linguaDaCerca(b.info));
      } else {
        v.w = BlocoDeCodigo(linguaDaCerca(b.info), b.conteudo);
      }
      break;
    case Bloco::Tipo::tabela:
      v.w = TabelaDaConversa(b.linhas, c->conversaId);
      break;
    case Bloco::Tipo::matematica:
      v.w = Formula(b.conteudo, true);
      gtk_widget_set_halign(v.w, GTK_ALIGN_CENTER);
      break;
    }
    gtk_widget_show(v.w);
    return v;
  }

  // A block that waits: what it will show and, if editable, its occurrence.
  static Vista esperando(Bloco b, std::map<std::string, int>& contagens) {
    Vista v;
    v.editavel = b.tipo == Bloco::Tipo::codigo && linguagemDeTextoEditavel(b.info);
    v.ocorrencia = v.editavel ? contagens[b.conteudo]++ : 0;
    v.bloco = std::move(b);
    return v;
  }
};

VistaDoPedaco::VistaDoPedaco(std::shared_ptr<const ContextoDoMarkdown> contexto, const std::string& chave)
    : p_(std::make_unique<Impl>()) {
  instalarEstiloDaMensagem();
  p_->c = std::move(contexto);
  p_->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_ref_sink(p_->caixa);
  p_->refazerGrade();
  p_->repouso = std::make_unique<RepousoDosLonges>(p_->caixa, [p = p_.get()](std::vector<GtkWidget*>& partes) {
    for (std::size_t k = 0; k < p->caixas.size(); ++k)
      if (p->caixas[k] && p->juntas[k]) partes.push_back(p->caixas[k]);
  });
  definirChave(chave);
  gtk_widget_show(p_->caixa);
  p_->eu = std::make_shared<VistaDoPedaco*>(this);
}

VistaDoPedaco::~VistaDoPedaco() {
  *p_->eu = nullptr;
  if (p_->emEspera) {
    gtk_widget_destroy(p_->emEspera);
    g_object_unref(p_->emEspera);
    p_->emEspera = nullptr;
  }
  p_->pararAdiados();
  p_->repouso.reset();
  p_->vistas.clear();
  gtk_widget_destroy(p_->caixa);
  g_object_unref(p_->caixa);
}

GtkWidget* VistaDoPedaco::widget() const { return p_->caixa; }

void VistaDoPedaco::definirChave(const std::string& chave) {
  gtk_widget_set_name(p_->caixa, chaveDoMarkdown(*p_->c, chave).c_str());
}

const std::string& VistaDoPedaco::fonte() const { return p_->fonte; }

void VistaDoPedaco::mostrar(std::string_view md, bool vivo, std::map<std::string, int>& contagens) {
  // The same text drawn the same way: nothing to parse.
  if (p_->jaDesenhado(md, vivo)) {
    for (const auto& v : p_->vistas)
      if (v.editavel) ++contagens[v.bloco.conteudo];
    return;
  }
  p_->fonte.assign(md);
  p_->vivo = vivo;
  p_->desenhado = true;
  ++p_->leitura;
  auto doc = lerMarkdown(md, p_->c->fontes);
  desenhar(doc, vivo, contagens);
}

void VistaDoPedaco::mostrarLendoForaDoLaco(std::string md, std::map<std::string, int> contagens) {
  if (md.size() < kLidoForaDoLaco || p_->jaDesenhado(md, false)) {
    mostrar(md, false, contagens);
    return;
  }
  p_->fonte = md;
  p_->vivo = false;
  p_->desenhado = true;
  base::disparar(lerForaDoLaco(p_->eu, ++p_->leitura, std::move(md), p_->c->fontes, std::move(contagens)),
                 "ler uma resposta longa");
}

base::Tarefa<void> VistaDoPedaco::lerForaDoLaco(std::shared_ptr<VistaDoPedaco*> eu, std::uint64_t leitura,
                                                std::string md, std::vector<WebSource> fontes,
                                                std::map<std::string, int> contagens) {
  auto ler = base::emTrabalhador(
      [md = std::move(md), fontes = std::move(fontes)] { return lerMarkdown(md, fontes); });
  auto doc = co_await std::move(ler);
  // The grammars its code needs come first, a step per pass of the loop: the
  // session's first grammar file, read as its block was made, held that
  // frame 20-30 ms.
  std::set<std::string> linguas;
  for (const Bloco& b : doc.blocos)
    if (b.tipo == Bloco::Tipo::codigo && !linguagemDeTextoEditavel(b.info) && linguas.size() < 4)
      linguas.insert(linguaDaCerca(b.info));
  for (const std::string& lingua : linguas) {
    PreparoDoRealce preparo{.linguagem = lingua};
    // The last step too ends its pass: the drawing below is a pass's work.
    for (bool resta = true; resta;) {
      resta = passoDoPreparoDoRealce(preparo);
      co_await base::esperar(std::chrono::milliseconds(0));
      if (!*eu) co_return;
    }
  }
  VistaDoPedaco* v = *eu;
  if (!v || v->p_->leitura != leitura) co_return;
  v->desenhar(doc, false, contagens);
}

void VistaDoPedaco::desenhar(markdown::Documento& doc, bool vivo, std::map<std::string, int>& contagens) {
  auto& vs = p_->vistas;
  const std::size_t n = doc.blocos.size();
  while (vs.size() > n) {
    if (vs.back().w) gtk_widget_destroy(vs.back().w);
    vs.pop_back();
  }
  p_->podarCaixas();
  p_->caixas.resize(Impl::caixasPara(n), nullptr);
  p_->juntas.resize(Impl::caixasPara(n), 0);
  p_->medias.resize(Impl::mediasPara(Impl::caixasPara(n)), nullptr);
  // Many new blocks at once: a few are made now, the rest wait.
  const std::size_t antes = vs.size();
  const bool adiar = !vivo && n - antes > kBlocosPorQuadro;
  if (adiar) {
    p_->repousa = true;
    p_->sentidoEscolhido = false;
    p_->escolherSentido();
  }
  for (std::size_t i = 0; i < n; ++i) {
    Bloco& b = doc.blocos[i];
    const bool ultimoVivo = vivo && i + 1 == n && b.tipo == Bloco::Tipo::codigo;
    if (i >= antes) {
      // From the end, the first made come after the loop, the last one first.
      const bool agora = !adiar || (!p_->doFim && i < antes + kFeitosDeUmaVez);
      if (!agora) {
        // Taken, not copied: the blocks of a long answer are most of its text.
        vs.push_back(Impl::esperando(std::move(b), contagens));
        continue;
      }
      vs.push_back(p_->criar(b, ultimoVivo, contagens));
      p_->colocar(i);
      continue;
    }
    auto& v = vs[i];
    if (!v.w) {
      v = Impl::esperando(std::move(b), contagens);
      continue;
    }
    if (v.bloco == b && v.provisorio == ultimoVivo) {
      if (v.editavel) ++contagens[b.conteudo];
      continue;
    }
    if (v.bloco.tipo == b.tipo && b.tipo == Bloco::Tipo::texto) {
      v.texto->mostrar(b.paragrafos);
      v.bloco = b;
      continue;
    }
    if (v.provisorio && ultimoVivo) {
      // The info word is whole once the code's first line comes.
      if (v.bloco.conteudo.empty() && !b.conteudo.empty()) prepararRealce(linguaDaCerca(b.info));
      crescerCodigo(v.w, v.bloco.conteudo, b.conteudo);
      v.bloco = b;
      continue;
    }
    if (v.bloco.tipo == b.tipo && b.tipo == Bloco::Tipo::tabela) {
      atualizarTabelaDaConversa(v.w, b.linhas);
      v.bloco = b;
      continue;
    }
    gtk_widget_destroy(v.w);
    v = p_->criar(b, ultimoVivo, contagens);
    p_->colocar(i);
  }
  if (adiar && p_->doFim)
    for (std::size_t i = n; i > std::max(antes, n - kFeitosDeUmaVez); --i) p_->criarEsperando(i - 1, false);
  p_->montarFila();
  if (p_->fila.empty()) {
    p_->soltarReserva();
    p_->soltarAjuste();
  }
  p_->adiar();
}

} // namespace zerezi
