// One received attachment inside a room bubble: a picture, a voice note that
// plays in the app's own player, or a file chip; a tap opens the gallery and
// a right click the desktop file menu.
#include <gtk/gtk.h>

#include <atk/atk.h>

#include <cmath>
#include <memory>

#include "app/estado/app_state.hpp"
#include "app/galeria/midia.hpp"
#include "base/json_campos.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "equipe/telas/sala/tocador_da_sala.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/onda_de_audio.hpp"
#include "ui/equipe/imagem_autorizada.hpp"
#include "ui/menus/largura.hpp"
#include "ui/projeto_painel/menu_arquivo_desktop.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace anexo_da_sala_detalhe {

using nlohmann::json;
namespace campo = base::campo;

constexpr int kAlturaDaImagem = 200;
constexpr int kLarguraDaImagem = 260;
constexpr int kLarguraDoAudio = 240;

std::string extensaoDoAudio(const std::string& tipo) {
  if (tipo == "audio/mpeg") return "mp3";
  if (tipo == "audio/ogg") return "ogg";
  if (tipo == "audio/wav") return "wav";
  return "m4a";
}

const char* iconeDoTipo(galeria::TipoDeMidia tipo) {
  switch (tipo) {
  case galeria::TipoDeMidia::imagem: return "image-x-generic-symbolic";
  case galeria::TipoDeMidia::pdf: return "x-office-document-symbolic";
  case galeria::TipoDeMidia::video: return "video-x-generic-symbolic";
  case galeria::TipoDeMidia::audio: return "audio-x-generic-symbolic";
  case galeria::TipoDeMidia::texto: return "text-x-generic-symbolic";
  case galeria::TipoDeMidia::documento: break;
  }
  return "x-office-document-symbolic";
}

void nomear(GtkWidget* w, const char* chave, const std::string& acessivel) {
  gtk_widget_set_name(w, chave);
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

void maoSobre(GtkWidget* w) {
  g_signal_connect(w, "realize", G_CALLBACK(+[](GtkWidget* b, gpointer) {
                     GdkWindow* janela = gtk_button_get_event_window(GTK_BUTTON(b));
                     if (!janela) return;
                     GdkCursor* mao = gdk_cursor_new_from_name(gtk_widget_get_display(b), "pointer");
                     gdk_window_set_cursor(janela, mao);
                     if (mao) g_object_unref(mao);
                   }),
                   nullptr);
}

struct Anexo : std::enable_shared_from_this<Anexo> {
  json anexo;
  std::string salaId;
  std::optional<EquipeApi::Credencial> credencial;
  GtkWidget* raiz = nullptr;    // the context-menu wrapper
  GtkWidget* caixa = nullptr;   // holds the form, rebuilt
  GtkWidget* onda = nullptr;    // the voice note's waveform, when shown
  GtkWidget* icone = nullptr;   // the play button's icon
  bool montada = true;
  bool carregando = false;
  std::optional<std::string> erroDoAudio;
  base::Ouvivel::Id ouvinte = 0;
  // The picture, once loaded; its failure shows the name instead.
  GdkPixbuf* imagem = nullptr;
  bool imagemFalhou = false;
  bool imagemPedida = false;

  ~Anexo() {
    if (imagem) g_object_unref(imagem);
  }

  std::string id() const { return campo::formaDeTexto(anexo, "id"); }
  std::string nome() const {
    const std::string n = campo::texto(anexo, "nome");
    return n.empty() ? std::string("anexo") : n;
  }
  std::string tipo() const { return campo::texto(anexo, "tipo"); }
  bool ehImagem() const { return tipo().starts_with("image/") && credencial; }
  bool ehAudio() const { return !ehImagem() && tipo().starts_with("audio/"); }

  void reconstruir();
  void atualizarAudio();
  GtkWidget* formaDaImagem();
  GtkWidget* formaDoAudio();
  GtkWidget* formaDoArquivo();
  void pedirImagem();
  base::Tarefa<void> abrir();
  base::Tarefa<std::optional<std::string>> materializar();
  base::Tarefa<void> menu(largura::Ponto ponto);
  base::Tarefa<void> tocarAudio();
};

void Anexo::pedirImagem() {
  if (imagemPedida || !credencial) return;
  imagemPedida = true;
  const std::string endereco = EquipeApi::enderecoDoAnexo(credencial->baseUrl, salaId, id());
  const std::string raizDoServico = transporte::semBarrasNoFim(credencial->baseUrl);
  std::weak_ptr<Anexo> fraco = shared_from_this();
  carregarImagemDaEquipe(raiz, endereco.substr(raizDoServico.size()), kLarguraDaImagem * 2, [fraco](GdkPixbuf* p) {
    auto s = fraco.lock();
    if (!s || !s->montada) return;
    if (p) {
      s->imagem = GDK_PIXBUF(g_object_ref(p));
    } else {
      s->imagemFalhou = true;
    }
    s->reconstruir();
  });
}

GtkWidget* Anexo::formaDaImagem() {
  GtkWidget* b = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  nomear(b, "anexo-imagem", nome());
  maoSobre(b);
  if (imagemFalhou) {
    gtk_container_add(GTK_CONTAINER(b), gtk_label_new(nome().c_str()));
  } else {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, kLarguraDaImagem, kAlturaDaImagem);
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer d) -> gboolean {
                       auto* s = static_cast<Anexo*>(d);
                       const double l = gtk_widget_get_allocated_width(w);
                       const double a = gtk_widget_get_allocated_height(w);
                       gtk::retanguloArredondado(cr, 0, 0, l, a, 10);
                       cairo_clip(cr);
                       if (!s->imagem) {
                         cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.15);
                         cairo_paint(cr);
                         return FALSE;
                       }
                       // Cropped to fill: the larger scale, centred.
                       const double pl = gdk_pixbuf_get_width(s->imagem);
                       const double pa = gdk_pixbuf_get_height(s->imagem);
                       const double escala = std::max(l / pl, a / pa);
                       cairo_translate(cr, (l - pl * escala) / 2, (a - pa * escala) / 2);
                       cairo_scale(cr, escala, escala);
                       gdk_cairo_set_source_pixbuf(cr, s->imagem, 0, 0);
                       cairo_paint(cr);
                       return FALSE;
                     }),
                     this);
    gtk_container_add(GTK_CONTAINER(b), area);
  }
  std::weak_ptr<Anexo> fraco = shared_from_this();
  gtk::aoClicar(b, [fraco] {
    if (auto s = fraco.lock(); s && s->montada) base::disparar(s->abrir(), "abrir o anexo da sala");
  });
  return b;
}

GtkWidget* Anexo::formaDoAudio() {
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_size_request(fila, kLarguraDoAudio, -1);
  GtkWidget* b = gtk_button_new();
  nomear(b, "anexo-tocar", t("Áudio"));
  gtk_widget_set_tooltip_text(b, t("Áudio"));
  gtk_widget_set_sensitive(b, credencial && !carregando);
  if (carregando) {
    GtkWidget* s = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(s));
    gtk_widget_set_name(s, "anexo-baixando");
    gtk_container_add(GTK_CONTAINER(b), s);
    icone = nullptr;
  } else {
    icone = gtk_image_new_from_icon_name("media-playback-start-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_container_add(GTK_CONTAINER(b), icone);
  }
  std::weak_ptr<Anexo> fraco = shared_from_this();
  gtk::aoClicar(b, [fraco] {
    if (auto s = fraco.lock(); s && s->montada) base::disparar(s->tocarAudio(), "tocar o áudio da sala");
  });
  gtk_box_pack_start(GTK_BOX(fila), b, FALSE, FALSE, 0);
  if (erroDoAudio) {
    GtkWidget* l = gtk_label_new(erroDoAudio->c_str());
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
    PangoAttrList* pequeno = pango_attr_list_new();
    pango_attr_list_insert(pequeno, pango_attr_scale_new(PANGO_SCALE_SMALL));
    gtk_label_set_attributes(GTK_LABEL(l), pequeno);
    pango_attr_list_unref(pequeno);
    gtk_widget_set_name(l, "anexo-erro-do-audio");
    gtk_box_pack_start(GTK_BOX(fila), l, TRUE, TRUE, 0);
    onda = nullptr;
  } else {
    onda = OndaDeAudio(0);
    gtk_widget_set_valign(onda, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(fila), onda, TRUE, TRUE, 0);
  }
  return fila;
}

GtkWidget* Anexo::formaDoArquivo() {
  GtkWidget* b = gtk_button_new();
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(fila),
                     gtk_image_new_from_icon_name(iconeDoTipo(galeria::tipoDaMidia(tipo(), nome())), GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(rotuloDoAnexoDaSala(anexo).c_str());
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(rotulo), 32);
  gtk_widget_set_name(rotulo, "anexo-rotulo");
  gtk_box_pack_start(GTK_BOX(fila), rotulo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), fila);
  nomear(b, "anexo-arquivo", rotuloDoAnexoDaSala(anexo));
  gtk_widget_set_sensitive(b, credencial.has_value());
  std::weak_ptr<Anexo> fraco = shared_from_this();
  gtk::aoClicar(b, [fraco] {
    if (auto s = fraco.lock(); s && s->montada) base::disparar(s->abrir(), "abrir o anexo da sala");
  });
  return b;
}

void Anexo::reconstruir() {
  if (!montada || !caixa) return;
  gtk::esvaziar(caixa);
  onda = icone = nullptr;
  GtkWidget* forma = nullptr;
  if (ehImagem()) {
    forma = formaDaImagem();
    pedirImagem();
  } else if (ehAudio()) {
    forma = formaDoAudio();
  } else {
    forma = formaDoArquivo();
  }
  gtk_widget_set_halign(forma, GTK_ALIGN_START);
  gtk_widget_set_margin_top(forma, 4);
  gtk_box_pack_start(GTK_BOX(caixa), forma, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
  atualizarAudio();
}

// The player's reports move the wave and the icon in place.
void Anexo::atualizarAudio() {
  const auto& tocador = TocadorDaSala::instance();
  const std::string meu = id();
  if (onda) definirFracaoDaOnda(onda, tocador.fracao(meu));
  if (icone)
    gtk_image_set_from_icon_name(GTK_IMAGE(icone),
                                 tocador.tocando(meu) ? "media-playback-pause-symbolic"
                                                      : "media-playback-start-symbolic",
                                 GTK_ICON_SIZE_BUTTON);
}

base::Tarefa<void> Anexo::abrir() {
  if (!credencial || !raiz) co_return;
  auto eu = shared_from_this();
  std::weak_ptr<Anexo> fraco = eu;
  auto aindaVale = [fraco] {
    auto s = fraco.lock();
    return s && s->montada;
  };
  auto galeria = galeria::abrirMidiaNaGaleria(raiz, midiaDoAnexoDaEquipe(anexo, credencial, salaId), aindaVale);
  co_await std::move(galeria);
}

base::Tarefa<std::optional<std::string>> Anexo::materializar() {
  auto eu = shared_from_this();
  auto copia = materializarAnexoDaEquipe(anexo, credencial, salaId);
  std::optional<std::string> r = co_await std::move(copia);
  if (!montada) co_return std::nullopt;
  co_return r;
}

base::Tarefa<void> Anexo::menu(largura::Ponto ponto) {
  if (!credencial || !montada) co_return;
  auto eu = shared_from_this();
  // The desktop menu takes a ready path: the copy is made first.
  std::optional<std::string> caminho;
  try {
    auto copia = materializar();
    caminho = co_await std::move(copia);
  } catch (...) {
    if (montada) avisarEquipe(raiz, textoDoErroDaEquipe(std::current_exception()));
    co_return;
  }
  if (!caminho || !montada) co_return;
  AppState& estado = estadoDosAnexosDaSala() ? *estadoDosAnexosDaSala() : AppState::instance();
  auto menu = menuArquivoDesktop(estado, raiz, ponto, nome(), [c = *caminho] { return c; });
  co_await std::move(menu);
}

base::Tarefa<void> Anexo::tocarAudio() {
  if (!credencial || carregando) co_return;
  auto eu = shared_from_this();
  const std::string meu = id();
  auto& tocador = TocadorDaSala::instance();
  // A note already loaded pauses and resumes without a new download.
  if (tocador.atual() == meu && !meu.empty()) {
    tocador.alternar(meu);
    co_return;
  }
  carregando = true;
  erroDoAudio.reset();
  reconstruir();
  try {
    if (idDoAnexoDaSalaValido(meu)) {
      auto baixar = baixarAnexoDaSala(anexo, *credencial, salaId);
      std::string bytes = co_await std::move(baixar);
      const std::string nomeDaCopia = "equipe-" + meu + "." + extensaoDoAudio(tipo());
      auto gravar =
          base::emTrabalhador([nomeDaCopia, b = std::move(bytes)] { return gravarCopiaDoAnexo(nomeDaCopia, b); });
      const std::string caminho = co_await std::move(gravar);
      if (montada && !tocador.tocar(meu, caminho)) erroDoAudio = t("Não consegui tocar este áudio.");
    }
  } catch (...) {
    if (montada) erroDoAudio = textoDoErroDaEquipe(std::current_exception());
  }
  if (montada) {
    carregando = false;
    reconstruir();
  }
}

std::shared_ptr<Anexo>* estadoDe(GtkWidget* w) {
  return w ? static_cast<std::shared_ptr<Anexo>*>(g_object_get_data(G_OBJECT(w), "anexo-da-sala-estado")) : nullptr;
}

} // namespace anexo_da_sala_detalhe

namespace ads = anexo_da_sala_detalhe;

AppState*& estadoDosAnexosDaSala() {
  static AppState* estado = nullptr;
  return estado;
}

GtkWidget* AnexoDaSala(nlohmann::json anexo, std::string salaId, std::optional<EquipeApi::Credencial> credencial) {
  auto s = std::make_shared<ads::Anexo>();
  s->anexo = std::move(anexo);
  s->salaId = std::move(salaId);
  s->credencial = std::move(credencial);
  s->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  std::weak_ptr<ads::Anexo> fraco = s;
  s->raiz = largura::ComMenuDeContexto::criar(
      [fraco](largura::Ponto p) {
        if (auto a = fraco.lock(); a && a->montada && a->credencial) base::disparar(a->menu(p), "menu do anexo da sala");
      },
      s->caixa);
  gtk_widget_set_name(s->raiz, "anexo-da-sala");
  atk_object_set_name(gtk_widget_get_accessible(s->raiz), s->nome().c_str());
  s->ouvinte = TocadorDaSala::instance().adicionarOuvinte([fraco] {
    auto a = fraco.lock();
    if (!a || !a->montada) return;
    // A note that failed to play says so beside its button.
    if (!a->id().empty() && TocadorDaSala::instance().falhou() == a->id() && !a->erroDoAudio) {
      a->erroDoAudio = t("Não consegui tocar este áudio.");
      a->reconstruir();
      return;
    }
    a->atualizarAudio();
  });
  g_object_set_data_full(G_OBJECT(s->raiz), "anexo-da-sala-estado", new std::shared_ptr<ads::Anexo>(s),
                         [](gpointer d) {
                           auto* p = static_cast<std::shared_ptr<ads::Anexo>*>(d);
                           (*p)->montada = false;
                           TocadorDaSala::instance().removerOuvinte((*p)->ouvinte);
                           delete p;
                         });
  s->reconstruir();
  return s->raiz;
}

void definirCredencialDoAnexo(GtkWidget* anexo, std::optional<EquipeApi::Credencial> credencial) {
  auto* p = ads::estadoDe(anexo);
  if (!p || !*p) return;
  auto& s = **p;
  const bool igual = s.credencial.has_value() == credencial.has_value() &&
                     (!credencial || (s.credencial->baseUrl == credencial->baseUrl && s.credencial->chave == credencial->chave));
  if (igual) return;
  s.credencial = std::move(credencial);
  s.imagemPedida = false;
  s.imagemFalhou = false;
  s.reconstruir();
}

} // namespace zerezi
