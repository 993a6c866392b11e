#include "ia_local/motor_local.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/locale_com_virgula.hpp"

using namespace zerezi;
namespace fs = std::filesystem;

// Named apart: the folder's tests may share one unity translation unit.
namespace motor_teste {

TEST(MotorArgumentos, FixedOrderThenEmbeddingThenThreads) {
  PedidoDoMotor p;
  p.caminhoDoModelo = "/m/a b.gguf";
  p.apelido = "qwen";
  p.camadasNaGpu = 999;
  p.contexto = 16384;
  std::vector<std::string> base = {"--model", "/m/a b.gguf", "--alias", "qwen", "--host", "127.0.0.1",
                                   "--port", "41000", "--ctx-size", "16384", "--n-gpu-layers", "999",
                                   "--parallel", "1", "--jinja", "--no-webui"};
  EXPECT_EQ(MotorLocal::argumentosDoServidor(p, 41000), base);
  p.embeddings = true;
  p.threads = 6;
  auto completo = base;
  completo.insert(completo.end(), {"--embedding", "--threads", "6"});
  EXPECT_EQ(MotorLocal::argumentosDoServidor(p, 41000), completo);
}

TEST(MotorAmbiente, DropsLlamaVariablesOfAnyCaseAndSetsTheExtras) {
  std::map<std::string, std::string> pai = {{"HOME", "/home/u"},
                                            {"LLAMA_ARG_PORT", "1"},
                                            {"llama_cache", "x"},
                                            {"Llama_Foo", "y"},
                                            {"LLAMA_API_KEY", "velha"},
                                            {"XLLAMA_OK", "fica"},
                                            {"LD_LIBRARY_PATH", "/velho"}};
  auto r = MotorLocal::ambienteDoServidor(pai, {{"LLAMA_API_KEY", "nova"}, {"LD_LIBRARY_PATH", "/exe:/velho"}});
  std::map<std::string, std::string> esperado = {{"HOME", "/home/u"},
                                                 {"XLLAMA_OK", "fica"},
                                                 {"LLAMA_API_KEY", "nova"},
                                                 {"LD_LIBRARY_PATH", "/exe:/velho"}};
  EXPECT_EQ(r, esperado);
}

// The engine writes its figures with a point whatever the person's locale.
void lerVelocidades() {
  struct Caso {
    const char* linha;
    std::optional<double> v;
  } casos[] = {
      {"       eval time =     235.29 ms /    10 tokens (   23.53 ms per token,   100.00 tokens per second)", 100.0},
      {"eval time = 1 ms / 2 tokens ( 0.5 ms per token, 42.50 tokens per second)", 42.5},
      {"prompt eval time =      12.34 ms /    10 tokens (    1.23 ms per token,   810.37 tokens per second)",
       std::nullopt},
      {"srv  update_slots: all slots are idle", std::nullopt},
      {"eval time = 1 ms without a rate", std::nullopt},
      {"eval time = x (1.2.3 tokens per second)", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(MotorLocal::velocidadeDaLinha(c.linha), c.v) << c.linha;
}

void lerBuffers() {
  struct Caso {
    const char* linha;
    std::optional<std::string> chave;
    std::int64_t bytes;
    bool gpu;
  } casos[] = {
      {"llama_kv_cache:      CUDA0 KV buffer size =   512.00 MiB", "CUDA0/KV", 536870912, true},
      {"llama_context:  CUDA_Host compute buffer size =    16.50 MiB", "CUDA_Host/compute", 17301504, false},
      {"load_tensors:   CPU_Mapped model buffer size =  4096.00 MiB", std::nullopt, 0, false},
      {"llama_kv_cache:        CPU KV buffer size =   512.00 MiB", "CPU/KV", 536870912, false},
      {"load_tensors:      Vulkan1 model buffer size = 0.5 MiB", "Vulkan1/model", 524288, true},
      {"llama_context: CPU_Host  output buffer size =     0.58 MiB", "CPU_Host/output", 608174, false},
      {"load_tensors: Metal model buffer size = 1 MiB", "Metal/model", 1048576, true},
      {"XCUDA0 KV buffer size = 1 MiB", std::nullopt, 0, false},
      {"CUDA0 KV buffer size = 1.2.3 MiB", std::nullopt, 0, false},
      {"CUDA0 weird buffer size = 1 MiB", std::nullopt, 0, false},
  };
  for (const auto& c : casos) {
    auto b = MotorLocal::bufferDaLinha(c.linha);
    ASSERT_EQ(b.has_value(), c.chave.has_value()) << c.linha;
    if (!b) continue;
    EXPECT_EQ(b->chave, *c.chave) << c.linha;
    EXPECT_EQ(b->registro.bytes, c.bytes) << c.linha;
    EXPECT_EQ(b->registro.gpu, c.gpu) << c.linha;
  }
}

TEST(MotorLinhas, SpeedOnlyFromGenerationTimings) { lerVelocidades(); }

TEST(MotorLinhas, BufferLines) { lerBuffers(); }

TEST(MotorLinhas, ReadTheSameUnderALocaleThatWritesAComma) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  lerVelocidades();
  lerBuffers();
}

TEST(MotorIdentidade, OnlyALiveLlamaServer) {
  // This test program is not llama-server, nor is a pid below 1.
  EXPECT_EQ(MotorLocal::identidadeDoMotor(static_cast<int>(::getpid())), std::nullopt);
  EXPECT_EQ(MotorLocal::identidadeDoMotor(0), std::nullopt);
  EXPECT_EQ(MotorLocal::identidadeDoMotor(-5), std::nullopt);
}

TEST(MotorExecutavel, ForcedOrEnvironmentPathIsTheOnlyPlaceTried) {
  auto pasta = fs::temp_directory_path() / ("motor-exe-" + std::to_string(::getpid()));
  fs::create_directories(pasta / "motor-cuda");
  teste::escreverArquivo((pasta / "motor-cuda" / "llama-server").string(), "#!/bin/sh\n");
  teste::escreverArquivo((pasta / "outro").string(), "#!/bin/sh\n");

  MotorLocal::Opcoes o;
  o.pastaDeTrabalho = pasta.string();
  o.executavelForcado = (pasta / "outro").string();
  EXPECT_EQ(base::rodar(MotorLocal(o).localizarExecutavel(true)), (pasta / "outro").string());
  o.executavelForcado = (pasta / "falta").string();
  EXPECT_EQ(base::rodar(MotorLocal(o).localizarExecutavel(true)), std::nullopt);

  o.executavelForcado.reset();
  ::setenv("ZEREZI_LLAMA_SERVER", (pasta / "falta").c_str(), 1);
  MotorLocal semNada(o);
  EXPECT_EQ(base::rodar(semNada.localizarExecutavel(true)), std::nullopt);
  PedidoDoMotor p;
  p.caminhoDoModelo = (pasta / "outro").string();
  EXPECT_THROW(base::rodar(semNada.ligar(p)), std::exception);
  EXPECT_EQ(semNada.estado(), EstadoDoMotor::erro);
  EXPECT_EQ(semNada.erro(),
            "O motor de IA local não veio neste pacote. Reinstale o Zerezi pela versão mais recente.");

  ::unsetenv("ZEREZI_LLAMA_SERVER");
  EXPECT_EQ(base::rodar(MotorLocal(o).localizarExecutavel(true)), (pasta / "motor-cuda" / "llama-server").string());
  fs::remove_all(pasta);
}

} // namespace motor_teste
