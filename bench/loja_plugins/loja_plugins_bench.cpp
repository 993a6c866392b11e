// The plug-in store page over a 500-entry index (about 480 KB) served by a
// loopback nginx over HTTPS: the time from "Atualizar" to the list drawn,
// beside a bare libsoup GET and JSON parse of the same file in the same run
// (goal: at most 1.5 times), the time until every card is made (the page
// makes the first ones at once and the rest over the next idle turns), and
// the main loop's longest gap meanwhile (goal: 16 ms). Medians of several runs.
//
// Run under an X server: xvfb-run -a build/bench/loja_plugins/loja_plugins_bench [runs, default 7]
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "core/loja_plugins/loja_plugins.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"
#include "ui/loja_plugins_page/loja_plugins_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kEntradas = 500;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void girar(double duracao) {
  const auto fim = Relogio::now() + std::chrono::microseconds(static_cast<long long>(duracao * 1000));
  while (Relogio::now() < fim) g_main_context_iteration(nullptr, FALSE);
}

// About 500 characters of words, as a long description reads.
std::string descricao(int i) {
  std::string r = "Junta ferramentas de revisão, testes e publicação " + std::to_string(i) + ".";
  while (r.size() < 420) r += " Revisa o código, roda os testes do projeto e publica a versão quando tudo passa.";
  return r;
}

std::string indice() {
  nlohmann::json lista = nlohmann::json::array();
  for (int i = 0; i < kEntradas; ++i) {
    const std::string id = "kit-" + std::to_string(i);
    lista.push_back({{"manifesto",
                      {{"schema", "zerezi.plugin.v1"},
                       {"id", id},
                       {"nome", "Kit " + std::to_string(i)},
                       {"versao", "1.2." + std::to_string(i)},
                       {"origem", "externo"},
                       {"autor", "Equipe " + std::to_string(i % 17)},
                       {"descricao", descricao(i)},
                       {"permissoes", {"terminal_local", "rede_externa"}},
                       {"mcp_servidores", {{{"slug", "docs-" + std::to_string(i)}, {"url", "https://docs.exemplo.com/mcp"}}}},
                       {"componentes", {{{"tipo", "mcp"}, {"id", "docs-" + std::to_string(i)}}}}}},
                     {"url", "https://loja.exemplo.com/" + id + ".json"},
                     {"sha256", std::string(64, 'f')}});
  }
  return lista.dump();
}

// A bare GET of `endereco` read whole and parsed, on the loop.
double semPagina(const std::string& endereco, GTlsDatabase* confianca) {
  SoupSession* sessao = soup_session_new();
  soup_session_set_tls_database(sessao, confianca);
  const auto inicio = Relogio::now();
  SoupMessage* m = soup_message_new("GET", endereco.c_str());
  struct Fim {
    GBytes* corpo = nullptr;
    bool pronto = false;
  } fim;
  soup_session_send_and_read_async(
      sessao, m, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* s, GAsyncResult* r, gpointer d) {
        auto* f = static_cast<Fim*>(d);
        f->corpo = soup_session_send_and_read_finish(SOUP_SESSION(s), r, nullptr);
        f->pronto = true;
      },
      &fim);
  while (!fim.pronto) g_main_context_iteration(nullptr, TRUE);
  gsize n = 0;
  const char* p = fim.corpo ? static_cast<const char*>(g_bytes_get_data(fim.corpo, &n)) : "";
  const auto j = nlohmann::json::parse(p, p + n);
  const double r = ms(Relogio::now() - inicio);
  if (j.size() != kEntradas) std::fprintf(stderr, "bare GET read %zu entries\n", j.size());
  if (fim.corpo) g_bytes_unref(fim.corpo);
  g_object_unref(m);
  soup_session_abort(sessao);
  g_object_unref(sessao);
  return r;
}

GtkWidget* achar(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* r = nullptr;
  for (GList* f = filhos; f && !r; f = f->next) r = achar(GTK_WIDGET(f->data), nome);
  g_list_free(filhos);
  return r;
}

int cartoes(GtkWidget* lista) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  const int n = static_cast<int>(g_list_length(filhos));
  g_list_free(filhos);
  return n;
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 7;
  if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) {
    std::fprintf(stderr, "loja_plugins_bench: %s\n", motivo->c_str());
    return 1;
  }
  bancada::Ambiente ambiente("loja-plugins");
  zerezi::CatalogoPluginsZerezi::definirPastaParaTestes(ambiente.raiz);
  teste::ServidorNginxDeTeste nginx;
  const std::string texto = indice();
  if (texto.size() > zerezi::LojaPlugins::kTamanhoMaximo) {
    std::fprintf(stderr, "loja_plugins_bench: the index (%zu bytes) passed the store's limit\n", texto.size());
    return 1;
  }
  nginx.servir("/plugins/catalogo.json", texto);
  const std::string endereco = nginx.endereco("/plugins/catalogo.json");
  GTlsDatabase* confianca = nginx.confianca();
  zerezi::LojaPlugins::instance().definirParaTestes(endereco, confianca);

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 900);
  zerezi::PilhaDePaginas pilha;
  gtk_container_add(GTK_CONTAINER(janela), pilha.widget());
  zerezi::Navegador::definirRaiz(&pilha);
  gtk_widget_show_all(janela);
  GtkWidget* pagina = zerezi::LojaPluginsPage();
  pilha.empilhar(pagina);
  GtkWidget* lista = achar(pagina, "loja-plugins-lista");
  GtkWidget* atualizar = achar(pagina, "loja-plugins-atualizar");
  while (cartoes(lista) < kEntradas) g_main_context_iteration(nullptr, TRUE);
  girar(300);

  bool desenhou = false;
  g_signal_connect_after(lista, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer d) -> gboolean {
                           *static_cast<bool*>(d) = true;
                           return FALSE;
                         }),
                         &desenhou);
  bancada::Figura pagina_, todas, cru, lacunas, lacunasAteDesenhar;
  for (int r = 0; r < rodadas; ++r) {
    cru.somar(semPagina(endereco, confianca));
    girar(100);
    bancada::MaiorLacuna lacuna;
    const auto inicio = Relogio::now();
    gtk_button_clicked(GTK_BUTTON(atualizar));
    while (cartoes(lista) == 0 || achar(lista, "loja-plugins-carregando")) g_main_context_iteration(nullptr, TRUE);
    // Drawn: the first frame painted once the entries are in.
    desenhou = false;
    gtk_widget_queue_draw(lista);
    while (!desenhou) g_main_context_iteration(nullptr, TRUE);
    pagina_.somar(ms(Relogio::now() - inicio));
    lacunasAteDesenhar.somar(lacuna.ms);
    while (cartoes(lista) < kEntradas) g_main_context_iteration(nullptr, TRUE);
    desenhou = false;
    while (!desenhou) g_main_context_iteration(nullptr, TRUE);
    todas.somar(ms(Relogio::now() - inicio));
    lacunas.somar(lacuna.ms);
    girar(200);
  }
  std::printf("loja_plugins_bench: %d entries, %zu bytes, %d runs\n", kEntradas, texto.size(), rodadas);
  std::printf("  bare GET + parse      %8.1f ms (median)\n", cru.mediana());
  std::printf("  Atualizar to drawn    %8.1f ms (median), ratio %.2f (goal <= 1.5)\n", pagina_.mediana(),
              pagina_.mediana() / std::max(cru.mediana(), 0.001));
  std::printf("  all %d cards made     %8.1f ms (median)\n", kEntradas, todas.mediana());
  std::printf("  longest loop gap      %8.1f ms (median), %.1f ms (worst) (goal <= 16)\n", lacunas.mediana(),
              lacunas.pior());
  std::printf("    of which until drawn %6.1f ms (median): the old cards go, the first ones are made\n",
              lacunasAteDesenhar.mediana());
  zerezi::Navegador::definirRaiz(nullptr);
  gtk_widget_destroy(janela);
  zerezi::LojaPlugins::instance().definirParaTestes(std::nullopt, nullptr);
  g_object_unref(confianca);
  return 0;
}
