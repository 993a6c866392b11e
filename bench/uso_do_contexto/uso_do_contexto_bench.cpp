// Builds the context of a turn (`_buildContext`) and measures the context
// usage of a conversation of 1,000 messages holding 200 KB of text, one
// user message in 20 carrying a document whose extracted text is read from
// the library, and reports per turn (median and worst of the runs):
//   - the main thread's CPU time of the context building, the CPU time the
//     process spent off the main thread meanwhile, and the wall time;
//   - the longest gap of the main loop while it builds (one frame is 16 ms);
//   - the detailed usage measure, first over new rows and then remembered,
//     and the short usage.
//
// Run: build/bench/uso_do_contexto/uso_do_contexto_bench [messages, default 1000] [runs, default 20]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glib.h>
#include <sys/resource.h>

#include "app/estado/familias/contexto_da_conversa.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "tests/data/preferencias/apoio.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double cpuDaThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double cpuDoProcessoMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto emMs = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return emMs(u.ru_utime) + emMs(u.ru_stime);
}

struct Ambiente : bancada::Ambiente {
  Ambiente() : bancada::Ambiente("uso-bench") { usarProvedor("http://127.0.0.1:9/v1", "Responda em português, com clareza."); }
};

using bancada::Sonda;

// `n` messages, about 205 bytes of text each; one user message in 20 has a
// document of the library with 2 KB of extracted text.
std::vector<Message> conversaLonga(Ambiente& amb, const Conversation& c, int n, std::size_t& bytesDeTexto,
                                   int& documentos) {
  std::vector<Message> r;
  const std::string frase = "Uma linha de conversa com acentos, números 123 e pontuação; ";
  for (int i = 0; i < n; ++i) {
    const bool daPessoa = i % 2 == 0;
    std::string texto = "#" + std::to_string(i) + " ";
    while (texto.size() < 210) texto += frase;
    texto.resize(210);
    while ((static_cast<unsigned char>(texto.back()) & 0xC0) == 0x80) texto.pop_back();
    if ((static_cast<unsigned char>(texto.back()) & 0xC0) == 0xC0) texto.pop_back();
    bytesDeTexto += texto.size();
    Message m(NucleoDoEstado::newId(), c.id(), daPessoa ? "user" : "assistant", {ContentPart::text(texto)},
              1000 + i * 10, 1000 + i * 10);
    if (daPessoa && i % 40 == 0) {
      const std::string caminho = biblioteca::pastaDasMidias() + "/doc-" + std::to_string(i) + ".pdf";
      std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
      std::ofstream(caminho) << "%PDF-1.4 falso";
      std::string extraido;
      while (extraido.size() < 2048) extraido += "Texto extraído do documento, página por página. ";
      std::ofstream(caminho + ".txt") << extraido;
      ContentPart::Campos d;
      d.type = "doc";
      d.path = caminho;
      d.nome = "doc-" + std::to_string(i) + ".pdf";
      d.mime = "application/pdf";
      d.lido = true;
      m.parts.push_back(ContentPart(d));
      ++documentos;
    }
    base::rodar(amb.db->upsertMessage(m));
    r.push_back(std::move(m));
  }
  return r;
}

using bancada::Figura;

} // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  Ambiente amb;
  Conversation c(NucleoDoEstado::newId(), "", "p1", "m1", "Conversa longa", NucleoDoEstado::nowMs(),
                 NucleoDoEstado::nowMs());
  c.systemPrompt = "Seja breve.";
  base::rodar(amb.db->upsertConversation(c));
  std::size_t bytes = 0;
  int documentos = 0;
  conversaLonga(amb, c, n, bytes, documentos);
  base::rodar(
      operacoesDaBiblioteca(*amb.estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  const ProviderProfile perfil = provedoresEMotores(*amb.estado).providers[0];

  Figura principal, fora, parede, lacuna, usoFrio, usoLembrado, usoCurto;
  std::size_t enviadas = 0;
  for (int i = 0; i < rodadas; ++i) {
    // What a turn does: read the rows, build the context.
    const std::vector<Message> guardadas = base::rodar(amb.db->listMessages(c.id()));
    double maiorLacuna = 0;
    auto ultimo = Relogio::now();
    Sonda sonda([&] {
      const auto agora = Relogio::now();
      maiorLacuna = std::max(maiorLacuna, ms(agora - ultimo));
      ultimo = agora;
      return true;
    });
    const double cpu0 = cpuDaThreadMs();
    const double proc0 = cpuDoProcessoMs();
    const auto t0 = Relogio::now();
    ultimo = t0;
    const std::vector<OutMessage> contexto =
        base::rodar(contextoDaConversa(*amb.estado)._buildContext(perfil, c, guardadas));
    const auto t1 = Relogio::now();
    const double cpu1 = cpuDaThreadMs();
    const double proc1 = cpuDoProcessoMs();
    maiorLacuna = std::max(maiorLacuna, ms(t1 - ultimo));
    enviadas = contexto.size();
    principal.somar(cpu1 - cpu0);
    fora.somar(std::max(0.0, (proc1 - proc0) - (cpu1 - cpu0)));
    parede.somar(ms(t1 - t0));
    lacuna.somar(maiorLacuna);

    // The usage: rows as read from the database are new to the measure.
    usoDoContexto(*amb.estado)._medidasLembradas.clear();
    double u0 = cpuDaThreadMs();
    const auto detalhado = usoDoContexto(*amb.estado).usoContextoDetalhadoDe(guardadas, &c);
    usoFrio.somar(cpuDaThreadMs() - u0);
    u0 = cpuDaThreadMs();
    const auto denovo = usoDoContexto(*amb.estado).usoContextoDetalhadoDe(guardadas, &c);
    usoLembrado.somar(cpuDaThreadMs() - u0);
    u0 = cpuDaThreadMs();
    const auto curto = usoDoContexto(*amb.estado).usoContextoDe(nucleo(*amb.estado).messages);
    usoCurto.somar(cpuDaThreadMs() - u0);
    if (denovo.total != detalhado.total || curto.total <= 0) {
      std::fprintf(stderr, "medidas diferentes\n");
      return 1;
    }
  }

  const auto u = usoDoContexto(*amb.estado).usoContextoDetalhadoDe(nucleo(*amb.estado).messages);
  std::printf("conversation: %d messages, %zu KB of text, %d documents with extracted text; %zu messages sent\n", n,
              bytes / 1024, documentos, enviadas);
  std::printf("usage: %lld tokens (%lld history, %lld system), %lld files\n", static_cast<long long>(u.total),
              static_cast<long long>(u.mensagens), static_cast<long long>(u.sistema),
              static_cast<long long>(u.nArquivos));
  std::printf("context build per turn (median / worst of %d):\n", rodadas);
  std::printf("  main thread CPU   %8.2f / %8.2f ms\n", principal.mediana(), principal.pior());
  std::printf("  off main thread   %8.2f / %8.2f ms\n", fora.mediana(), fora.pior());
  std::printf("  wall              %8.2f / %8.2f ms\n", parede.mediana(), parede.pior());
  std::printf("  longest loop gap  %8.2f / %8.2f ms (one frame: 16 ms)\n", lacuna.mediana(), lacuna.pior());
  std::printf("usage measure per turn (main thread):\n");
  std::printf("  detailed, new rows %7.2f / %8.2f ms\n", usoFrio.mediana(), usoFrio.pior());
  std::printf("  detailed, known    %7.2f / %8.2f ms\n", usoLembrado.mediana(), usoLembrado.pior());
  std::printf("  short              %7.2f / %8.2f ms\n", usoCurto.mediana(), usoCurto.pior());
  // Each runs on the main thread without yielding; the build yields between
  // its awaits, so its longest stretch is the loop gap.
  const double trecho = std::max(lacuna.mediana(), usoFrio.mediana());
  const double pior = std::max(lacuna.pior(), usoFrio.pior());
  std::printf("longest main-thread stretch per turn: %.2f ms median, %.2f ms worst — %s\n", trecho, pior,
              pior < 16.0 ? "under one frame" : "OVER one frame");
  return 0;
}
