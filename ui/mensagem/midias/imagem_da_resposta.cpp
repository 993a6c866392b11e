#include "ui/mensagem/midias/imagem_da_resposta.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <memory>

#include "app/midias/fonte_da_midia.hpp"
#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/midias/imagem_da_fonte.hpp"
#include "ui/mensagem/midias/fonte_da_imagem.hpp"

namespace zerezi {
namespace {

constexpr int kLarguraMaxima = 380;
constexpr std::size_t kBytesMaximosDaResposta = 20u << 20;

struct EstadoDaImagem {
  FonteDaImagem fonte;
  std::string alternativo;
  GtkWidget* caixa = nullptr;
  // Marked sensitive and not yet asked for: drawn blurred, the picture kept.
  bool sensivel = false;
  base::ObjetoG<GdkPixbuf> guardada;
  base::EscopoDeTarefas tarefas;
};

GdkPixbuf* pixbufDeBytes(const std::string& bytes) {
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  GdkPixbuf* r = nullptr;
  if (gdk_pixbuf_loader_write(l, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(l, nullptr)) {
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(l)) r = GDK_PIXBUF(g_object_ref(p));
  } else {
    gdk_pixbuf_loader_close(l, nullptr);
  }
  g_object_unref(l);
  return r;
}

void limpar(GtkWidget* caixa) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
}

void mostrarPixbuf(EstadoDaImagem& e, GdkPixbuf* p);

void mostrarDesfocada(EstadoDaImagem& e) {
  limpar(e.caixa);
  GdkPixbuf* p = e.guardada.get();
  const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
  const double reducao = double(kLadoDoDesfoque) / std::max(w, h);
  GdkPixbuf* pequena = gdk_pixbuf_scale_simple(p, std::max(1, int(w * reducao)), std::max(1, int(h * reducao)),
                                               GDK_INTERP_BILINEAR);
  GdkPixbuf* borrada = gdk_pixbuf_scale_simple(pequena, std::max(w, 96), std::max(h, 72), GDK_INTERP_BILINEAR);
  g_object_unref(pequena);
  GtkWidget* sobre = gtk_overlay_new();
  gtk_widget_set_halign(sobre, GTK_ALIGN_START);
  GtkWidget* img = gtk_image_new_from_pixbuf(borrada);
  g_object_unref(borrada);
  gtk_widget_set_name(img, "imagem-sensivel-desfocada");
  gtk_container_add(GTK_CONTAINER(sobre), img);
  GtkWidget* ver = gtk_button_new_with_label(t("Ver conteúdo sensível"));
  gtk_button_set_image(GTK_BUTTON(ver), gtk_image_new_from_icon_name("view-reveal-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(ver), TRUE);
  gtk_widget_set_name(ver, "revelar-imagem-da-resposta");
  gtk_widget_set_halign(ver, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(ver, GTK_ALIGN_CENTER);
  g_signal_connect(ver, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* e = static_cast<EstadoDaImagem*>(d);
                     e->sensivel = false;
                     base::ObjetoG<GdkPixbuf> p = std::move(e->guardada);
                     mostrarPixbuf(*e, p.get());
                   }),
                   &e);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), ver);
  gtk_container_add(GTK_CONTAINER(e.caixa), sobre);
  gtk_widget_show_all(e.caixa);
}

void mostrarPixbuf(EstadoDaImagem& e, GdkPixbuf* p) {
  limpar(e.caixa);
  const int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
  GdkPixbuf* escalado = p;
  if (w > kLarguraMaxima) {
    escalado = gdk_pixbuf_scale_simple(p, kLarguraMaxima, std::max(1, h * kLarguraMaxima / w), GDK_INTERP_BILINEAR);
  } else {
    g_object_ref(escalado);
  }
  if (e.sensivel) {
    e.guardada = base::ObjetoG<GdkPixbuf>(escalado);
    mostrarDesfocada(e);
    return;
  }
  GtkWidget* img = gtk_image_new_from_pixbuf(escalado);
  g_object_unref(escalado);
  gtk_widget_set_name(img, "imagem-da-resposta");
  gtk_widget_set_tooltip_text(img, e.alternativo.c_str());
  gtk_widget_set_halign(img, GTK_ALIGN_START);
  gtk_container_add(GTK_CONTAINER(e.caixa), img);
  gtk_widget_show_all(e.caixa);
}

void mostrarTexto(EstadoDaImagem& e, const std::string& texto, const char* nome) {
  limpar(e.caixa);
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 50);
  adicionarClasse(l, "dim-label");
  gtk_container_add(GTK_CONTAINER(e.caixa), l);
  gtk_widget_show_all(e.caixa);
}

void mostrarEspera(EstadoDaImagem& e, bool falhou);

base::Tarefa<void> baixar(EstadoDaImagem* e) {
  auto pedido = transporte::pedirTexto("GET", e->fonte.endereco, {}, std::chrono::seconds(30));
  transporte::RespostaHttp r;
  try {
    r = co_await std::move(pedido);
  } catch (const std::exception&) {
    r.status = 0;
  }
  GdkPixbuf* p =
      r.status >= 200 && r.status < 300 && r.corpo.size() <= kBytesMaximosDaResposta ? pixbufDeBytes(r.corpo) : nullptr;
  if (!p) {
    mostrarEspera(*e, true);
    co_return;
  }
  mostrarPixbuf(*e, p);
  g_object_unref(p);
}

// The placeholder of a web image: its host and a button that fetches it.
void mostrarEspera(EstadoDaImagem& e, bool falhou) {
  limpar(e.caixa);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(coluna, "imagem-externa");
  adicionarClasse(coluna, "imagem-externa");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("image-x-generic-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  GtkWidget* host = gtk_label_new((std::string(t("Imagem externa de")) + " " + e.fonte.host).c_str());
  gtk_widget_set_name(host, "imagem-externa-host");
  gtk_label_set_ellipsize(GTK_LABEL(host), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(linha), host, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  if (!e.alternativo.empty()) {
    GtkWidget* alt = gtk_label_new(e.alternativo.c_str());
    gtk_label_set_xalign(GTK_LABEL(alt), 0);
    gtk_label_set_ellipsize(GTK_LABEL(alt), PANGO_ELLIPSIZE_END);
    adicionarClasse(alt, "dim-label");
    gtk_box_pack_start(GTK_BOX(coluna), alt, FALSE, FALSE, 0);
  }
  if (falhou) {
    GtkWidget* f = gtk_label_new(t("Não consegui carregar a imagem."));
    gtk_widget_set_name(f, "imagem-falhou");
    gtk_label_set_xalign(GTK_LABEL(f), 0);
    gtk_box_pack_start(GTK_BOX(coluna), f, FALSE, FALSE, 0);
  }
  GtkWidget* botao = gtk_button_new_with_label(t("Carregar imagem"));
  gtk_widget_set_name(botao, "carregar-imagem");
  gtk_widget_set_halign(botao, GTK_ALIGN_START);
  g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* e = static_cast<EstadoDaImagem*>(d);
                     limpar(e->caixa);
                     GtkWidget* s = gtk_spinner_new();
                     gtk_widget_set_name(s, "imagem-carregando");
                     gtk_spinner_start(GTK_SPINNER(s));
                     gtk_widget_set_halign(s, GTK_ALIGN_START);
                     gtk_container_add(GTK_CONTAINER(e->caixa), s);
                     gtk_widget_show_all(e->caixa);
                     e->tarefas.disparar(baixar(e), "carregar uma imagem da resposta");
                   }),
                   &e);
  gtk_box_pack_start(GTK_BOX(coluna), botao, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(e.caixa), coluna);
  gtk_widget_show_all(e.caixa);
}

base::Tarefa<void> lerLocal(EstadoDaImagem* e) {
  const std::string caminho = e->fonte.endereco;
  // Named first: g++ 12 destroys a capturing lambda written inside co_await twice.
  auto ler = [caminho]() -> GdkPixbuf* {
    return gdk_pixbuf_new_from_file_at_scale(caminho.c_str(), kLarguraMaxima, -1, TRUE, nullptr);
  };
  GdkPixbuf* p = co_await base::emTrabalhador(std::move(ler));
  if (!p) {
    mostrarTexto(*e, t("Não consegui carregar a imagem."), "imagem-falhou");
    co_return;
  }
  mostrarPixbuf(*e, p);
  g_object_unref(p);
}

} // namespace

GtkWidget* ImagemDaResposta(const std::string& fonte, const std::string& textoAlternativo) {
  return ImagemDaResposta(fonte, textoAlternativo, pastasDeImagensPermitidas());
}

GtkWidget* ImagemDaResposta(const std::string& fonte, const std::string& textoAlternativo,
                            const std::vector<std::string>& pastasPermitidas) {
  auto* e = new EstadoDaImagem;
  e->sensivel = midias::fonteMarcadaComoSensivel(fonte);
  e->fonte = decidirFonteDaImagem(midias::fonteSemMarcaSensivel(fonte), pastasPermitidas);
  e->alternativo = textoAlternativo;
  e->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->caixa, "imagem-da-conversa");
  gtk_widget_set_halign(e->caixa, GTK_ALIGN_START);
  g_object_set_data_full(G_OBJECT(e->caixa), "estado", e, [](gpointer d) { delete static_cast<EstadoDaImagem*>(d); });
  switch (e->fonte.tipo) {
  case FonteDaImagem::Tipo::web:
    mostrarEspera(*e, false);
    break;
  case FonteDaImagem::Tipo::dados: {
    const std::string& d = e->fonte.endereco;
    const std::size_t virgula = d.find(',');
    GdkPixbuf* p = nullptr;
    if (virgula != std::string::npos && d.substr(0, virgula).ends_with(";base64")) {
      gsize n = 0;
      guchar* bytes = g_base64_decode(d.c_str() + virgula + 1, &n);
      if (n <= kBytesMaximosDaResposta) p = pixbufDeBytes(std::string(reinterpret_cast<char*>(bytes), n));
      g_free(bytes);
    }
    if (p) {
      mostrarPixbuf(*e, p);
      g_object_unref(p);
    } else {
      mostrarTexto(*e, t("Não consegui carregar a imagem."), "imagem-falhou");
    }
    break;
  }
  case FonteDaImagem::Tipo::local:
    e->tarefas.disparar(lerLocal(e), "ler uma imagem local da resposta");
    break;
  case FonteDaImagem::Tipo::recusada:
    mostrarTexto(*e, t("Esta imagem está fora das pastas do aplicativo e não foi aberta."), "imagem-recusada");
    break;
  }
  gtk_widget_show(e->caixa);
  return e->caixa;
}

} // namespace zerezi
