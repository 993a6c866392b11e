// Streams a 200 KB Markdown answer in 4-character deltas through
// MessageView / atualizarMessageView on a real window and prints the
// main-thread time per delta in the first and last quarter, the longest
// frame and how many times Markdown was parsed.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "core/markdown/documento_markdown.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "ui/mensagem/corpo/texto_assentado.hpp"
#include "ui/mensagem/message_view.hpp"

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

namespace {

class CofreVazio final : public CofreSeguro {
public:
  base::Tarefa<std::optional<std::string>> ler(std::string) override { co_return std::nullopt; }
  base::Tarefa<void> gravar(std::string, std::string) override { co_return; }
  base::Tarefa<void> apagar(std::string) override { co_return; }
};

std::string resposta(std::size_t alvo) {
  std::string s;
  for (int i = 0; s.size() < alvo; ++i) {
    s += "## Seção " + std::to_string(i) + "\n\n";
    s += "Um parágrafo com **negrito**, *itálico*, `código`, [um link](https://exemplo.com/" + std::to_string(i) +
         ") e https://outro.org/p" + std::to_string(i) + ". Mais texto para que a linha quebre na largura da janela "
         "como uma resposta de verdade faria.\n\n";
    s += "- item um\n- item dois com \\(x^" + std::to_string(i % 9) + "\\)\n- item três\n\n";
    if (i % 3 == 0) s += "```python\nfor i in range(10):\n    print(i * " + std::to_string(i) + ")\n```\n\n";
    if (i % 4 == 1) s += "| coluna | valor |\n|---|---:|\n| a | " + std::to_string(i) + " |\n| b | 2 |\n\n";
    if (i % 5 == 2) s += "> Uma citação curta.\n\n";
  }
  return s;
}

void drenar() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

double media(const std::vector<double>& v, std::size_t de, std::size_t ate) {
  if (ate <= de) return 0;
  return std::accumulate(v.begin() + long(de), v.begin() + long(ate), 0.0) / double(ate - de);
}

double percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

} // namespace

void medir(AppState& estado, const std::string& texto, const char* titulo) {
  std::printf("== %s\n", titulo);

  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 800, 900);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(janela), rolagem);
  Message m("bench", "c1", "assistant", {ContentPart::text("")}, 0, 0);
  m.status = "streaming";
  EntradasDaMensagem e;
  e.message = &m;
  e.transmitindo = true;
  GtkWidget* vista = MessageView(estado, e);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  gtk_widget_show_all(janela);
  drenar();

  std::vector<double> porDelta, atualizacao;
  porDelta.reserve(texto.size() / 4 + 1);
  GtkWidget* corpo = nullptr;
  const std::size_t analisesAntes = markdown::contagemDeAnalises();
  for (std::size_t fim = 4; fim <= texto.size() + 3; fim += 4) {
    const std::size_t n = std::min(fim, texto.size());
    m.parts = {ContentPart::text(texto.substr(0, n))};
    const auto a = Relogio::now();
    atualizarMessageView(vista, e);
    const auto b = Relogio::now();
    drenar();
    const auto c = Relogio::now();
    // The reveal is off, as the platform's no-animation setting does: every
    // delta is drawn at once, the most work a delta can cost.
    if (!corpo) {
      std::vector<GtkWidget*> pilha{vista};
      while (!pilha.empty() && !corpo) {
        GtkWidget* w = pilha.back();
        pilha.pop_back();
        if (std::string(gtk_widget_get_name(w)) == "resposta-transmitida") corpo = w;
        else if (GTK_IS_CONTAINER(w)) {
          GList* f = gtk_container_get_children(GTK_CONTAINER(w));
          for (GList* i = f; i; i = i->next) pilha.push_back(GTK_WIDGET(i->data));
          g_list_free(f);
        }
      }
      if (corpo) definirSemAnimacaoDaResposta(corpo, true);
    }
    atualizacao.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    porDelta.push_back(std::chrono::duration<double, std::milli>(c - a).count());
  }
  const std::size_t analises = markdown::contagemDeAnalises() - analisesAntes;
  const std::size_t q = porDelta.size() / 4;
  std::printf("answer: %zu bytes, %zu deltas of 4 bytes\n", texto.size(), porDelta.size());
  std::printf("update call, mean ms: first quarter %.4f, last quarter %.4f\n", media(atualizacao, 0, q),
              media(atualizacao, porDelta.size() - q, porDelta.size()));
  std::printf("update call, p99 ms: first quarter %.3f, last quarter %.3f; longest %.3f\n",
              percentil({atualizacao.begin(), atualizacao.begin() + long(q)}, 0.99),
              percentil({atualizacao.end() - long(q), atualizacao.end()}, 0.99),
              *std::max_element(atualizacao.begin(), atualizacao.end()));
  std::printf("update + pending GTK work, mean ms: first quarter %.4f, last quarter %.4f\n", media(porDelta, 0, q),
              media(porDelta, porDelta.size() - q, porDelta.size()));
  std::printf("update + pending GTK work, p99 ms: first quarter %.3f, last quarter %.3f\n",
              percentil({porDelta.begin(), porDelta.begin() + long(q)}, 0.99),
              percentil({porDelta.end() - long(q), porDelta.end()}, 0.99));
  std::printf("longest frame ms: %.3f\n", *std::max_element(porDelta.begin(), porDelta.end()));
  std::printf("markdown parses: %zu (deltas %zu)\n", analises, porDelta.size());

  const auto a = Relogio::now();
  m.status = "completed";
  e.transmitindo = false;
  atualizarMessageView(vista, e);
  drenar();
  std::printf("end of stream (final look), ms: %.3f\n",
              std::chrono::duration<double, std::milli>(Relogio::now() - a).count());
  gtk_widget_destroy(janela);
  drenar();
  }

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "needs a display\n");
    return 2;
  }
  const auto pasta = std::filesystem::temp_directory_path() / ("markdown-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(pasta);
  Store store(std::make_unique<CofreVazio>());
  base::rodar(store.init((pasta / "configuracoes.json").string()));
  Db db;
  {
    AppState estado(store, db);
    medir(estado, resposta(200 * 1024), "200 KB answer of prose, lists, code, tables and math");
    // One fence that never settles: the tail is the whole block.
    std::string codigo = "```cpp\n";
    for (int i = 0; codigo.size() < 64 * 1024; ++i) codigo += "int valor" + std::to_string(i) + " = calcular(" + std::to_string(i) + ");\n";
    codigo += "```\n";
    medir(estado, codigo, "64 KB answer that is one code block");
  }
  base::rodar(db.fechar());
  base::rodar(store.persistido());
  std::filesystem::remove_all(pasta);
  return 0;
}
