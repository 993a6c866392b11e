#include "mensagens/telas/midia_do_balao.hpp"

#include <gtk/gtk.h>

#include <atk/atk.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>
#include <memory>
#include <utility>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/balao_da_conversa.hpp"
#include "ui/conversa_entre_pessoas/onda_de_audio.hpp"
#include "ui/galeria/primeira_pagina_pdf.hpp"
#include "ui/galeria/tocador_de_audio.hpp"
#include "ui/projeto_painel/menu_arquivo_desktop.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace midia_do_balao_detalhe {

constexpr std::size_t kMiniaturaMaxima = 180000;
constexpr std::int64_t kPdfMaximo = 26214400;

std::string minusculas(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::string extensaoDoMime(std::string mime) {
  if (auto p = mime.find(';'); p != std::string::npos) mime.erase(p);
  static const std::pair<const char*, const char*> kTabela[] = {
      {"audio/ogg", "ogg"}, {"audio/mpeg", "mp3"}, {"audio/mp4", "m4a"},       {"audio/aac", "aac"},
      {"audio/amr", "amr"}, {"video/mp4", "mp4"},  {"application/pdf", "pdf"}, {"image/jpeg", "jpg"},
      {"image/png", "png"},
  };
  for (const auto& [m, e] : kTabela)
    if (mime == m) return e;
  return "bin";
}

void instalarEstilo() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      "box.midia-cartao { background-color: alpha(@theme_base_color, 0.5); border-radius: 10px; padding: 8px;"
      " border: 1px solid alpha(@theme_fg_color, 0.08); }"
      " box.midia-cartao image.midia-icone { color: @theme_selected_bg_color; }"
      " box.midia-cartao label.midia-tamanho { font-size: 11px; color: alpha(@theme_fg_color, 0.6); }"
      " label.midia-erro { font-size: 11.5px; color: #D32F2F; }"
      " box.midia-espera { background-color: alpha(@theme_fg_color, 0.06); border-radius: 10px; }"
      " button.midia-toque { padding: 0; margin: 0; border: none; min-height: 0; min-width: 0; }");
}

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  if (AtkObject* a = gtk_widget_get_accessible(w)) atk_object_set_name(a, acessivel.c_str());
}

// The picture scaled to `largura` wide, at most 1.4 times as high (the
// middle kept), decoded off the main loop.
GdkPixbuf* decodificar(const std::string& bytes, int largura) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  g_signal_connect(l, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* ld, int w, int h, gpointer d) {
                     const int alvo = GPOINTER_TO_INT(d);
                     if (w <= 0 || h <= 0) return;
                     // Big pictures are scaled while decoding, never held whole.
                     const double f = std::min(1.0, double(alvo) * 2 / w);
                     gdk_pixbuf_loader_set_size(ld, std::max(1, int(w * f)), std::max(1, int(h * f)));
                   }),
                   GINT_TO_POINTER(largura));
  GdkPixbuf* r = nullptr;
  const bool ok = gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  if (gdk_pixbuf_loader_close(l, nullptr) && ok) {
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(l)) {
      const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
      const int alto = std::max(1, int(std::lround(double(h) * largura / w)));
      GdkPixbuf* s = gdk_pixbuf_scale_simple(p, largura, alto, GDK_INTERP_BILINEAR);
      const int maximo = int(largura * 1.4);
      if (s && alto > maximo) {
        GdkPixbuf* c = gdk_pixbuf_new_subpixbuf(s, 0, (alto - maximo) / 2, largura, maximo);
        r = gdk_pixbuf_copy(c);
        g_object_unref(c);
        g_object_unref(s);
      } else {
        r = s;
      }
    }
  }
  g_object_unref(l);
  return r;
}

// A hand over a tappable medium.
void maoSobre(GtkWidget* botao) {
  g_signal_connect_after(botao, "realize", G_CALLBACK(+[](GtkWidget* b, gpointer) {
                           GdkWindow* j = gtk_button_get_event_window(GTK_BUTTON(b));
                           if (!j) return;
                           GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(j), "pointer");
                           gdk_window_set_cursor(j, c);
                           if (c) g_object_unref(c);
                         }),
                         nullptr);
}

// A picture with rounded corners.
GtkWidget* quadro(GdkPixbuf* p) {
  GtkWidget* a = gtk_drawing_area_new();
  gtk_widget_set_size_request(a, gdk_pixbuf_get_width(p), gdk_pixbuf_get_height(p));
  gtk_widget_set_halign(a, GTK_ALIGN_START);
  g_object_set_data_full(G_OBJECT(a), "pixbuf", g_object_ref(p), g_object_unref);
  g_signal_connect(a, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     auto* pb = static_cast<GdkPixbuf*>(g_object_get_data(G_OBJECT(w), "pixbuf"));
                     gtk::retanguloArredondado(cr, 0, 0, gdk_pixbuf_get_width(pb), gdk_pixbuf_get_height(pb), 10);
                     cairo_clip(cr);
                     gdk_cairo_set_source_pixbuf(cr, pb, 0, 0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   nullptr);
  return a;
}

// Pictures already decoded, so a thread drawn again shows them at once. Keyed
// by the signed-in account, the inbox and the medium; an entry goes when its
// conversation leaves custody.
class CacheDeImagens {
public:
  static CacheDeImagens& instance() {
    static CacheDeImagens c;
    return c;
  }
  GdkPixbuf* achar(const std::string& chave) {
    for (auto it = itens_.begin(); it != itens_.end(); ++it) {
      if (it->first != chave) continue;
      itens_.splice(itens_.begin(), itens_, it);
      return GDK_PIXBUF(g_object_ref(itens_.front().second));
    }
    return nullptr;
  }
  void guardar(const std::string& chave, GdkPixbuf* p) {
    tirar(chave);
    itens_.emplace_front(chave, GDK_PIXBUF(g_object_ref(p)));
    while (itens_.size() > kMaximo) {
      g_object_unref(itens_.back().second);
      itens_.pop_back();
    }
  }
  void tirar(const std::string& chave) {
    for (auto it = itens_.begin(); it != itens_.end(); ++it)
      if (it->first == chave) {
        g_object_unref(it->second);
        itens_.erase(it);
        return;
      }
  }

private:
  static constexpr std::size_t kMaximo = 48;
  std::list<std::pair<std::string, GdkPixbuf*>> itens_;
};

struct Midia : std::enable_shared_from_this<Midia> {
  ControleConversaMensagens* controle = nullptr;
  MensagemMsg m;
  ContaMensageiro conta;
  GtkWidget* raiz = nullptr;     // the event box, for the component's life
  GtkWidget* conteudo = nullptr; // rebuilt; gone with custody
  bool montada = true;
  base::Ouvivel::Id ouvinte = 0;

  std::optional<std::string> bytes;
  bool baixando = false;
  std::optional<std::string> erro;
  std::optional<std::string> capa;
  GdkPixbuf* imagem = nullptr; // decoded from `bytes`
  bool decodificando = false;
  std::string chaveEmCache; // fixed at the start
  std::unique_ptr<galeria::TocadorDeAudio> tocador;
  std::int64_t posicao = 0, duracao = 0;
  bool tocando = false, iniciado = false;

  // Widgets the player's reports update in place.
  GtkWidget* onda = nullptr;
  GtkWidget* barra = nullptr;
  GtkWidget* icone = nullptr;
  bool movendo = false;

  ~Midia() {
    if (imagem) g_object_unref(imagem);
  }

  bool atual() const { return controle && controle->atual(); }
  std::string chaveDaImagem() const {
    const auto& a = controle->alvo();
    return a.contaZerezi + "|" + a.caixaId + "|" + m.midiaId + "|" + (m.tipo == "sticker" ? "120" : "260");
  }
  bool vale() const { return montada && atual(); }
  bool audio() const { return m.tipo == "audio"; }

  void reconstruir();
  void atualizarTocador();
  base::Tarefa<std::optional<std::string>> baixar();
  base::Tarefa<void> capaPdf();
  base::Tarefa<void> decodificarImagem();
  base::Tarefa<void> tocarOuAbrir();
  base::Tarefa<void> tocarAudio();
  base::Tarefa<void> abrirNoVisualizador();
  base::Tarefa<std::optional<std::string>> emArquivo();
  base::Tarefa<void> menuArquivo(largura::Ponto ponto);
  void conferirCustodia();
  void terminar();
};

base::Tarefa<std::optional<std::string>> Midia::baixar() {
  if (!atual()) co_return std::nullopt;
  if (bytes) co_return bytes;
  auto eu = shared_from_this();
  baixando = true;
  reconstruir();
  std::optional<std::string> r;
  try {
    auto pedir = controle->obterMidia(m.id);
    std::string b = co_await std::move(pedir);
    if (atual()) {
      r = std::move(b);
      if (montada) {
        bytes = r;
        erro.reset();
      }
    }
  } catch (...) {
    if (vale()) erro = textoDoErroDeMensagens(std::current_exception());
  }
  if (montada) {
    baixando = false;
    reconstruir();
  }
  co_return r;
}

base::Tarefa<void> Midia::decodificarImagem() {
  if (!bytes || imagem || decodificando) co_return;
  auto eu = shared_from_this();
  decodificando = true;
  const int largura = m.tipo == "sticker" ? 120 : 260;
  auto trabalho = base::emTrabalhador([b = *bytes, largura] { return decodificar(b, largura); });
  GdkPixbuf* p = co_await std::move(trabalho);
  decodificando = false;
  if (!p) {
    if (vale() && bytes) {
      erro = t("Não foi possível mostrar esta imagem.");
      reconstruir();
    }
    co_return;
  }
  if (!vale() || !bytes) {
    g_object_unref(p);
    co_return;
  }
  imagem = p;
  CacheDeImagens::instance().guardar(chaveEmCache, p);
  reconstruir();
}

base::Tarefa<void> Midia::capaPdf() {
  auto eu = shared_from_this();
  auto baixa = baixar();
  auto b = co_await std::move(baixa);
  if (!b || !vale()) co_return;
  auto render = primeiraPaginaPdf(std::move(*b), 256);
  auto png = co_await std::move(render);
  if (png && vale()) {
    capa = std::move(*png);
    reconstruir();
  }
}

base::Tarefa<std::optional<std::string>> Midia::emArquivo() {
  if (!atual()) co_return std::nullopt;
  auto eu = shared_from_this();
  auto pedir = controle->arquivoParaSistema(m.id);
  std::string caminho = co_await std::move(pedir);
  if (!vale()) co_return std::nullopt;
  co_return caminho;
}

void Midia::atualizarTocador() {
  if (onda) definirFracaoDaOnda(onda, fracaoDoAudio(posicao, duracao));
  if (icone)
    gtk_image_set_from_icon_name(GTK_IMAGE(icone),
                                 tocando ? "media-playback-pause-symbolic" : "media-playback-start-symbolic",
                                 GTK_ICON_SIZE_LARGE_TOOLBAR);
  if (barra) {
    movendo = true;
    gtk_range_set_value(GTK_RANGE(barra), fracaoDoAudio(posicao, duracao));
    movendo = false;
  }
  // The slider shows once the player knows the length.
  if (duracao > 0 && !barra) reconstruir();
}

base::Tarefa<void> Midia::tocarAudio() {
  if (!atual()) co_return;
  auto eu = shared_from_this();
  if (!tocador) {
    tocador = std::make_unique<galeria::TocadorDeAudio>(saidaDeAudioDaMidia());
    std::weak_ptr<Midia> fraco = eu;
    tocador->aoMudarPosicao = [fraco](std::int64_t ms) {
      if (auto s = fraco.lock(); s && s->montada) {
        s->posicao = ms;
        s->atualizarTocador();
      }
    };
    tocador->aoMudarDuracao = [fraco](std::int64_t ms) {
      if (auto s = fraco.lock(); s && s->montada) {
        s->duracao = ms;
        s->atualizarTocador();
      }
    };
    tocador->aoMudarEstado = [fraco](bool tocando) {
      if (auto s = fraco.lock(); s && s->montada) {
        s->tocando = tocando;
        s->atualizarTocador();
      }
    };
    tocador->aoTerminar = [fraco] {
      if (auto s = fraco.lock(); s && s->montada) {
        s->iniciado = false;
        s->tocando = false;
        s->posicao = 0;
        s->atualizarTocador();
      }
    };
    tocador->aoFalhar = [fraco] {
      if (auto s = fraco.lock(); s && s->montada) {
        s->iniciado = false;
        s->tocando = false;
        s->erro = t("Não consegui tocar este áudio.");
        s->reconstruir();
      }
    };
  }
  if (tocando) {
    tocador->pausar();
    co_return;
  }
  if (iniciado) {
    tocador->retomar();
    co_return;
  }
  auto baixa = baixar();
  auto b = co_await std::move(baixa);
  if (!b || !vale()) co_return;
  auto materializar = emArquivo();
  auto arquivo = co_await std::move(materializar);
  if (!arquivo || !vale() || !tocador) co_return;
  if (!tocador->tocar(*arquivo)) {
    erro = t("Não consegui tocar este áudio.");
    reconstruir();
    co_return;
  }
  iniciado = true;
  erro.reset();
  reconstruir();
}

base::Tarefa<void> Midia::abrirNoVisualizador() {
  if (!atual() || !raiz) co_return;
  auto eu = shared_from_this();
  std::weak_ptr<Midia> fraco = eu;
  auto aindaVale = [fraco] {
    auto s = fraco.lock();
    return s && s->vale();
  };
  auto abrir = galeria::abrirMidiaNaGaleria(raiz, midiaDaMensagem(m, controle), aindaVale, controle);
  co_await std::move(abrir);
}

base::Tarefa<void> Midia::tocarOuAbrir() {
  if (!atual()) co_return;
  auto eu = shared_from_this();
  try {
    if (audio()) {
      auto t = tocarAudio();
      co_await std::move(t);
    } else {
      auto t = abrirNoVisualizador();
      co_await std::move(t);
    }
  } catch (...) {
    if (montada) {
      erro = textoDoErroDeMensagens(std::current_exception());
      reconstruir();
    }
  }
}

base::Tarefa<void> Midia::menuArquivo(largura::Ponto ponto) {
  if (!vale() || !conteudo) co_return;
  auto eu = shared_from_this();
  // The file is made first: the desktop menu takes a ready path, and the
  // widget it is given goes away with custody, which ends the menu.
  std::optional<std::string> arquivo;
  try {
    auto materializar = emArquivo();
    arquivo = co_await std::move(materializar);
  } catch (...) {
    if (vale()) {
      erro = textoDoErroDeMensagens(std::current_exception());
      reconstruir();
    }
    co_return;
  }
  if (!arquivo || !vale() || !conteudo) co_return;
  const std::string nome = m.midiaNome.empty() ? std::string(t("arquivo")) : m.midiaNome;
  AppState& estado = estadoDaMidiaDoBalao() ? *estadoDaMidiaDoBalao() : AppState::instance();
  auto menu = menuArquivoDesktop(estado, conteudo, ponto, nome, [c = *arquivo] { return c; });
  co_await std::move(menu);
}

void Midia::conferirCustodia() {
  if (!montada || atual()) return;
  if (imagem || bytes) CacheDeImagens::instance().tirar(chaveEmCache);
  if (imagem) {
    g_object_unref(imagem);
    imagem = nullptr;
  }
  bytes.reset();
  capa.reset();
  if (tocador) {
    tocador->aoMudarPosicao = {};
    tocador->aoMudarDuracao = {};
    tocador->aoMudarEstado = {};
    tocador->aoTerminar = {};
    tocador->aoFalhar = {};
    tocador->pausar();
    tocador.reset();
  }
  tocando = iniciado = false;
  posicao = duracao = 0;
  reconstruir();
}

void Midia::terminar() {
  if (!montada) return;
  montada = false;
  if (!chaveEmCache.empty() && !atual()) CacheDeImagens::instance().tirar(chaveEmCache);
  if (controle && ouvinte) controle->removerOuvinte(std::exchange(ouvinte, 0));
  // A wait still running resumes after the view, and maybe its controller,
  // are gone: it finds no controller and drops what it brought.
  controle = nullptr;
  if (tocador) {
    tocador->aoMudarPosicao = {};
    tocador->aoMudarDuracao = {};
    tocador->aoMudarEstado = {};
    tocador->aoTerminar = {};
    tocador->aoFalhar = {};
    tocador.reset();
  }
  onda = barra = icone = conteudo = nullptr;
  raiz = nullptr;
}

GtkWidget* rotulo(const std::string& texto, const char* cls) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (cls) gtk_style_context_add_class(gtk_widget_get_style_context(l), cls);
  return l;
}

// A point of `w` in its toplevel window's coordinates, where menus open.
largura::Ponto naJanela(GtkWidget* w, double x, double y) {
  int tx = int(x);
  int ty = int(y);
  if (GtkWidget* topo = gtk_widget_get_toplevel(w); topo && topo != w)
    gtk_widget_translate_coordinates(w, topo, int(x), int(y), &tx, &ty);
  largura::Ponto p;
  p.x = tx;
  p.y = ty;
  return p;
}

GdkPixbuf* capaDe(const std::string& bytes) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  g_signal_connect(l, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* ld, int w, int h, gpointer) {
                     if (w <= 0 || h <= 0) return;
                     gdk_pixbuf_loader_set_size(ld, std::max(1, w * 120 / h), 120);
                   }),
                   nullptr);
  GdkPixbuf* r = nullptr;
  const bool ok = gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  if (gdk_pixbuf_loader_close(l, nullptr) && ok)
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(l)) r = GDK_PIXBUF(g_object_ref(p));
  g_object_unref(l);
  return r;
}

// The menu key on a focused medium opens the file menu too.
void menuPeloTeclado(GtkWidget* botao, std::weak_ptr<Midia> fraco) {
  g_signal_connect_data(botao, "popup-menu", G_CALLBACK(+[](GtkWidget* b, gpointer d) -> gboolean {
                          auto e = static_cast<std::weak_ptr<Midia>*>(d)->lock();
                          if (!e || !e->vale()) return FALSE;
                          base::disparar(e->menuArquivo(naJanela(b, 12, 12)), "menu do arquivo da mensagem");
                          return TRUE;
                        }),
                        new std::weak_ptr<Midia>(std::move(fraco)),
                        [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Midia>*>(d); },
                        GConnectFlags(0));
}

void Midia::reconstruir() {
  if (!montada || !raiz) return;
  if (conteudo) gtk_widget_destroy(conteudo);
  conteudo = nullptr;
  onda = barra = icone = nullptr;
  if (!atual()) return; // nothing of the conversation while out of custody
  std::weak_ptr<Midia> fraco = weak_from_this();
  if (midiaComoImagem(m)) {
    if (imagem) {
      GtkWidget* q = quadro(imagem);
      GtkWidget* b = gtk_button_new();
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      gtk_container_add(GTK_CONTAINER(b), q);
      gtk_style_context_add_class(gtk_widget_get_style_context(b), "midia-toque");
      maoSobre(b);
      menuPeloTeclado(b, fraco);
      nomear(b, "midia-imagem-" + m.midiaId, m.tipo == "sticker" ? t("Figurinha") : t("Imagem"));
      gtk::aoClicar(b, [fraco] {
        if (auto s = fraco.lock()) base::disparar(s->tocarOuAbrir(), "abrir a mídia da mensagem");
      });
      conteudo = b;
    } else {
      GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "midia-espera");
      gtk_widget_set_size_request(caixa, 220, 160);
      gtk_widget_set_halign(caixa, GTK_ALIGN_START);
      if (erro) {
        GtkWidget* l = rotulo(*erro, "midia-erro");
        gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
        gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
        gtk_label_set_xalign(GTK_LABEL(l), 0.5);
        gtk_widget_set_name(l, "midia-erro");
        gtk_box_set_center_widget(GTK_BOX(caixa), l);
      } else {
        GtkWidget* s = gtk_spinner_new();
        gtk_spinner_start(GTK_SPINNER(s));
        gtk_widget_set_name(s, "midia-baixando");
        gtk_box_set_center_widget(GTK_BOX(caixa), s);
      }
      conteudo = caixa;
      if (bytes && !imagem) base::disparar(decodificarImagem(), "mostrar a imagem da mensagem");
    }
  } else {
    GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "midia-cartao");
    gtk_widget_set_size_request(cartao, 240, -1);
    if (capa && m.midiaMime == "application/pdf") {
      if (GdkPixbuf* p = capaDe(*capa)) {
        GtkWidget* img = gtk_image_new_from_pixbuf(p);
        g_object_unref(p);
        gtk_widget_set_name(img, "midia-capa");
        gtk_box_pack_start(GTK_BOX(cartao), img, FALSE, FALSE, 0);
      } else {
        GtkWidget* img = gtk_image_new_from_icon_name("x-office-document-symbolic", GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_name(img, "midia-capa-icone");
        gtk_box_pack_start(GTK_BOX(cartao), img, FALSE, FALSE, 0);
      }
    }
    GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    if (baixando) {
      GtkWidget* s = gtk_spinner_new();
      gtk_spinner_start(GTK_SPINNER(s));
      gtk_widget_set_size_request(s, 28, 28);
      gtk_widget_set_name(s, "midia-baixando");
      gtk_box_pack_start(GTK_BOX(fila), s, FALSE, FALSE, 0);
    } else {
      const char* nomeIcone = audio()             ? (tocando ? "media-playback-pause-symbolic"
                                                             : "media-playback-start-symbolic")
                              : m.tipo == "video" ? "media-playback-start-symbolic"
                                                  : "x-office-document-symbolic";
      GtkWidget* i = gtk_image_new_from_icon_name(nomeIcone, GTK_ICON_SIZE_LARGE_TOOLBAR);
      gtk_image_set_pixel_size(GTK_IMAGE(i), 28);
      gtk_style_context_add_class(gtk_widget_get_style_context(i), "midia-icone");
      gtk_widget_set_name(i, "midia-icone");
      if (audio()) icone = i;
      gtk_box_pack_start(GTK_BOX(fila), i, FALSE, FALSE, 0);
    }
    GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    const std::string titulo = audio()             ? std::string(t("Áudio"))
                               : m.tipo == "video" ? std::string(t("Vídeo"))
                               : m.midiaNome.empty() ? std::string(t("Documento"))
                                                     : m.midiaNome;
    GtkWidget* tit = rotulo(titulo, nullptr);
    gtk_label_set_ellipsize(GTK_LABEL(tit), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(tit), 24);
    gtk_widget_set_name(tit, "midia-titulo");
    gtk_box_pack_start(GTK_BOX(col), tit, FALSE, FALSE, 0);
    const std::string kb = tamanhoEmKb(m.midiaTamanho);
    if (!kb.empty()) {
      GtkWidget* l = rotulo(kb, "midia-tamanho");
      gtk_widget_set_name(l, "midia-tamanho");
      gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
    }
    if (audio()) {
      onda = OndaDeAudio(fracaoDoAudio(posicao, duracao));
      gtk_box_pack_start(GTK_BOX(col), onda, FALSE, FALSE, 0);
    }
    if (erro) {
      GtkWidget* l = rotulo(*erro, "midia-erro");
      gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
      gtk_widget_set_name(l, "midia-erro");
      gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(fila), col, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), fila, FALSE, FALSE, 0);
    // The whole card is the button: a tap plays or opens it, except while a
    // download runs.
    GtkWidget* b = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(b), cartao);
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "midia-toque");
    maoSobre(b);
    menuPeloTeclado(b, fraco);
    nomear(b, "midia-" + m.midiaId, titulo);
    gtk_widget_set_sensitive(b, !baixando);
    gtk::aoClicar(b, [fraco] {
      if (auto s = fraco.lock(); s && !s->baixando) base::disparar(s->tocarOuAbrir(), "tocar ou abrir a mídia da mensagem");
    });
    GtkWidget* tudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(tudo), b, FALSE, FALSE, 0);
    if (audio() && duracao > 0) {
      barra = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1, 0.01);
      gtk_scale_set_draw_value(GTK_SCALE(barra), FALSE);
      gtk_range_set_value(GTK_RANGE(barra), fracaoDoAudio(posicao, duracao));
      nomear(barra, "midia-busca-" + m.midiaId, t("Posição do áudio"));
      g_signal_connect(barra, "value-changed", G_CALLBACK(+[](GtkRange* r, gpointer d) {
                         auto* s = static_cast<Midia*>(d);
                         if (s->movendo || !s->tocador) return;
                         s->tocador->buscar(std::llround(double(s->duracao) * gtk_range_get_value(r)));
                       }),
                       this);
      gtk_box_pack_start(GTK_BOX(tudo), barra, FALSE, FALSE, 0);
    }
    gtk_widget_set_halign(tudo, GTK_ALIGN_START);
    conteudo = tudo;
  }
  gtk_widget_set_margin_bottom(conteudo, 4);
  gtk_container_add(GTK_CONTAINER(raiz), conteudo);
  gtk_widget_show_all(conteudo);
}

} // namespace midia_do_balao_detalhe

std::string mimeDoNome(const std::string& nome) {
  std::string ultimo = nome;
  if (auto b = ultimo.find_last_of('/'); b != std::string::npos) ultimo = ultimo.substr(b + 1);
  const auto ponto = ultimo.rfind('.');
  if (ponto == std::string::npos) return "application/octet-stream";
  const std::string ext = midia_do_balao_detalhe::minusculas(ultimo.substr(ponto + 1));
  static const std::pair<const char*, const char*> kTabela[] = {
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"png", "image/png"},
      {"webp", "image/webp"},
      {"gif", "image/gif"},
      {"mp4", "video/mp4"},
      {"3gp", "video/3gpp"},
      {"mp3", "audio/mpeg"},
      {"m4a", "audio/mp4"},
      {"aac", "audio/aac"},
      {"ogg", "audio/ogg"},
      {"amr", "audio/amr"},
      {"pdf", "application/pdf"},
      {"txt", "text/plain"},
      {"doc", "application/msword"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"ppt", "application/vnd.ms-powerpoint"},
      {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
  };
  for (const auto& [e, m] : kTabela)
    if (ext == e) return m;
  return "application/octet-stream";
}

std::string nomeDoArquivoDaMidia(const MensagemMsg& m) {
  if (!m.midiaNome.empty()) {
    const auto b = m.midiaNome.find_last_of('/');
    const std::string ultimo = b == std::string::npos ? m.midiaNome : m.midiaNome.substr(b + 1);
    if (!ultimo.empty()) return ultimo;
  }
  return "mensagem-" + m.midiaId + "." + midia_do_balao_detalhe::extensaoDoMime(m.midiaMime);
}

bool midiaComoImagem(const MensagemMsg& m) {
  if (m.tipo == "image" || m.tipo == "sticker") return true;
  return m.tipo.rfind("story_", 0) == 0 && m.midiaMime.rfind("video/", 0) != 0;
}

bool miniaturaSeraLida(const std::string& miniatura) {
  return !miniatura.empty() && miniatura.size() <= midia_do_balao_detalhe::kMiniaturaMaxima;
}

bool pdfTeraCapa(const MensagemMsg& m) {
  return m.midiaMime == "application/pdf" && m.midiaTamanho <= midia_do_balao_detalhe::kPdfMaximo;
}

std::string tamanhoEmKb(std::int64_t bytes) {
  if (bytes <= 0) return {};
  return std::to_string((bytes + 1023) / 1024) + " KB";
}

double fracaoDoAudio(std::int64_t posicaoMs, std::int64_t duracaoMs) {
  if (duracaoMs <= 0) return 0;
  return std::clamp(double(posicaoMs) / double(duracaoMs), 0.0, 1.0);
}

base::Tarefa<std::optional<std::string>> arquivoDaMensagem(const MensagemMsg& m, ControleConversaMensagens* controle) {
  if (!controle || !controle->atual()) co_return std::nullopt;
  auto pedir = controle->arquivoParaSistema(m.id);
  std::string caminho = co_await std::move(pedir);
  if (!controle->atual()) co_return std::nullopt;
  co_return caminho;
}

galeria::MidiaVisualizavel midiaDaMensagem(const MensagemMsg& m, ControleConversaMensagens* controle) {
  galeria::MidiaVisualizavel v;
  v.id = m.id;
  v.nome = nomeDoArquivoDaMidia(m);
  v.mime = m.midiaMime.empty() ? mimeDoNome(v.nome) : m.midiaMime;
  v.arquivo = [m, controle]() { return arquivoDaMensagem(m, controle); };
  return v;
}

AppState*& estadoDaMidiaDoBalao() {
  static AppState* e = nullptr;
  return e;
}

std::string& saidaDeAudioDaMidia() {
  static std::string s;
  return s;
}

GtkWidget* MidiaDoBalao(ControleConversaMensagens* controle, MensagemMsg mensagem, ContaMensageiro conta) {
  using namespace midia_do_balao_detalhe;
  instalarEstilo();
  auto s = std::make_shared<Midia>();
  s->controle = controle;
  s->m = std::move(mensagem);
  s->conta = std::move(conta);
  s->raiz = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(s->raiz), FALSE);
  gtk_widget_set_halign(s->raiz, GTK_ALIGN_START);
  gtk_widget_set_name(s->raiz, ("midia-balao-" + s->m.id).c_str());
  manterMenuProprio(s->raiz);
  std::weak_ptr<Midia> fraco = s;
  if (controle)
    s->ouvinte = controle->adicionarOuvinte([fraco] {
      if (auto e = fraco.lock()) e->conferirCustodia();
    });
  if (miniaturaSeraLida(s->m.midiaMiniatura)) {
    gsize n = 0;
    // Undecodable text leaves no cover.
    guchar* d = g_base64_decode(s->m.midiaMiniatura.c_str(), &n);
    if (d && n > 0) s->capa = std::string(reinterpret_cast<const char*>(d), n);
    g_free(d);
  }
  // Right click anywhere on it: the desktop file menu.
  GtkGesture* direito = gtk_gesture_multi_press_new(s->raiz);
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(direito), GDK_BUTTON_SECONDARY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(direito), GTK_PHASE_CAPTURE);
  g_object_set_data_full(G_OBJECT(s->raiz), "gesto-direito", direito, g_object_unref);
  g_signal_connect_data(direito, "pressed", G_CALLBACK(+[](GtkGestureMultiPress* g, int, double x, double y, gpointer d) {
                     auto* fr = static_cast<std::weak_ptr<Midia>*>(d);
                     auto e = fr->lock();
                     if (!e || !e->vale()) return;
                     gtk_gesture_set_state(GTK_GESTURE(g), GTK_EVENT_SEQUENCE_CLAIMED);
                     GtkWidget* w = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g));
                     base::disparar(e->menuArquivo(naJanela(w, x, y)), "menu do arquivo da mensagem");
                   }),
                   new std::weak_ptr<Midia>(fraco),
                   [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Midia>*>(d); }, GConnectFlags(0));
  auto* dono = new std::shared_ptr<Midia>(s);
  g_signal_connect(s->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     (*static_cast<std::shared_ptr<Midia>*>(d))->terminar();
                   }),
                   dono);
  g_object_set_data_full(G_OBJECT(s->raiz), "midia-do-balao", dono,
                         [](gpointer d) { delete static_cast<std::shared_ptr<Midia>*>(d); });
  s->reconstruir();
  if (s->atual()) {
    if (midiaComoImagem(s->m)) {
      s->chaveEmCache = s->chaveDaImagem();
      if (GdkPixbuf* p = CacheDeImagens::instance().achar(s->chaveEmCache)) {
        s->imagem = p;
        s->reconstruir();
      } else {
        base::disparar(s->baixar(), "baixar a imagem da mensagem");
      }
    } else if (!s->capa && pdfTeraCapa(s->m)) {
      base::disparar(s->capaPdf(), "capa do PDF da mensagem");
    }
  }
  return s->raiz;
}

} // namespace zerezi
