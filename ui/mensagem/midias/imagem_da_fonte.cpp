#include "ui/mensagem/midias/imagem_da_fonte.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/midias/arquivos_da_midia.hpp"
#include "app/midias/fonte_da_midia.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "equipe/miniaturas_compartilhadas.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kBytesMaximosDaFonte = 64u << 20;

struct Alvo {
  int largura, altura;
  Encaixe encaixe;
};

// The scale of a `w` x `h` picture for its box, at most 1.
double escalaPara(int w, int h, const Alvo& a) {
  if (a.encaixe == Encaixe::cobrir) {
    double escala = 0.0;
    if (a.largura > 0) escala = std::max(escala, double(a.largura) / w);
    if (a.altura > 0) escala = std::max(escala, double(a.altura) / h);
    return escala > 0.0 ? std::min(escala, 1.0) : 1.0;
  }
  double escala = 1.0;
  if (a.largura > 0 && w > a.largura) escala = std::min(escala, double(a.largura) / w);
  if (a.altura > 0 && h > a.altura) escala = std::min(escala, double(a.altura) / h);
  return escala;
}

// One side scaled; a covering side is rounded, so that it is not a pixel short.
int ladoEscalado(int lado, double escala, Encaixe encaixe) {
  const double v = lado * escala;
  return std::max(1, encaixe == Encaixe::cobrir ? int(std::lround(v)) : int(v));
}

// Picks the decoded size before any pixel is decoded.
void aoSaberOTamanho(GdkPixbufLoader* l, int w, int h, gpointer dado) {
  const auto& a = *static_cast<const Alvo*>(dado);
  const double escala = escalaPara(w, h, a);
  if (escala < 1.0)
    gdk_pixbuf_loader_set_size(l, ladoEscalado(w, escala, a.encaixe), ladoEscalado(h, escala, a.encaixe));
}

} // namespace

GdkPixbuf* decodificarBytesNoTamanho(const std::string& bytes, int largura, int altura, Encaixe encaixe) {
  if (bytes.empty() || bytes.size() > kBytesMaximosDaFonte) return nullptr;
  Alvo alvo{largura, altura, encaixe};
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  g_signal_connect(l, "size-prepared", G_CALLBACK(aoSaberOTamanho), &alvo);
  GdkPixbuf* r = nullptr;
  const bool escrito = gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  const bool fechado = gdk_pixbuf_loader_close(l, nullptr);
  if (escrito && fechado)
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(l)) r = gdk_pixbuf_apply_embedded_orientation(p);
  g_object_unref(l);
  return r;
}

GdkPixbuf* decodificarArquivoNoTamanho(const std::string& caminho, int largura, int altura, Encaixe encaixe) {
  int w = 0, h = 0;
  if (!gdk_pixbuf_get_file_info(caminho.c_str(), &w, &h) || w <= 0 || h <= 0) return nullptr;
  const double escala = escalaPara(w, h, Alvo{largura, altura, encaixe});
  GdkPixbuf* p = gdk_pixbuf_new_from_file_at_scale(caminho.c_str(), ladoEscalado(w, escala, encaixe),
                                                   ladoEscalado(h, escala, encaixe), encaixe == Encaixe::caber,
                                                   nullptr);
  if (!p) return nullptr;
  GdkPixbuf* r = gdk_pixbuf_apply_embedded_orientation(p);
  g_object_unref(p);
  return r;
}

base::Tarefa<base::ObjetoG<GdkPixbuf>> carregarImagemDaFonte(AppState* estado, std::string fonte, int largura,
                                                             int altura, Encaixe encaixe) {
  using Pixbuf = base::ObjetoG<GdkPixbuf>;
  const std::string sessao = estado ? midias::sessaoDaMidia(*estado) : std::string();
  auto mudou = [estado, &sessao] { return estado && midias::sessaoDaMidia(*estado) != sessao; };
  const std::string limpa = midias::fonteSemMarcaSensivel(fonte);
  std::string bytes;
  try {
    switch (midias::tipoDaFonte(limpa)) {
    case midias::TipoDaFonte::local: {
      if (miniaturas_compartilhadas::ehMidiaCompartilhada(limpa)) {
        // A team room's medium: fetched with the account key, checked against its content id.
        auto baixar = miniaturas_compartilhadas::baixarMidiaCompartilhada(limpa);
        auto b = co_await std::move(baixar);
        if (!b) co_return Pixbuf();
        bytes = std::move(*b);
        break;
      }
      const std::string caminho = midias::caminhoDaFonteLocal(limpa);
      if (caminho.empty()) co_return Pixbuf();
      auto ler = [caminho, largura, altura, encaixe] {
        return decodificarArquivoNoTamanho(caminho, largura, altura, encaixe);
      };
      GdkPixbuf* p = co_await base::emTrabalhador(std::move(ler));
      Pixbuf r(p);
      if (mudou()) co_return Pixbuf();
      co_return r;
    }
    case midias::TipoDaFonte::dados:
      bytes = midias::bytesDoEnderecoDeDados(limpa);
      break;
    case midias::TipoDaFonte::autenticada: {
      if (!estado) co_return Pixbuf();
      auto baixar = midias::baixarMidiaPrivadaDaConta(*estado, limpa);
      auto b = co_await std::move(baixar);
      if (!b) co_return Pixbuf();
      bytes = std::move(*b);
      break;
    }
    case midias::TipoDaFonte::remota: {
      auto pedido = transporte::pedirTexto("GET", limpa, {}, std::chrono::seconds(20));
      transporte::RespostaHttp r = co_await std::move(pedido);
      if (r.status < 200 || r.status > 299) co_return Pixbuf();
      bytes = std::move(r.corpo);
      break;
    }
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[midias] nao carreguei a imagem: %s", e.what());
    co_return Pixbuf();
  }
  if (mudou()) co_return Pixbuf();
  auto decodificar = [b = std::move(bytes), largura, altura, encaixe] {
    return decodificarBytesNoTamanho(b, largura, altura, encaixe);
  };
  GdkPixbuf* p = co_await base::emTrabalhador(std::move(decodificar));
  Pixbuf r(p);
  if (mudou()) co_return Pixbuf();
  co_return r;
}

namespace {

struct EstadoDaVista {
  GtkWidget* caixa = nullptr;
  bool cobrir = false;
  int largura = 0, altura = 0;
  // An account route follows the account: a new stamp loads it again.
  AppState* estado = nullptr;
  std::string fonte;
  std::string sessao;
  base::Ouvivel::Id ouvinte = 0;
  int pedido = 0;
  base::EscopoDeTarefas tarefas;
  ~EstadoDaVista() {
    if (ouvinte) nucleo(*estado).removerOuvinte(ouvinte);
  }
};

void trocarConteudo(GtkWidget* caixa, GtkWidget* novo) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
  gtk_container_add(GTK_CONTAINER(caixa), novo);
  gtk_widget_show_all(novo);
}

// Crops the middle of `p` to the box's proportions, then scales it to the box
// (already its size when decoded to cover it, unless the picture is smaller).
GdkPixbuf* recortarParaCobrir(GdkPixbuf* p, int largura, int altura) {
  const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
  const double escala = std::max(double(largura) / w, double(altura) / h);
  const int cw = std::clamp(int(largura / escala), 1, w), ch = std::clamp(int(altura / escala), 1, h);
  GdkPixbuf* meio = gdk_pixbuf_new_subpixbuf(p, (w - cw) / 2, (h - ch) / 2, cw, ch);
  if (cw == largura && ch == altura) return meio;
  GdkPixbuf* r = gdk_pixbuf_scale_simple(meio, largura, altura, GDK_INTERP_BILINEAR);
  g_object_unref(meio);
  return r;
}

base::Tarefa<void> carregarNaVista(AppState* estado, EstadoDaVista* e, std::string fonte) {
  // A cropped face is decoded so that its shorter side fills the box.
  const int pedido = e->pedido;
  auto carregar = carregarImagemDaFonte(estado, fonte, e->largura, e->altura,
                                        e->cobrir ? Encaixe::cobrir : Encaixe::caber);
  base::ObjetoG<GdkPixbuf> p = co_await std::move(carregar);
  if (pedido != e->pedido) co_return;
  if (!p) {
    trocarConteudo(e->caixa, gtk_image_new_from_icon_name("image-missing-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR));
    co_return;
  }
  GdkPixbuf* mostrado = e->cobrir ? recortarParaCobrir(p.get(), e->largura, e->altura)
                                  : GDK_PIXBUF(g_object_ref(p.get()));
  GtkWidget* img = gtk_image_new_from_pixbuf(mostrado);
  g_object_unref(mostrado);
  gtk_widget_set_name(img, "imagem-decodificada");
  trocarConteudo(e->caixa, img);
}

} // namespace

GtkWidget* ImagemDeArquivo(AppState* estado, const std::string& fonte, bool cobrir, int largura, int altura) {
  auto* e = new EstadoDaVista;
  e->cobrir = cobrir;
  e->largura = std::max(1, largura);
  e->altura = std::max(1, altura);
  e->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->caixa, "imagem-de-arquivo");
  gtk_widget_set_halign(e->caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(e->caixa, GTK_ALIGN_CENTER);
  g_object_set_data_full(G_OBJECT(e->caixa), "estado", e, [](gpointer d) { delete static_cast<EstadoDaVista*>(d); });
  GtkWidget* espera = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(espera));
  gtk_container_add(GTK_CONTAINER(e->caixa), espera);
  e->estado = estado;
  e->fonte = fonte;
  e->tarefas.disparar(carregarNaVista(estado, e, fonte), "carregar uma imagem");
  if (estado && midias::fonteAutenticada(midias::fonteSemMarcaSensivel(fonte))) {
    e->sessao = midias::sessaoDaMidia(*estado);
    e->ouvinte = nucleo(*estado).adicionarOuvinte([e] {
      const std::string agora = midias::sessaoDaMidia(*e->estado);
      if (agora == e->sessao) return;
      e->sessao = agora;
      ++e->pedido; // a load still under way for the old account is dropped
      GtkWidget* espera = gtk_spinner_new();
      gtk_spinner_start(GTK_SPINNER(espera));
      trocarConteudo(e->caixa, espera);
      e->tarefas.disparar(carregarNaVista(e->estado, e, e->fonte), "carregar uma imagem");
    });
  }
  gtk_widget_show_all(e->caixa);
  return e->caixa;
}

} // namespace zerezi
