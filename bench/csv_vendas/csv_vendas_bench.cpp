// The sales CSV of 100,000 purchases: built on a worker thread, as the export
// does, beside Python's csv.writer writing the same rows (labels looked up,
// cents formatted) in the same run, and the main loop's longest gap meanwhile.
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/comum/pasta.hpp"
#include "bench/comum/programa.hpp"
#include "bench/comum/vigia_do_laco.hpp"
#include "bench/comum/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"

namespace {

constexpr int kCompras = 100000;

constexpr const char* kReferencia = R"PY(
import csv, io, json, sys, time
compras = json.load(open(sys.argv[1], encoding='utf-8'))
canais = {'apple': 'Apple', 'google': 'Google Play', 'pix': 'Pix', 'cartao': 'Cartão', 'cortesia': 'Cortesia'}
classes = {'real': 'Real', 'equipe': 'Equipe', 'teste_loja': 'Teste da loja', 'cortesia': 'Cortesia'}
melhor = None
for _ in range(5):
    t0 = time.perf_counter()
    saida = io.StringIO(newline='')
    saida.write('\ufeff')
    w = csv.writer(saida, delimiter=';', lineterminator='\n')
    w.writerow(['data', 'nome', 'email', 'produto', 'canal', 'valor', 'classe', 'status', 'motivo'])
    for c in compras:
        w.writerow([c.get('dia') or '', c.get('nome') or '', c.get('email') or '', c.get('produto') or '',
                    canais.get(c.get('canal'), c.get('canal') or ''), '%.2f' % ((c.get('valor_centavos') or 0) / 100),
                    classes.get(c.get('classe'), c.get('classe') or ''), c.get('status') or '', c.get('motivo') or ''])
    texto = saida.getvalue().encode('utf-8')
    ms = (time.perf_counter() - t0) * 1000
    melhor = ms if melhor is None else min(melhor, ms)
print('%.3f %d' % (melhor, len(texto)))
)PY";

std::vector<nlohmann::json> compras() {
  const char* canais[] = {"apple", "google", "pix", "cartao", "cortesia"};
  const char* classes[] = {"real", "real", "real", "equipe", "teste_loja"};
  std::vector<nlohmann::json> r;
  r.reserve(kCompras);
  for (int i = 0; i < kCompras; ++i) {
    char dia[16];
    std::snprintf(dia, sizeof dia, "2024-%02d-%02d", 1 + i % 12, 1 + i % 28);
    r.push_back({{"dia", dia},
                 {"nome", i % 97 == 0 ? "=Pessoa " + std::to_string(i) : "Pessoa São " + std::to_string(i)},
                 {"email", "pessoa" + std::to_string(i) + "@exemplo.com.br"},
                 {"produto", i % 13 == 0 ? "Plano; anual \"Pro\"" : "Pro mensal"},
                 {"canal", canais[i % 5]},
                 {"valor_centavos", 990 + (i % 50) * 1000},
                 {"classe", classes[i % 5]},
                 {"status", i % 17 == 0 ? "reembolsada" : "paga"},
                 {"motivo", i % 17 == 0 ? nlohmann::json("pediu reembolso") : nlohmann::json()}});
  }
  return r;
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  zerezi::Idioma::aplicar("pt");
  const auto linhas = compras();

  gchar* p = g_dir_make_tmp("csv-vendas-bench-XXXXXX", nullptr);
  const std::filesystem::path pasta = p;
  g_free(p);
  bancada::escrever(pasta / "compras.json", nlohmann::json(linhas).dump());
  const auto ref = bancada::executar({"/usr/bin/python3", "-c", kReferencia, (pasta / "compras.json").string()});
  std::filesystem::remove_all(pasta);
  double python = -1;
  long bytesPython = 0;
  if (ref) std::sscanf(ref->c_str(), "%lf %ld", &python, &bytesPython);

  std::vector<double> vezes;
  std::size_t bytes = 0;
  double lacuna = 0;
  {
    bancada::VigiaDoLaco vigia;
    bancada::girar(std::chrono::milliseconds(50));
    for (int rodada = 0; rodada < 5; ++rodada) {
      std::atomic<bool> pronto{false};
      double ms = 0;
      std::thread t([&] {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string csv = zerezi::analytics_formatos::csvDasVendas(linhas);
        ms = bancada::msDesde(t0);
        bytes = csv.size();
        pronto = true;
      });
      bancada::esperar([&] {
        g_usleep(0);
        return pronto.load();
      });
      t.join();
      vezes.push_back(ms);
    }
    bancada::girar(std::chrono::milliseconds(50));
    lacuna = vigia.maiorMs();
  }
  const double nosso = *std::min_element(vezes.begin(), vezes.end());
  std::printf("sales CSV: %d purchases (%zu KB; Python %ld KB)\n", kCompras, bytes / 1024,
              static_cast<long>(bytesPython / 1024));
  std::printf("  csvDasVendas (worker thread): %.1f ms\n", nosso);
  std::printf("  Python csv.writer:            %.1f ms\n", python);
  std::printf("  ratio:                        %.2fx (goal <= 1x)\n", python > 0 ? nosso / python : 0.0);
  std::printf("  longest loop gap:             %.1f ms (goal <= 16 ms)\n", lacuna);
  return python < 0 ? 1 : 0;
}
