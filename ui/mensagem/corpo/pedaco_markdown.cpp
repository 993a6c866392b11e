#include "ui/mensagem/corpo/pedaco_markdown.hpp"

#include <gtk/gtk.h>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/texto_editavel.hpp"
#include "core/markdown/documento_markdown.hpp"
#include "core/markdown/citacoes.hpp"
#include "core/markdown/links_da_conversa.hpp"
#include "core/markdown/links_no_texto.hpp"
#include "data/registros/web_source.hpp"
#include "ui/mensagem/codigo/codigo_realce.hpp"
#include "ui/mensagem/codigo/formula.hpp"
#include "ui/mensagem/corpo/bloco_de_texto_editavel.hpp"
#include "ui/mensagem/corpo/citacoes.hpp"
#include "ui/mensagem/corpo/link_da_conversa.hpp"
#include "ui/mensagem/corpo/selecao_segura.hpp"
#include "ui/mensagem/corpo/tabela_da_conversa.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/midias/imagem_da_resposta.hpp"
#include "textos/idioma.hpp"

#include <algorithm>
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

// Blocks a piece drawn whole makes at once, and then per frame.
constexpr std::size_t kBlocosPorQuadro = 6;
// Blocks per inner box, and inner boxes per middle box. A block joining a
// box restyles its neighbours, and each restyle lists every sibling of it
// and of each box above it (the toolkit's path of a box's child), so a box
// of a thousand blocks cost 200 ms a frame while an answer opened from the
// history filled in. Every box has the same spacing: the look is that of
// one box.
constexpr std::size_t kBlocosPorCaixa = 16;
constexpr int kEspacoEntreBlocos = 4;

struct VistaDoPedaco::Impl {
  std::shared_ptr<const ContextoDoMarkdown> c;
  GtkWidget* caixa = nullptr;
  std::vector<GtkWidget*> caixas; // inner boxes, kBlocosPorCaixa blocks each
  std::vector<GtkWidget*> medias; // middle boxes, kBlocosPorCaixa inner boxes each
  std::string fonte;
  bool vivo = false;
  bool desenhado = false;
  struct Vista {
    Bloco bloco;
    GtkWidget* w = nullptr;
    std::unique_ptr<VistaDeTexto> texto;
    bool provisorio = false; // code drawn as growing text
    bool editavel = false;
  };
  std::vector<Vista> vistas;
  // A long piece drawn whole (an answer opened from the history) makes its
  // first blocks at once and the rest a few per frame, so that no frame
  // makes and lays out a thousand widgets. Each waits with its occurrence
  // among the editable blocks of the same text, counted in order.
  struct Adiado {
    Bloco bloco;
    int ocorrencia = 0;
    bool editavel = false;
  };
  std::vector<Adiado> adiados;
  std::size_t proximoAdiado = 0;
  guint tique = 0;

  // The inner box the deferred blocks fill stays out of the window until it
  // is full: a block joining a box in the window restyles its neighbours
  // and everything inside them (a code block's scrollbars, a text view's
  // whole layout) through paths as deep as the answer; out of it, the
  // blocks' styles are worked out once, as the full box joins.
  GtkWidget* emEspera = nullptr;

  void criarAdiado() {
    const Adiado& a = adiados[proximoAdiado++];
    std::map<std::string, int> contagem{{a.bloco.conteudo, a.ocorrencia}};
    vistas.push_back(criar(a.bloco, false, contagem));
    colocar(vistas.back().w, vistas.size() - 1, true);
  }

  // Block `i` goes to its place in its inner box.
  void colocar(GtkWidget* w, std::size_t i, bool adiado = false) {
    while (caixas.size() <= i / kBlocosPorCaixa) {
      GtkWidget* interna = gtk_box_new(GTK_ORIENTATION_VERTICAL, kEspacoEntreBlocos);
      gtk_widget_show(interna);
      caixas.push_back(interna);
      if (adiado) emEspera = GTK_WIDGET(g_object_ref_sink(interna));
      else juntar(caixas.size() - 1);
    }
    GtkWidget* interna = caixas[i / kBlocosPorCaixa];
    gtk_box_pack_start(GTK_BOX(interna), w, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(interna), w, int(i % kBlocosPorCaixa));
    if (interna == emEspera && i % kBlocosPorCaixa == kBlocosPorCaixa - 1) juntarEmEspera();
  }

  // Inner box `k` joins its middle box, made when it is the first of it.
  void juntar(std::size_t k) {
    if (medias.size() <= k / kBlocosPorCaixa) {
      GtkWidget* media = gtk_box_new(GTK_ORIENTATION_VERTICAL, kEspacoEntreBlocos);
      gtk_box_pack_start(GTK_BOX(caixa), media, FALSE, FALSE, 0);
      gtk_widget_show(media);
      medias.push_back(media);
    }
    gtk_box_pack_start(GTK_BOX(medias[k / kBlocosPorCaixa]), caixas[k], FALSE, FALSE, 0);
  }

  void juntarEmEspera() {
    if (!emEspera) return;
    GtkWidget* interna = emEspera;
    emEspera = nullptr;
    juntar(caixas.size() - 1);
    g_object_unref(interna);
  }

  // An empty inner box would still take the spacing.
  void podarCaixas() {
    const std::size_t precisas = (vistas.size() + kBlocosPorCaixa - 1) / kBlocosPorCaixa;
    while (caixas.size() > precisas) {
      gtk_widget_destroy(caixas.back());
      caixas.pop_back();
    }
    while (medias.size() > (caixas.size() + kBlocosPorCaixa - 1) / kBlocosPorCaixa) {
      gtk_widget_destroy(medias.back());
      medias.pop_back();
    }
  }

  void pararAdiados() {
    juntarEmEspera();
    if (tique) gtk_widget_remove_tick_callback(caixa, tique);
    tique = 0;
    adiados.clear();
    proximoAdiado = 0;
  }

  // The blocks still waiting, all now: the piece is drawn again.
  void concluirAdiados() {
    while (proximoAdiado < adiados.size()) criarAdiado();
    pararAdiados();
  }

  void adiar() {
    if (tique || proximoAdiado >= adiados.size()) return;
    tique = gtk_widget_add_tick_callback(
        caixa,
        +[](GtkWidget*, GdkFrameClock*, gpointer d) -> gboolean {
          auto& p = *static_cast<Impl*>(d);
          for (std::size_t k = 0; k < kBlocosPorQuadro && p.proximoAdiado < p.adiados.size(); ++k) p.criarAdiado();
          if (p.proximoAdiado < p.adiados.size()) return G_SOURCE_CONTINUE;
          p.juntarEmEspera();
          p.tique = 0;
          p.adiados.clear();
          p.proximoAdiado = 0;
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
};

VistaDoPedaco::VistaDoPedaco(std::shared_ptr<const ContextoDoMarkdown> contexto, const std::string& chave)
    : p_(std::make_unique<Impl>()) {
  instalarEstiloDaMensagem();
  p_->c = std::move(contexto);
  p_->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, kEspacoEntreBlocos);
  g_object_ref_sink(p_->caixa);
  definirChave(chave);
  gtk_widget_show(p_->caixa);
}

VistaDoPedaco::~VistaDoPedaco() {
  p_->pararAdiados();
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
  if (md == p_->fonte && vivo == p_->vivo && p_->desenhado) {
    for (const auto& v : p_->vistas)
      if (v.editavel) ++contagens[v.bloco.conteudo];
    for (std::size_t i = p_->proximoAdiado; i < p_->adiados.size(); ++i)
      if (p_->adiados[i].editavel) ++contagens[p_->adiados[i].bloco.conteudo];
    return;
  }
  p_->concluirAdiados();
  p_->fonte.assign(md);
  p_->vivo = vivo;
  p_->desenhado = true;
  const auto doc = markdown::analisar(normalizarLinksMarkdown(markdownComCitacoesInline(md, p_->c->fontes), true));
  auto& vs = p_->vistas;
  for (std::size_t i = 0; i < doc.blocos.size(); ++i) {
    const Bloco& b = doc.blocos[i];
    const bool ultimoVivo = vivo && i + 1 == doc.blocos.size() && b.tipo == Bloco::Tipo::codigo;
    if (i < vs.size()) {
      auto& v = vs[i];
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
      p_->colocar(v.w, i);
    } else if (!vivo && i >= kBlocosPorQuadro) {
      const bool editavel = b.tipo == Bloco::Tipo::codigo && linguagemDeTextoEditavel(b.info);
      const int ocorrencia = editavel ? contagens[b.conteudo]++ : 0;
      p_->adiados.push_back({b, ocorrencia, editavel});
    } else {
      vs.push_back(p_->criar(b, ultimoVivo, contagens));
      p_->colocar(vs.back().w, vs.size() - 1);
    }
  }
  p_->adiar();
  while (vs.size() > doc.blocos.size()) {
    gtk_widget_destroy(vs.back().w);
    vs.pop_back();
  }
  p_->podarCaixas();
}

} // namespace zerezi
