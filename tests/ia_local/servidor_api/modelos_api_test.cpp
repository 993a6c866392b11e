// The engine pool: budget fit, eviction of the least recently used idle
// engine, one lease per engine, handle checks and closing.
#include "ia_local/servidor_local/modelos_api.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"

using namespace zerezi;

namespace modelos_api_teste {

constexpr std::int64_t GiB = 1024LL * 1024 * 1024;

// Records what the pool starts and stops; hands out acceptable handles
// unless told otherwise.
struct Motores {
  std::vector<std::string> iniciados;
  std::vector<std::string> fechados;
  std::string host = "127.0.0.1";

  ModelosApiLocal::Iniciar iniciar() {
    return [this](ModeloApiLocal p) -> base::Tarefa<DestinoApiLocal> {
      iniciados.push_back(p.nome);
      DestinoApiLocal d;
      d.base = "http://" + host + ":5000/v1";
      d.chave = "k";
      const std::string nome = p.nome;
      d.fechar = [this, nome]() -> base::Tarefa<void> {
        fechados.push_back(nome);
        co_return;
      };
      co_return d;
    };
  }
};

std::vector<ModeloApiLocal> perfis(int n, std::int64_t ram) {
  std::vector<ModeloApiLocal> v;
  for (int i = 0; i < n; ++i) v.push_back({"m" + std::to_string(i), ram, 0, false, false});
  return v;
}

std::string codigoDe(ModelosApiLocal& pool, const std::string& nome) {
  try {
    auto uso = base::rodar(pool.adquirir(nome));
    uso.liberar();
    return "ok";
  } catch (const FalhaApiLocal& f) {
    return f.code;
  }
}

TEST(ModelosApiLocal, DespejaOMotorOciosoUsadoHaMaisTempo) {
  Motores motores;
  ModelosApiLocal pool(motores.iniciar(), perfis(6, 1), 100 * GiB, 0);
  std::vector<UsoModeloApi> usos;
  for (int i = 0; i < 4; ++i) usos.push_back(base::rodar(pool.adquirir("m" + std::to_string(i))));
  // Released in the order 3, 1: the later-loaded m3 went idle first.
  usos[3].liberar();
  usos[1].liberar();
  auto u4 = base::rodar(pool.adquirir("m4"));
  EXPECT_EQ(motores.fechados, (std::vector<std::string>{"m3"}));
  EXPECT_EQ(pool.carregados(), (std::vector<std::string>{"m0", "m1", "m2", "m4"}));
  auto u5 = base::rodar(pool.adquirir("m5"));
  EXPECT_EQ(motores.fechados, (std::vector<std::string>{"m3", "m1"}));
  // Every engine busy now: no room and nothing to evict.
  EXPECT_EQ(codigoDe(pool, "m3"), "models_busy");
  EXPECT_EQ(pool.carregados().size(), 4u);
}

TEST(ModelosApiLocal, OrcamentoDeMemoriaDecideQuemSai) {
  Motores motores;
  std::vector<ModeloApiLocal> p = {{"pequeno", 3 * GiB, 1 * GiB}, {"medio", 4 * GiB, 1 * GiB},
                                   {"grande", 9 * GiB, 0}, {"vram", 1 * GiB, 2 * GiB}};
  ModelosApiLocal pool(motores.iniciar(), p, 8 * GiB, 2 * GiB);
  EXPECT_EQ(codigoDe(pool, "grande"), "insufficient_memory");
  EXPECT_TRUE(motores.iniciados.empty());
  EXPECT_EQ(codigoDe(pool, "pequeno"), "ok");
  EXPECT_EQ(codigoDe(pool, "medio"), "ok"); // 7 GiB RAM, 2 GiB VRAM: both fit
  EXPECT_TRUE(motores.fechados.empty());
  EXPECT_EQ(codigoDe(pool, "vram"), "ok"); // VRAM full: the oldest goes, then the next
  EXPECT_EQ(motores.fechados, (std::vector<std::string>{"pequeno", "medio"}));
  EXPECT_EQ(codigoDe(pool, "ninguem"), "model_not_found");
}

TEST(ModelosApiLocal, UmPedidoPorMotorELiberarSoContaUmaVez) {
  Motores motores;
  ModelosApiLocal pool(motores.iniciar(), perfis(2, 1), GiB, GiB);
  auto uso = base::rodar(pool.adquirir("m0"));
  EXPECT_EQ(codigoDe(pool, "m0"), "model_busy");
  uso.liberar();
  uso.liberar(); // a second release must not let two leases in at once
  auto a = base::rodar(pool.adquirir("m0"));
  EXPECT_EQ(codigoDe(pool, "m0"), "model_busy");
  a.liberar();
  EXPECT_EQ(motores.iniciados, (std::vector<std::string>{"m0"}));
}

TEST(ModelosApiLocal, HandleForaDoLoopbackEFechadoEMotorParado) {
  struct Caso {
    const char* base;
    const char* chave;
  };
  for (const Caso c : {Caso{"http://localhost:5000/v1", "k"}, Caso{"http://127.0.0.1:5000/v2", "k"},
                       Caso{"https://127.0.0.1:5000/v1", "k"}, Caso{"http://u@127.0.0.1:5000/v1", "k"},
                       Caso{"http://127.0.0.1:5000/v1?x=1", "k"}, Caso{"http://127.0.0.1:5000/v1", ""}}) {
    int fechados = 0;
    auto iniciar = [&](ModeloApiLocal) -> base::Tarefa<DestinoApiLocal> {
      DestinoApiLocal d;
      d.base = c.base;
      d.chave = c.chave;
      d.fechar = [&fechados]() -> base::Tarefa<void> {
        ++fechados;
        co_return;
      };
      co_return d;
    };
    ModelosApiLocal pool(iniciar, perfis(1, 0), GiB, GiB);
    EXPECT_EQ(codigoDe(pool, "m0"), "invalid_backend") << c.base;
    EXPECT_EQ(fechados, 1) << c.base;
    EXPECT_TRUE(pool.carregados().empty());
  }
}

TEST(ModelosApiLocal, FecharParaTudoERecusaOQueVemDepoisEOQueJaEsperava) {
  Motores motores;
  base::Sinal libera;
  bool primeiro = true;
  auto comum = motores.iniciar();
  auto lento = [&](ModeloApiLocal p) -> base::Tarefa<DestinoApiLocal> {
    if (std::exchange(primeiro, false)) co_await libera.esperar();
    auto t = comum(p);
    co_return co_await std::move(t);
  };
  ModelosApiLocal pool(lento, perfis(3, 0), GiB, GiB);
  std::vector<std::string> resultados(3);
  auto pedir = [&](int i) -> base::Tarefa<void> {
    try {
      auto t = pool.adquirir("m" + std::to_string(i));
      auto u = co_await std::move(t);
      resultados[static_cast<std::size_t>(i)] = "ok";
    } catch (const FalhaApiLocal& f) {
      resultados[static_cast<std::size_t>(i)] = f.code;
    }
  };
  auto tudo = [&]() -> base::Tarefa<void> {
    base::EscopoDeTarefas escopo;
    escopo.disparar(pedir(0), "a");
    escopo.disparar(pedir(1), "b");
    auto esperaUmPouco = base::esperar(std::chrono::milliseconds(20));
    co_await std::move(esperaUmPouco);
    auto f = pool.fechar(); // while m0 is starting and m1 waits behind it
    libera.disparar();
    co_await std::move(f);
    auto depois = pedir(2);
    co_await std::move(depois);
  };
  base::rodar(tudo());
  EXPECT_EQ(resultados, (std::vector<std::string>{"server_stopped", "server_stopped", "server_stopped"}));
  EXPECT_EQ(motores.fechados, (std::vector<std::string>{"m0"})); // started, then stopped again
  EXPECT_TRUE(pool.carregados().empty());
}

TEST(ModelosApiLocal, DescritoresENomesSeguros) {
  Motores motores;
  for (const auto& ruins : std::vector<std::vector<ModeloApiLocal>>{
           {{"a"}, {"a"}}, {{"Maiuscula"}}, {{"-inicio"}}, {{std::string(181, 'a')}}, {{"ok", -1, 0}}}) {
    EXPECT_THROW(ModelosApiLocal(motores.iniciar(), ruins, 1, 1), std::invalid_argument);
  }
  EXPECT_NO_THROW(ModelosApiLocal(motores.iniciar(), {{"qwen2.5:7b-q4_k_m"}, {std::string(180, 'a')}}, 1, 1));
  EXPECT_EQ(nomeSeguroDoModeloApi("__Qwen 2.5 (7B)"), "qwen-2.5--7b-");
  EXPECT_EQ(nomeSeguroDoModeloApi("()!?"), "modelo-local");
  EXPECT_EQ(nomeSeguroDoModeloApi("Café"), "caf-");
  const std::string longo = nomeSeguroDoModeloApi(std::string(300, 'Z'));
  EXPECT_EQ(longo.size(), 145u);
  // What the controller builds from it still makes a valid profile.
  EXPECT_NO_THROW(ModelosApiLocal(motores.iniciar(), {{longo + "-0123456789-embedding"}}, 1, 1));
}

} // namespace modelos_api_teste
