// The import page over 500 session logs of one source (about 20 turns each)
// in a temporary home: the bare read of the source (`Importador::ler`)
// beside the page opening that source until its list is shown, and until
// every row is made; the main loop's longest gap meanwhile (a 1 ms probe);
// then the import of all 500 with its gaps. Goal: no gap over 16 ms.
//
// Run under an X server: xvfb-run -a build/bench/importacao/importacao_bench
// (BANCO_LOGS=<n> writes another number of logs; BANCO_FOTOS=<folder> saves
// a picture of each view there).
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/estado/familias/importacao.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "bench/comum/widgets.hpp"
#include "core/documentos/importador.hpp"
#include "ui/importar_page/importar_page.hpp"

using Relogio = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

void escreverLogs(const std::string& home, int quantos) {
  for (int i = 0; i < quantos; ++i) {
    const fs::path p = fs::path(home) / ".claude/projects" / ("projeto-" + std::to_string(i % 20)) /
                       ("sessao-" + std::to_string(i) + ".jsonl");
    fs::create_directories(p.parent_path());
    {
    std::ofstream f(p, std::ios::binary);
    const std::string sessao = "sessao-" + std::to_string(i);
    for (int t = 0; t < 20; ++t) {
      const bool usuario = t % 2 == 0;
      f << R"({"type":")" << (usuario ? "user" : "assistant") << R"(","sessionId":")" << sessao
        << R"(","message":{"role":")" << (usuario ? "user" : "assistant") << R"(","content":[{"type":"text","text":")"
        << (usuario ? "Pergunta " : "Resposta ") << t << " da conversa " << i
        << ": como organizo o módulo de pagamentos, os testes e a migração do banco sem parar o serviço?"
        << R"("}]}})" << "\n";
    }
    }
    // Once closed, or the close would stamp it again.
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(i));
  }
}

void girar(double ms) {
  const auto fim = Relogio::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

template <typename F>
bool esperar(F pronto, int limiteMs = 60000) {
  const auto fim = Relogio::now() + std::chrono::milliseconds(limiteMs);
  while (!pronto()) {
    if (Relogio::now() > fim) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

void atePintar(GtkWidget* janela) {
  bool pintou = false;
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(janela);
  const gulong id = g_signal_connect_swapped(relogio, "after-paint", G_CALLBACK(+[](bool* p) { *p = true; }), &pintou);
  gtk_widget_queue_draw(janela);
  esperar([&] { return pintou; }, 2000);
  g_signal_handler_disconnect(relogio, id);
}

std::string vista(GtkWidget* pagina) {
  GtkWidget* pilha = bancada::achar(pagina, "importar-vistas");
  const char* n = pilha ? gtk_stack_get_visible_child_name(GTK_STACK(pilha)) : nullptr;
  return n ? n : "";
}

void foto(GtkWidget* janela, const char* nome) {
  const char* pasta = std::getenv("BANCO_FOTOS");
  if (!pasta) return;
  atePintar(janela);
  girar(100);
  GdkWindow* w = gtk_widget_get_window(janela);
  GdkPixbuf* px = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
  if (!px) return;
  gdk_pixbuf_save(px, (std::string(pasta) + "/" + nome + ".png").c_str(), "png", nullptr, nullptr);
  g_object_unref(px);
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bancada::Ambiente ambiente("importacao");
  const int quantos = std::getenv("BANCO_LOGS") ? std::atoi(std::getenv("BANCO_LOGS")) : 500;
  escreverLogs(ambiente.raiz, quantos);
  std::printf("importacao: %d session logs of one source, 20 turns each\n", quantos);

  bancada::Figura bare;
  std::size_t lidas = 0;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Relogio::now();
    lidas = base::rodar(zerezi::Importador::ler("claude-code")).size();
    bare.somar(bancada::msDesde(t0));
  }
  std::printf("  %-34s %8.1f ms median (%zu conversations)\n", "Importador::ler, bare", bare.mediana(), lidas);

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 850);
  zerezi::instalarPaginaDeImportar();
  GtkWidget* pagina = zerezi::ImportarPage(*ambiente.estado, false);
  gtk_container_add(GTK_CONTAINER(janela), pagina);
  gtk_widget_show_all(janela);
  if (!esperar([&] { return vista(pagina) == "fontes" && bancada::achar(pagina, "importar-fonte-claude-code"); })) {
    std::fprintf(stderr, "no source row\n");
    return 1;
  }
  foto(janela, "fontes");
  girar(200);

  bancada::MaiorLacuna lacuna;
  // BANCO_DETALHE=1: every gap over 16 ms, when and how many rows stood.
  std::vector<std::string> detalhes;
  Relogio::time_point inicio = Relogio::now();
  Relogio::time_point anterior = Relogio::now();
  bancada::Sonda detalhe([&] {
    const auto agora = Relogio::now();
    const double gap = std::chrono::duration<double, std::milli>(agora - anterior).count();
    anterior = agora;
    if (pagina && gap > 16 && std::getenv("BANCO_DETALHE")) {
      GtkWidget* lista = bancada::achar(pagina, "importar-conversas");
      GList* filhos = lista ? gtk_container_get_children(GTK_CONTAINER(lista)) : nullptr;
      char b[160];
      std::snprintf(b, sizeof b, "    gap %.1f ms ending at %.1f ms, view %s, %u rows", gap,
                    std::chrono::duration<double, std::milli>(agora - inicio).count(), vista(pagina).c_str(),
                    g_list_length(filhos));
      g_list_free(filhos);
      detalhes.push_back(b);
    }
    return true;
  });
  girar(50);
  lacuna.ms = 0;
  lacuna.ultima = Relogio::now();
  const auto t0 = Relogio::now();
  inicio = t0;
  detalhes.clear();
  g_signal_emit_by_name(bancada::achar(pagina, "importar-fonte-claude-code"), "activate");
  esperar([&] { return vista(pagina) == "conversas" && bancada::achar(pagina, "importar-conversa-0"); });
  atePintar(janela);
  const double primeira = bancada::msDesde(t0);
  girar(50);
  const double lacunaAbrir = lacuna.ms;
  std::printf("  %-34s %8.1f ms to the list shown (%.1fx the bare read)\n", "page opening the source", primeira,
              primeira / std::max(bare.mediana(), 0.001));
  std::printf("  %-34s %8.1f ms longest loop gap (goal 16)\n", "  meanwhile", lacunaAbrir);
  for (const auto& d : detalhes) std::printf("%s\n", d.c_str());

  // Down to the last row, a screenful at a time.
  detalhes.clear();
  lacuna.ms = 0;
  lacuna.ultima = Relogio::now();
  inicio = Relogio::now();
  const std::string ultima = "importar-conversa-" + std::to_string(lidas - 1);
  GtkAdjustment* a =
      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(bancada::achar(pagina, "importar-rolagem-conversas")));
  esperar([&] {
    gtk_adjustment_set_value(a, gtk_adjustment_get_value(a) + gtk_adjustment_get_page_size(a));
    girar(16);
    return bancada::achar(pagina, ultima.c_str()) != nullptr;
  });
  std::printf("  %-34s %8.1f ms, longest loop gap %.1f ms (goal 16)\n", "scrolling to the last row",
              bancada::msDesde(inicio), lacuna.ms);
  for (const auto& d : detalhes) std::printf("%s\n", d.c_str());
  gtk_adjustment_set_value(a, 0);
  girar(100);

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(bancada::achar(pagina, "importar-marcar-1")), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(bancada::achar(pagina, "importar-marcar-2")), TRUE);
  foto(janela, "conversas");

  // The search over every message, typed at once.
  lacuna.ms = 0;
  lacuna.ultima = Relogio::now();
  const auto tb = Relogio::now();
  gtk_entry_set_text(GTK_ENTRY(bancada::achar(pagina, "importar-busca")), "conversa 49");
  atePintar(janela);
  std::printf("  %-34s %8.1f ms to the frame, gap %.1f ms\n", "search \"conversa 49\"", bancada::msDesde(tb),
              lacuna.ms);
  foto(janela, "busca");
  // For comparison: the same window painted again, nothing changed.
  girar(100);
  lacuna.ms = 0;
  lacuna.ultima = Relogio::now();
  const auto tp = Relogio::now();
  atePintar(janela);
  std::printf("  %-34s %8.1f ms to the frame, gap %.1f ms\n", "a repaint, nothing changed", bancada::msDesde(tp),
              lacuna.ms);
  gtk_entry_set_text(GTK_ENTRY(bancada::achar(pagina, "importar-busca")), "");
  girar(100);
  gtk_widget_destroy(janela);
  pagina = nullptr;
  girar(100);

  // The import of all of them, as the page starts it.
  auto conversas = base::rodar(zerezi::Importador::ler("claude-code"));
  lacuna.ms = 0;
  lacuna.ultima = Relogio::now();
  const auto ti = Relogio::now();
  zerezi::OpcoesDeImportacao opcoes;
  int feitas = 0;
  opcoes.progresso = [&](int f, int) { feitas = f; };
  const int novas =
      base::rodar(zerezi::importacaoDaBiblioteca(*ambiente.estado).importarVarias(std::move(conversas), opcoes));
  const double importar = bancada::msDesde(ti);
  std::printf("  %-34s %8.1f ms (%d new of %d), longest loop gap %.1f ms (goal 16)\n", "importarVarias", importar,
              novas, feitas, lacuna.ms);
  return 0;
}
