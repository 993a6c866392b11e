// Opening a conversation of 300 messages with 200 images of 1600 x 1200 on
// the chat page: the time from creating the page until every image card on
// screen shows its picture, the cards built and decoded, the bytes of the
// decoded pictures (only cards on screen, each at its card's size), and the
// RSS before and after.
//
// Run under an X server: xvfb-run -a build/bench/imagens/imagens_bench
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "ui/chat/chat_page.hpp"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kMensagens = 300;
constexpr int kImagens = 200;
constexpr int kRodadas = 3;
constexpr int kLargura = 1600, kAltura = 1200;

double msDesde(Relogio::time_point t) { return std::chrono::duration<double, std::milli>(Relogio::now() - t).count(); }

long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string linha;
  while (std::getline(in, linha))
    if (linha.rfind("VmRSS:", 0) == 0) return std::stol(linha.substr(6));
  return 0;
}

void girar(std::chrono::milliseconds d) {
  const auto fim = Relogio::now() + d;
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

template <typename F>
bool esperar(F pronto, std::chrono::milliseconds limite = std::chrono::milliseconds(20000)) {
  const auto fim = Relogio::now() + limite;
  while (!pronto()) {
    if (Relogio::now() > fim) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

struct Contagem {
  int cartoes = 0;     // image cards built
  int decodificadas = 0;
  std::size_t bytes = 0; // pixels held by the decoded pictures
  int maiorLargura = 0;
};

void contar(GtkWidget* w, Contagem& c) {
  const char* nome = gtk_widget_get_name(w);
  if (g_strcmp0(nome, "cartao-imagem") == 0) ++c.cartoes;
  if (g_strcmp0(nome, "imagem-do-cartao") == 0 && GTK_IS_IMAGE(w)) {
    if (GdkPixbuf* p = gtk_image_get_pixbuf(GTK_IMAGE(w))) {
      ++c.decodificadas;
      c.bytes += std::size_t(gdk_pixbuf_get_rowstride(p)) * gdk_pixbuf_get_height(p);
      c.maiorLargura = std::max(c.maiorLargura, gdk_pixbuf_get_width(p));
    }
  }
  if (GTK_IS_CONTAINER(w)) {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = filhos; l; l = l->next) contar(GTK_WIDGET(l->data), c);
    g_list_free(filhos);
  }
}

std::string gerarImagem(const std::string& pasta, int i) {
  const std::string caminho = pasta + "/imagem-" + std::to_string(i) + ".png";
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kLargura, kAltura);
  gdk_pixbuf_fill(p, 0x203040ff + (guint32(i) << 8));
  gdk_pixbuf_save(p, caminho.c_str(), "png", nullptr, "compression", "1", nullptr);
  g_object_unref(p);
  return caminho;
}

} // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs an X server (xvfb-run -a)\n");
    return 1;
  }
  int codigo = 0;
  {
    bancada::Ambiente amb("imagens-bench");
    const std::string pasta = amb.raiz + "/zu.varnoque.varnoque_zu/imagens";
    fs::create_directories(pasta);
    zerezi::Conversation conversa("com-imagens", "", "", "", "Conversa com imagens", 0,
                                  zerezi::NucleoDoEstado::nowMs());
    base::rodar(amb.db->upsertConversation(conversa));
    const std::int64_t t0 = zerezi::NucleoDoEstado::nowMs() - kMensagens * 60000;
    int feitas = 0;
    for (int i = 0; i < kMensagens; ++i) {
      std::vector<zerezi::ContentPart> partes{zerezi::ContentPart::text("Mensagem " + std::to_string(i))};
      // Two in every three messages carry an image, 200 in all.
      if (i % 3 != 2 && feitas < kImagens) partes.push_back(zerezi::ContentPart::image("image/png", gerarImagem(pasta, feitas++)));
      zerezi::Message m("m" + std::to_string(i), "com-imagens", i % 2 ? "assistant" : "user", partes, t0 + i * 60000,
                        t0 + i * 60000);
      base::rodar(amb.db->upsertMessage(m));
    }
    base::rodar(operacoesDaBiblioteca(*amb.estado).openConversation("com-imagens"));

    GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 720);
    gtk_widget_show_all(janela);
    girar(std::chrono::milliseconds(300));
    const long rssAntes = rssKb();

    bancada::Figura abrir;
    Contagem ultima;
    long rssDepois = 0;
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
      const auto inicio = Relogio::now();
      GtkWidget* pagina = zerezi::ChatPage(*amb.estado);
      gtk_container_add(GTK_CONTAINER(janela), pagina);
      gtk_widget_show_all(pagina);
      Contagem c;
      const bool pronto = esperar([&] {
        c = {};
        contar(pagina, c);
        return c.cartoes > 0 && c.decodificadas == c.cartoes;
      });
      if (!pronto) {
        std::fprintf(stderr, "the images on screen were not all drawn: %d of %d\n", c.decodificadas, c.cartoes);
        codigo = 1;
        break;
      }
      abrir.somar(msDesde(inicio));
      girar(std::chrono::milliseconds(300));
      ultima = {};
      contar(pagina, ultima);
      rssDepois = rssKb();
      gtk_widget_destroy(pagina);
      girar(std::chrono::milliseconds(200));
    }
    if (codigo == 0) {
      const std::size_t inteira = std::size_t(kLargura) * kAltura * 3;
      std::printf("imagens: %d mensagens, %d imagens de %dx%d\n", kMensagens, kImagens, kLargura, kAltura);
      std::printf("  abrir ate as imagens na tela desenhadas: mediana %.1f ms, pior %.1f ms\n", abrir.mediana(),
                  abrir.pior());
      std::printf("  cartoes feitos %d, decodificados %d, maior largura decodificada %d px\n", ultima.cartoes,
                  ultima.decodificadas, ultima.maiorLargura);
      std::printf("  memoria das imagens decodificadas: %.1f KiB (uma so imagem inteira: %.1f KiB)\n",
                  ultima.bytes / 1024.0, inteira / 1024.0);
      std::printf("  RSS antes %ld KiB, depois %ld KiB\n", rssAntes, rssDepois);
    }
    gtk_widget_destroy(janela);
  }
  return codigo;
}
