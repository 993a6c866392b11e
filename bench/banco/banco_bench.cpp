// The chat database under a big library: 10,000 conversations holding
// 1,000,000 messages, one of them 1,000 long. Measures the first page of the
// conversation list, saving one streamed message again and again, opening
// the long conversation, searching the history for a word that one message
// in a thousand holds (the list's page and its folder counts, as the sidebar
// asks them) and replacing the long conversation with an unchanged sync
// snapshot; then runs the same statements through the
// sqlite3 shell on the same file and prints how far we are from it.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kConversas = 10000;
constexpr int kMensagens = 1000000;
constexpr int kLonga = 1000;
constexpr int kPagina = 51;

std::string g_raiz;
zerezi::Db* g_db = nullptr;

base::Tarefa<std::shared_ptr<zerezi::banco::ConexaoDoBanco>> abrir() { co_return co_await g_db->db(); }

void gerar() {
  auto c = base::rodar(abrir());
  auto inicio = Relogio::now();
  base::rodar(c->executar([](zerezi::sqlite::Conexao& k) {
    zerezi::sqlite::Transacao t(k);
    auto conv = k.preparar("INSERT INTO conversations (id, title, provider_id, model, pinned, created_at, updated_at) "
                           "VALUES (?, ?, 'p', 'm', ?, ?, ?)");
    for (int i = 0; i < kConversas; ++i) {
      conv.ligar(1, "c" + std::to_string(i)).ligar(2, "Conversa " + std::to_string(i));
      conv.ligar(3, std::int64_t(i % 500 == 0)).ligar(4, std::int64_t(i)).ligar(5, std::int64_t(1000000 + i));
      conv.executar();
      conv.reiniciar();
    }
    auto msg = k.preparar("INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at) "
                          "VALUES (?, ?, ?, ?, ?, ?)");
    const std::string conteudo =
        R"([{"type":"text","text":"Uma mensagem de tamanho comum, com algumas palavras e um\nsalto de linha."}])";
    const std::string comAPalavra =
        R"([{"type":"text","text":"Uma mensagem de tamanho comum, com um girassol e um\nsalto de linha."}])";
    // c0 holds the long conversation; the rest share the others evenly.
    for (int i = 0; i < kMensagens; ++i) {
      int conversa = i < kLonga ? 0 : 1 + (i - kLonga) % (kConversas - 1);
      msg.ligar(1, "m" + std::to_string(i)).ligar(2, "c" + std::to_string(conversa));
      msg.ligar(3, i % 2 ? "assistant" : "user").ligar(4, i % 1000 == 500 ? comAPalavra : conteudo);
      msg.ligar(5, std::int64_t(i)).ligar(6, std::int64_t(i));
      msg.executar();
      msg.reiniciar();
    }
    t.confirmar();
  }));
  std::fprintf(stderr, "[banco] conjunto gerado em %.1f s\n",
               std::chrono::duration<double>(Relogio::now() - inicio).count());
}

zerezi::Message mensagemEmStreaming(int n) {
  zerezi::Message m("streaming", "c0", "assistant", {zerezi::ContentPart::text(std::string(200 + n % 2000, 'a'))},
                    5000000, 5000000 + n);
  m.status = "streaming";
  return m;
}

// The work runs on a worker thread: the CPU column counts the whole process.
void BM_PrimeiraPaginaDaLista(benchmark::State& st) {
  zerezi::FiltroDeConversas f;
  f.limit = kPagina;
  for (auto _ : st) benchmark::DoNotOptimize(base::rodar(g_db->listConversations(f)));
}
BENCHMARK(BM_PrimeiraPaginaDaLista)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SalvarMensagemEmStreaming(benchmark::State& st) {
  int n = 0;
  for (auto _ : st) base::rodar(g_db->upsertMessage(mensagemEmStreaming(n++)));
}
BENCHMARK(BM_SalvarMensagemEmStreaming)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_AbrirConversaDeMilMensagens(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(base::rodar(g_db->listMessages("c0")));
}
BENCHMARK(BM_AbrirConversaDeMilMensagens)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

constexpr const char* kPalavra = "girassol";

zerezi::FiltroDeConversas filtroDaBusca() {
  zerezi::FiltroDeConversas f;
  f.limit = kPagina;
  f.query = kPalavra;
  return f;
}

// As the sidebar asks a new search: the page and its counts in one trip.
void buscar() { benchmark::DoNotOptimize(base::rodar(g_db->listarEContar(filtroDaBusca()))); }

void BM_BuscarNoHistorico(benchmark::State& st) {
  for (auto _ : st) buscar();
}
BENCHMARK(BM_BuscarNoHistorico)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A sync snapshot of the long conversation with nothing changed in it.
void BM_RetratoSemMudancas(benchmark::State& st) {
  auto conversa = base::rodar(g_db->getConversation("c0"));
  auto mensagens = base::rodar(g_db->listMessages("c0"));
  for (auto _ : st) base::rodar(g_db->replaceConversationSnapshot(*conversa, mensagens));
}
BENCHMARK(BM_RetratoSemMudancas)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Seconds for the shell to run `script` once.
double tempoNoShell(const std::string& banco, const std::string& script) {
  const std::string arquivo = g_raiz + "/script.sql";
  std::ofstream(arquivo) << script;
  std::string comando = "sqlite3 -batch " + banco + " < " + arquivo + " > /dev/null";
  auto inicio = Relogio::now();
  if (std::system(comando.c_str()) != 0) std::fprintf(stderr, "[banco] o shell falhou: %s\n", comando.c_str());
  return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

// Seconds per run of `sql` in the shell, its start-up taken out.
double porVezNoShell(const std::string& banco, const std::string& sql, int vezes) {
  std::string script = "PRAGMA busy_timeout = 5000;\n";
  double vazio = tempoNoShell(banco, script);
  for (int i = 0; i < vezes; ++i) script += sql + "\n";
  return std::max(0.0, tempoNoShell(banco, script) - vazio) / vezes;
}

template <typename F>
double porVezNosso(F f, int vezes) {
  auto inicio = Relogio::now();
  for (int i = 0; i < vezes; ++i) f(i);
  return std::chrono::duration<double>(Relogio::now() - inicio).count() / vezes;
}

struct Par {
  double nosso, shell;
};

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A read of ours and the shell's, in alternate rounds, the median of each
// kept: on a busy machine the two sides of a round meet the same load.
template <typename F>
Par emRodadas(F nosso, const std::string& banco, const std::string& sql, int vezes, int rodadas) {
  std::vector<double> a, b;
  for (int r = 0; r < rodadas; ++r) {
    a.push_back(porVezNosso(nosso, vezes));
    b.push_back(porVezNoShell(banco, sql, vezes));
  }
  return {mediana(a), mediana(b)};
}

void compararComOShell() {
  const std::string banco = zerezi::Db::caminhoDoArquivo();
  zerezi::FiltroDeConversas f;
  f.limit = kPagina;
  const std::string pagina =
      "SELECT c.*, (SELECT substr(replace(m.content_json, '\\n', ' '), 1, 220) FROM messages m WHERE "
      "m.conversation_id = c.id ORDER BY m.created_at DESC LIMIT 1) AS preview FROM (SELECT c.* FROM conversations c "
      "WHERE c.tem_mensagens = 1 AND c.segundo_plano = 0 AND COALESCE(c.conversa_pai_id, '') = '' AND "
      "c.origem <> 'dazudir' AND +c.conta = '' ORDER BY c.pinned DESC, c.updated_at DESC LIMIT 51) c "
      "ORDER BY c.pinned DESC, c.updated_at DESC;";
  const std::string salvar =
      "INSERT OR REPLACE INTO messages (id, conversation_id, role, content_json, status, created_at, updated_at) "
      "VALUES ('streaming', 'c0', 'assistant', '[{\"type\":\"text\",\"text\":\"" +
      std::string(1200, 'a') + "\"}]', 'streaming', 5000000, 5000001);";
  // The search as the scan of every message ran it, list and counts.
  const std::string baseDaLista =
      "EXISTS (SELECT 1 FROM messages m2 WHERE m2.conversation_id = c.id) AND c.segundo_plano = 0 AND "
      "COALESCE(c.conversa_pai_id, '') = '' AND c.origem <> 'dazudir' AND c.conta = '' AND (c.id IN (SELECT "
      "conversation_id FROM messages WHERE content_json LIKE '%girassol%') OR c.title LIKE '%girassol%')";
  const std::string buscaNoShell =
      "SELECT c.*, (SELECT substr(replace(m.content_json, '\\n', ' '), 1, 220) FROM messages m WHERE "
      "m.conversation_id = c.id ORDER BY m.created_at DESC LIMIT 1) AS preview FROM (SELECT c.* FROM conversations c "
      "WHERE " + baseDaLista + " ORDER BY c.pinned DESC, c.updated_at DESC LIMIT 51) c ORDER BY c.pinned DESC, "
      "c.updated_at DESC; SELECT COALESCE(c.projeto, '') AS p, COUNT(*) AS n FROM conversations c WHERE " +
      baseDaLista + " GROUP BY p;";
  const std::string abrirConversa = "SELECT * FROM messages WHERE conversation_id = 'c0' ORDER BY created_at ASC;";

  // The ratio each read aims at beside the shell, 0 where none is set.
  struct Linha {
    const char* nome;
    double nosso, shell;
    double meta = 0;
  };
  // The shell reads beside our open connection; it writes only once ours is
  // closed, so both see one writer.
  const Par lerPagina = emRodadas([&](int) { base::rodar(g_db->listConversations(f)); }, banco, pagina, 20, 5);
  const Par abrir = emRodadas([&](int) { base::rodar(g_db->listMessages("c0")); }, banco, abrirConversa, 20, 5);
  // Beside the shell's scan of every message, which is what the search did.
  const Par busca = emRodadas([&](int) { buscar(); }, banco, buscaNoShell, 5, 3);
  double nossoSalvar = porVezNosso([&](int i) { base::rodar(g_db->upsertMessage(mensagemEmStreaming(i))); }, 200);
  base::rodar(g_db->fechar());
  const Linha linhas[] = {
      {"primeira página da lista", lerPagina.nosso, lerPagina.shell},
      {"salvar mensagem em streaming", nossoSalvar, porVezNoShell(banco, salvar, 200)},
      {"abrir conversa de 1.000 mensagens", abrir.nosso, abrir.shell, 1.5},
      {"buscar no histórico (varredura)", busca.nosso, busca.shell},
  };
  std::printf("\n%-36s %12s %12s %8s %8s\n", "operação", "nosso (ms)", "sqlite3 (ms)", "razão", "meta");
  for (const auto& l : linhas) {
    std::printf("%-36s %12.3f %12.3f %8.2f", l.nome, l.nosso * 1e3, l.shell * 1e3, l.shell > 0 ? l.nosso / l.shell : 0);
    if (l.meta > 0) std::printf("   ≤ %.2f", l.meta);
    std::printf("\n");
  }
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char* raiz = g_dir_make_tmp("banco-bench-XXXXXX", nullptr);
  g_raiz = raiz;
  g_free(raiz);
  g_setenv("XDG_DATA_HOME", g_raiz.c_str(), TRUE);
  zerezi::Db db;
  g_db = &db;
  gerar();
  // Closed and opened again: the WAL is checkpointed as it is for the shell,
  // and the backup the opening arms fires after the measurements, not amid them.
  base::rodar(db.fechar());
  base::rodar(abrir());
  benchmark::RunSpecifiedBenchmarks();
  compararComOShell();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(g_raiz, ec);
  return 0;
}
