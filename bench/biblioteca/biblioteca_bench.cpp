// The library's first page over 20,000 entries (10,000 messages of two
// files each, in 500 conversations) in a real database: the bare library
// query for 24 rows, beside the same query followed by the 24 grid tiles
// built, shown and drawn (their ratio), and the main loop's longest gap while
// the page is made and its covers decode (goal: 16 ms); then the same page
// made a few tiles per loop turn. Medians of several runs.
//
// Run under an X server: xvfb-run -a build/bench/biblioteca/biblioteca_bench [runs, default 9]
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "data/banco/db_privado.hpp"
#include "data/registros/message.hpp"
#include "ui/biblioteca_pecas/pecas_biblioteca.hpp"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kConversas = 500;
constexpr int kMensagens = 10000;
constexpr int kPagina = 24;
constexpr int kImagens = 48; // distinct picture files the messages point at
constexpr std::size_t kPorVolta = 6;

void limpar(GtkWidget* grade) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(grade));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
}

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void girar(double duracao) {
  const auto fim = Relogio::now() + std::chrono::microseconds(static_cast<long long>(duracao * 1000));
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

// A photo-sized picture: its decoding is real work.
void imagem(const std::string& caminho, int i) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1024, 768);
  guchar* px = gdk_pixbuf_get_pixels(p);
  const int linha = gdk_pixbuf_get_rowstride(p);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      guchar* q = px + y * linha + x * 3;
      q[0] = guchar(x * 7 + i * 13), q[1] = guchar(y * 5 + i), q[2] = guchar((x ^ y) + i * 3);
    }
  gdk_pixbuf_save(p, caminho.c_str(), "png", nullptr, nullptr);
  g_object_unref(p);
}

void gerar(bancada::Ambiente& a) {
  const std::string pasta = a.raiz + "/midias";
  g_mkdir_with_parents(pasta.c_str(), 0700);
  for (int i = 0; i < kImagens; ++i) imagem(pasta + "/foto-" + std::to_string(i) + ".png", i);
  auto c = base::rodar(a.db->db());
  base::rodar(c->executar([pasta](zerezi::sqlite::Conexao& k) {
    zerezi::sqlite::Transacao t(k);
    auto conv = k.preparar("INSERT INTO conversations (id, title, provider_id, model, pinned, created_at, updated_at) "
                           "VALUES (?, ?, 'p', 'm', 0, ?, ?)");
    for (int i = 0; i < kConversas; ++i) {
      conv.ligar(1, "c" + std::to_string(i)).ligar(2, "Conversa " + std::to_string(i));
      conv.ligar(3, std::int64_t(i)).ligar(4, std::int64_t(i));
      conv.executar();
      conv.reiniciar();
    }
    for (int i = 0; i < kMensagens; ++i) {
      zerezi::ContentPart::Campos d;
      d.type = "doc";
      d.path = pasta + "/relatorio-" + std::to_string(i) + ".pdf";
      d.mime = "application/pdf";
      d.nome = "relatorio-" + std::to_string(i) + ".pdf";
      d.tamanho = 20000 + i;
      // The picture carries no size: the library reads it from the file.
      auto foto = zerezi::ContentPart::image("image/png", pasta + "/foto-" + std::to_string(i % kImagens) + ".png",
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, i % 7 == 0);
      zerezi::Message m("m" + std::to_string(i), "c" + std::to_string(i % kConversas), i % 2 ? "assistant" : "user",
                        {zerezi::ContentPart::text("Segue o arquivo."), foto, zerezi::ContentPart(std::move(d))},
                        1000000 + i, 1000000 + i);
      auto linha = m.toRow();
      std::string nomes, marcas;
      for (const auto& [nome, valor] : linha) {
        nomes += (nomes.empty() ? "" : ", ") + nome;
        marcas += marcas.empty() ? "?" : ", ?";
      }
      auto cmd = k.preparar("INSERT INTO messages (" + nomes + ") VALUES (" + marcas + ")");
      int n = 1;
      for (const auto& [nome, valor] : linha) cmd.ligar(n++, valor);
      cmd.executar();
    }
    t.confirmar();
  }));
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 9;
  bancada::Ambiente ambiente("biblioteca");
  const auto inicioDoConjunto = Relogio::now();
  gerar(ambiente);
  std::fprintf(stderr, "[biblioteca] %d entries generated in %.1f s\n", kMensagens * 2,
               std::chrono::duration<double>(Relogio::now() - inicioDoConjunto).count());

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
  GtkWidget* grade = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grade), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grade), 6);
  gtk_container_add(GTK_CONTAINER(janela), grade);
  gtk_widget_show_all(janela);
  bool desenhou = false;
  g_signal_connect_after(grade, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer d) -> gboolean {
                           *static_cast<bool*>(d) = true;
                           return FALSE;
                         }),
                         &desenhou);
  girar(200);

  const std::string conta = zerezi::sincronizacaoDaConta(*ambiente.estado).contaDasConversas();
  bancada::Figura cru, pagina, lacunas, construir, desenhar, adicionar, emLotes, lacunasEmLotes;
  std::size_t itens = 0;
  for (int r = 0; r < rodadas; ++r) {
    {
      const auto inicio = Relogio::now();
      auto p = base::rodar(ambiente.db->listarImagensDaBiblioteca(conta, std::nullopt, kPagina));
      cru.somar(ms(Relogio::now() - inicio));
      itens = p.itens.size();
    }
    girar(100);
    {
      bancada::MaiorLacuna lacuna;
      const auto inicio = Relogio::now();
      auto p = base::rodar(ambiente.db->listarImagensDaBiblioteca(conta, std::nullopt, kPagina));
      const auto antesDasPecas = Relogio::now();
      std::vector<GtkWidget*> feitas_;
      for (const auto& it : p.itens) {
        GtkWidget* tile = zerezi::biblioteca_ui::_Miniatura(*ambiente.estado, it, false, false, {});
        gtk_widget_set_size_request(tile, 160, 160);
        feitas_.push_back(tile);
      }
      const auto soPecas = Relogio::now();
      construir.somar(ms(soPecas - antesDasPecas));
      for (std::size_t i = 0; i < feitas_.size(); ++i)
        gtk_grid_attach(GTK_GRID(grade), feitas_[i], int(i % 6), int(i / 6), 1, 1);
      const auto postas = Relogio::now();
      gtk_widget_show_all(grade);
      adicionar.somar(ms(postas - soPecas));
      const auto feitas = Relogio::now();
      desenhou = false;
      while (!desenhou) g_main_context_iteration(nullptr, TRUE);
      desenhar.somar(ms(Relogio::now() - feitas));
      pagina.somar(ms(Relogio::now() - inicio));
      // The covers decode after the first frame: their gaps count too.
      girar(400);
      lacunas.somar(lacuna.ms);
    }
    limpar(grade);
    girar(100);
    {
      // The same page made a few tiles per loop turn, as a page may spread it.
      bancada::MaiorLacuna lacuna;
      const auto inicio = Relogio::now();
      auto p = base::rodar(ambiente.db->listarImagensDaBiblioteca(conta, std::nullopt, kPagina));
      for (std::size_t i = 0; i < p.itens.size(); ++i) {
        GtkWidget* tile = zerezi::biblioteca_ui::_Miniatura(*ambiente.estado, p.itens[i], false, false, {});
        gtk_widget_set_size_request(tile, 160, 160);
        gtk_grid_attach(GTK_GRID(grade), tile, int(i % 6), int(i / 6), 1, 1);
        gtk_widget_show_all(tile);
        if (i % kPorVolta == kPorVolta - 1) g_main_context_iteration(nullptr, FALSE);
      }
      desenhou = false;
      while (!desenhou) g_main_context_iteration(nullptr, TRUE);
      emLotes.somar(ms(Relogio::now() - inicio));
      girar(400);
      lacunasEmLotes.somar(lacuna.ms);
    }
    limpar(grade);
    girar(100);
  }
  std::printf("biblioteca_bench: %d entries in %d messages, first page of %d rows (%zu entries), %d runs\n",
              kMensagens * 2, kMensagens, kPagina, itens, rodadas);
  std::printf("  bare library query    %8.1f ms (median)\n", cru.mediana());
  std::printf("  query + %zu tiles drawn %6.1f ms (median), ratio %.2f\n", itens, pagina.mediana(),
              pagina.mediana() / std::max(cru.mediana(), 0.001));
  std::printf("    of which tiles made  %6.1f ms, put in the window %.1f ms, first frame %.1f ms (medians)\n",
              construir.mediana(), adicionar.mediana(), desenhar.mediana());
  std::printf("  longest loop gap      %8.1f ms (median), %.1f ms (worst) (goal <= 16)\n", lacunas.mediana(),
              lacunas.pior());
  std::printf("  %zu tiles a loop turn   %7.1f ms to drawn (median), longest gap %.1f ms (median), %.1f ms (worst)\n",
              kPorVolta, emLotes.mediana(), lacunasEmLotes.mediana(), lacunasEmLotes.pior());
  gtk_widget_destroy(janela);
  return 0;
}
